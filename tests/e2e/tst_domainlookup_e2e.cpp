/*
 * Drives a DomainLookup engine over real sockets and checks the text it shows, its log lines, its
 * prompts and the state it leaves behind. Tests start their fake servers first, then build a
 * Lookup, set shortened limits where a case needs them, and call Run or Start. Run waits in an
 * event loop until the lookup has ended, while Start returns with the query still under way, so a
 * test can step in midway. Checks that a server has no open connections left retry for a while,
 * because a close reaches the other end later than the engine's own change of state.
 */
#include "main/lookup/DomainLookup.h"
#include "main/lookup/ExtensionTable.h"
#include "main/status/StatusLog.h"
#include "main/common/ServerSettings.h"
#include "main/common/SharedState.h"
#include "platform/MousePointer.h"
#include "platform/ScriptedPrompter.h"
#include "tests/e2e/LookupCases.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace lookupcases;

// Lets the answer type travel in a QVariant, which addColumn and QFETCH need for the "reply"
// column. The macro specialises a Qt template, so it has to stand at global scope, outside the
// unnamed namespace below.
Q_DECLARE_METATYPE(FakeWhoisServer::Answer)

// The lookup engine with the shipped server names and port 43, inside the test's
// network namespace, against fake servers replaying captured answers.
namespace {

// Everything one lookup needs, fresh for each test. The order of the members matters: the engine
// is handed the ones above it, so it must be declared last, to be built after them and destroyed
// before them. The beep callback holds this object's address, so the object must stay where it was
// built.
struct Lookup {
    ExtensionTable table;
    const ServerSettings servers;
    platform::MousePointer pointer;
    SharedState shared;
    StatusLog log;
    platform::ScriptedPrompter prompter;
    int beeps = 0;
    DomainLookup engine{table, servers, shared, log, prompter, [this] { ++beeps; }};

    Lookup() {
        // The engine has already been constructed by now, with a table that was still empty. The
        // table has to be loaded before the chooser items are made from it, or the list would lack
        // its extensions.
        table.LoadText(kTable);
        shared.pointer = &pointer;
        engine.State().boxes.extensions = LookupChooserItems(table);
    }

    // What the button does for a name typed with an item chosen; true once the
    // lookup has ended (or never started).
    bool Run(const QString &name, const QString &chosen) {
        engine.State().boxes.name = name;
        // An item that is not in the list gives -1, which means no selection, instead of stopping
        // the test.
        engine.State().boxes.chosen = int(engine.State().boxes.extensions.indexOf(chosen));
        QSignalSpy ended(&engine, &DomainLookup::Finished);
        engine.Start(engine.State().boxes);
        // A search that is rejected or ends inside Start has no signal left to wait for; without
        // the first test, wait() would sit out its 20 seconds and report failure. A false result
        // therefore means that a lookup was still running when the time was up.
        return !engine.LookupInProgress() || ended.wait(20000);
    }

    // Drops what stands before the first tab of each log line, so that comparisons do not depend
    // on it. Later tabs stay: "a\tb\tc" becomes "b\tc". A line without a tab would become an empty
    // text.
    QStringList LogTexts() const {
        QStringList texts;
        for (const QString &line : log.Lines())
            texts.append(line.section(QLatin1Char('\t'), 1));
        return texts;
    }
};

} // namespace

class TestDomainLookupE2E : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs this with lookups() by its _data suffix and runs lookups() once for each row
    // added here.
    void lookups_data() { AddCases(); }
    void lookups();
    void referralLogLines();
    void registrarWithoutAnswer_data();
    void registrarWithoutAnswer();
    void bothAnswersAreKept();
    void registryThatKeepsTheConnectionOpen();
    void serverThatNeverCloses();
    void serverThatDrips();
    void answerTooLarge();
    void newLookupTakesThePlaceOfARunningOne();
    void rejectedSearchLeavesTheRunningLookup();
};

