/*
 * Runs whole domain searches from start to end against fake WHOIS servers and checks what the user
 * and the servers would see: row results, log lines, messages, beeps and the queries received. A
 * test first brings up the servers, then builds a kit with the table it passes in, scripts replies
 * by domain name, fills the list and toggles the engine. While the test waits, the event loop
 * carries the exchanges and the engine writes results into the list model. Rows keep their results
 * between runs of one kit, so several tests run twice to see which rows are asked again. The
 * data-driven tests repeat this path for one reply at a time.
 */
#include "main/batch/SearchFile.h"
#include "main/lookup/RegistrableName.h"
#include "tests/support/BatchTestKit.h"
#include "tests/support/FakeWhoisServer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// co.za comes first: a .za name matched by its last label alone would go to co.za.
const QByteArray kTable =
    "#5\r\n"
    "de\twhois.denic.de\tStatus: free\thttps://reg.test/de?d=%{DOMAIN}\r\n"
    "co.za\twhois.registry.net.za\tAvailable\thttps://reg.test/coza?d=%{DOMAIN}\r\n"
    "org.za\torg-whois.registry.net.za\tNo such domain\thttps://reg.test/orgza?d=%{DOMAIN}\r\n"
    "za\twhois.nic.za\tFree\thttps://reg.test/za?d=%{DOMAIN}\r\n"
    "bad\twhois.unresolvable.invalid\tFree\thttps://reg.test/bad?d=%{DOMAIN}\r\n"
    "tf\twhois.nic.fr\t%% No entries found in the AFNIC Database.\thttps://reg.test/tf?d=%{DOMAIN}\r\n"
    "pt\twhois.dns.pt\t!Status: active\thttps://reg.test/pt?d=%{DOMAIN}\r\n";

constexpr int kDotCom = 3; // Combo1 item ".com"

// Builds a reply that differs from the default Answer only in its text and in the wait before it
// is sent. Tests use the delay to fix the order in which exchanges finish.
FakeWhoisServer::Answer answer(const QByteArray &text, int delayMs = 0) {
    FakeWhoisServer::Answer a;
    a.text = text;
    a.replyDelayMs = delayMs;
    return a;
}

// The WHOIS servers of the test table on their real addresses and port 43, each
// answering "registered" unless told otherwise.
struct Servers {
    // A failed listen ends the whole test program through qFatal, because a search without its
    // server would only show misleading row errors. On many Unix systems port 43 is privileged, so
    // the tests need the right to bind it.
    Servers() {
        // All servers share port 43, so the loopback address alone tells them apart and no address
        // may appear twice.
        const QList<QPair<FakeWhoisServer *, const char *>> all{
            {&registry, "127.0.0.2"}, {&denic, "127.0.0.10"}, {&pt, "127.0.0.13"},   {&za, "127.0.0.21"},
            {&coza, "127.0.0.22"},    {&orgza, "127.0.0.23"}, {&afnic, "127.0.0.14"}};
        for (const auto &[server, address] : all)
            if (!server->Listen(QHostAddress(QString::fromLatin1(address)), 43))
                qFatal("cannot listen on %s:43", address);
        // These defaults make "No" the result of a row whose name a test has not scripted.
        registry.SetDefaultAnswer(answer(FakeWhoisServer::ReadFixture("batch/verisign-com-registered.txt")));
        denic.SetDefaultAnswer(answer(FakeWhoisServer::ReadFixture("batch/denic-de-registered.txt")));
        pt.SetDefaultAnswer(answer(FakeWhoisServer::ReadFixture("batch/dns-pt-registered.txt")));
        // This shared text holds none of the free markers the table gives for za, co.za, org.za
        // and tf.
        for (FakeWhoisServer *server : {&za, &coza, &orgza, &afnic})
            server->SetDefaultAnswer(answer("Domain registered.\r\nRegistrar: Example Registrar\r\n"));
    }
    // Counts queries across servers, so that a query gone to the wrong one shows up. The sum
    // leaves out afnic; its one caller, verdicts(), has no .tf row.
    int TotalQueries() const {
        int n = 0;
        for (const FakeWhoisServer *server : {&registry, &denic, &pt, &za, &coza, &orgza})
            n += int(server->Queries().size());
        return n;
    }
    FakeWhoisServer registry, denic, pt, za, coza, orgza, afnic;

    // Knows only these four names. Another name gives a null pointer, which the caller uses
    // without a check, so a new server in answersWithoutVerdict_data() must be entered here first.
    FakeWhoisServer *ByName(const QString &name) {
        const QHash<QString, FakeWhoisServer *> byName{
            {"registry", &registry}, {"denic", &denic}, {"pt", &pt}, {"afnic", &afnic}};
        return byName.value(name);
    }
};

// Runs a search to its end.
bool runSearch(BatchKit &kit, int timeoutMs = 20000) {
    // StartOrStop is a toggle: called during a run it would stop it, so the engine must be idle
    // here. The wait keeps the event loop turning, and it succeeds at once if the run already
    // ended inside the call. False means the run was still going at the timeout.
    kit.search.Engine().StartOrStop();
    return QTest::qWaitFor([&] { return !kit.search.Engine().Running(); }, timeoutMs);
}

