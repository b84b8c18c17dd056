#include "tests/support/CliRun.h"
#include "tests/support/FakeWhoisServer.h"
#include "tests/support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The installed tree at work, run as a user runs it: the programs from the install
// root's bin/, the build tree's programs and data files hidden under an empty folder,
// the install itself read-only, against fake WHOIS servers on the shipped names.
// Runs inside the end-to-end tests' private user, network and mount namespaces.
namespace {

const QString kDenic = QStringLiteral("127.0.0.10"); // whois.denic.de

bool run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning().noquote() << program << arguments.join(' ') << "failed:" << process.readAllStandardError();
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

} // namespace

class TestInstalled : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cliLooksUpWithTheInstalledTable();
    void cliChecksWithTheInstalledTable();
    void cliPrintsThroughTheInstalledHelper();
    void hivelodeFindsItsLibrary();
    void windowStartsAndFindsItsDataFiles();

private:
    QString program(const QString &name) const { return m_root + QStringLiteral("/bin/") + name; }
    void serveDenic(FakeWhoisServer &server);

    QString m_root;
    QTemporaryDir m_home;
};

void TestInstalled::initTestCase() {
    m_root = qEnvironmentVariable("TARNLOOK_INSTALL_ROOT");
    QVERIFY2(QFileInfo(program("tarnlook-cli")).isExecutable(),
             "TARNLOOK_INSTALL_ROOT names no installed tree");
    QVERIFY(m_home.isValid());

    // Nothing of the build tree can be read: its programs, libraries and data files
    // lie under empty folders from here on (this mount namespace only).
    for (const QString &hidden : {TestPaths::BinDir(), TestPaths::SourceDir() + QStringLiteral("/data")}) {
        QVERIFY(run(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=1m", "hidden", hidden}));
        QVERIFY(QDir(hidden).isEmpty());
    }
    // Installed programs may not write beside themselves, as under /usr.
    QVERIFY(run(QStringLiteral("mount"), {"--bind", m_root, m_root}));
    QVERIFY(run(QStringLiteral("mount"), {"-o", "remount,bind,ro", m_root}));

    // The user's folders and registry hives: fresh and private.
    for (const char *folder : {"config", "data", "runtime", "hives"})
        QVERIFY(QDir(m_home.path()).mkpath(QString::fromLatin1(folder)));
    QFile::setPermissions(m_home.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", m_home.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", m_home.filePath("data").toUtf8());
    qputenv("XDG_RUNTIME_DIR", m_home.filePath("runtime").toUtf8());
    qputenv("HIVELODE_HOME", m_home.filePath("hives").toUtf8());
}

void TestInstalled::serveDenic(FakeWhoisServer &server) {
    QVERIFY(server.Listen(QHostAddress(kDenic), 43));
    server.SetAnswer("google.de", {FakeWhoisServer::ReadFixture("lookup/denic-registered.txt")});
    server.SetAnswer("likexian-have-no-money-to-register.de",
                     {FakeWhoisServer::ReadFixture("lookup/denic-available.txt")});
}

// Without the shipped table only .com and .net could be looked up: a .de name reaching
// the .de server shows the installed table was read.
void TestInstalled::cliLooksUpWithTheInstalledTable() {
    FakeWhoisServer denic;
    serveDenic(denic);
    const CliRun lookup = RunCli({"whois", "google", ".de"}, program("tarnlook-cli"));
    QCOMPARE(lookup.err, QByteArray());
    QCOMPARE(lookup.exitCode, 0);
    QVERIFY2(lookup.out.contains("Domain: google.de"), lookup.out.constData());
    QCOMPARE(denic.Queries(), QList<QByteArray>{"google.de"});
}

void TestInstalled::cliChecksWithTheInstalledTable() {
    FakeWhoisServer denic;
    serveDenic(denic);
    const CliRun check = RunCli({"check", "--ext", ".de", "likexian-have-no-money-to-register", "google"},
                                program("tarnlook-cli"));
    QCOMPARE(check.err, QByteArray());
    QCOMPARE(check.out, QByteArray("likexian-have-no-money-to-register.de\tYes\ngoogle.de\tNo\n"));
    QCOMPARE(check.exitCode, 0);
}

void TestInstalled::cliPrintsThroughTheInstalledHelper() {
    QTemporaryDir dir;
    QFile list(dir.filePath("names.tl"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("example.de\r\nYes\r\n");
    list.close();
    const CliRun print = RunCli({"print", "--in", list.fileName(), "--pdf", dir.filePath("names.pdf")},
                                program("tarnlook-cli"));
    QCOMPARE(print.exitCode, 0);
    QFile pdf(dir.filePath("names.pdf"));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
}

void TestInstalled::hivelodeFindsItsLibrary() {
    QVERIFY(run(program("hivelode"), {"create", "HKCU", "Software\\Tarnlook"}));
    QVERIFY(run(program("hivelode"),
                {"set", "HKCU", "Software\\Tarnlook", "VendorServer", "localhost", "--type", "REG_SZ"}));
    QByteArray value;
    QVERIFY(run(program("hivelode"), {"query", "HKCU", "Software\\Tarnlook", "VendorServer"}, &value));
    QCOMPARE(value, QByteArray("localhost\n"));
}

// The window given a page address looks its name up at once; the .de server hearing
// of it shows the window read the installed table. Its libraries come from the install.
void TestInstalled::windowStartsAndFindsItsDataFiles() {
    FakeWhoisServer denic;
    serveDenic(denic);
    QProcess window;
    window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    window.start(program("tarnlook"), {"http://www.google.de/"});
    QVERIFY(window.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(denic.Queries(), QList<QByteArray>{"google.de"}, 20000);

    QFile maps(QStringLiteral("/proc/%1/maps").arg(window.processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    const QString library =
        QDir::cleanPath(m_root + '/' + qEnvironmentVariable("TARNLOOK_INSTALL_LIBDIR") + "/libhivelode.so");
    QVERIFY2(mapped.contains(library.toUtf8()), qPrintable(library));
    QVERIFY(!mapped.contains(TestPaths::BinDir().toUtf8()));

    window.kill();
    window.waitForFinished();
}

QTEST_GUILESS_MAIN(TestInstalled)
#include "tst_installed.moc"
