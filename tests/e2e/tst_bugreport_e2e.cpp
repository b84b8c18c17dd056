/*
 * Sends bug reports over real sockets to port 80 on the loopback address and checks the bytes that
 * arrive, how the report ends and what the user is told. Some tests call the sending engine
 * directly, others go through its modal window, and two test bodies take the path from a bool
 * column. nginx shows that a standard server accepts the request, while the fake server delays,
 * withholds or cuts off its answer. The tests share one port, so each server is a local that must
 * be gone before the next test starts.
 */
#include "main/status/BugReport.h"
#include "main/status/ReportingErrorHandler.h"
#include "main/status/frmBug.h"
#include "main/vendor/HttpRequest.h"
#include "platform/ScriptedPrompter.h"
#include "tests/support/FakeWhoisServer.h"
#include "tests/support/NginxServer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using platform::Prompter;

namespace {

// The vendor web server as the program knows it by default; inside the test's network
// namespace "localhost" is 127.0.0.1, where nginx or the fake server listens on port 80.
const QString kVendorHost = QStringLiteral("localhost");

const ProgramError kError{91, QStringLiteral("Object variable or With block variable not set")};
const QString kProcName = QStringLiteral("ListView1_DblClick()");
const QString kExtraInfo = QStringLiteral("Domain to add: my shop Extension: .co.uk");

// The error, procedure name and extra text above as they must appear on the wire. Letters and
// digits stay as they are; the rest of a value is percent-encoded, even characters that URLs
// usually leave alone: "_" becomes %5F, "." becomes %2E and "(" becomes %28, so version 5.0.230 is
// sent as 5%2E0%2E230. No line end is included; tests that compare the raw request append it with
// the HOST header.
QByteArray expectedRequestLine() {
    return "GET /tarnlook/feedback.php?type=program&number=91"
           "&description=Object%20variable%20or%20With%20block%20variable%20not%20set"
           "&procname=ListView1%5FDblClick%28%29&version=5%2E0%2E230"
           "&extrainfo=Domain%20to%20add%3A%20my%20shop%20Extension%3A%20%2Eco%2Euk HTTP/1.1";
}

// What the report window looked like while it was up.
struct SeenWindow {
    // Stays false if no report window came up; the other fields then hold only their defaults.
    bool seen = false;
    QString title;
    QString label;
    Qt::WindowFlags flags;
    bool fixedSize = false;
    bool modal = false;
    bool survivedClose = false;
    bool survivedEscape = false;
};

// Watches for the report window while the code under test runs its modal loop, and
// tries to close it the ways a user would.
class WindowWatcher : public QObject {
public:
    // The code under test blocks in its modal loop, so the test body cannot look at the window
    // itself. The timer fires inside that loop and looks on its behalf.
    WindowWatcher() {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Null while no modal widget is up or when it is of another class; the tick then does
            // nothing and the next one tries again.
            auto *window = qobject_cast<frmBug *>(QApplication::activeModalWidget());
            if (!window || m_seen.seen)
                return;
            // Set before the probing below, so that later ticks return early and the window is
            // examined once.
            m_seen.seen = true;
            m_seen.title = window->windowTitle();
            m_seen.label = window->Label1->text();
            m_seen.flags = window->windowFlags();
            // A widget whose minimum and maximum sizes are equal cannot be resized by the user.
            m_seen.fixedSize = window->minimumSize() == window->maximumSize();
            m_seen.modal = window->isModal();
            window->close();
            m_seen.survivedClose = window->isVisible();
            // Escape takes another route than close(): a Qt dialog answers the key with reject(),
            // so both have to be tried.
            QTest::keyClick(window, Qt::Key_Escape);
            m_seen.survivedEscape = window->isVisible();
        });
        m_timer.start(10);
    }
    const SeenWindow &Seen() const { return m_seen; }

private:
    QTimer m_timer;
    SeenWindow m_seen;
};

// allWidgets() lists hidden widgets too, so a count of 0 means the window was destroyed and not
// merely hidden.
int reportWindows() {
    int count = 0;
    for (QWidget *widget : QApplication::allWidgets())
        if (qobject_cast<frmBug *>(widget))
            ++count;
    return count;
}

} // namespace

class TestBugReportE2e : public QObject {
    Q_OBJECT
private slots:
    void nginxReceivesTheExactRequest_data();
    void nginxReceivesTheExactRequest();
    void generalErrorSendsThroughTheReportWindow();
    void firstDataEndsTheReport_data();
    void firstDataEndsTheReport();
    void nothingListens_data();
    void nothingListens();
    void silentServer_data();
    void silentServer();
};