void TestDomainLookupE2E::lookups() {
    QFETCH(QString, name);
    QFETCH(QString, chosen);
    QFETCH(Serves, serves);
    QFETCH(QString, message);
    // The list shares ownership of the servers, so it has to live until the last check on them.
    QList<std::shared_ptr<FakeWhoisServer>> fakes;
    QVERIFY(StartServers(serves, fakes));

    Lookup lookup;
    QVERIFY(lookup.Run(name, chosen));
    QTEST(lookup.engine.State().result, "result");
    // An empty message in the row means that no prompt at all may appear, not that an empty one is
    // expected.
    QCOMPARE(lookup.prompter.Texts(), message.isEmpty() ? QStringList() : QStringList{message});
    CheckServers(serves, fakes);
    // Whatever the outcome of the row, the engine must hand the controls back: boxes usable, phase
    // idle, pointer no longer busy.
    QVERIFY(lookup.engine.State().boxesEnabled);
    QVERIFY(lookup.engine.Phase() == EnginePhase::Idle);
    QVERIFY(!lookup.pointer.IsBusy());
}

void TestDomainLookupE2E::referralLogLines() {
    QList<std::shared_ptr<FakeWhoisServer>> fakes;
    // The two servers expect different query forms for the same name: "=google.com" at the
    // registry and plain "google.com" at the registrar.
    QVERIFY(StartServers({{kRegistry, "=google.com", "lookup/verisign-referral-google.com.txt"},
                          {kMarkmonitor, "google.com", "lookup/markmonitor-google.com.txt"}},
                         fakes));
    Lookup lookup;
    QVERIFY(lookup.Run("google", ".com"));
    QCOMPARE(lookup.LogTexts(),
             (QStringList{"Connected TLD socket to whois.verisign-grs.com.",
                          "Found registrar's Whois server.", "Closed TLD socket.",
                          "Reconnected TLD socket to whois.markmonitor.com.", "Closed TLD socket."}));
    QCOMPARE(lookup.beeps, 1);
    // The name was typed without its extension; the history holds it completed with the chosen
    // ".com".
    QCOMPARE(lookup.engine.State().history, QStringList{"google.com"});

    // The next lookup on the extension's own server logs its own lines.
    QVERIFY(StartServers({{kDenic, "example.de", "lookup/denic-available.txt"}}, fakes));
    // Marks the border between the two lookups. The first left five lines, at indexes 0 to 4, and
    // this one takes index 5, so mid(6) below begins with the second lookup's first line.
    lookup.log.AddLogEntry("-");
    // The extension typed in the name wins over the chosen one: ".com" is selected, yet the .de
    // server is asked.
    QVERIFY(lookup.Run("example.de", ".com"));
    QCOMPARE(lookup.LogTexts().mid(6), (QStringList{"Connected international TLD socket to whois.denic.de.",
                                                    "Closed the International TLD socket."}));
}

// A registrar that gives no answer never costs the registry's: it stays shown, the
// notice under the registrar's line says what its server did, and the verdict is the
// registry's.
void TestDomainLookupE2E::registrarWithoutAnswer_data() {
    QTest::addColumn<bool>("listening");
    QTest::addColumn<FakeWhoisServer::Answer>("reply");
    QTest::addColumn<QByteArray>("partial"); // what of the registrar's answer came
    QTest::addColumn<QString>("whatItDid");
    QTest::newRow("closes without a byte") << true << FakeWhoisServer::Answer{QByteArray()} << QByteArray()
                                           << "closed the connection without an answer";
    QTest::newRow("silent after the connection") << true << FakeWhoisServer::Silent() << QByteArray()
                                                 << "stayed silent after taking the connection";
    // Nothing listens in this row, so the reply column is only a filler and is never handed to a
    // server.
    QTest::newRow("refuses the connection") << false << FakeWhoisServer::Answer{} << QByteArray()
                                            << "failed (Connection is forcefully rejected)";
    // The expected part ends in CRLF though the server sends a bare LF: line feeds are expanded in
    // an incomplete answer as well.
    QTest::newRow("resets after the start of its answer")
        << true << FakeWhoisServer::ResetAfter("Domain Name: google.com\n")
        << QByteArray("Domain Name: google.com\r\n") << "failed (The connection is reset by remote side)";
}

