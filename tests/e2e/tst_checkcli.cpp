/*
 * Runs the command-line program's check command as a child process and judges it by its output,
 * its exit status and the queries that reach fake whois servers. Before each test, init() writes a
 * new extension table into a temporary folder and starts five fakes, each on its own loopback
 * address; the server names the program asks must resolve to these, except the one ending in
 * .invalid. A test then changes single answers, passes names as arguments or in a search file, and
 * compares the printed rows. runCli() returns after the program has ended, so the test that needs
 * output during the run starts the process itself.
 */
#include "tests/support/CliRun.h"
#include "tests/support/FakeWhoisServer.h"
#include "tests/support/TestPaths.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The first line gives the number of rows. Each row holds an extension, its whois server, the text
// that marks a free name and an order address, separated by tabs. The "pt" marker starts with "!",
// the other of the two marker forms. com and net have no row here, yet the tests expect the
// program to know them.
const QByteArray kTable =
    "#5\r\n"
    "de\twhois.denic.de\tStatus: free\thttps://reg.test/de?d=%{DOMAIN}\r\n"
    "co.za\twhois.registry.net.za\tAvailable\thttps://reg.test/coza?d=%{DOMAIN}\r\n"
    "org.za\torg-whois.registry.net.za\tNo such domain\thttps://reg.test/orgza?d=%{DOMAIN}\r\n"
    "bad\twhois.unresolvable.invalid\tFree\thttps://reg.test/bad?d=%{DOMAIN}\r\n"
    "pt\twhois.dns.pt\t!Status: active\thttps://reg.test/pt?d=%{DOMAIN}\r\n";

FakeWhoisServer::Answer answer(const QByteArray &text, int delayMs = 0) {
    FakeWhoisServer::Answer a;
    a.text = text;
    a.replyDelayMs = delayMs;
    return a;
}

struct Run {
    int exitCode = -1;
    QString out;
    QStringList log; // stderr lines without time stamps
    QStringList errLines;
};

// Every stderr line goes into errLines, and those with a tab also go into log, cut after the first
// tab. A line of a time stamp, a tab and "Closed socket 0." is logged as "Closed socket 0.", so
// tests can compare log texts exactly.
Run runCli(const QStringList &arguments) {
    const CliRun done = RunCli(arguments);
    Run run;
    run.exitCode = done.exitCode;
    run.out = QString::fromUtf8(done.out);
    for (const QString &line : QString::fromUtf8(done.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        run.errLines.append(line);
        if (line.contains(QLatin1Char('\t')))
            run.log.append(line.section(QLatin1Char('\t'), 1));
    }
    return run;
}

// Keeps the order in which the server lists its queries, which several tests compare.
QStringList queries(const FakeWhoisServer &server) {
    QStringList list;
    for (const QByteArray &q : server.Queries())
        list.append(QString::fromUtf8(q));
    return list;
}

} // namespace

class TestCheckCli : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void threeRowsUseThreeSockets();
    void refillHandsOutTheNextRows();
    void verdictsAndSearchFiles();
    void unresolvableHostFailsItsRowsOnly();
    void connectionLoggedOnlyWhenMade();
    void noNetworkEndsWithAMessage();
    void neverMoreThanFiveConnections();
    void allAddsEveryExtension();
    void emptyTableEndsWithAMessage();
    void invalidNamesAreNeverSent();
    void namesOnATerminal();
    void usageErrors_data();
    void usageErrors();
    void errorRowsAndExitStatus();
    void rowsPrintedInOrderAsTheyAreDone();
    void storedResultsAreNeverPrintedAsJudged_data();
    void storedResultsAreNeverPrintedAsJudged();
    void fullStopsOfOtherScriptsNameTheExtension();
    void hostNamesAreAskedAsTheirDomain();

private:
    // Points each run at the test's own folder, so it reads the table that init() wrote there.
    QStringList base() const {
        return {QStringLiteral("check"), QStringLiteral("--data-dir"), m_dir->path()};
    }
    // Held by pointer so that init() can build new ones for each test and cleanup() can drop them
    // at a known moment.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeWhoisServer> m_registry, m_denic, m_pt, m_orgza, m_coza;
};