// Gives the names asked, without their line ends, as strings that compare directly with row texts.
QStringList queries(const FakeWhoisServer &server) {
    QStringList list;
    for (const QByteArray &q : server.Queries())
        list.append(QString::fromUtf8(q));
    return list;
}

} // namespace

// Lets a whole Answer be a test data column, as answersWithoutVerdict() needs. The macro has to
// stand at global scope, after the type is complete and outside the unnamed namespace.
Q_DECLARE_METATYPE(FakeWhoisServer::Answer)

class TestBatchSearch : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs these slots in the order declared. Each test has its own Servers on the same
    // addresses, so one set must be gone before the next listens. Servers is declared ahead of
    // BatchKit, so the kit is destroyed first.
    void countMovesDuringTheRun();
    void threeRowsUseThreeSockets();
    void handOutAndRefill();
    // Qt Test finds this slot by its _data suffix and then runs verdicts() once for each row it
    // adds.
    void verdicts_data();
    void verdicts();
    void renameThenSearchAgain();
    void stopAndRestartJudgeEachReplyAlone();
    void unresolvableServerFailsOnlyItsRows();
    void noNetworkEndsTheRunWithTheSocketMessage();
    void neverMoreThanFiveConnections();
    void rowsImportedDuringTheRunAreReached();
    void nameInTheBoxIsOfferedAtStart();
    void emptyTableEndsTheRunWithAMessage();
    void hugeReplyEndsItsRowAtTheLimit();
    void answersWithoutVerdict_data();
    void answersWithoutVerdict();
    void silentServerGivesAnErrorRowAndTheRunGoesOn();
    void errorRowsAreAskedAgainByTheNextRun();
};

// The count of judged rows moves as the run goes: each judged row adds one, up to
// the number of rows the run judges.
void TestBatchSearch::countMovesDuringTheRun() {
    Servers servers;
    BatchKit kit(kTable);
    // Seven names are more than the five sockets, so the count is also followed across rows handed
    // out later in the run.
    const QStringList names{"a", "b", "c", "d", "e", "f", "g"};
    for (const QString &name : names)
        kit.Add(name, kDotCom);
    QList<QPair<int, int>> seen;
    // Both numbers are read inside the signal, which shows that the count is already raised when
    // RowJudged is sent. The pairs must be (1, 7), (2, 7) and so on to (7, 7), with the total
    // right from the first one.
    connect(&kit.search, &DomainSearch::RowJudged, this, [&] {
        seen.append({kit.search.Engine().RowsJudged(), kit.search.Engine().RowsToJudge()});
    });
    QVERIFY(runSearch(kit));
    QCOMPARE(seen.size(), names.size());
    for (int i = 0; i < seen.size(); ++i)
        QCOMPARE(seen.at(i), qMakePair(i + 1, int(names.size())));
}

void TestBatchSearch::threeRowsUseThreeSockets() {
    Servers servers;
    BatchKit kit(kTable);
    // The delays make the replies end in the order a, b, c: 0, 50 and 100 ms. The closing order of
    // sockets 0, 1 and 2 in the log depends on that.
    servers.registry.SetAnswer("b.com",
                               answer(FakeWhoisServer::ReadFixture("batch/verisign-com-available.txt"), 50));
    servers.registry.SetAnswer("a.com",
                               answer(FakeWhoisServer::ReadFixture("batch/verisign-com-registered.txt"), 0));
    servers.registry.SetAnswer(
        "c.com", answer(FakeWhoisServer::ReadFixture("batch/verisign-com-registered.txt"), 100));
    for (const char *name : {"a", "b", "c"})
        kit.Add(QString::fromLatin1(name), kDotCom);
    // Marks the log's length after the rows were added, so that only lines written by the run are
    // compared.
    const int added = int(kit.log.Lines().size());

    QList<int> active;
    // StateChanged may come several times with the same socket count, so repeats in a row are
    // folded. The expected 3, 2, 1, 0 also says that all three sockets are counted before the
    // first signal is sent.
    connect(&kit.search, &DomainSearch::StateChanged, this, [&] {
        const int now = kit.search.Engine().ActiveSockets();
        if (active.isEmpty() || active.last() != now)
            active.append(now);
    });
    kit.search.Engine().StartOrStop();
    // Checked before the event loop runs again: the list is marked busy and the phase set within
    // StartOrStop itself.
    QVERIFY(kit.shared.ListBusy);
    QVERIFY(kit.search.Engine().Phase() == EnginePhase::Running);
    QVERIFY(QTest::qWaitFor([&] { return !kit.search.Engine().Running(); }, 10000));

    QCOMPARE(kit.LogTexts().mid(added),
             (QStringList{"Domain search started.", "Connected socket 0 to whois.verisign-grs.com.",
                          "Connected socket 1 to whois.verisign-grs.com.",
                          "Connected socket 2 to whois.verisign-grs.com.", "Closed socket 0.",
                          "Closed socket 1.", "Closed socket 2.", "Domain search completed."}));
    QCOMPARE(active, (QList<int>{3, 2, 1, 0}));
    // Results stand in row order, whatever order the replies came in; only b.com was given the
    // free answer.
    QCOMPARE(kit.Results(), (QStringList{"No", "Yes", "No"}));
    QCOMPARE(kit.beeps, 1);
    QVERIFY(!kit.shared.ListBusy);
    QVERIFY(kit.search.Engine().Phase() == EnginePhase::Idle);
    // A completed run leaves the selection visible, unlike the run in
    // noNetworkEndsTheRunWithTheSocketMessage(), which ends with the flag set.
    QVERIFY(!kit.search.State().hideSelection);
    for (qint32 i = 0; i < 3; ++i)
        QVERIFY(kit.search.Model().Row(i).Searched());
    // Each query is the name, then CR LF, and nothing else.
    QList<QByteArray> received = servers.registry.Received();
    // The three connections are open together, so their queries may arrive in any order.
    std::sort(received.begin(), received.end());
    QCOMPARE(received, (QList<QByteArray>{"a.com\r\n", "b.com\r\n", "c.com\r\n"}));
    QVERIFY(kit.errors.calls.isEmpty());
    QVERIFY(kit.prompter.Messages().isEmpty());
}