void TestDomainLookupE2E::registrarWithoutAnswer() {
    QFETCH(bool, listening);
    QFETCH(FakeWhoisServer::Answer, reply);
    QFETCH(QByteArray, partial);
    QFETCH(QString, whatItDid);
    QList<std::shared_ptr<FakeWhoisServer>> fakes;
    QVERIFY(StartServers({{kRegistry, "=google.com", "lookup/verisign-referral-google.com.txt"}}, fakes));
    // Set up by hand and not through StartServers, so that a row can leave the port closed or give
    // the server a faulty reply.
    FakeWhoisServer registrar;
    if (listening) {
        QVERIFY(registrar.Listen(QHostAddress(kMarkmonitor), 43));
        registrar.SetDefaultAnswer(reply);
    }
    Lookup lookup;
    DomainLookup::Options options;
    options.registrarSilenceMs = 300; // the silence limit stays at its full 60 s
    lookup.engine.SetOptions(options);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(lookup.Run("google.com", ".com"));
    // Tighter than the 20 seconds Run allows. A silent registrar must be given up on by its own
    // 300 ms limit; falling back to the 60 s one would fail here.
    QVERIFY(clock.elapsed() < 10000);

    const QString notice = DomainLookup::RegistrarNotice("whois.markmonitor.com", whatItDid);
    // Three parts in order: the registry's answer with the registrar's line, whatever came from
    // the registrar (empty in three of the four rows), and the notice on a line of its own.
    QCOMPARE(lookup.engine.State().result,
             BothAnswers("whois.markmonitor.com", "lookup/verisign-referral-google.com.txt", partial) +
                 notice.toLatin1() + "\r\n");
    // A failing registrar is reported in the result and the log, not in a prompt, since the
    // registry's answer is still of use.
    QVERIFY(lookup.prompter.Texts().isEmpty());
    QCOMPARE(lookup.engine.Verdict().verdict, AnswerVerdict::Registered);
    const QList<ServerAnswer> &answers = lookup.engine.Answers();
    QCOMPARE(answers.size(), 2);
    QCOMPARE(answers.at(0).server, kRegistryHost);
    QCOMPARE(answers.at(0).answer, ExpandLineFeeds(Fixture("lookup/verisign-referral-google.com.txt")));
    QCOMPARE(answers.at(0).failure, QString());
    QCOMPARE(answers.at(1).server, QStringLiteral("whois.markmonitor.com"));
    QCOMPARE(answers.at(1).answer, partial);
    QCOMPARE(answers.at(1).failure, notice);
    // The registry's entry has an empty failure, so the first failure found is that of the second
    // server.
    QCOMPARE(lookup.engine.FirstServerFailure(), notice);
    QVERIFY(lookup.LogTexts().contains(notice));
    QVERIFY(lookup.engine.State().boxesEnabled);
    QVERIFY(!lookup.pointer.IsBusy());
    if (listening)
        QTRY_COMPARE(registrar.OpenConnections(), 0);
}