void TestCheckCli::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QFile table(m_dir->filePath(QStringLiteral("domains42.tlr")));
    QVERIFY(table.open(QIODevice::WriteOnly));
    table.write(kTable);
    // Closing writes out the buffered table before a child process tries to read it.
    table.close();
    m_registry = std::make_unique<FakeWhoisServer>();
    m_denic = std::make_unique<FakeWhoisServer>();
    m_pt = std::make_unique<FakeWhoisServer>();
    m_orgza = std::make_unique<FakeWhoisServer>();
    m_coza = std::make_unique<FakeWhoisServer>();
    QVERIFY(m_registry->Listen(QHostAddress(QStringLiteral("127.0.0.2"))));
    QVERIFY(m_denic->Listen(QHostAddress(QStringLiteral("127.0.0.10"))));
    QVERIFY(m_pt->Listen(QHostAddress(QStringLiteral("127.0.0.13"))));
    QVERIFY(m_coza->Listen(QHostAddress(QStringLiteral("127.0.0.22"))));
    QVERIFY(m_orgza->Listen(QHostAddress(QStringLiteral("127.0.0.23"))));
    // The default answers decide names that a test does not set up itself: com, net, de, pt and
    // org.za names read as taken, co.za names as free.
    m_registry->SetDefaultAnswer(answer(FakeWhoisServer::ReadFixture("batch/verisign-com-registered.txt")));
    m_denic->SetDefaultAnswer(answer(FakeWhoisServer::ReadFixture("batch/denic-de-registered.txt")));
    m_pt->SetDefaultAnswer(answer(FakeWhoisServer::ReadFixture("batch/dns-pt-registered.txt")));
    m_coza->SetDefaultAnswer(answer("Available\r\n"));
    m_orgza->SetDefaultAnswer(answer("Registered\r\nCreated: 2001-01-01\r\n"));
}

// Frees the loopback addresses, so the next init() can listen on them again.
void TestCheckCli::cleanup() {
    m_registry.reset();
    m_denic.reset();
    m_pt.reset();
    m_orgza.reset();
    m_coza.reset();
    m_dir.reset();
}

void TestCheckCli::threeRowsUseThreeSockets() {
    // b.com is answered 30 ms late, so it will probably finish last, while the output must keep
    // the order a, b, c.
    m_registry->SetAnswer("b.com",
                          answer(FakeWhoisServer::ReadFixture("batch/verisign-com-available.txt"), 30));
    const Run run = runCli(base() << "--log"
                                  << "--ext"
                                  << ".com"
                                  << "a"
                                  << "b"
                                  << "c");
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, "a.com\tNo\nb.com\tYes\nc.com\tNo\n");
    // Drops the lines logged before the search began, such as those about added domains.
    const QStringList log = run.log.mid(run.log.indexOf(QStringLiteral("Domain search started.")));
    // Logged as each connection is made, in whichever order that is.
    QStringList connects = log.filter(QStringLiteral("Connected socket"));
    connects.sort();
    QCOMPARE(connects, (QStringList{"Connected socket 0 to whois.verisign-grs.com.",
                                    "Connected socket 1 to whois.verisign-grs.com.",
                                    "Connected socket 2 to whois.verisign-grs.com."}));
    QCOMPARE(log.filter(QStringLiteral("Closed socket")).size(), 3);
    QCOMPARE(log.count(QStringLiteral("Domain search completed.")), 1);
    QCOMPARE(log.last(), "Domain search completed.");
    // Names are added before the search starts, so this checks the whole log and not the cut one.
    QCOMPARE(run.log.first(), "Added domain a.com.");
}