void TestBatchSearch::handOutAndRefill() {
    Servers servers;
    BatchKit kit(kTable);
    // The first run gives these two rows their results. The second run must then begin at row3 and
    // not ask them again.
    kit.Add(QStringLiteral("row1"), kDotCom);
    kit.Add(QStringLiteral("row2"), kDotCom);
    QVERIFY(runSearch(kit));
    for (int i = 3; i <= 9; ++i)
        kit.Add(QStringLiteral("row%1").arg(i), kDotCom);
    // Rows 3 and 4 answer first, so the first two Close events find rows 8 and 9.
    const QList<int> delays{0, 40, 400, 400, 400, 150, 150};
    // Row3 waits 0 ms, row4 40, rows 5 to 7 wait 400, and rows 8 and 9 wait 150. The last two
    // start at about 0 and 40 ms and end near 150 and 190, well before the three slow ones.
    for (int i = 3; i <= 9; ++i)
        servers.registry.SetAnswer(
            QStringLiteral("row%1.com").arg(i).toLatin1(),
            answer("Domain Name: TAKEN\r\nRegistrar: Example Registrar\r\n", delays.at(i - 3)));
    const int before = int(kit.log.Lines().size());
    const qsizetype queriedBefore = servers.registry.Queries().size();
    QVERIFY(runSearch(kit));

    const QStringList log = kit.LogTexts().mid(before);
    QStringList start{"Domain search started."};
    for (int socket = 0; socket < 5; ++socket)
        start << QStringLiteral("Connected socket %1 to whois.verisign-grs.com.").arg(socket);
    // Socket 0 finishes row3 and takes row8, then socket 1 finishes row4 and takes row9. When
    // these two end, no row is left, so both sockets close without connecting again.
    start << "Closed socket 0."
          << "Connected socket 0 to whois.verisign-grs.com."
          << "Closed socket 1."
          << "Connected socket 1 to whois.verisign-grs.com."
          << "Closed socket 0."
          << "Closed socket 1.";
    QCOMPARE(log.mid(0, start.size()), start);
    // Rows 5, 6 and 7 have the same delay, so sockets 2 to 4 may close in any order; sorting takes
    // that order out of the test.
    QStringList retired = log.mid(start.size(), 3);
    retired.sort();
    QCOMPARE(retired, (QStringList{"Closed socket 2.", "Closed socket 3.", "Closed socket 4."}));
    QCOMPARE(log.mid(start.size() + 3), QStringList{"Domain search completed."});

    // The first five queries go out together and are compared sorted. Row8 and row9 each wait for
    // a socket to come free, so their order is fixed.
    const QStringList asked = queries(servers.registry).mid(queriedBefore);
    QStringList firstFive = asked.mid(0, 5);
    firstFive.sort();
    QCOMPARE(firstFive, (QStringList{"row3.com", "row4.com", "row5.com", "row6.com", "row7.com"}));
    QCOMPARE(asked.mid(5), (QStringList{"row8.com", "row9.com"}));
}

