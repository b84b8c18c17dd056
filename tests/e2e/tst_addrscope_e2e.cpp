/*
 * Runs the address finder inside the main program, as a standalone program and as the command
 * line's myip, against real sockets on loopback. VendorSite assembles the site and has nginx serve
 * it, while fake servers take over where a test needs a scripted reply. The window tests click the
 * real buttons, wait until the lookup button is enabled again, and then read fields, messages and
 * recorded queries. Owner lookups open a dialog that blocks the click, so its answer is queued
 * beforehand. The fixed ports mean the tests cannot run side by side in one namespace.
 */
#include "finder/AddressRules.h"
#include "finder/frmAddrscope.h"
#include "finder/frmFindOwner.h"
#include "finder/standalone/StandaloneFinder.h"
#include "main/lookup/AnswerTextView.h"
#include "main/window/MainMenu.h"
#include "platform/ScriptedPrompter.h"
#include "platform/Shell.h"
#include "tests/gui/FakeIpReportServer.h"
#include "tests/gui/MainWindowHarness.h"
#include "tests/support/CliRun.h"
#include "tests/support/FakeWhoisServer.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TestPaths.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

// The address finder in the test's network namespace: the vendor site served by real
// nginx on port 80 of localhost, ARIN's server faked on its real name and port.
namespace {

// The vendor site as the project ships it, served with its own locations.
struct VendorSite {
    // Declared before nginx, so it is destroyed after it: the server goes away before its document
    // folder is deleted.
    QTemporaryDir dir;
    std::unique_ptr<NginxServer> nginx;

    bool Start() {
        const QString root = dir.filePath(QStringLiteral("site"));
        QProcess assemble;
        assemble.start(TestPaths::SourceDir() + QStringLiteral("/scripts/assemble-vendor-site.sh"), {root});
        // waitForFinished also returns false when the script could not be started, so both that
        // and a run beyond ten seconds end here.
        if (!assemble.waitForFinished(10000) || assemble.exitCode() != 0)
            return false;
        nginx = std::make_unique<NginxServer>(root);
        nginx->SetServerDirectives("include " + TestPaths::SourceDir().toUtf8() +
                                   "/vendor-site/server.conf;");
        if (!nginx->Start()) {
            // The caller sees no more than false, so nginx's own error text goes to the log first.
            qWarning() << nginx->ErrorText();
            return false;
        }
        return true;
    }
};

// Call this directly before the click that opens the dialog. That click does not return until the
// dialog closes, and the zero timer fires inside the dialog's own event loop. The window and
// captions must live until then; captions may be null when the offered addresses don't matter.
void clickFindOwnerWhenShown(const frmAddrscope &window, QStringList *captions) {
    QTimer::singleShot(0, [&window, captions] {
        frmFindOwner *dialog = window.FindOwnerDialog();
        QVERIFY(dialog);
        if (captions) {
            // isHidden tells whether the option itself was hidden, so the captions gathered are
            // those of the addresses really offered.
            if (!dialog->optIP1->isHidden())
                captions->append(dialog->optIP1->text());
            if (!dialog->optIP2->isHidden())
                captions->append(dialog->optIP2->text());
        }
        dialog->cmdFindOwner->click();
    });
}

// A stand-in main program: writes each argument it was given on a line of its own.
QString writeStandIn(const QString &folder) {
    // The finder looks for the main program under this name in the folder it is given. An empty
    // return value means the script could not be written.
    const QString path = QDir(folder).filePath(QStringLiteral("tarnlook"));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return QString();
    // The arguments are collected in a .part file that is renamed at the end, so once
    // arguments.txt exists it is complete, and a test may wait for its existence alone. The printf
    // format writes each argument literally, backslashes and percent signs included.
    script.write("#!/bin/sh\n"
                 "out=\"$(dirname \"$0\")/arguments.txt.part\"\n"
                 ": > \"$out\"\n"
                 "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out\"; done\n"
                 "mv \"$out\" \"$(dirname \"$0\")/arguments.txt\"\n");
    // Closing flushes the script to disk before it is made executable and started.
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}

// A file that is missing or cannot be opened reads as empty, so wait for it to exist before
// comparing its content.
QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestAddrscopeE2e : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before each test function and each data row. Child processes inherit the
    // variable, so the command line runs see the same folder. It is one folder for the whole run
    // and is not emptied in between.
    void init() { qputenv("HIVELODE_HOME", m_hive.path().toLocal8Bit()); }

    void mainProgramFinderReadsReportAndLooksUpOwner();
    void standaloneStartsMainProgramWithOneArgument_data();
    void standaloneStartsMainProgramWithOneArgument();
    void standaloneWithoutMainProgram();
    void standaloneCannotReachServer();
    void cliMyIpFromNginx();
    void cliMyIpWithoutServer();
    void cliMyIpReplyWithoutAddress();
    void cliMyIpUsage();

private:
    QTemporaryDir m_hive;
};