void TestCheckCli::refillHandsOutTheNextRows() {
    // Five sockets take r1 to r5. Socket 0 is free at about 0 ms and takes r6 until 150; socket 1
    // is free at 40 and takes r7 until 190. Sockets 2 to 4 stay busy until 400, so the order of
    // the closes is known up to there.
    const QList<int> delays{0, 40, 400, 400, 400, 150, 150};
    for (int i = 1; i <= 7; ++i)
        m_registry->SetAnswer(QStringLiteral("r%1.com").arg(i).toLatin1(),
                              answer("Domain Name: X\r\nRegistrar: Example Registrar\r\n", delays.at(i - 1)));
    QStringList arguments = base() << "--log"
                                   << "--ext"
                                   << ".com";
    for (int i = 1; i <= 7; ++i)
        arguments << QStringLiteral("r%1").arg(i);
    const Run run = runCli(arguments);
    QCOMPARE(run.exitCode, 0);
    // Skips six lines: the start message and the five first connections, which may be logged in
    // varying order.
    const QStringList log = run.log.mid(run.log.indexOf(QStringLiteral("Domain search started.")) + 6);
    // Only six lines are compared, because the last three sockets close at about the same time and
    // in no fixed order.
    QCOMPARE(log.mid(0, 6), (QStringList{"Closed socket 0.", "Connected socket 0 to whois.verisign-grs.com.",
                                         "Closed socket 1.", "Connected socket 1 to whois.verisign-grs.com.",
                                         "Closed socket 0.", "Closed socket 1."}));
    // The first five queries may arrive in any order, so only the two refilled rows are checked.
    QCOMPARE(queries(*m_registry).mid(5), (QStringList{"r6.com", "r7.com"}));
    QCOMPARE(run.out.count(QStringLiteral("\tNo\n")), 7);
}

void TestCheckCli::verdictsAndSearchFiles() {
    // The answer is put in lower case to show that the marker is found whatever its case.
    m_registry->SetAnswer("free.com",
                          answer(FakeWhoisServer::ReadFixture("batch/verisign-com-available.txt").toLower()));
    m_denic->SetAnswer("free.de", answer(FakeWhoisServer::ReadFixture("batch/denic-de-available.txt")));
    m_pt->SetAnswer("free.pt", answer(FakeWhoisServer::ReadFixture("batch/dns-pt-available.txt")));
    // zz has no row in the table. The query is expected at the pt server, and the row must print
    // "Invalid" even though this answer would make a pt name free.
    m_pt->SetAnswer("example.zz", answer(FakeWhoisServer::ReadFixture("batch/dns-pt-available.txt")));
    m_orgza->SetAnswer("x.org.za", answer("No such domain\r\n"));
    const QString in = m_dir->filePath(QStringLiteral("in.tl"));
    const QString out = m_dir->filePath(QStringLiteral("out.tl"));
    QFile file(in);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A search file holds a name, its stored result and an empty line between records. Both stored
    // results are "Yes" and both must be replaced, by "Invalid" and by "No".
    file.write("localhost\r\nYes\r\n\r\ntaken.net\r\nYes\r\n");
    file.close();

    const Run run = runCli(base() << "--in" << in << "--out" << out << "--ext"
                                  << ".com"
                                  << "free.com"
                                  << "free.de"
                                  << "taken.de"
                                  << "free.pt"
                                  << "taken.pt"
                                  << "example.zz"
                                  << "x.org.za");
    // Rows that end as "Invalid" do not count as failures; an "Error" row would make the status 1.
    QCOMPARE(run.exitCode, 0);
    // Names from the file come before those given as arguments.
    QCOMPARE(run.out, "localhost\tInvalid\ntaken.net\tNo\nfree.com\tYes\nfree.de\tYes\ntaken.de\tNo\n"
                      "free.pt\tYes\ntaken.pt\tNo\nexample.zz\tInvalid\nx.org.za\tYes\n");
    QVERIFY(run.errLines.isEmpty());
    QCOMPARE(queries(*m_pt), (QStringList{"free.pt", "taken.pt", "example.zz"}));
    QCOMPARE(queries(*m_orgza), QStringList{"x.org.za"});
    // x.org.za must go to the server of its own extension and not to that of co.za.
    QVERIFY(m_coza->Queries().isEmpty());

    QFile written(out);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The file is written in the format it was read in, with an empty line between records but
    // none after the last.
    QCOMPARE(written.readAll(),
             "localhost\r\nInvalid\r\n\r\ntaken.net\r\nNo\r\n\r\nfree.com\r\nYes\r\n\r\nfree.de\r\nYes"
             "\r\n\r\ntaken.de\r\nNo\r\n\r\nfree.pt\r\nYes\r\n\r\ntaken.pt\r\nNo\r\n\r\nexample.zz\r\n"
             "Invalid\r\n\r\nx.org.za\r\nYes\r\n");
}

