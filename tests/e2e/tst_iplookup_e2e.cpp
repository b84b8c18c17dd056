/*
 * Runs whole lookups through the real engine over loopback sockets and checks what each one leaves
 * behind: the result text, prompts, beeps, pointer, history, registry and status log. init() puts
 * fresh servers into three file-level pointers, the test gives them their answers, and a Harness
 * then starts a lookup and lets the event loop run until the shared running flag drops. Answers,
 * time limits and the status log have to be in place before the search starts. A test may reset a
 * server pointer to make connections to that registry fail, since cleanup() drops the servers
 * after each row and init() builds new ones.
 */
#include "main/iplookup/IpLookup.h"
#include "main/status/StatusLog.h"
#include "platform/MousePointer.h"
#include "platform/ScriptedPrompter.h"
#include "tests/support/FakeWhoisServer.h"

#include <QNetworkProxy>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// The IP lookup against fake ARIN, APNIC and RIPE servers on port 43 of the
// addresses tests/e2e/hosts gives their real names, replaying captured answers.
class TestIpLookupE2e : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void redirects_data();
    void redirects();
    void querySentAsTypedToEveryServer();
    void lacnicAfrinicAndRwhois_data();
    void lacnicAfrinicAndRwhois();
    void busyPointerThroughRedirect();
    void lineEnds_data();
    void lineEnds();
    void stopDuringRedirectLeavesNotice();
    void newLookupInPlaceOfRunningOne();
    void refusedConnection_data();
    void refusedConnection();
    void connectFailingAtOnce_data();
    void connectFailingAtOnce();
    void hugeAnswerEndsWithMessage();
    void silentServerEndsWithMessage_data();
    void silentServerEndsWithMessage();
    void drippingServerEndsWithMessage();
    void statusLogLines_data();
    void statusLogLines();
};

namespace {

// The tests compare the whole box with these two texts, so they must match the engine's notices
// byte for byte.
const QByteArray RipeNotice("IP resides on RIPE network, redirecting...");
const QByteArray ApnicNotice("IP resides on APNIC network, redirecting...");

QByteArray fixture(const QString &name) {
    return FakeWhoisServer::ReadFixture(QStringLiteral("ip/") + name);
}

// What the result box holds for an answer received with LF line ends.
QByteArray shownFromLf(QByteArray answer) {
    // The box puts a CR before each LF without looking at the byte in front of it: "a\n" becomes
    // "a\r\n". This helper fits LF fixtures; a CR LF answer ends up as CR CR LF, which lineEnds()
    // covers. The answer is taken by value, so the caller's bytes stay as they were.
    return answer.replace("\n", "\r\n");
}

// Holds one engine with everything it is handed. Members are built in the order they are declared
// and destroyed in reverse, so the prompter, shared state and settings must stay above the engine
// that takes them.
struct Harness {
    platform::ScriptedPrompter prompter;
    platform::MousePointer pointer;
    SharedState shared;
    const ServerSettings servers;
    int beeps = 0;
    // Beeps are counted instead of sounded, so a test can tell how many servers' answers were
    // taken in full.
    IpLookup engine{prompter, shared, servers, [this] { ++beeps; }};
    QList<QByteArray> shown; // every text the result box took, in order

    Harness() {
        // The pointer the tests inspect is reached through the shared state, so it has to be
        // hooked up before the first search.
        shared.pointer = &pointer;
        // The box is recorded when the result serial moves, not when the text differs. A
        // StateChanged for something else adds nothing, while the same text set again under a new
        // serial is recorded again. The last serial seen lives in the lambda itself, which is why
        // it is mutable.
        QObject::connect(&engine, &IpLookup::StateChanged, &engine, [this, seen = quint64(0)]() mutable {
            if (engine.State().serials.result != seen) {
                seen = engine.State().serials.result;
                shown.append(engine.State().result);
            }
        });
    }
    // The lookup may already be over when this returns, as in the first row of
    // connectFailingAtOnce(); otherwise it goes on in the event loop.
    void Search(const QString &query) { engine.Start(query); }
    // Tests read the results as soon as a wait on this succeeds, so the engine must have put its
    // state in order by the time the flag is seen to drop.
    bool Idle() const { return !shared.IPLookupRunning; }
    // The box's texts after the one the start emptied it to.
    QList<QByteArray> Notices() const {
        // Keeps the order of the redirects, so a lookup going from ARIN to RIPE to APNIC gives
        // {RipeNotice, ApnicNotice}. Just these two texts are matched; lacnicAfrinicAndRwhois()
        // filters h.shown by prefix instead, for the notices of the other registries.
        QList<QByteArray> notices;
        for (const QByteArray &text : shown)
            if (text == RipeNotice || text == ApnicNotice)
                notices.append(text);
        return notices;
    }
};

// The state every ended lookup must return to, whether it was answered, stopped or failed. A
// failing QVERIFY leaves this helper, not the test that called it, so the failure is recorded and
// the caller runs on.
void checkIdle(const Harness &h) {
    QVERIFY(!h.shared.IPLookupRunning);
    QVERIFY(!h.pointer.IsBusy());
    QVERIFY(h.engine.State().inputsEnabled);
    QVERIFY(h.engine.Phase() == EnginePhase::Idle);
}

} // namespace