void TestAddrscopeE2e::mainProgramFinderReadsReportAndLooksUpOwner() {
    VendorSite site;
    QVERIFY(site.Start());
    FakeWhoisServer arin;
    QVERIFY(arin.Listen(QHostAddress(QStringLiteral("127.0.0.4"))));
    // Any query gets this answer; the query itself is checked further down.
    arin.SetDefaultAnswer({"NetRange: 127.0.0.0 - 127.255.255.255\r\nOrgName: Loopback\r\n"});

    MainWindowHarness h; // shipped server names: the vendor site on localhost, ARIN
    h.window->show();
    h.window->Menu().mnuFileAddrscope->trigger();
    frmAddrscope *finder = h.window->AddrscopeWindow();
    QVERIFY(finder);
    finder->cmdLookupIP->click();
    // The button being enabled again is the sign that the lookup has ended, whether it succeeded
    // or not, so the fields are read after this.
    QTRY_VERIFY_WITH_TIMEOUT(finder->cmdLookupIP->isEnabled(), 10000);
    // In the namespace only loopback is up: nginx sees the finder come from 127.0.0.1.
    QCOMPARE(finder->txtLocalIP->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(finder->txtRemoteIP->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(finder->lstResults->count(), 1);
    QCOMPARE(finder->lstResults->item(0)->text(), AddressRules::LoopbackRemark());
    QVERIFY(h.prompter.Messages().isEmpty());
    // The finder can have its reply before nginx has written the request to its log, hence the
    // wait before reading it.
    QVERIFY(site.nginx->WaitForRequests(1));
    const NginxServer::Request request = site.nginx->Requests().first();
    QCOMPARE(request.requestLine, QByteArray("GET /tarnlook/ip_report_plain.php HTTP/1.1"));
    // Port 80 is the default for HTTP, so the Host header carries the bare name.
    QCOMPARE(request.host, QByteArray("localhost"));
    QCOMPARE(request.status, 200);

    QStringList captions;
    clickFindOwnerWhenShown(*finder, &captions);
    finder->cmdLookupOwner->click();
    // Both fields hold the same address, so one option is offered, not two.
    QCOMPARE(captions, QStringList{QStringLiteral("127.0.0.1")});
    QCOMPARE(h.t().SSTab1->currentIndex(), int(frmNewWhois::IpLookupTab));
    QTRY_COMPARE_WITH_TIMEOUT(arin.Queries(), QList<QByteArray>{"127.0.0.1"}, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(h.t().txtResult2->toPlainText().contains(QStringLiteral("OrgName: Loopback")),
                             10000);
}

void TestAddrscopeE2e::standaloneStartsMainProgramWithOneArgument_data() {
    QTest::addColumn<QString>("internet");
    QTest::addColumn<QByteArray>("arguments");
    QTest::newRow("from the report") << QString() << QByteArray("http://127.0.0.1\n");
    // Whatever the user typed stays one argument: nothing of it reaches a shell.
    QTest::newRow("typed with shell text") << QStringLiteral("1.2.3.4; touch pwned $(id) `id` \"x\"")
                                           << QByteArray("http://1.2.3.4; touch pwned $(id) `id` \"x\"\n");
}

void TestAddrscopeE2e::standaloneStartsMainProgramWithOneArgument() {
    QFETCH(QString, internet);
    QFETCH(QByteArray, arguments);
    VendorSite site;
    QVERIFY(site.Start());
    QTemporaryDir folder;
    QVERIFY(!writeStandIn(folder.path()).isEmpty());
    // The finder receives pointers to the prompter and the shell, so both are declared before it
    // and outlive it.
    platform::ScriptedPrompter prompter;
    platform::Shell shell(folder.path()); // starts programs for real
    addrscope::StandaloneFinder finder({folder.path(), &prompter, &shell, ServerSettings(), 80, {}, {}});
    frmAddrscope &window = finder.Window();
    window.show();
    window.cmdLookupIP->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.cmdLookupIP->isEnabled(), 10000);
    QCOMPARE(window.txtRemoteIP->text(), QStringLiteral("127.0.0.1"));
    // The fields are overwritten after the lookup has ended; done earlier, the report could
    // replace the typed text.
    if (!internet.isEmpty()) {
        window.txtLocalIP->setText(QStringLiteral("192.168.1.10"));
        window.txtRemoteIP->setText(internet);
    }
    clickFindOwnerWhenShown(window, nullptr);
    window.cmdLookupOwner->click();
    const QString record = folder.filePath(QStringLiteral("arguments.txt"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
    QCOMPARE(readFile(record), arguments);
    QVERIFY(prompter.Messages().isEmpty());
    // The typed text contains touch pwned, which would leave this file if a shell ran it with the
    // folder as its working directory.
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("pwned"))));
    QVERIFY(window.isVisible()); // the finder stays open
}

void TestAddrscopeE2e::standaloneWithoutMainProgram() {
    QTemporaryDir folder;
    platform::ScriptedPrompter prompter;
    platform::Shell shell(folder.path());
    addrscope::StandaloneFinder finder(
        {folder.path(), &prompter, &shell, ServerSettings(), 80, [] { return QStringLiteral("10.0.0.5"); }, {}});
    finder.Window().txtRemoteIP->setText(QStringLiteral("203.0.113.9"));
    clickFindOwnerWhenShown(finder.Window(), nullptr);
    finder.Window().cmdLookupOwner->click();
    finder.mnuStartTarnlook1->trigger();
    // The owner button and the menu entry are two routes to the same start, and each must report
    // the failure once.
    QCOMPARE(prompter.Messages().size(), 2);
    for (const platform::Prompter::Message &message : prompter.Messages()) {
        QCOMPARE(message.text, addrscope::StandaloneFinder::CannotStartMessage());
        QCOMPARE(message.title, QStringLiteral("Addrscope Error"));
        QCOMPARE(message.icon, platform::Prompter::Icon::Critical);
    }
}

// The standalone finder names itself in the message of a connection that cannot start.
void TestAddrscopeE2e::standaloneCannotReachServer() {
    QTemporaryDir folder;
    platform::ScriptedPrompter prompter;
    platform::Shell shell(folder.path());
    ServerSettings servers;
    servers.VendorServer = QStringLiteral("vendor.unknown.test"); // not in the namespace's hosts
    addrscope::StandaloneFinder finder({folder.path(), &prompter, &shell, servers, 80, {}, {}});
    finder.Window().cmdLookupIP->click();
    // A failed connection must enable the button again as well, or this wait runs out.
    QTRY_VERIFY_WITH_TIMEOUT(finder.Window().cmdLookupIP->isEnabled(), 10000);
    QCOMPARE(prompter.Texts(),
             QStringList{QStringLiteral(
                 "Addrscope could not connect to the Tarnlook server at vendor.unknown.test"
                 "/tarnlook/ip_report_plain.php.  Unable to determine your Internet IP address "
                 "at this time.")});
    QCOMPARE(prompter.Messages().first().title, QStringLiteral("Tarnlook's Addrscope"));
}

void TestAddrscopeE2e::cliMyIpFromNginx() {
    VendorSite site;
    QVERIFY(site.Start());
    const CliRun run = RunCli({QStringLiteral("myip")});
    QCOMPARE(run.exitCode, 0);
    // One line per address, with a tab between label and address.
    QCOMPARE(run.out, QByteArray("local\t127.0.0.1\ninternet\t127.0.0.1\n"));
    QCOMPARE(run.err, QByteArray());
}

void TestAddrscopeE2e::cliMyIpWithoutServer() {
    // No site is started, so port 80 refuses the connection. The local address is still printed,
    // and the exit code 1 reports the half that failed.
    const CliRun run = RunCli({QStringLiteral("myip")});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray("local\t127.0.0.1\n"));
    QVERIFY2(run.err.startsWith("tarnlook-cli: IP report from localhost/tarnlook/ip_report_plain.php: cannot "
                                "connect"),
             run.err.constData());
}