void TestBatchSearch::verdicts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("server"); // which fake server is asked; "" for none
    QTest::addColumn<QString>("verdict");
    const QByteArray comFree = FakeWhoisServer::ReadFixture("batch/verisign-com-available.txt");
    // The marker must be found whatever the case of the reply. The table has no com or net entry,
    // yet both extensions are asked at the registry server.
    QTest::newRow("com free, lower case") << "free.com" << comFree.toLower() << "registry"
                                          << "Yes";
    QTest::newRow("com free") << "free.com" << comFree << "registry"
                              << "Yes";
    QTest::newRow("net taken") << "taken.net"
                               << FakeWhoisServer::ReadFixture("batch/verisign-com-registered.txt")
                               << "registry"
                               << "No";
    QTest::newRow("de free") << "free.de" << FakeWhoisServer::ReadFixture("batch/denic-de-available.txt")
                             << "denic"
                             << "Yes";
    QTest::newRow("de taken") << "taken.de" << FakeWhoisServer::ReadFixture("batch/denic-de-registered.txt")
                              << "denic"
                              << "No";
    // A leading "!" in the table turns the marker round: the name is free when the text after it
    // is absent, and taken when it is present.
    QTest::newRow("!Status: active absent")
        << "free.pt" << FakeWhoisServer::ReadFixture("batch/dns-pt-available.txt") << "pt"
        << "Yes";
    QTest::newRow("!Status: active present")
        << "taken.pt" << FakeWhoisServer::ReadFixture("batch/dns-pt-registered.txt") << "pt"
        << "No";
    // An extension the table lacks is asked at the last entry's server; its reply
    // does not count.
    QTest::newRow("unknown extension")
        << "example.zz" << FakeWhoisServer::ReadFixture("batch/dns-pt-available.txt") << "pt"
        << "Invalid";
    // Names no host name can be are judged without a query.
    QTest::newRow("empty last label: no query") << "example." << QByteArray() << ""
                                                << "Invalid";
    QTest::newRow("empty label: no query") << "a..de" << QByteArray() << ""
                                           << "Invalid";
    QTest::newRow("blank: no query") << "bad name.de" << QByteArray() << ""
                                     << "Invalid";
    QTest::newRow("exclamation mark: no query") << "bad!.com" << QByteArray() << ""
                                                << "Invalid";
    QTest::newRow("escape: no query") << "a\x1b[2J.de" << QByteArray() << ""
                                      << "Invalid";
    QTest::newRow("at sign: no query") << "x.de@evil.test" << QByteArray() << ""
                                       << "Invalid";
    // A host name is asked as its registrable domain, as the single lookup asks it;
    // the row shows what was asked.
    QTest::newRow("host name asked as its domain")
        << "mail.taken.de" << FakeWhoisServer::ReadFixture("batch/denic-de-registered.txt") << "denic"
        << "No";
    // Both org.za and za fit this name. The longer extension must win, and with it the marker "No
    // such domain".
    QTest::newRow("longest extension") << "x.org.za" << QByteArray("No such domain.\r\n") << "orgza"
                                       << "Yes";
    // The reply contains "Available", which is co.za's marker. Judged by org.za's own marker it
    // does not read free.
    QTest::newRow("its own marker") << "y.org.za" << QByteArray("Available: no\r\nCreated: 2001-01-01\r\n")
                                    << "orgza"
                                    << "No";
    QTest::newRow("co.za") << "x.co.za" << QByteArray("Available\r\n") << "coza"
                           << "Yes";
    // The table has no ac.za entry, so the name falls to za, with that entry's server and its
    // marker "Free".
    QTest::newRow("other za") << "x.ac.za" << QByteArray("Free\r\n") << "za"
                              << "Yes";
    QTest::newRow("no dot: no query") << "localhost" << QByteArray() << ""
                                      << "Invalid";
}

void TestBatchSearch::verdicts() {
    QFETCH(QString, name);
    QFETCH(QByteArray, reply);
    QFETCH(QString, server);
    Servers servers;
    // Has za, coza and orgza as well, which Servers::ByName() does not know.
    const QHash<QString, FakeWhoisServer *> byName{
        {"registry", &servers.registry}, {"denic", &servers.denic}, {"pt", &servers.pt}, {"za", &servers.za},
        {"coza", &servers.coza},         {"orgza", &servers.orgza}};
    BatchKit kit(kTable);
    // The fake server picks its reply by the exact query, so the reply has to be filed under the
    // name as it will be asked, not as it was typed.
    const QString asked = NameToAsk(name, kit.table);
    if (!server.isEmpty())
        byName.value(server)->SetAnswer(asked.toUtf8(), answer(reply));
    // Importing takes the name as written, with no extension added from the combo box, so
    // malformed names reach the search too.
    kit.search.List().ImportRows(SearchFile::Parse(name.toUtf8()));
    QCOMPARE(kit.Names(), QStringList{asked});
    QVERIFY(runSearch(kit));
    QTEST(kit.Results().value(0), "verdict");
    // "Invalid" is a final result and counts as searched, unlike "Error", which leaves the row to
    // be asked again.
    QVERIFY(kit.search.Model().Row(0).Searched());
    if (server.isEmpty())
        QCOMPARE(servers.TotalQueries(), 0);
    else
        QCOMPARE(queries(*byName.value(server)), QStringList{asked});
    // With the check above, this shows that no other counted server was asked: one query in all,
    // or none for a name judged without asking.
    QCOMPARE(servers.TotalQueries(), server.isEmpty() ? 0 : 1);
    QCOMPARE(kit.LogTexts().last(), "Domain search completed.");
}

void TestBatchSearch::renameThenSearchAgain() {
    Servers servers;
    BatchKit kit(kTable);
    for (int i = 1; i <= 9; ++i)
        kit.Add(QStringLiteral("n%1").arg(i), kDotCom);
    QVERIFY(runSearch(kit));
    QCOMPARE(kit.Results(), QStringList(9, QStringLiteral("No")));
    const qsizetype before = servers.registry.Queries().size();
    QCOMPARE(before, 9);

    servers.registry.SetAnswer("renamed.com",
                               answer(FakeWhoisServer::ReadFixture("batch/verisign-com-available.txt")));
    // The new name is given in mixed case but is expected at the server as "renamed.com", which is
    // also the name its reply is filed under.
    QVERIFY(kit.search.List().RenameRow(2, QStringLiteral("Renamed.COM")));
    // The old result judged the old name: the row has none until it is searched again.
    QCOMPARE(kit.Results().at(2), "");
    QVERIFY(runSearch(kit));
    // Only the row at index 2 lacks a result, yet five rows are asked: indexes 2 to 6, one for
    // each socket, starting at the first row without a result. n1 and n2 lie before it; n8 and n9
    // are not asked again.
    QStringList asked = queries(servers.registry).mid(before);
    asked.sort();
    QCOMPARE(asked, (QStringList{"n4.com", "n5.com", "n6.com", "n7.com", "renamed.com"}));
    QCOMPARE(kit.Results().at(2), "Yes");
}

