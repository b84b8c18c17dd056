#include "tests/support/TestPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// tarnlook-cli's frame: help, version and usage errors, as scripts see them.
class TestCli : public QObject {
    Q_OBJECT
private slots:
    void frame_data();
    void frame();
    void tsvRowOfANameWithALineBreak();
    void longLineSearchFileIsRefused();
    void usageLinesNameEveryOption();
};

void TestCli::frame_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("stdoutHas");
    QTest::addColumn<QString>("stderrHas");
    QTest::newRow("help") << QStringList{"--help"} << 0 << "usage: tarnlook-cli COMMAND" << "";
    QTest::newRow("version") << QStringList{"--version"} << 0 << "tarnlook-cli 5.0.230\n" << "";
    QTest::newRow("no arguments") << QStringList{} << 2 << "" << "usage: tarnlook-cli";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << "" << "unknown command 'frobnicate'";
}

void TestCli::frame() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, stdoutHas);
    QFETCH(QString, stderrHas);
    QProcess cli;
    cli.start(TestPaths::BinDir() + "/tarnlook-cli", arguments);
    QVERIFY(cli.waitForFinished(10000));
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QTEST(cli.exitCode(), "status");
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    QVERIFY2(out.contains(stdoutHas), qPrintable(out));
    QVERIFY2(err.contains(stderrHas), qPrintable(err));
    if (stdoutHas.isEmpty())
        QVERIFY(out.isEmpty());
}

// A name holding a line break and a tab is invalid and never sent; its row is still
// one row, which cannot pass for a checked name.
void TestCli::tsvRowOfANameWithALineBreak() {
    QProcess cli;
    cli.start(TestPaths::BinDir() + "/tarnlook-cli", {"check", "evil.test\nexample.com\tYes"});
    QVERIFY(cli.waitForFinished(10000));
    const QByteArray out = cli.readAllStandardOutput();
    QCOMPARE(out, QByteArray("evil.test\\nexample.com\\tyes\tInvalid\n")); // names are kept in lower case
}

// One 50 MiB line used to cost `print` most of a minute and gigabytes: it is refused
// before it is parsed.
void TestCli::longLineSearchFileIsRefused() {
    QTemporaryDir dir;
    QFile file(dir.filePath("long.tl"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray chunk(1024 * 1024, 'a');
    for (int i = 0; i < 50; ++i)
        file.write(chunk);
    file.close();
    QProcess cli;
    cli.start(TestPaths::BinDir() + "/tarnlook-cli",
              {"print", "--in", file.fileName(), "--pdf", dir.filePath("out.pdf")});
    QVERIFY(cli.waitForFinished(20000));
    QCOMPARE(cli.exitCode(), 1);
    const QByteArray err = cli.readAllStandardError();
    QVERIFY2(err.contains("Line 1 of the file is longer than 64 KiB."), err.constData());
    QVERIFY(!QFile::exists(dir.filePath("out.pdf")) || QFileInfo(dir.filePath("out.pdf")).size() == 0);
}

namespace {

struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

CliRun runCli(const QStringList &arguments) {
    QProcess cli;
    cli.start(TestPaths::BinDir() + "/tarnlook-cli", arguments);
    CliRun run;
    if (!cli.waitForFinished(10000))
        return run;
    run.status = cli.exitCode();
    run.out = QString::fromUtf8(cli.readAllStandardOutput());
    run.err = QString::fromUtf8(cli.readAllStandardError());
    return run;
}

} // namespace

// The usage line of every command (in the overview, atop its --help and under a usage
// error) is one and the same, and names every option its --help lists: they come from
// one table and cannot drift apart.
void TestCli::usageLinesNameEveryOption() {
    const CliRun overview = runCli({"--help"});
    QCOMPARE(overview.status, 0);
    static const QRegularExpression commandLine(QStringLiteral("^  tarnlook-cli ((\\w+).*)$"),
                                                QRegularExpression::MultilineOption);
    int commands = 0;
    for (auto it = commandLine.globalMatch(overview.out); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString synopsis = match.captured(1);
        const QString command = match.captured(2);
        ++commands;
        const CliRun help = runCli({command, "--help"});
        QCOMPARE(help.status, 0);
        QCOMPARE(help.out.section(QLatin1Char('\n'), 0, 0), "usage: tarnlook-cli " + synopsis);
        const CliRun wrong = runCli({command, "--no-such-option"});
        QCOMPARE(wrong.status, 2);
        QVERIFY2(wrong.err.contains("\nusage: tarnlook-cli " + synopsis + "\n"), qPrintable(wrong.err));
        // Each message ends as a sentence.
        QVERIFY2(wrong.err.section(QLatin1Char('\n'), 0, 0).endsWith(QLatin1Char('.')),
                 qPrintable(wrong.err));

        static const QRegularExpression option(QStringLiteral("^  (--[\\w-]+)( <(\\S+)>)?"),
                                               QRegularExpression::MultilineOption);
        int options = 0;
        for (auto o = option.globalMatch(help.out); o.hasNext();) {
            const QRegularExpressionMatch m = o.next();
            if (m.captured(1) == "--help" || m.captured(1) == "--version")
                continue;
            ++options;
            const QString written =
                m.captured(3).isEmpty() ? m.captured(1) : m.captured(1) + ' ' + m.captured(3);
            QVERIFY2(synopsis.contains(written),
                     qPrintable(command + ": " + written + " not in " + synopsis));
        }
        QVERIFY2(options > 0, qPrintable(command));
    }
    QCOMPARE(commands, 6);

    // The options the usage lines used to leave out, the choices of --ext, and the
    // silence limit that ends a lookup without a deadline.
    const CliRun whois = runCli({"whois", "--help"});
    QVERIFY(whois.out.startsWith(
        "usage: tarnlook-cli whois [--data-dir DIR] [--log] [--timeout SECONDS] [--rdap] "
        "[--json] [--pdf OUT.pdf [--paper NAME]] NAME [EXTENSION]\n"));
    QVERIFY(!whois.out.contains("no deadline)"));
    QVERIFY(whois.out.simplified().contains("sends nothing for 60 seconds"));
    QVERIFY(runCli({"check", "--help"})
                .out.startsWith("usage: tarnlook-cli check [--data-dir DIR] [--log] "
                                "[--timeout SECONDS] [--ext CHOICE] [--in FILE.tl] "
                                "[--out FILE.tl] [--format FORMAT] [--rdap] [NAME...]\n"));
    QVERIFY(runCli({"check", "--help"})
                .out.simplified()
                .contains("One of: All, \".com and .net\", \".com, .net, and .org\", .com, .net. Default: "
                          ".com and .net."));
    QVERIFY(runCli({"update", "--help"})
                .out.startsWith("usage: tarnlook-cli update [--data-dir DIR] [--key BASE64] "
                                "[--log]\n"));
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