// The registry's whole answer is kept, also what follows its referral line, and the
// registrar is asked only once the registry has ended.
void TestDomainLookupE2E::bothAnswersAreKept() {
    QList<std::shared_ptr<FakeWhoisServer>> fakes;
    QVERIFY(StartServers({{kRegistry, "=google.com", "lookup/verisign-referral-google.com.txt", 64, 5},
                          {kMarkmonitor, "google.com", "lookup/markmonitor-google.com.txt"}},
                         fakes));
    Lookup lookup;
    QVERIFY(lookup.Run("google.com", ".com"));
    const QByteArray registry = ExpandLineFeeds(Fixture("lookup/verisign-referral-google.com.txt"));
    const QByteArray registrar = ExpandLineFeeds(Fixture("lookup/markmonitor-google.com.txt"));
    QCOMPARE(lookup.engine.State().result,
             BothAnswers("whois.markmonitor.com", "lookup/verisign-referral-google.com.txt", registrar));
    // The end of the registry's answer is checked by itself, because that is what would be lost if
    // reading stopped at the referral line.
    QVERIFY(lookup.engine.State().result.contains(registry.right(200)));
    QCOMPARE(lookup.engine.Answers().size(), 2);
    QCOMPARE(lookup.engine.Answers().at(0).answer, registry);
    QCOMPARE(lookup.engine.Answers().at(1).answer, registrar);
    QCOMPARE(lookup.engine.FirstServerFailure(), QString());
    QCOMPARE(lookup.engine.Verdict().verdict, AnswerVerdict::Registered);
}

// A registry that names the registrar but never closes: once it falls silent its
// answer is taken as it stands and the registrar is asked.
void TestDomainLookupE2E::registryThatKeepsTheConnectionOpen() {
    QList<std::shared_ptr<FakeWhoisServer>> fakes;
    // The registry gets no query or fixture here; its behaviour is set below, through the first
    // entry of fakes, as a reply that leaves the connection open.
    QVERIFY(StartServers({{kRegistry, {}, {}},
                          {kMarkmonitor, "google.com", "lookup/markmonitor-google.com.txt"}},
                         fakes));
    FakeWhoisServer::Answer open{Fixture("lookup/verisign-referral-google.com.txt")};
    open.closeAfter = false;
    fakes.at(0)->SetDefaultAnswer(open);
    Lookup lookup;
    DomainLookup::Options options;
    options.idleTimeoutMs = 300;
    lookup.engine.SetOptions(options);
    QVERIFY(lookup.Run("google.com", ".com"));
    // Silence is no error here, because an answer with a referral has already come. In
    // serverThatNeverCloses the same 300 ms limit does lead to a timeout prompt.
    QVERIFY(lookup.prompter.Texts().isEmpty());
    QCOMPARE(lookup.engine.State().result,
             BothAnswers("whois.markmonitor.com", "lookup/verisign-referral-google.com.txt",
                         ExpandLineFeeds(Fixture("lookup/markmonitor-google.com.txt"))));
    QCOMPARE(lookup.engine.Verdict().verdict, AnswerVerdict::Registered);
    // The fake never closes by itself, so the count can reach zero only if the engine drops the
    // connection.
    QTRY_COMPARE(fakes.at(0)->OpenConnections(), 0);
}

void TestDomainLookupE2E::serverThatNeverCloses() {
    QList<std::shared_ptr<FakeWhoisServer>> fakes;
    QVERIFY(StartServers({{kDenic, {}, {}}}, fakes));
    FakeWhoisServer::Answer open{"Domain: example.de\nStatus: connect\n"};
    open.closeAfter = false;
    fakes.at(0)->SetDefaultAnswer(open);
    Lookup lookup;
    DomainLookup::Options options;
    // The log line below gives this limit in seconds: 300 ms is written as "0.3 seconds".
    options.idleTimeoutMs = 300;
    lookup.engine.SetOptions(options);
    QVERIFY(lookup.Run("example.de", ".com"));
    QCOMPARE(lookup.prompter.Texts(),
             QStringList{"The following Winsock error occurred: Connection timed out"});
    QVERIFY2(
        lookup.LogTexts().contains("Timed out on the international TLD socket: whois.denic.de sent nothing "
                                   "for 0.3 seconds."),
        qPrintable(lookup.LogTexts().join('\n')));
    QVERIFY(lookup.engine.State().boxesEnabled);
    QTRY_COMPARE(fakes.at(0)->OpenConnections(), 0);
}