void TestBatchSearch::stopAndRestartJudgeEachReplyAlone() {
    Servers servers;
    BatchKit kit(kTable);
    kit.Add(QStringLiteral("quick"), kDotCom);
    kit.Add(QStringLiteral("slow"), kDotCom);
    servers.registry.SetAnswer("quick.com",
                               answer(FakeWhoisServer::ReadFixture("batch/verisign-com-available.txt")));
    // The start of a "free" answer arrives, then the server holds the connection.
    const QByteArray partial = "No match for \"SLOW.COM\".\r\n";
    // The piece size is exactly the length of the partial text, so the first piece ends after its
    // CR LF. The next is ten minutes away, which leaves the client holding free-looking text on an
    // open connection.
    FakeWhoisServer::Answer held = answer(partial + "more to come");
    held.pieceSize = int(partial.size());
    held.pieceDelayMs = 600000;
    servers.registry.SetAnswer("slow.com", held);

    kit.search.Engine().StartOrStop();
    // The stop must come after quick.com is judged and while slow.com is half answered. These
    // waits set up that state step by step, since nothing else orders the two exchanges.
    QTRY_COMPARE(kit.Results().at(0), "Yes");
    QTRY_COMPARE(servers.registry.Queries().size(), 2);
    QTest::qWait(200); // the first piece reaches the client
    // Still running: the free text alone gives no verdict while the connection is open.
    QVERIFY(kit.search.Engine().Phase() == EnginePhase::Running);
    // The same call now stops the run. The checks after it do not wait, so the log line, the phase
    // and the socket count must be settled before it returns.
    kit.search.Engine().StartOrStop();

    QCOMPARE(kit.LogTexts().last(), "Domain search stopped.");
    QVERIFY(!kit.shared.ListBusy);
    QVERIFY(!kit.search.Engine().Running());
    QCOMPARE(kit.search.Engine().ActiveSockets(), 0);
    QCOMPARE(kit.beeps, 0);
    // A stopped exchange leaves its row blank, not "Error", and the half answer is not judged.
    QCOMPARE(kit.Results(), (QStringList{"Yes", ""}));
    QVERIFY(!kit.search.Model().Row(1).Searched());
    // The server learns of the closed connection only through the event loop, so this check has to
    // wait.
    QTRY_COMPARE(servers.registry.OpenConnections(), 0);

    // The second answer says taken. If the partial "No match" text were kept and joined to it, the
    // row could read "Yes"; the "No" shows that each exchange starts with an empty reply.
    servers.registry.SetAnswer("slow.com",
                               answer(FakeWhoisServer::ReadFixture("batch/verisign-com-registered.txt")));
    QVERIFY(runSearch(kit));
    QCOMPARE(kit.Results(), (QStringList{"Yes", "No"}));
    QCOMPARE(queries(servers.registry), (QStringList{"quick.com", "slow.com", "slow.com"}));
}

// A server whose name does not resolve fails its own rows, each with the reason,
// and the run goes on with the others.
void TestBatchSearch::unresolvableServerFailsOnlyItsRows() {
    Servers servers;
    BatchKit kit(kTable);
    // The delay is there to keep this exchange open while the failed lookups come in, so the run
    // has to go on past them.
    servers.registry.SetAnswer("slow.com", answer("Domain Name: SLOW.COM\r\nRegistrar: Example Registrar\r\n", 300));
    // The list format has a name line followed by a result line. The empty lines are results not
    // yet known, and the last row shows that its result line may be missing.
    kit.search.List().ImportRows(SearchFile::Parse("name.bad\r\n\r\nslow.com\r\n\r\nother.bad"));
    QVERIFY(runSearch(kit, 10000));
    QCOMPARE(kit.Results(), (QStringList{"Error", "No", "Error"}));
    QVERIFY(kit.prompter.Messages().isEmpty());
    for (const int row : {0, 2})
        QVERIFY2(kit.search.Model().Row(row).errorReason.contains("whois.unresolvable.invalid could not be found"),
                 qPrintable(kit.search.Model().Row(row).errorReason));
    QVERIFY(kit.LogTexts().contains(QStringLiteral("Domain search completed.")));
    QCOMPARE(kit.beeps, 1);
}

