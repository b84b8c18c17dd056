#include "tests/support/TestPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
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

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