// Pointers rather than plain objects, so that init() can replace the servers for each row and
// refusedConnection() can destroy one in the middle of a test.
static std::unique_ptr<FakeWhoisServer> arin, apnic, ripe;

// QtTest calls this before each data row, not once for each test function, so query counts and
// stored answers do not carry over from one row to the next.
void TestIpLookupE2e::init() {
    arin = std::make_unique<FakeWhoisServer>();
    apnic = std::make_unique<FakeWhoisServer>();
    ripe = std::make_unique<FakeWhoisServer>();
    // The three share a port and are told apart by address alone. Each address has to agree with
    // the one tests/e2e/hosts gives that registry's name.
    QVERIFY(arin->Listen(QHostAddress(QStringLiteral("127.0.0.4"))));
    QVERIFY(apnic->Listen(QHostAddress(QStringLiteral("127.0.0.5"))));
    QVERIFY(ripe->Listen(QHostAddress(QStringLiteral("127.0.0.6"))));
}

void TestIpLookupE2e::cleanup() {
    // The application proxy is global to the process and connectFailingAtOnce() changes it. It is
    // put back here because cleanup() also runs after a failed test; left in place, it would break
    // the connects of the rows that follow.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    arin.reset();
    apnic.reset();
    ripe.reset();
}

// The answers are fixture names, and an empty ripeAnswer leaves RIPE without one. The registry
// numbers run in the order of the query counts: 0 is ARIN, 1 is APNIC, 2 is RIPE.
void TestIpLookupE2e::redirects_data() {
    QTest::addColumn<QString>("arinAnswer");
    QTest::addColumn<QString>("ripeAnswer");
    QTest::addColumn<QString>("shownAnswer");
    QTest::addColumn<QList<QByteArray>>("notices");
    QTest::addColumn<int>("registry");       // of the last server asked
    QTest::addColumn<QList<int>>("queries"); // ARIN, APNIC, RIPE

    using L = QList<QByteArray>;
    QTest::newRow("ARIN's own answer") << "arin-noreferral.txt"
                                       << ""
                                       << "arin-noreferral.txt" << L{} << 0 << QList<int>{1, 0, 0};
    QTest::newRow("RIPE referral, two blanks (ARIN today)")
        << "arin-referral-ripe-two-blanks.txt"
        << "ripe-answer.txt"
        << "ripe-answer.txt" << L{RipeNotice} << 2 << QList<int>{1, 0, 1};
    // Same outcome as the row above: the number of blanks in front of the referral must make no
    // difference.
    QTest::newRow("RIPE referral, one blank (older capture)")
        << "arin-referral-ripe.txt"
        << "ripe-answer.txt"
        << "ripe-answer.txt" << L{RipeNotice} << 2 << QList<int>{1, 0, 1};
    // APNIC's answer names its own server and is shown, not asked for again.
    QTest::newRow("APNIC host anywhere in ARIN's answer")
        << "arin-referral-apnic.txt"
        << ""
        << "apnic-answer.txt" << L{ApnicNotice} << 1 << QList<int>{1, 1, 0};
    // RIPE has an answer ready here on purpose. Its query count of 0 shows that the APNIC rule
    // wins when ARIN's answer matches both.
    QTest::newRow("both rules: APNIC") << "arin-both-rules.txt"
                                       << "ripe-answer.txt"
                                       << "apnic-answer.txt" << L{ApnicNotice} << 1 << QList<int>{1, 1, 0};
    // Two redirects in one lookup: ARIN points to RIPE, whose answer names the APNIC host. Each
    // server is asked once, two notices appear, and the beeps come to 2 + 1 = 3.
    QTest::newRow("RIPE answer naming the APNIC host")
        << "arin-referral-ripe-two-blanks.txt"
        << "ripe-answer-names-apnic.txt"
        << "apnic-answer.txt" << L{RipeNotice, ApnicNotice} << 1 << QList<int>{1, 1, 1};
}