// A server that cannot be found fails its own rows; the other rows are judged.
void TestCheckCli::unresolvableHostFailsItsRowsOnly() {
    // With 300 ms before its answer, slow.com is probably still open when the lookup for name.bad
    // fails, so a failure that stopped the whole run would cost it its "no".
    m_registry->SetDefaultAnswer(answer("Domain Name: X\r\nRegistrar: Example Registrar\r\n", 300));
    const Run run = runCli(base() << "--format"
                                  << "csv"
                                  << "slow.com"
                                  << "name.bad");
    QCOMPARE(run.exitCode, 1);
    // CSV lines end in CR LF. Three lines are the header and the two rows.
    const QStringList lines = run.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(1), "slow.com,no,whois.verisign-grs.com");
    QVERIFY2(lines.at(2).startsWith("name.bad,error,whois.unresolvable.invalid"), qPrintable(lines.at(2)));
    QVERIFY(run.errLines.isEmpty());
}

// A connection is logged when it is made: never for a server whose name is not found.
void TestCheckCli::connectionLoggedOnlyWhenMade() {
    m_registry->SetDefaultAnswer(answer("Domain Name: X\r\nRegistrar: Example Registrar\r\n"));
    const Run run = runCli(base() << "--log"
                                  << "slow.com"
                                  << "name.bad");
    QCOMPARE(run.exitCode, 1);
    const QStringList connects = run.log.filter(QStringLiteral("Connected socket"));
    QCOMPARE(connects.size(), 1);
    QVERIFY2(connects.first().endsWith(" to whois.verisign-grs.com."), qPrintable(run.log.join('\n')));
    // Either wording will do, as long as the failed row leaves a trace in the log.
    QVERIFY(run.log.filter(QStringLiteral("whois.unresolvable.invalid could not be found")).size() +
                run.log.filter(QStringLiteral("No verdict for name.bad")).size() >
            0);
}

// Nothing answers and the only server cannot be found: no network, the run ends
// with the socket's message, and no row claims a verdict.
void TestCheckCli::noNetworkEndsWithAMessage() {
    const Run run = runCli(base() << "one.bad"
                                  << "two.bad");
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, "one.bad\tError\ntwo.bad\tError\n");
    // Two rows fail but the message appears once, because it is about the run and not about a row.
    QCOMPARE(run.errLines.size(), 1);
    // Only the start is compared, since the socket number and the error text after it can vary.
    QVERIFY2(run.errLines.first().startsWith(QStringLiteral("The following Winsock error occurred on Winsock ")),
             qPrintable(run.errLines.first()));
}

void TestCheckCli::neverMoreThanFiveConnections() {
    // The 20 ms delay makes connections overlap, so the limit of five is really reached.
    m_registry->SetDefaultAnswer(answer("Domain Name: X\r\nRegistrar: Example Registrar\r\n", 20));
    QStringList arguments = base();
    for (int i = 0; i < 30; ++i)
        arguments << QStringLiteral("n%1").arg(i);
    const Run run = runCli(arguments);
    QCOMPARE(run.exitCode, 0);
    // Without --ext a bare name is asked under com and net, so 30 names give 60 rows, and each
    // uses one connection to the registry.
    QCOMPARE(run.out.count(QStringLiteral("\tNo\n")), 60);
    QCOMPARE(m_registry->ConnectionCount(), 60);
    // Exactly five: more would break the limit, fewer would mean that sockets were left idle.
    QCOMPARE(m_registry->MaxOpenConnections(), 5);
}