void TestAddrscopeE2e::cliMyIpReplyWithoutAddress() {
    FakeIpReportServer server(QHostAddress::LocalHost, 80);
    // Makes sure the server really got port 80, the one the command connects to.
    QVERIFY(server.Port() == 80);
    // One reply per run below: first the right field with a value that is no address, then a reply
    // without the field. Both must end in the same message.
    server.Script({{{FakeIpReportServer::Whole("IP-Address: not-an-address\r\n")}},
                   {{FakeIpReportServer::Whole("Hello\r\n")}}});
    for (int i = 0; i < 2; ++i) {
        const CliRun run = RunCli({QStringLiteral("myip")});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QByteArray("local\t127.0.0.1\n"));
        QCOMPARE(run.err,
                 QByteArray("tarnlook-cli: IP report from localhost/tarnlook/ip_report_plain.php: the "
                            "reply holds no address.\n"));
    }
}

void TestAddrscopeE2e::cliMyIpUsage() {
    const CliRun extra = RunCli({QStringLiteral("myip"), QStringLiteral("somewhere")});
    // Exit code 2 stands for wrong usage, as opposed to 1 for a failed report. No server runs in
    // this test, so a mistake has to be found before any connection is tried.
    QCOMPARE(extra.exitCode, 2);
    QVERIFY(extra.err.contains("myip takes no arguments"));
    QVERIFY(extra.out.isEmpty());
    const CliRun badTimeout =
        RunCli({QStringLiteral("myip"), QStringLiteral("--timeout"), QStringLiteral("x")});
    QCOMPARE(badTimeout.exitCode, 2);
    const CliRun help = RunCli({QStringLiteral("myip"), QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.startsWith("usage: tarnlook-cli myip"));
}

QTEST_MAIN(TestAddrscopeE2e)
#include "tst_addrscope_e2e.moc"