// When nothing answers and every server fails to resolve, the machine has no
// network: the run ends with the socket's message, as it always did.
void TestBatchSearch::noNetworkEndsTheRunWithTheSocketMessage() {
    Servers servers;
    BatchKit kit(kTable);
    kit.search.List().ImportRows(SearchFile::Parse("name.bad\r\n\r\nother.bad"));
    QVERIFY(runSearch(kit, 4000));

    // Two rows fail, but the user gets a single message.
    QCOMPARE(kit.prompter.Messages().size(), 1);
    const auto message = kit.prompter.Messages().first();
    QVERIFY2(message.text.startsWith(QStringLiteral("The following Winsock error occurred on Winsock ")),
             qPrintable(message.text));
    QCOMPARE(message.icon, platform::Prompter::Icon::Exclamation);
    QCOMPARE(message.title, "Tarnlook");
    // Takes all that follows the first ": ", so a description that itself contains a colon stays
    // whole. The log line must end with the same description.
    const QString description = message.text.section(QStringLiteral(": "), 1);
    QVERIFY(!description.isEmpty());
    const QStringList log = kit.LogTexts();
    QVERIFY2(log.last().startsWith(QStringLiteral("Winsock error number ")), qPrintable(log.last()));
    QVERIFY(log.last().endsWith(QStringLiteral(": ") + description));
    QVERIFY(!log.contains(QStringLiteral("Domain search completed.")));
    QVERIFY(!kit.shared.ListBusy);
    QVERIFY(kit.search.Engine().Phase() == EnginePhase::Idle);
    QVERIFY(kit.search.State().hideSelection);
    QCOMPARE(kit.beeps, 1);
    // The rows stay blank here, while in unresolvableServerFailsOnlyItsRows() the same failure
    // makes them "Error". The difference is that no server answered at all.
    QCOMPARE(kit.Results(), (QStringList{"", ""}));
}

void TestBatchSearch::neverMoreThanFiveConnections() {
    Servers servers;
    BatchKit kit(kTable);
    // A delay of 20 ms makes the exchanges overlap, so that the cap is really reached.
    FakeWhoisServer::Answer slow =
        answer(FakeWhoisServer::ReadFixture("batch/verisign-com-registered.txt"), 20);
    servers.registry.SetDefaultAnswer(slow);
    for (int i = 0; i < 40; ++i)
        kit.Add(QStringLiteral("name%1").arg(i), 1); // .com and .net: 80 rows
    QVERIFY(runSearch(kit, 30000));
    // Eighty connections for eighty rows: each row has a connection of its own, and none is asked
    // twice.
    QCOMPARE(servers.registry.ConnectionCount(), 80);
    // An exact match proves two things: the cap is never passed, and all five sockets are in use
    // at some moment.
    QCOMPARE(servers.registry.MaxOpenConnections(), 5);
    QCOMPARE(kit.Results(), QStringList(80, QStringLiteral("No")));
}

void TestBatchSearch::rowsImportedDuringTheRunAreReached() {
    Servers servers;
    BatchKit kit(kTable);
    // By name, a.de and b.de would sort ahead of m.com, so the order checked below tells appending
    // from sorting.
    kit.search.Model().SetSort(SearchListModel::SortByName, SearchListModel::Ascending);
    servers.registry.SetAnswer("m.com",
                               answer("Domain Name: M.COM\r\nRegistrar: Example Registrar\r\n", 300));
    kit.Add(QStringLiteral("m"), kDotCom);
    kit.search.Engine().StartOrStop();
    QVERIFY(kit.shared.ListBusy);
    // While the run goes on, rows are appended, not sorted in.
    kit.search.List().ImportRows(SearchFile::Parse("a.de\r\n\r\nb.de"));
    QCOMPARE(kit.Names(), (QStringList{"m.com", "a.de", "b.de"}));
    QVERIFY(QTest::qWaitFor([&] { return !kit.search.Engine().Running(); }, 10000));
    // The run does not stop at the rows it began with: both imported rows are asked before it
    // ends.
    QCOMPARE(kit.Results(), (QStringList{"No", "No", "No"}));
    QCOMPARE(queries(servers.denic), (QStringList{"a.de", "b.de"}));
}

void TestBatchSearch::nameInTheBoxIsOfferedAtStart() {
    Servers servers;
    BatchKit kit(kTable);
    kit.Add(QStringLiteral("first"), kDotCom);
    kit.search.State().nameText = QStringLiteral("second");
    // The prompt comes up inside StartOrStop, so its answer has to be scripted before the run.
    kit.prompter.Script({platform::Prompter::Answer::No});
    QVERIFY(runSearch(kit));
    QCOMPARE(kit.prompter.Messages().size(), 1);
    QCOMPARE(kit.prompter.Messages().first().text,
             "There is a domain in the Add Domain text box. Would you like to add this to your search?");
    QCOMPARE(kit.prompter.Messages().first().icon, platform::Prompter::Icon::Question);
    QCOMPARE(kit.prompter.Messages().first().buttons, platform::Prompter::Buttons::YesNo);
    QCOMPARE(kit.Names(), QStringList{"first.com"});

    // The box was not filled again, yet the name is offered once more: answering No leaves the
    // text where it was.
    kit.prompter.Script({platform::Prompter::Answer::Yes});
    QVERIFY(runSearch(kit));
    QCOMPARE(kit.Names(), (QStringList{"first.com", "second.com"}));
    QCOMPARE(kit.Results(), (QStringList{"No", "No"}));
    // The second run asks only the new row, because first.com kept its result.
    QCOMPARE(queries(servers.registry), (QStringList{"first.com", "second.com"}));
}