void TestCheckCli::allAddsEveryExtension() {
    QFile table(m_dir->filePath(QStringLiteral("domains42.tlr")));
    QVERIFY(table.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray text = kTable;
    // The row with the server that cannot be found is removed, as its "Error" would turn the exit
    // status into 1. The first line still says 5 although four rows remain, and the run has to
    // succeed all the same.
    text.replace("bad\twhois.unresolvable.invalid\tFree\thttps://reg.test/bad?d=%{DOMAIN}\r\n", "");
    table.write(text);
    table.close();
    const Run run = runCli(base() << "--ext"
                                  << "All"
                                  << "Shop");
    QCOMPARE(run.exitCode, 0);
    QStringList names;
    for (const QString &line : run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        names.append(line.section(QLatin1Char('\t'), 0, 0));
    // com and net come first and the table's extensions follow in table order. "Shop" is turned
    // into lower case.
    QCOMPARE(names, (QStringList{"shop.com", "shop.net", "shop.de", "shop.co.za", "shop.org.za", "shop.pt"}));
    QCOMPARE(run.out.count(QStringLiteral("\tNo\n")), 5); // co.za's fake answers "Available"
}

void TestCheckCli::emptyTableEndsWithAMessage() {
    QFile table(m_dir->filePath(QStringLiteral("domains42.tlr")));
    QVERIFY(table.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A table with its first line but no rows: the file can be read, yet no extension can be found
    // in it.
    table.write("#1\r\n");
    table.close();
    const Run run = runCli(base() << "a.de");
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, "a.de\tError\n");
    // In the earlier test an unknown extension gave "Invalid" and the run went on; with an empty
    // table it ends the search.
    QCOMPARE(run.errLines,
             QStringList{"You have entered an invalid extension (de). The search will now end."});
}

// Names no host name can be, typed or loaded, are "Invalid" without a query; the
// valid name among them is still asked.
void TestCheckCli::invalidNamesAreNeverSent() {
    const QString file = m_dir->filePath(QStringLiteral("crafted.tl"));
    QFile crafted(file);
    QVERIFY(crafted.open(QIODevice::WriteOnly));
    // No record here has a stored result; the empty line follows the name directly.
    crafted.write("x.de@evil.test\r\n\r\nfree.co.za\r\n\r\nsp ace.de\r\n");
    crafted.close();
    const Run run = runCli(base() << "--in" << file << "."
                                  << ".."
                                  << "x."
                                  << "bad name!"
                                  << "a\r\nb");
    QCOMPARE(run.exitCode, 0);
    // An extension is added to a bare name even if it is invalid, so "." becomes "..com" and
    // "..net". The line break inside "a\r\nb" is printed as escapes, which keeps each row on one
    // line even through a pipe.
    QCOMPARE(run.out, "x.de@evil.test\tInvalid\n"
                      "free.co.za\tYes\n"
                      "sp ace.de\tInvalid\n"
                      "..com\tInvalid\n..net\tInvalid\n"
                      "...com\tInvalid\n...net\tInvalid\n"
                      "x..com\tInvalid\nx..net\tInvalid\n"
                      "bad name!.com\tInvalid\nbad name!.net\tInvalid\n"
                      "a\\r\\nb.com\tInvalid\na\\r\\nb.net\tInvalid\n");
    QVERIFY(run.errLines.isEmpty());
    QCOMPARE(m_coza->Queries(), QList<QByteArray>{"free.co.za"});
    // Not even a connection may be opened, which is stricter than finding no query.
    for (const FakeWhoisServer *server : {m_registry.get(), m_denic.get(), m_pt.get(), m_orgza.get()})
        QCOMPARE(server->ConnectionCount(), 0);
}

// On a terminal a name's control characters show as escapes; through a pipe the
// rows keep their bytes.
void TestCheckCli::namesOnATerminal() {
    // The name holds an escape sequence that sets a terminal's title if it is printed raw.
    const QStringList arguments = base() << "--ext"
                                         << ".de"
                                         << "x\x1b]0;owned\x07";
    const CliRun terminal = RunCliOnTerminal(arguments);
    QCOMPARE(terminal.exitCode, 0);
    QCOMPARE(terminal.out, QByteArray("x\\x1b]0;owned\\x07.de\tInvalid\n"));
    // The same arguments through a pipe keep the two control bytes, unlike line breaks, which are
    // escaped there too.
    QCOMPARE(runCli(arguments).out, "x\x1b]0;owned\x07.de\tInvalid\n");
    QCOMPARE(m_denic->ConnectionCount(), 0);
}

void TestCheckCli::usageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // Status 2 stands for a command line that cannot be used, status 1 for a run that failed.
    QTest::newRow("unknown choice") << QStringList{"--ext", ".xyz", "a"} << 2;
    QTest::newRow("no names") << QStringList{} << 2;
    QTest::newRow("blank name") << QStringList{"  "} << 2;
    QTest::newRow("unreadable --in") << QStringList{"--in", "/nonexistent/list.tl"} << 2;
    QTest::newRow("unknown option") << QStringList{"--frobnicate", "a"} << 2;
    // base() has already passed a --data-dir, so this row also depends on the later one taking
    // effect.
    QTest::newRow("missing table") << QStringList{"--data-dir", "/nonexistent", "a"} << 1;
    for (const char *bad : {"nan", "inf", "0", "-1", "later"})
        QTest::newRow(qPrintable(QStringLiteral("timeout '%1'").arg(QLatin1String(bad))))
            << QStringList{"--timeout", QLatin1String(bad), "a"} << 2;
}

void TestCheckCli::usageErrors() {
    QFETCH(QStringList, arguments);
    const Run run = runCli(base() + arguments);
    QTEST(run.exitCode, "exitCode");
    // The error goes to stderr alone, so a program reading the rows never gets it as data.
    QVERIFY(run.out.isEmpty());
    QVERIFY(!run.errLines.isEmpty());
    QCOMPARE(m_registry->ConnectionCount(), 0);
}

// Answers without a verdict print "Error" (both marker forms), the other rows their
// verdicts, and the exit status is 1.
void TestCheckCli::errorRowsAndExitStatus() {
    // A limit that stays: each try is refused, the row ends "Error" after its tries.
    m_denic->SetAnswer("busy.de", answer("%% Too many requests, try again in 0.05 seconds\r\n%% Status: free\r\n"));
    m_denic->SetAnswer("free.de", answer(FakeWhoisServer::ReadFixture("batch/denic-de-available.txt")));
    // This text lacks pt's marker "Status: active", but an answer that judges nothing must not be
    // taken as a free name.
    m_pt->SetAnswer("gone.pt", answer("TLD is not supported.\r\n"));
    // The server closes the connection without sending a byte.
    m_pt->SetAnswer("empty.pt", answer(""));
    const Run run = runCli(base() << "--log"
                                  << "busy.de"
                                  << "gone.pt"
                                  << "empty.pt"
                                  << "free.de");
    // The answer for busy.de also contains "Status: free", the marker for de, but the refusal
    // comes first and the row must not read "Yes".
    QCOMPARE(run.out, "busy.de\tError\ngone.pt\tError\nempty.pt\tError\nfree.de\tYes\n");
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.log.contains("No verdict for busy.de on socket 0: The server declined to answer: \"Too many "
                             "requests\"."));
    // A close without a byte is asked again after a pause; the last try's socket is
    // whichever was free.
    const QRegularExpression emptyLine("^No verdict for empty.pt on socket [0-4]: The server closed the "
                                       "connection without an answer.$");
    QVERIFY2(!run.log.filter(emptyLine).isEmpty(), qPrintable(run.log.join('\n')));
    QVERIFY(run.log.contains("Domain search completed."));
}