void TestIpLookupE2e::redirects() {
    QFETCH(QString, arinAnswer);
    QFETCH(QString, ripeAnswer);
    QFETCH(QString, shownAnswer);
    QFETCH(QList<QByteArray>, notices);
    QFETCH(QList<int>, queries);

    arin->SetDefaultAnswer({fixture(arinAnswer)});
    apnic->SetDefaultAnswer({fixture(QStringLiteral("apnic-answer.txt"))});
    // An empty name would make fixture() ask for the folder "ip/" itself.
    if (!ripeAnswer.isEmpty())
        ripe->SetDefaultAnswer({fixture(ripeAnswer)});

    Harness h;
    // During a redirect the pointer is back to the default (no batch search runs)
    // while the lookup still counts as running.
    QList<bool> busyAtNotice, runningAtNotice;
    // The state has to be sampled while the notice stands in the box. Once the wait below is over,
    // the answer has replaced the notice and the pointer is back to the default in any case.
    QObject::connect(&h.engine, &IpLookup::StateChanged, &h.engine, [&] {
        const QByteArray &result = h.engine.State().result;
        if (result == RipeNotice || result == ApnicNotice) {
            busyAtNotice.append(h.pointer.IsBusy());
            runningAtNotice.append(h.shared.IPLookupRunning && !h.engine.State().inputsEnabled &&
                                   h.engine.Phase() == EnginePhase::Running);
        }
    });
    h.Search(QStringLiteral("130.66.76.222"));
    // The event loop has not run again since the search began, so Start() itself must have set the
    // flag and the pointer.
    QVERIFY(h.shared.IPLookupRunning);
    QVERIFY(h.pointer.IsBusy());
    QTRY_VERIFY_WITH_TIMEOUT(h.Idle(), 10000);

    QCOMPARE(h.engine.State().result, shownFromLf(fixture(shownAnswer)));
    QCOMPARE(h.Notices(), notices);
    QCOMPARE(h.beeps, notices.size() + 1); // one beep per server's answer
    // QTEST fetches the expected value from the named column, which is why registry has no QFETCH
    // above.
    QTEST(h.engine.State().registry, "registry");
    QCOMPARE(
        QList<int>({int(arin->Queries().size()), int(apnic->Queries().size()), int(ripe->Queries().size())}),
        queries);
    // The lists must also match in length, so the test fails too if StateChanged comes twice while
    // one notice stands in the box.
    QCOMPARE(busyAtNotice, QList<bool>(notices.size(), false));
    QCOMPARE(runningAtNotice, QList<bool>(notices.size(), true));
    QVERIFY(h.prompter.Messages().isEmpty());
    checkIdle(h);
    // One search gives one history entry, however many servers it went through.
    QCOMPARE(h.engine.State().history, QStringList{QStringLiteral("130.66.76.222")});
}

// The blanks at both ends are what matters here. Trimming on the way to the socket would change
// the received bytes, and trimming on the way to the history would change the last check. The
// answers chain ARIN, RIPE and APNIC, so the line is handed on twice, and each server must get it
// once, with CR LF added.
void TestIpLookupE2e::querySentAsTypedToEveryServer() {
    arin->SetDefaultAnswer({fixture(QStringLiteral("arin-referral-ripe-two-blanks.txt"))});
    ripe->SetDefaultAnswer({fixture(QStringLiteral("ripe-answer-names-apnic.txt"))});
    apnic->SetDefaultAnswer({fixture(QStringLiteral("apnic-answer.txt"))});
    Harness h;
    h.Search(QStringLiteral("  n 130.66.76.222 "));
    QTRY_VERIFY_WITH_TIMEOUT(h.Idle(), 10000);
    const QList<QByteArray> expected{QByteArray("  n 130.66.76.222 \r\n")};
    QCOMPARE(arin->Received(), expected);
    QCOMPARE(ripe->Received(), expected);
    QCOMPARE(apnic->Received(), expected);
    QCOMPARE(h.engine.State().history, QStringList{QStringLiteral("  n 130.66.76.222 ")});
}

// Unlike in redirects_data(), arinAnswer and shown hold the bytes themselves, with LF line ends;
// the test turns shown into the box's form.
void TestIpLookupE2e::lacnicAfrinicAndRwhois_data() {
    QTest::addColumn<QByteArray>("arinAnswer");
    QTest::addColumn<QByteArray>("shown");
    QTest::addColumn<QByteArray>("notice");  // the redirect notice, or empty
    QTest::addColumn<int>("registry");       // of the last server asked
    QTest::addColumn<QList<int>>("queries"); // ARIN, APNIC, RIPE, LACNIC, AFRINIC
    QTest::addColumn<QString>("logLine");    // a status log line, or empty

    // lacnicAfrinicAndRwhois() repeats this text and the next one when it sets up its servers.
    // Change them in both places, or the shown column no longer matches what is served.
    const QByteArray lacnicAnswer("inetnum: 170.0.0.0/24\nowner: Lacnic Example\n");
    const QByteArray afrinicAnswer("inetnum: 41.0.0.0 - 41.0.0.255\nnetname: AFRINIC-EXAMPLE\n");
    const QByteArray toAfrinic("NetRange: 41.0.0.0 - 41.255.255.255\nNetName: NET41\n"
                               "ReferralServer:  whois://whois.afrinic.net\n");
    const QByteArray rwhois("NetRange: 66.133.0.0 - 66.133.255.255\nNetName: EXAMPLE-NET\n"
                            "ReferralServer:  rwhois://rwhois.example.net:4321\n");
    QTest::newRow("captured ARIN answer to LACNIC")
        << fixture(QStringLiteral("arin-referral-lacnic.txt")) << lacnicAnswer
        << QByteArray("IP resides on LACNIC network, redirecting...") << int(Registry::Lacnic)
        << QList<int>{1, 0, 0, 1, 0} << QString();
    QTest::newRow("ARIN answer to AFRINIC")
        << toAfrinic << afrinicAnswer << QByteArray("IP resides on AFRINIC network, redirecting...")
        << int(Registry::Afrinic) << QList<int>{1, 0, 0, 0, 1} << QString();
    // An RWhois server is named on the log and never connected to: ARIN's answer is shown.
    QTest::newRow("rwhois pointer: a notice only")
        << rwhois << rwhois << QByteArray() << int(Registry::Arin) << QList<int>{1, 0, 0, 0, 0}
        << QStringLiteral(
               "IP lookup: the answer of ARIN points to rwhois://rwhois.example.net:4321, an RWhois "
               "server, which is not asked; the answer of ARIN is shown.");
}