void TestBugReportE2e::nginxReceivesTheExactRequest_data() {
    QTest::addColumn<bool>("pageExists");
    QTest::addColumn<int>("status");
    QTest::newRow("feedback page answers") << true << 200;
    // This row leaves the site folder empty, so nginx can only give its 404 page.
    QTest::newRow("error page counts as an answer") << false << 404;
}

void TestBugReportE2e::nginxReceivesTheExactRequest() {
    QFETCH(bool, pageExists);
    QTemporaryDir site;
    if (pageExists) {
        QVERIFY(QDir(site.path()).mkpath(QStringLiteral("tarnlook")));
        QFile page(site.filePath(QStringLiteral("tarnlook/feedback.php")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("Thank you for your report.\n");
    }
    // Declared after the folder it serves, so it is destroyed before the folder is deleted.
    NginxServer nginx(site.path());
    QVERIFY2(nginx.Start(), qPrintable(nginx.ErrorText()));

    platform::ScriptedPrompter prompter;
    BugReport report(prompter, kVendorHost);
    QElapsedTimer clock;
    clock.start();
    report.SendAndWait(BugReport::ReportPath(kError, kProcName, kExtraInfo));
    QCOMPARE(report.Result(), BugReport::Outcome::Answered);
    // nginx keeps the connection open for minutes: only the reply data ended it.
    QVERIFY(clock.elapsed() < 10000);
    // The engine says nothing on success; the thanks checked in the next test come from the error
    // handler.
    QVERIFY(prompter.Messages().isEmpty());

    // The report ends at the first reply data, which may be before the request shows up in nginx's
    // records, so wait before reading them.
    QVERIFY(nginx.WaitForRequests(1));
    const auto requests = nginx.Requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).requestLine, expectedRequestLine());
    QCOMPARE(requests.at(0).host, QByteArray("localhost"));
    QTEST(requests.at(0).status, "status");
}

void TestBugReportE2e::generalErrorSendsThroughTheReportWindow() {
    QTemporaryDir site;
    NginxServer nginx(site.path());
    QVERIFY2(nginx.Start(), qPrintable(nginx.ErrorText()));
    QWidget owner;
    owner.resize(800, 600);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));

    platform::ScriptedPrompter prompter;
    prompter.Script({Prompter::Answer::Yes});
    // The callback holds owner and prompter by reference, so both are declared before the handler
    // and outlive it.
    ReportingErrorHandler handler(prompter,
                                  [&](const ProgramError &error, const QString &name, const QString &extra) {
                                      frmBug::SendReport(&owner, prompter, kVendorHost, error, name, extra);
                                  });
    handler.GeneralError(kError, kProcName, kExtraInfo);

    // The prompt answered with Yes comes first and the thanks second. The site folder has no page,
    // so the thanks follow even a 404 reply.
    QCOMPARE(prompter.Texts().size(), 2);
    QCOMPARE(prompter.Texts().at(1), QStringLiteral("Thank you!"));
    QCOMPARE(reportWindows(), 0);
    QVERIFY(nginx.WaitForRequests(1));
    QCOMPARE(nginx.Requests().at(0).requestLine, expectedRequestLine());
    QCOMPARE(nginx.Requests().at(0).host, QByteArray("localhost"));
}

// A server that answers one byte after a pause and then keeps the connection open:
// the window is up meanwhile, and the first byte ends the report and closes our side
// of the connection while the report still exists.
void TestBugReportE2e::firstDataEndsTheReport_data() {
    QTest::addColumn<bool>("throughWindow");
    QTest::newRow("engine alone") << false;
    QTest::newRow("report window") << true;
}