// A silent server holds back only its own row and the rows after it; the deadline
// stops the run and prints the rest as they stand.
void TestCheckCli::rowsPrintedInOrderAsTheyAreDone() {
    // With no text and no close the connection simply stays open, so only the deadline can end
    // this row.
    FakeWhoisServer::Answer quiet = answer("");
    quiet.closeAfter = false;
    m_denic->SetAnswer("quiet.de", quiet);
    QProcess cli;
    // Started directly and not through runCli(), because the output has to be read while the
    // program is still running.
    cli.start(TestPaths::BinDir() + QStringLiteral("/tarnlook-cli"), base() << "--timeout"
                                                                            << "3"
                                                                            << "a.de"
                                                                            << "quiet.de"
                                                                            << "b.de");
    QVERIFY(cli.waitForStarted());
    QByteArray out;
    // Each poll takes what has arrived out of the process, so the pieces are added up in out. The
    // 2500 ms are below the 3 s deadline, so a.de must be printed before the run is stopped.
    QTRY_VERIFY_WITH_TIMEOUT((out += cli.readAllStandardOutput()).contains("a.de\tNo\n"), 2500);
    // b.de has its answer at once, but it stands after quiet.de and must wait for that row.
    QVERIFY2(!out.contains("b.de"), out.constData());
    QCOMPARE(cli.state(), QProcess::Running);
    QTRY_VERIFY_WITH_TIMEOUT(cli.state() == QProcess::NotRunning, 10000);
    // Picks up what was written between the last poll and the end of the process.
    out += cli.readAllStandardOutput();
    // The silent row was not judged: it says so, whatever it held before.
    QCOMPARE(out, QByteArray("a.de\tNo\nquiet.de\tError\nb.de\tNo\n"));
    QCOMPARE(cli.exitCode(), 1);
    QCOMPARE(cli.readAllStandardError(), QByteArray("The search had not ended after 3 s and was stopped.\n"));
}