void TestIpLookupE2e::lacnicAfrinicAndRwhois() {
    QFETCH(QByteArray, arinAnswer);
    QFETCH(QByteArray, shown);
    QFETCH(QByteArray, notice);
    QFETCH(QList<int>, queries);
    QFETCH(QString, logLine);

    // These servers are local because the rows of this test alone need them; they close when the
    // function returns.
    FakeWhoisServer lacnic, afrinic, rwhoisServer;
    QVERIFY(lacnic.Listen(QHostAddress(QStringLiteral("127.0.0.7"))));
    QVERIFY(afrinic.Listen(QHostAddress(QStringLiteral("127.0.0.8"))));
    // Were the pointer followed, the RWhois server's port on ARIN's address would be hit.
    QVERIFY(rwhoisServer.Listen(QHostAddress(QStringLiteral("127.0.0.4")), 4321));
    arin->SetDefaultAnswer({arinAnswer});
    lacnic.SetDefaultAnswer({QByteArray("inetnum: 170.0.0.0/24\nowner: Lacnic Example\n")});
    afrinic.SetDefaultAnswer({QByteArray("inetnum: 41.0.0.0 - 41.0.0.255\nnetname: AFRINIC-EXAMPLE\n")});

    Harness h;
    StatusLog log;
    h.engine.SetStatusLog(&log);
    // The query does not pick the route. Each row sends the same address, and ARIN's prepared
    // answer decides where the lookup goes, even in the AFRINIC row, whose answer is about another
    // range.
    h.Search(QStringLiteral("170.0.0.1"));
    QTRY_VERIFY_WITH_TIMEOUT(h.Idle(), 10000);

    QCOMPARE(h.engine.State().result, shownFromLf(shown));
    QList<QByteArray> notices;
    for (const QByteArray &text : h.shown)
        if (text.startsWith("IP resides on"))
            notices.append(text);
    QCOMPARE(notices, notice.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{notice});
    QCOMPARE(h.beeps, notices.size() + 1);
    QTEST(h.engine.State().registry, "registry");
    QCOMPARE(
        QList<int>({int(arin->Queries().size()), int(apnic->Queries().size()), int(ripe->Queries().size()),
                    int(lacnic.Queries().size()), int(afrinic.Queries().size())}),
        queries);
    // The same query line reaches every server asked.
    for (const FakeWhoisServer *server : {arin.get(), &lacnic, &afrinic})
        for (const QByteArray &received : server->Received())
            QCOMPARE(received, QByteArray("170.0.0.1\r\n"));
    // Counts connections rather than queries, so even a connect that sends nothing fails the row.
    QCOMPARE(rwhoisServer.ConnectionCount(), 0);
    // Starts out true for rows that expect no line. The comparison is made on the end of each line
    // because the log puts a field of its own in front of the text, which statusLogLines() cuts
    // off at the first tab.
    bool logged = logLine.isEmpty();
    for (const QString &line : log.Lines())
        logged = logged || line.endsWith(logLine);
    QVERIFY2(logged, qPrintable(log.Lines().join(QLatin1Char('\n'))));
    QVERIFY(h.prompter.Messages().isEmpty());
    checkIdle(h);
}

void TestIpLookupE2e::busyPointerThroughRedirect() {
    // While a batch search runs, the redirect leaves the busy pointer alone; the end
    // of the lookup returns it to the default all the same.
    arin->SetDefaultAnswer({fixture(QStringLiteral("arin-referral-ripe-two-blanks.txt"))});
    ripe->SetDefaultAnswer({fixture(QStringLiteral("ripe-answer.txt"))});
    Harness h;
    h.shared.ListBusy = true;
    // Starts false, so the test also fails if the notice never appears.
    bool busyAtNotice = false;
    QObject::connect(&h.engine, &IpLookup::StateChanged, &h.engine, [&] {
        if (h.engine.State().result == RipeNotice)
            busyAtNotice = h.pointer.IsBusy();
    });
    h.Search(QStringLiteral("130.66.76.222"));
    QTRY_VERIFY_WITH_TIMEOUT(h.Idle(), 10000);
    QVERIFY(busyAtNotice);
    QVERIFY(!h.pointer.IsBusy());
}