// A server that drips a byte now and then is never silent for long; the limit on the
// whole exchange ends the lookup all the same.
void TestDomainLookupE2E::serverThatDrips() {
    QList<std::shared_ptr<FakeWhoisServer>> fakes;
    QVERIFY(StartServers({{kDenic, {}, {}}}, fakes));
    // One byte every 100 ms would take about 100 seconds for the 1000 bytes. Each gap is well
    // below the 300 ms idle limit, so only the 800 ms limit on the exchange can end this, after
    // some eight bytes. The log words this case differently from plain silence.
    FakeWhoisServer::Answer drip{QByteArray(1000, '%')};
    drip.pieceSize = 1;
    drip.pieceDelayMs = 100;
    fakes.at(0)->SetDefaultAnswer(drip);
    Lookup lookup;
    DomainLookup::Options options;
    options.idleTimeoutMs = 300;
    options.exchangeLimitMs = 800;
    lookup.engine.SetOptions(options);
    QVERIFY(lookup.Run("example.de", ".com"));
    QCOMPARE(lookup.prompter.Texts(),
             QStringList{"The following Winsock error occurred: Connection timed out"});
    QVERIFY2(lookup.LogTexts().contains("Timed out on the international TLD socket: whois.denic.de did not "
                                        "finish its answer in 0.8 seconds."),
             qPrintable(lookup.LogTexts().join('\n')));
    QVERIFY(lookup.engine.State().boxesEnabled);
    QTRY_COMPARE(fakes.at(0)->OpenConnections(), 0);
}

void TestDomainLookupE2E::answerTooLarge() {
    QList<std::shared_ptr<FakeWhoisServer>> fakes;
    QVERIFY(StartServers({{kRegistry, {}, {}}}, fakes));
    // The 65537 bytes go out in pieces of 4096. Four pieces make exactly the 16384 allowed, so the
    // limit is passed long before the flood ends, and the open connection rules out an ending by
    // the server's own close.
    FakeWhoisServer::Answer flood{QByteArray(64 * 1024, 'x') + "\n"};
    flood.pieceSize = 4096;
    flood.closeAfter = false;
    fakes.at(0)->SetDefaultAnswer(flood);
    Lookup lookup;
    DomainLookup::Options options;
    options.maxAnswerBytes = 16 * 1024;
    lookup.engine.SetOptions(options);
    QVERIFY(lookup.Run("example.com", ".com"));
    QCOMPARE(lookup.prompter.Texts(),
             QStringList{"The server's answer is larger than 16384 bytes. The search has ended."});
    // Nothing of the oversized answer is shown; the result keeps the text put there when the
    // lookup began.
    QCOMPARE(lookup.engine.State().result, QByteArray("Looking up domain..."));
    QVERIFY(lookup.engine.State().boxesEnabled);
    QTRY_COMPARE(fakes.at(0)->OpenConnections(), 0);
}