void TestBugReportE2e::firstDataEndsTheReport() {
    QFETCH(bool, throughWindow);
    FakeWhoisServer server;
    QVERIFY(server.Listen(QHostAddress::LocalHost, 80));
    FakeWhoisServer::Answer answer;
    // One byte is not even a complete HTTP status line, so a pass shows that the report ends on
    // data and not on a whole reply.
    answer.text = "H";
    // Half a second gives the watcher's 10 ms timer about 50 chances to find the window.
    answer.replyDelayMs = 500;
    answer.closeAfter = false;
    server.SetDefaultAnswer(answer);
    platform::ScriptedPrompter prompter;

    if (!throughWindow) {
        BugReport report(prompter, kVendorHost);
        report.SendAndWait(BugReport::ReportPath(kError, kProcName, kExtraInfo));
        QCOMPARE(report.Result(), BugReport::Outcome::Answered);
        // The empty line at the end closes the HTTP header; without it a server would keep waiting
        // for more header lines.
        QCOMPARE(report.Request(), expectedRequestLine() + "\r\nHOST: localhost\r\n\r\n");
        QTRY_COMPARE(server.OpenConnections(), 0); // we closed, the server did not
    } else {
        QWidget owner;
        owner.resize(800, 600);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        // Must exist before SendReport is called, because that call returns only after the window
        // is done.
        WindowWatcher watcher;
        frmBug::SendReport(&owner, prompter, kVendorHost, kError, kProcName, kExtraInfo);

        const SeenWindow &seen = watcher.Seen();
        QVERIFY(seen.seen);
        QCOMPARE(seen.title, QStringLiteral("Bug Report"));
        QCOMPARE(seen.label, QStringLiteral("Sending bug report..."));
        QVERIFY(seen.flags.testFlag(Qt::Tool));
        QVERIFY(!seen.flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!seen.flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!seen.flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(seen.fixedSize);
        QVERIFY(seen.modal);
        QVERIFY(seen.survivedClose);
        QVERIFY(seen.survivedEscape);
        QCOMPARE(reportWindows(), 0);
        QTRY_COMPARE(server.OpenConnections(), 0);
    }
    // Holds for both paths: an answered report raises no message and uses one connection, with no
    // second try.
    QVERIFY(prompter.Messages().isEmpty());
    QCOMPARE(server.ConnectionCount(), 1);
    QCOMPARE(server.Received().at(0), expectedRequestLine() + "\r\nHOST: localhost\r\n\r\n");
}

void TestBugReportE2e::nothingListens_data() {
    QTest::addColumn<bool>("throughWindow");
    QTest::newRow("engine alone") << false;
    QTest::newRow("report window") << true;
}

void TestBugReportE2e::nothingListens() {
    QFETCH(bool, throughWindow);
    platform::ScriptedPrompter prompter;
    if (throughWindow) {
        // No server is started in this test, so the connection to port 80 is refused. The owner
        // may be null.
        frmBug::SendReport(nullptr, prompter, kVendorHost, kError, kProcName, kExtraInfo);
        QCOMPARE(reportWindows(), 0);
    } else {
        BugReport report(prompter, kVendorHost);
        report.SendAndWait(BugReport::ReportPath(kError, kProcName, kExtraInfo));
        QCOMPARE(report.Result(), BugReport::Outcome::Failed);
    }
    // Either path has to tell the user exactly once; the window must not add a message of its own
    // to the engine's.
    QCOMPARE(prompter.Messages().size(), 1);
    const Prompter::Message &told = prompter.Messages().at(0);
    QCOMPARE(
        told.text,
        QStringLiteral("The connection with the server could not be made. The bug report will not be sent."));
    QCOMPARE(told.title, QStringLiteral("Tarnlook"));
    QCOMPARE(told.icon, Prompter::Icon::Critical);
    QCOMPARE(told.buttons, Prompter::Buttons::OK);
}

// Servers that take the connection but never give an answer: one stays silent and the
// answer limit (shortened here from 30 seconds) ends the report; one closes at once,
// which ends it at once. Both end with the connection-failure message.
void TestBugReportE2e::silentServer_data() {
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("limitMs");
    QTest::addColumn<int>("minMs");
    QTest::addColumn<int>("maxMs");
    // The lower bound equals the limit, which shows that the limit was waited out and the report
    // did not fail early.
    QTest::newRow("never answers") << false << 1500 << 1500 << 6000;
    // The limit is 60000 ms but the report has to end before 6000 ms, so it is the server's close
    // that ends it.
    QTest::newRow("closes without answering") << true << 60000 << 0 << 6000;
}

void TestBugReportE2e::silentServer() {
    QFETCH(bool, closes);
    QFETCH(int, limitMs);
    QFETCH(int, minMs);
    QFETCH(int, maxMs);
    FakeWhoisServer server;
    QVERIFY(server.Listen(QHostAddress::LocalHost, 80));
    FakeWhoisServer::Answer answer;
    answer.replyDelayMs = 300; // time for the watcher to see the window
    answer.closeAfter = closes;
    server.SetDefaultAnswer(answer);

    platform::ScriptedPrompter prompter;
    WindowWatcher watcher;
    QElapsedTimer clock;
    clock.start();
    frmBug::SendReport(nullptr, prompter, kVendorHost, kError, kProcName, kExtraInfo, limitMs);
    const qint64 elapsed = clock.elapsed();

    QVERIFY2(elapsed >= minMs && elapsed < maxMs, qPrintable(QString::number(elapsed)));
    QVERIFY(watcher.Seen().seen);
    QCOMPARE(reportWindows(), 0);
    QCOMPARE(prompter.Texts(), QStringList{BugReport::FailureText()});
    QCOMPARE(server.Queries().size(), 1); // the request did arrive
    // Polled, because the server may notice the closed connection a little after SendReport has
    // returned.
    QTRY_COMPARE(server.OpenConnections(), 0);
}

// The tests create widgets, which need the QApplication that this macro sets up.
QTEST_MAIN(TestBugReportE2e)
#include "tst_bugreport_e2e.moc"