// The expected texts follow from one rule, a CR added before each LF: "a\n" is shown as "a\r\n",
// and "a\r\n" as "a\r\r\n". How the bytes are cut into pieces must not change that.
void TestIpLookupE2e::lineEnds_data() {
    QTest::addColumn<QByteArray>("served");
    QTest::addColumn<int>("pieceSize");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray lf = fixture(QStringLiteral("arin-noreferral.txt"));
    QByteArray crlf = lf;
    crlf.replace("\n", "\r\n");
    QByteArray crcrlf = lf;
    crcrlf.replace("\n", "\r\r\n");
    // Guards the fixture itself. With CR LF ends in the file, for example after a checkout that
    // converts them, each expected text built above would be wrong.
    QVERIFY(lf.startsWith("#\n# The following results"));
    QTest::newRow("LF only: CR LF") << lf << 0 << crlf;
    QTest::newRow("CR LF: CR CR LF") << crlf << 0 << crcrlf;
    // Pieces of 7 bytes split many CR LF pairs between two arrivals.
    QTest::newRow("CR LF in small pieces") << crlf << 7 << crcrlf;
    QTest::newRow("LF only in single bytes") << lf << 1 << crlf;
}

void TestIpLookupE2e::lineEnds() {
    QFETCH(QByteArray, served);
    QFETCH(int, pieceSize);
    FakeWhoisServer::Answer answer{served};
    answer.pieceSize = pieceSize;
    arin->SetDefaultAnswer(answer);
    Harness h;
    h.Search(QStringLiteral("4.2.2.1"));
    // A longer wait than in redirects(), because the single-byte row needs as many pieces as the
    // fixture has bytes.
    QTRY_VERIFY_WITH_TIMEOUT(h.Idle(), 20000);
    QTEST(h.engine.State().result, "expected");
    // The beep belongs to the finished answer, not to the pieces it arrived in.
    QCOMPARE(h.beeps, 1);
}

void TestIpLookupE2e::stopDuringRedirectLeavesNotice() {
    // ARIN is asked twice in this test, so its answers are tied to the queries; one default answer
    // would send the second lookup to RIPE as well.
    arin->SetAnswer("130.66.76.222", {fixture(QStringLiteral("arin-referral-ripe-two-blanks.txt"))});
    arin->SetAnswer("4.2.2.1", {fixture(QStringLiteral("arin-noreferral.txt"))});
    // RIPE sends its first lines, then nothing more for a minute.
    FakeWhoisServer::Answer slow{fixture(QStringLiteral("ripe-answer.txt"))};
    // The delay has to outlast the time until Stop(). As the rest of the answer is still a minute
    // away, the lookup cannot finish by itself first.
    slow.pieceSize = 200;
    slow.pieceDelayMs = 60000;
    ripe->SetDefaultAnswer(slow);
    Harness h;
    h.Search(QStringLiteral("130.66.76.222"));
    // Waits in the order things happen: RIPE has the query, the notice is in the box, and then
    // some time passes for the first piece. Stopping earlier would not test a half-received
    // answer.
    QTRY_COMPARE_WITH_TIMEOUT(ripe->Queries().size(), 1, 10000);
    QTRY_COMPARE(h.engine.State().result, RipeNotice);
    QTest::qWait(200); // the first piece arrives
    QVERIFY(h.engine.Phase() == EnginePhase::Running);
    QCOMPARE(h.engine.State().registry, int(Registry::Ripe));

    // No wait comes between Stop() and these checks, so the engine must be idle when the call
    // returns. The server learns of the closed socket through the event loop, hence the QTRY on
    // its open connections.
    h.engine.Stop();
    checkIdle(h);
    // The piece from RIPE must not reach the box, and the registry goes from RIPE back to ARIN.
    // The single beep is the one for ARIN's complete answer; a stopped answer gives none.
    QCOMPARE(h.engine.State().result, RipeNotice);
    QCOMPARE(h.engine.State().registry, int(Registry::Arin));
    QCOMPARE(h.beeps, 1);
    QTRY_COMPARE(ripe->OpenConnections(), 0);

    // The partial answer went with the stop: the next lookup shows only its own.
    h.Search(QStringLiteral("4.2.2.1"));
    QTRY_VERIFY_WITH_TIMEOUT(h.Idle(), 10000);
    QCOMPARE(h.engine.State().result, shownFromLf(fixture(QStringLiteral("arin-noreferral.txt"))));
    QVERIFY(h.prompter.Messages().isEmpty());
}