// A registry lookup still running when a per-extension one starts (and the other way
// round) is closed, and nothing of it reaches the new lookup's answer.
void TestDomainLookupE2E::newLookupTakesThePlaceOfARunningOne() {
    QList<std::shared_ptr<FakeWhoisServer>> fakes;
    QVERIFY(StartServers({{kRegistry, {}, {}}, {kDenic, {}, {}}}, fakes));
    FakeWhoisServer::Answer slow{"No match for \"SLOW.COM\".\n"};
    slow.replyDelayMs = 400;
    fakes.at(0)->SetDefaultAnswer(slow);
    FakeWhoisServer::Answer slowDe{"Domain: slow.de\nStatus: free\n"};
    slowDe.replyDelayMs = 400;
    fakes.at(1)->SetDefaultAnswer(slowDe);
    fakes.at(1)->SetAnswer("fast.de", {"Domain: fast.de\nStatus: connect\n"});

    Lookup lookup;
    lookup.engine.State().boxes.name = "slow.com";
    // Start is called directly because Run would wait for the slow answer.
    lookup.engine.Start(lookup.engine.State().boxes);
    // The query must have arrived before the next lookup starts, or there would be no exchange
    // under way to replace.
    QTRY_COMPARE(fakes.at(0)->Queries().size(), 1);
    // Another action fills the boxes and starts its lookup in place of this one.
    QVERIFY(lookup.Run("fast.de", ".com"));
    QCOMPARE(lookup.engine.State().result, QByteArray("Domain: fast.de\r\nStatus: connect\r\n"));
    QTRY_COMPARE(fakes.at(0)->OpenConnections(), 0);
    QTest::qWait(500); // the stopped server's answer would have come by now
    QCOMPARE(lookup.engine.State().result, QByteArray("Domain: fast.de\r\nStatus: connect\r\n"));
    // Only the lookup that ran to its end beeps; the replaced one stays quiet.
    QCOMPARE(lookup.beeps, 1);

    lookup.engine.State().boxes.name = "slow.de";
    lookup.engine.Start(lookup.engine.State().boxes);
    // This server has seen two queries by now: "fast.de" from the first half and "slow.de".
    QTRY_COMPARE(fakes.at(1)->Queries().size(), 2);
    fakes.at(0)->SetAnswer("=fast.com", {"Domain Name: FAST.COM\n"});
    QVERIFY(lookup.Run("fast.com", ".com"));
    // A bare domain line without a referral is not accepted as a registry answer, so it is shown
    // behind the error text. The lookup still counts as ended and beeps, which makes two in all.
    QCOMPARE(
        lookup.engine.State().result,
        QByteArray("Error searching domain. Whois information is invalid. Here is what the server did return:"
                   "\r\nDomain Name: FAST.COM\r\n"));
    QTRY_COMPARE(fakes.at(1)->OpenConnections(), 0);
    QTest::qWait(500);
    QCOMPARE(lookup.beeps, 2);
}

// A search that ends with the invalid-extension message while a lookup runs (the
// search list's lookup action can put any name into the disabled box) must not strand
// the running lookup: it ends as it would have, and the boxes are enabled again.
void TestDomainLookupE2E::rejectedSearchLeavesTheRunningLookup() {
    QList<std::shared_ptr<FakeWhoisServer>> fakes;
    QVERIFY(StartServers({{kRegistry, {}, {}}, {kMarkmonitor, {}, {}}}, fakes));
    fakes.at(0)->SetAnswer("=google.com", {Fixture("lookup/verisign-referral-google.com.txt")});
    FakeWhoisServer::Answer slow{Fixture("lookup/markmonitor-google.com.txt")};
    slow.replyDelayMs = 300;
    fakes.at(1)->SetDefaultAnswer(slow);

    Lookup lookup;
    // Created before the first Start and kept across the rejected one, so it watches the engine
    // and not one particular search.
    QSignalSpy ended(&lookup.engine, &DomainLookup::Finished);
    lookup.engine.State().boxes.name = "google.com";
    lookup.engine.Start(lookup.engine.State().boxes);
    QTRY_COMPARE(fakes.at(1)->Queries().size(), 1); // asking the registrar now

    lookup.engine.State().boxes.name = "example.zz";
    lookup.engine.Start(lookup.engine.State().boxes);
    // Checked straight after Start, without waiting: the rejection happens inside the call.
    QCOMPARE(lookup.prompter.Texts(),
             QStringList{"You have entered an invalid extension. The search will now end."});
    QVERIFY(lookup.engine.LookupInProgress());

    // The signal must come from the first lookup, whose registrar answers after 300 ms; the
    // rejected search has none to give.
    QVERIFY(ended.wait(5000));
    QCOMPARE(lookup.engine.State().result,
             BothAnswers("whois.markmonitor.com", "lookup/verisign-referral-google.com.txt",
                         ExpandLineFeeds(Fixture("lookup/markmonitor-google.com.txt"))));
    QVERIFY(lookup.engine.State().boxesEnabled);
    QVERIFY(!lookup.pointer.IsBusy());
}

// Runs the tests under a QCoreApplication, which gives the sockets and timers an event loop
// without needing a display.
QTEST_GUILESS_MAIN(TestDomainLookupE2E)
#include "tst_domainlookup_e2e.moc"