void TestBatchSearch::emptyTableEndsTheRunWithAMessage() {
    Servers servers;
    BatchKit kit("");
    // The long delay would keep a query sent by mistake open and visible at the server when the
    // connections are checked.
    servers.registry.SetDefaultAnswer(answer("Domain Name: X\r\nRegistrar: Example Registrar\r\n", 2000));
    // The .com rows need no table entry, so b.de is the row that ends the search, although a valid
    // row stands before it.
    kit.search.List().ImportRows(SearchFile::Parse("a.com\r\n\r\nb.de\r\n\r\nc.com"));
    kit.search.Engine().StartOrStop();
    // The run has already ended when StartOrStop returns, so there is nothing to wait for.
    QVERIFY(!kit.search.Engine().Running());
    QCOMPARE(kit.prompter.Texts(),
             QStringList{"You have entered an invalid extension (de). The search will now end."});
    QCOMPARE(kit.prompter.Messages().first().icon, platform::Prompter::Icon::Information);
    // Every row is placed before any is asked: nothing was sent.
    QCOMPARE(kit.LogTexts(), (QStringList{"Domain search started.", "Domain search stopped."}));
    QVERIFY(!kit.shared.ListBusy);
    QVERIFY(kit.search.Engine().Phase() == EnginePhase::Idle);
    // Gives a late event time to change a row, so the blank results are not just read too early.
    QTest::qWait(100);
    QCOMPARE(kit.Results(), (QStringList{"", "", ""}));
    QTRY_COMPARE(servers.registry.OpenConnections(), 0);
}

// An answer past the size limit ends its row without a verdict as soon as the limit
// is passed; the server's flood is not read to its end.
void TestBatchSearch::hugeReplyEndsItsRowAtTheLimit() {
    Servers servers;
    BatchKit kit(kTable);
    // The free marker comes only after 16 MiB of filler. "Yes" would mean that the whole reply was
    // read and judged.
    QByteArray big(16 * 1024 * 1024, 'x');
    big.append("\r\nStatus: free\r\n");
    FakeWhoisServer::Answer flood = answer(big);
    // Sent in pieces of 1 MiB, 17 in all with the short last one, so the client can break off in
    // the middle of the flood.
    flood.pieceSize = 1 << 20;
    servers.denic.SetAnswer("big.de", flood);
    kit.search.List().ImportRows(SearchFile::Parse("big.de\r\n\r\nfree.com"));
    servers.registry.SetAnswer("free.com",
                               answer(FakeWhoisServer::ReadFixture("batch/verisign-com-available.txt")));
    QVERIFY(runSearch(kit, 60000));
    QCOMPARE(kit.Results(), (QStringList{"Error", "Yes"}));
    QCOMPARE(kit.search.Model().Row(0).errorReason, "answer too large");
}

// Answers that say neither free nor taken, for both marker forms: the row reads
// "Error", never "Yes" or "No", and the rows after it still get their verdicts.
void TestBatchSearch::answersWithoutVerdict_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("server");
    QTest::addColumn<FakeWhoisServer::Answer>("reply");
    QTest::addColumn<QString>("reason");
    const QByteArray deFree = FakeWhoisServer::ReadFixture("batch/denic-de-available.txt");
    // With an inverted marker, an answer cut off before "Status: active" looks like a free name.
    // The row built from this text checks that the reset decides instead.
    const QByteArray ptFreePart = FakeWhoisServer::ReadFixture("batch/dns-pt-registered.txt").left(40);
    const QByteArray throttled = FakeWhoisServer::ReadFixture("noverdict/whois.nic.fr-tf-throttled.txt");
    const QString declined = QStringLiteral("The server declined to answer: ");
    const QString nothing = QStringLiteral("The server closed the connection without an answer.");
    // Adds five rows for each name. De needs its marker present to read free and pt needs it
    // absent, so an answer that says nothing tempts the two in different ways.
    for (const auto &[name, server] : {QPair<QString, QString>{"x.de", "denic"}, {"x.pt", "pt"}}) {
        const QByteArray tag = name.toLatin1();
        // A close at once may reach the client as a reset when the query meets the
        // closed socket; either reason is no verdict.
        QTest::newRow(tag + ", closed at once")
            << name << server << FakeWhoisServer::ClosedAtOnce() << QString();
        // An empty reason leaves the wording open; the test then asks only that there is some
        // reason.
        QTest::newRow(tag + ", reset at once") << name << server << FakeWhoisServer::ResetAtOnce() << "";
        // Under pt's marker a blank answer would count as free, because "Status: active" is
        // missing. It has to be caught before the marker is tried.
        QTest::newRow(tag + ", blank answer") << name << server << answer("\r\n\r\n") << nothing;
        // The reason quotes the refusal without its frame: "%% Too many requests..." becomes "Too
        // many requests".
        QTest::newRow(tag + ", throttled")
            << name << server << answer("%% Too many requests...\r\n") << declined + "\"Too many requests\".";
        QTest::newRow(tag + ", unsupported") << name << server << answer("TLD is not supported.\r\n")
                                             << declined + "\"TLD is not supported\".";
    }
    // The whole free answer arrives here, but the connection ends in a reset. Such a text gives no
    // verdict, even with the marker in it.
    QTest::newRow("x.de, free text then reset")
        << "x.de"
        << "denic" << FakeWhoisServer::ResetAfter(deFree) << "The server reset the connection.";
    QTest::newRow("x.pt, cut answer then reset")
        << "x.pt"
        << "pt" << FakeWhoisServer::ResetAfter(ptFreePart) << "The server reset the connection.";
    QTest::newRow("AFNIC throttled ends like free")
        << "nic.tf"
        << "afnic" << answer(throttled) << declined + "\"Too many requests\".";
}