void TestIpLookupE2e::newLookupInPlaceOfRunningOne() {
    // A lookup started while one runs (the finder's owner lookup) takes its place and
    // must not inherit its bytes.
    FakeWhoisServer::Answer stalled{fixture(QStringLiteral("arin-referral-ripe-two-blanks.txt"))};
    // The referral to RIPE lies in the part that is held back. If any of the first lookup survived
    // the second Start(), it would show as a second beep, a connection to RIPE or foreign bytes in
    // the result.
    stalled.pieceSize = 300;
    stalled.pieceDelayMs = 60000;
    arin->SetAnswer("130.66.76.222", stalled);
    arin->SetAnswer("4.2.2.1", {fixture(QStringLiteral("arin-noreferral.txt"))});
    ripe->SetDefaultAnswer({fixture(QStringLiteral("ripe-answer.txt"))});
    Harness h;
    h.Search(QStringLiteral("130.66.76.222"));
    // Makes sure the first lookup has reached the server; otherwise the second Start() might
    // replace one that had not yet sent its query.
    QTRY_COMPARE_WITH_TIMEOUT(arin->Queries().size(), 1, 10000);
    QTest::qWait(200); // the first piece, with no line the rules act on, arrives

    // Start() is called without Stop() on purpose, as replacing the running lookup is the engine's
    // own task.
    h.engine.Start(QStringLiteral("4.2.2.1"));
    QTRY_VERIFY_WITH_TIMEOUT(h.Idle(), 10000);
    QCOMPARE(h.engine.State().result, shownFromLf(fixture(QStringLiteral("arin-noreferral.txt"))));
    QCOMPARE(h.beeps, 1);
    QCOMPARE(ripe->ConnectionCount(), 0);
    // The newest entry comes first, and the replaced lookup keeps its place in the history.
    QCOMPARE(h.engine.State().history,
             (QStringList{QStringLiteral("4.2.2.1"), QStringLiteral("130.66.76.222")}));
}

void TestIpLookupE2e::refusedConnection_data() {
    QTest::addColumn<bool>("atRedirect");
    QTest::newRow("ARIN refuses") << false;
    QTest::newRow("RIPE refuses the redirect") << true;
}

void TestIpLookupE2e::refusedConnection() {
    QFETCH(bool, atRedirect);
    arin->SetDefaultAnswer({fixture(QStringLiteral("arin-referral-ripe-two-blanks.txt"))});
    // With the server gone nobody listens on its address, so the system refuses the connect. RIPE
    // is missing in both rows; when ARIN is gone too, the lookup does not get far enough to
    // notice.
    ripe.reset();
    if (!atRedirect)
        arin.reset();
    Harness h;
    h.Search(QStringLiteral("130.66.76.222"));
    QTRY_VERIFY_WITH_TIMEOUT(h.Idle(), 10000);
    // Comparing the whole list also checks that the failure is reported exactly once.
    QCOMPARE(h.prompter.Texts(),
             QStringList{
                 QStringLiteral("The following Winsock error occurred: Connection is forcefully rejected")});
    QCOMPARE(h.prompter.Messages().first().icon, platform::Prompter::Icon::Exclamation);
    QCOMPARE(h.prompter.Messages().first().title, QStringLiteral("Tarnlook"));
    checkIdle(h);
    // The box keeps what it showed: empty, or the redirect notice.
    QCOMPARE(h.engine.State().result, atRedirect ? RipeNotice : QByteArray());
    // In the redirect row the beep comes from ARIN's answer, received before RIPE refused; the
    // failure itself does not beep.
    QCOMPARE(h.beeps, atRedirect ? 1 : 0);
}

void TestIpLookupE2e::connectFailingAtOnce_data() {
    QTest::addColumn<bool>("atRedirect");
    QTest::newRow("first connect") << false;
    QTest::newRow("connect of a redirect") << true;
}

void TestIpLookupE2e::connectFailingAtOnce() {
    // An application proxy that cannot carry a plain TCP connection makes the socket
    // layer refuse a connect to a host name before it returns.
    QFETCH(bool, atRedirect);
    // The type of proxy causes the failure, not its address, so it does not matter whether
    // anything listens on that port.
    const QNetworkProxy unusable(QNetworkProxy::HttpCachingProxy, QStringLiteral("127.0.0.1"), 3128);
    arin->SetDefaultAnswer({fixture(QStringLiteral("arin-referral-ripe-two-blanks.txt"))});
    ripe->SetDefaultAnswer({fixture(QStringLiteral("ripe-answer.txt"))});
    // When ARIN has the query, its connection is already open and a new application proxy no
    // longer affects it. The connect to RIPE comes later and is the first to meet the proxy.
    if (atRedirect)
        connect(arin.get(), &FakeWhoisServer::QueryReceived, this,
                [unusable] { QNetworkProxy::setApplicationProxy(unusable); });
    else
        QNetworkProxy::setApplicationProxy(unusable);
    Harness h;
    bool endedInsideConnect = false;
    h.Search(QStringLiteral("130.66.76.222"));
    // Read before the event loop runs again, which is what tells a failure inside Start() from one
    // reported later. The redirect row leaves the flag false, since its failing connect happens
    // during the wait below.
    if (!atRedirect)
        endedInsideConnect = h.Idle(); // the click itself ended the lookup
    QTRY_VERIFY_WITH_TIMEOUT(h.Idle(), 10000);
    QCOMPARE(endedInsideConnect, !atRedirect);
    QCOMPARE(h.prompter.Texts(),
             QStringList{QStringLiteral(
                 "The following Winsock error occurred: Operation on socket is not supported")});
    checkIdle(h);
    QCOMPARE(h.engine.State().result, atRedirect ? RipeNotice : QByteArray());
    QCOMPARE(ripe->ConnectionCount(), 0);
}