// A row read from a search file that this run did not judge prints "Error" with
// "not searched", never the result the file stored for it, in every format.
void TestCheckCli::storedResultsAreNeverPrintedAsJudged_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("tsv") << "tsv"
                         << "a.de\tNo\nquiet.de\tError\n";
    // The server column of the row that was not judged stays empty, as no server decided it.
    QTest::newRow("csv") << "csv"
                         << "name,available,server\r\na.de,no,whois.denic.de\r\nquiet.de,error,\r\n";
    // One object per line. Of the three formats, only this one has a field for the reason.
    QTest::newRow("json") << "json"
                          << "{\"name\":\"a.de\",\"available\":\"no\",\"server\":\"whois.denic.de\",\"error\":null}\n"
                             "{\"name\":\"quiet.de\",\"available\":\"error\",\"server\":null,\"error\":\"not "
                             "searched\"}\n";
}

void TestCheckCli::storedResultsAreNeverPrintedAsJudged() {
    QFETCH(QString, format);
    QFETCH(QString, expected);
    m_denic->SetAnswer("quiet.de", FakeWhoisServer::Silent());
    const QString file = m_dir->filePath(QStringLiteral("stored.tl"));
    QFile stored(file);
    QVERIFY(stored.open(QIODevice::WriteOnly));
    // Both names are stored as "Yes". a.de is asked again and becomes "No"; quiet.de gets no
    // answer, and its old "Yes" must not appear.
    stored.write("a.de\r\nYes\r\n\r\nquiet.de\r\nYes\r\n");
    stored.close();
    // One second is enough for a.de, whose answer comes without delay, and keeps the wait for
    // quiet.de short.
    const Run run = runCli(base() << "--in" << file << "--timeout"
                                  << "1"
                                  << "--format" << format);
    QCOMPARE(run.out, expected);
    QCOMPARE(run.exitCode, 1);
}

// A full stop of another script separates labels as "." does: the name goes to its
// extension's server, as whois sends it, instead of gaining ".com" as a bare label.
void TestCheckCli::fullStopsOfOtherScriptsNameTheExtension() {
    m_denic->SetAnswer("free.de", answer(FakeWhoisServer::ReadFixture("batch/denic-de-available.txt")));
    const QString ideographic = QStringLiteral("free\u3002de"), fullwidth = QStringLiteral("taken\uFF0Ede");
    const Run run = runCli(base() << "--ext"
                                  << ".com" << ideographic << fullwidth);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(queries(*m_denic), (QStringList{"free.de", "taken.de"}));
    // A name taken for a bare label would have gained .com and reached this server.
    QCOMPARE(m_registry->ConnectionCount(), 0);
    // The rows show the names as typed, while the queries above use a plain ".".
    QCOMPARE(run.out, ideographic + "\tYes\n" + fullwidth + "\tNo\n");
}

// The com registry and DENIC list registrable domains only: a host name or a "www."
// name asked as typed would read free. Each is asked, and printed, as its domain,
// whether typed or read from a search file (whose stale result is dropped).
void TestCheckCli::hostNamesAreAskedAsTheirDomain() {
    m_registry->SetAnswer("freeone.com", answer(FakeWhoisServer::ReadFixture("batch/verisign-com-available.txt")));
    const QString file = m_dir->filePath(QStringLiteral("hosts.tl"));
    QFile in(file);
    QVERIFY(in.open(QIODevice::WriteOnly));
    // co.za has two labels, so the domain to ask has three: mail.example.co.za becomes
    // example.co.za and not co.za.
    in.write("mail.example.co.za\r\nYes\r\n");
    in.close();
    const Run run = runCli(base() << "--ext"
                                  << ".com"
                                  << "--in" << file << "www.google.com"
                                  << "mail.taken.de"
                                  << "WWW.FreeOne.com"
                                  << "www.shopname");
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, "example.co.za\tYes\ngoogle.com\tNo\ntaken.de\tNo\nfreeone.com\tYes\nshopname.com\tNo\n");
    QCOMPARE(queries(*m_registry), (QStringList{"google.com", "freeone.com", "shopname.com"}));
    QCOMPARE(queries(*m_denic), QStringList{"taken.de"});
    QCOMPARE(queries(*m_coza), QStringList{"example.co.za"});
}

// No widgets are used, so a QCoreApplication is enough and the tests run without a display.
QTEST_GUILESS_MAIN(TestCheckCli)
#include "tst_checkcli.moc"