void TestBatchSearch::answersWithoutVerdict() {
    QFETCH(QString, name);
    QFETCH(QString, server);
    QFETCH(FakeWhoisServer::Answer, reply);
    QFETCH(QString, reason);
    Servers servers;
    BatchKit kit(kTable);
    kit.search.Engine().SetOptions(QuickRetries());
    servers.ByName(server)->SetAnswer(name.toLatin1(), reply);
    // A server that ends the connection at connect never gets to see a name, so it cannot choose a
    // reply by one; the behaviour has to be its default as well.
    if (reply.endAtConnect)
        servers.ByName(server)->SetDefaultAnswer(reply);
    servers.registry.SetAnswer("free.com",
                               answer(FakeWhoisServer::ReadFixture("batch/verisign-com-available.txt")));
    kit.search.List().ImportRows(SearchFile::Parse(name.toUtf8() + "\r\n\r\nfree.com"));
    QSignalSpy judged(&kit.search, &DomainSearch::RowJudged);
    QVERIFY(runSearch(kit));
    QCOMPARE(kit.Results(), (QStringList{"Error", "Yes"}));
    QVERIFY(kit.prompter.Texts().isEmpty());
    // RowJudged is sent for a row that ends in error too, so progress still reaches the full
    // count.
    QCOMPARE(judged.size(), 2);
    const SearchRow &row = kit.search.Model().Row(0);
    // Not counted as searched, which is why errorRowsAreAskedAgainByTheNextRun() sees such a row
    // asked once more.
    QVERIFY(!row.Searched());
    QVERIFY(!row.errorReason.isEmpty());
    if (!reason.isEmpty())
        QCOMPARE(row.errorReason, reason);
    // The cell itself reads just "Error"; the reason reaches the user through its tool tip.
    const QModelIndex cell = kit.search.Model().index(0, SearchListModel::ColumnAvailable);
    QCOMPARE(cell.data(Qt::ToolTipRole).toString(), row.errorReason);
    QVERIFY(kit.LogTexts().contains(
        QStringLiteral("No verdict for %1 on socket 0: %2").arg(name, row.errorReason)));
    QVERIFY(kit.LogTexts().contains("Domain search completed."));
}

void TestBatchSearch::silentServerGivesAnErrorRowAndTheRunGoesOn() {
    Servers servers;
    BatchKit kit(kTable);
    // Sets the first option alone, the idle timeout in milliseconds, and leaves the others at
    // their defaults. The 300 appears as "0.3 seconds" in the reason and in the log.
    kit.search.Engine().SetOptions({300});
    servers.denic.SetAnswer("quiet.de", FakeWhoisServer::Silent());
    servers.denic.SetAnswer("free.de", answer(FakeWhoisServer::ReadFixture("batch/denic-de-available.txt")));
    kit.search.List().ImportRows(SearchFile::Parse("quiet.de\r\n\r\nfree.de\r\n\r\ntaken.pt"));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(runSearch(kit, 10000));
    QVERIFY(clock.elapsed() >= 250); // a coarse timer may fire a little early
    // The silence costs only its own row: free.de, asked at the same server, is still judged.
    QCOMPARE(kit.Results(), (QStringList{"Error", "Yes", "No"}));
    QCOMPARE(kit.search.Model().Row(0).errorReason, "The server sent nothing for 0.3 seconds.");
    // The status log says which socket timed out, at which server.
    QCOMPARE(kit.LogTexts().filter(QStringLiteral("Timed out")).size(), 1);
    QVERIFY2(kit.LogTexts()
                 .filter(QStringLiteral("Timed out"))
                 .first()
                 .endsWith(": whois.denic.de sent nothing for 0.3 seconds."),
             qPrintable(kit.LogTexts().join('\n')));
    // The silent connection was closed by the client.
    QTRY_COMPARE(servers.denic.OpenConnections(), 0);
}

void TestBatchSearch::errorRowsAreAskedAgainByTheNextRun() {
    Servers servers;
    BatchKit kit(kTable);
    // A refusal that no retry would change ends the row at once.
    servers.denic.SetAnswer("x.de", answer("TLD is not supported.\r\n"));
    kit.search.List().ImportRows(SearchFile::Parse("x.de"));
    QVERIFY(runSearch(kit));
    QCOMPARE(kit.Results(), QStringList{"Error"});
    servers.denic.SetAnswer("x.de", answer(FakeWhoisServer::ReadFixture("batch/denic-de-available.txt")));
    QVERIFY(runSearch(kit));
    QCOMPARE(kit.Results(), QStringList{"Yes"});
    // A verdict clears the reason left by the failed run, so no old tool tip stays on a row that
    // now reads "Yes".
    QCOMPARE(kit.search.Model().Row(0).errorReason, QString());
    QCOMPARE(queries(servers.denic), (QStringList{"x.de", "x.de"}));
    // The list's file keeps its format: the row's text and its result line.
    QCOMPARE(SearchFile::Text(kit.search.Model()), QByteArray("x.de\r\nYes\r\n"));
}

// Starts a QCoreApplication, which gives the sockets an event loop without needing a display. The
// moc file is included below because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_GUILESS_MAIN(TestBatchSearch)
#include "tst_batchsearch.moc"