void TestIpLookupE2e::hugeAnswerEndsWithMessage() {
    // A server that streams more than any WHOIS answer holds.
    const QByteArray line(79, 'x');
    // Each round adds 79 + 1 = 80 bytes until the size is past the limit, so the flood exceeds it
    // by at most 80 bytes. With a limit of 1000 the loop would stop at 1040.
    QByteArray flood;
    while (flood.size() <= IpLookup::AnswerLimit)
        flood += line + '\n';
    FakeWhoisServer::Answer answer{flood};
    // The connection stays open after the last byte, so the end of the lookup has to come from the
    // engine's size limit and not from the server closing.
    answer.closeAfter = false;
    arin->SetDefaultAnswer(answer);
    Harness h;
    h.Search(QStringLiteral("4.2.2.1"));
    QTRY_VERIFY_WITH_TIMEOUT(h.Idle(), 20000);
    QCOMPARE(h.prompter.Texts(), QStringList{IpLookup::TooLargeMessage()});
    checkIdle(h);
    // Nothing of the oversized answer is shown and no beep sounds. The engine must also close the
    // connection itself, as the server does not.
    QCOMPARE(h.engine.State().result, QByteArray());
    QCOMPARE(h.beeps, 0);
    QTRY_COMPARE(arin->OpenConnections(), 0);
}

// A server that accepts the query and then says nothing, at the first registry or
// after a redirect, ends the lookup with the timed-out message; the default limit is
// a minute, a test sets a short one.
void TestIpLookupE2e::silentServerEndsWithMessage_data() {
    QTest::addColumn<bool>("afterRedirect");
    QTest::newRow("ARIN silent") << false;
    QTest::newRow("RIPE silent after ARIN's pointer") << true;
}

void TestIpLookupE2e::silentServerEndsWithMessage() {
    QFETCH(bool, afterRedirect);
    FakeWhoisServer::Answer quiet = FakeWhoisServer::Silent();
    quiet.text = "% partial answer\n"; // a first piece, then silence
    if (afterRedirect) {
        arin->SetDefaultAnswer({fixture(QStringLiteral("arin-referral-ripe-two-blanks.txt"))});
        ripe->SetDefaultAnswer(quiet);
    } else {
        arin->SetDefaultAnswer(quiet);
    }
    Harness h;
    // Pins the default first, then shortens it. The wait below gives up after 5 seconds, far less
    // than the default minute, so passing also shows that the new limit is in force.
    QCOMPARE(h.engine.IdleTimeout(), 60000);
    h.engine.SetIdleTimeout(300);
    h.Search(QStringLiteral("130.66.76.222"));
    QTRY_VERIFY_WITH_TIMEOUT(h.Idle(), 5000);
    QCOMPARE(h.prompter.Texts(),
             QStringList{QStringLiteral("The following Winsock error occurred: Connection timed out")});
    checkIdle(h);
    // The server that went quiet does not hang up, so a count of 0 means the engine closed its
    // side.
    QTRY_COMPARE(arin->OpenConnections(), 0);
    QTRY_COMPARE(ripe->OpenConnections(), 0);
}

// A server that sends a byte now and then is never silent for long, yet the whole
// exchange has a limit: the lookup ends with the timed-out message.
void TestIpLookupE2e::drippingServerEndsWithMessage() {
    // One byte every 100 ms makes 1000 bytes last about 100 seconds. The gaps stay below the idle
    // limit of 300 ms, so that limit does not end the lookup; the exchange limit of 800 ms does,
    // after some eight bytes.
    FakeWhoisServer::Answer drip;
    drip.text = QByteArray(1000, '%');
    drip.pieceSize = 1;
    drip.pieceDelayMs = 100;
    arin->SetDefaultAnswer(drip);
    Harness h;
    h.engine.SetIdleTimeout(300);
    h.engine.SetExchangeLimit(800);
    h.Search(QStringLiteral("130.66.76.222"));
    QTRY_VERIFY_WITH_TIMEOUT(h.Idle(), 5000);
    QCOMPARE(h.prompter.Texts(),
             QStringList{QStringLiteral("The following Winsock error occurred: Connection timed out")});
    checkIdle(h);
    QTRY_COMPARE(arin->OpenConnections(), 0);
}

// Every lookup tells the status log where it connects, when it is connected, where an
// answer sends it, what answered, and why it failed or timed out.
void TestIpLookupE2e::statusLogLines_data() {
    QTest::addColumn<QString>("arinCase");  // answer, ripe, refused, silent or drip
    QTest::addColumn<QStringList>("lines"); // patterns, each for one whole line
    // The expected lines are regular expressions, so dots and brackets meant literally are
    // escaped. Byte counts are left open as \d+, which keeps the rows independent of the fixtures'
    // sizes.
    const QString connectingArin = "Connecting IP socket to whois\\.arin\\.net\\.";
    const QString connectedArin = "Connected IP socket to whois\\.arin\\.net\\.";
    const QString timedOut = "IP search failed: The following Winsock error occurred: Connection timed out";
    QTest::newRow("answered") << "answer"
                              << QStringList{
                                     connectingArin, connectedArin,
                                     "Closed IP socket: whois\\.arin\\.net answered \\(\\d+ bytes\\)\\."};
    QTest::newRow("redirected") << "ripe"
                                << QStringList{
                                       connectingArin,
                                       connectedArin,
                                       "Closed IP socket: whois\\.arin\\.net answered \\(\\d+ bytes\\)\\.",
                                       "Redirected IP search: the answer of ARIN points to RIPE\\.",
                                       "Connecting IP socket to whois\\.ripe\\.net\\.",
                                       "Connected IP socket to whois\\.ripe\\.net\\.",
                                       "Closed IP socket: whois\\.ripe\\.net answered \\(\\d+ bytes\\)\\."};
    // There is no "Connected" line here: the failure follows straight after the attempt.
    QTest::newRow("refused") << "refused"
                             << QStringList{connectingArin,
                                            "IP search failed: The following Winsock error occurred: "
                                            "Connection is forcefully rejected"};
    QTest::newRow("silent") << "silent"
                            << QStringList{
                                   connectingArin, connectedArin,
                                   "Timed out on the IP socket: whois\\.arin\\.net sent nothing for 0\\.3 "
                                   "seconds\\.",
                                   timedOut};
    QTest::newRow("dripping")
        << "drip"
        << QStringList{connectingArin, connectedArin,
                       "Timed out on the IP socket: whois\\.arin\\.net did not finish its answer "
                       "in 0\\.8 seconds\\.",
                       timedOut};
}

void TestIpLookupE2e::statusLogLines() {
    QFETCH(QString, arinCase);
    QFETCH(QStringList, lines);
    if (arinCase == "answer") {
        arin->SetDefaultAnswer({fixture(QStringLiteral("arin-noreferral.txt"))});
    } else if (arinCase == "ripe") {
        arin->SetDefaultAnswer({fixture(QStringLiteral("arin-referral-ripe-two-blanks.txt"))});
        ripe->SetDefaultAnswer({fixture(QStringLiteral("ripe-answer.txt"))});
    } else if (arinCase == "refused") {
        arin.reset();
    } else if (arinCase == "silent") {
        arin->SetDefaultAnswer(FakeWhoisServer::Silent());
    } else {
        FakeWhoisServer::Answer drip;
        drip.text = QByteArray(1000, '%');
        drip.pieceSize = 1;
        drip.pieceDelayMs = 100;
        arin->SetDefaultAnswer(drip);
    }
    // The limits are set for all cases, and the time-out rows quote them: 300 ms is logged as 0.3
    // seconds and 800 ms as 0.8. The silent server meets the shorter limit first, while the
    // dripping one keeps resetting it and runs into the longer.
    Harness h;
    StatusLog log;
    // Attached before the search, since the first expected line is written at the connect.
    h.engine.SetStatusLog(&log);
    h.engine.SetIdleTimeout(300);
    h.engine.SetExchangeLimit(800);
    h.Search(QStringLiteral("130.66.76.222"));
    QTRY_VERIFY_WITH_TIMEOUT(h.Idle(), 10000);
    QStringList texts;
    // Keeps what follows the first tab, so the patterns need not describe the field in front of
    // it.
    for (const QString &line : log.Lines())
        texts.append(line.section(QLatin1Char('\t'), 1));
    const QString shown = texts.join(QLatin1Char('\n'));
    // Comes before the loop, so that at(i) is within range in both lists and an extra or missing
    // line fails the row.
    QCOMPARE(texts.size(), lines.size());
    // The anchored pattern has to match a whole line, not just part of it. On a mismatch the
    // complete log is printed, as the lines around it usually tell more.
    for (qsizetype i = 0; i < lines.size(); ++i)
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(lines.at(i)))
                     .match(texts.at(i))
                     .hasMatch(),
                 qPrintable(shown));
}

// Runs on a QCoreApplication, so the tests need no display. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestIpLookupE2e)
#include "tst_iplookup_e2e.moc"
