/*
 * Checks what an IP lookup prints, what it reports on the error stream and how it exits when one
 * registry refers it to the next. The three servers are file-wide pointers that init() fills and
 * cleanup() empties around every row, so connection counts belong to one row. APNIC and RIPE get
 * usual answers in init(), but ARIN is asked first and decides the path, so each test that expects
 * a query sets ARIN's answer before runCli(). Taking a server away before that call makes its
 * address refuse connections.
 */
#include "tests/support/CliRun.h"
#include "tests/support/FakeWhoisServer.h"
#include "tests/support/TestPaths.h"

#include <QTest>

#include <memory>

// tarnlook-cli ip against fake ARIN, APNIC and RIPE servers on port 43 of the
// addresses tests/e2e/hosts gives their real names, replaying captured answers.
class TestIpLookupCli : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and every data row, so a server dropped by one row is back
    // for the next.
    void init();
    void cleanup();
    void lookup_data();
    void lookup();
    void querySentAsTyped();
    void controlCharactersAreNeverSent_data();
    void controlCharactersAreNeverSent();
    void answerOnATerminal();
    void pingPongEndsWithTheLastAnswer();
    void usage_data();
    void usage();
};

namespace {

// These notices go to the error stream on each redirect. They also appear on standard output when
// the redirected lookup fails, because no answer takes their place there.
const QByteArray RipeNotice("IP resides on RIPE network, redirecting...\n");
const QByteArray ApnicNotice("IP resides on APNIC network, redirecting...\n");

QByteArray fixture(const QString &name) {
    return FakeWhoisServer::ReadFixture(QStringLiteral("ip/") + name);
}
// The text is taken by value, so the caller's bytes stay as they are. It expects bare line feeds:
// "a\nb" becomes "a\r\nb", but a text that already had CR LF would end up with a doubled CR.
QByteArray crlf(QByteArray text) {
    return text.replace("\n", "\r\n");
}

// The exit code is -1 until a run has filled it in, so an unset value can't pass for success.
struct Run {
    QByteArray out, err;
    int exitCode = -1;
};

} // namespace

// Empty outside init() and cleanup(), and within lookup() for a server the row takes down; check
// before use there.
static std::unique_ptr<FakeWhoisServer> arin, apnic, ripe;

// Puts the ip command first, so the tests list just its options and the query.
static Run runCli(const QStringList &arguments) {
    const CliRun run = RunCli(QStringList{QStringLiteral("ip")} + arguments);
    return {run.out, run.err, run.exitCode};
}

void TestIpLookupCli::init() {
    arin = std::make_unique<FakeWhoisServer>();
    apnic = std::make_unique<FakeWhoisServer>();
    ripe = std::make_unique<FakeWhoisServer>();
    // The addresses must be those that the hosts file gives to the registries' names, or the
    // program won't find these servers.
    QVERIFY(arin->Listen(QHostAddress(QStringLiteral("127.0.0.4"))));
    QVERIFY(apnic->Listen(QHostAddress(QStringLiteral("127.0.0.5"))));
    QVERIFY(ripe->Listen(QHostAddress(QStringLiteral("127.0.0.6"))));
    // The braces fill the first field of Answer, the text, and leave the rest at the defaults.
    apnic->SetDefaultAnswer({fixture(QStringLiteral("apnic-answer.txt"))});
    ripe->SetDefaultAnswer({fixture(QStringLiteral("ripe-answer.txt"))});
}

void TestIpLookupCli::cleanup() {
    arin.reset();
    apnic.reset();
    ripe.reset();
}

// Each row sets the servers' answers and gives the expected output, error text and exit code. The
// ripeAnswer "never" is a marker and not an answer: lookup() turns it into a server that holds the
// connection open.
void TestIpLookupCli::lookup_data() {
    QTest::addColumn<QByteArray>("arinAnswer");
    QTest::addColumn<QByteArray>("ripeAnswer"); // empty: RIPE's captured answer
    QTest::addColumn<QString>("down");          // a server that refuses connections
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<int>("exitCode");

    const QByteArray ripeAnswer = fixture(QStringLiteral("ripe-answer.txt"));
    const QByteArray apnicAnswer = fixture(QStringLiteral("apnic-answer.txt"));
    // This text must have bare line feeds. The --log row adds one byte for each of them to get the
    // reported size: 100 bytes with 3 line feeds would be logged as 103.
    const QByteArray noReferral = fixture(QStringLiteral("arin-noreferral.txt"));
    const QByteArray toRipe = fixture(QStringLiteral("arin-referral-ripe-two-blanks.txt"));
    // The address is the same in nearly every row, because the registries' answers choose the
    // path, not the number.
    const QStringList ip{QStringLiteral("130.66.76.222")};

    QTest::newRow("ARIN's own answer, LF only")
        << noReferral << QByteArray() << "" << ip << noReferral << QByteArray() << 0;
    // Expects the answer with plain line feeds, though it was sent with CR LF: line ends are made
    // uniform before printing.
    QTest::newRow("ARIN's own answer, CR LF")
        << crlf(noReferral) << QByteArray() << "" << ip << noReferral << QByteArray() << 0;
    QTest::newRow("RIPE referral, two blanks")
        << toRipe << QByteArray() << "" << ip << ripeAnswer << RipeNotice << 0;
    QTest::newRow("RIPE referral, CR LF answers")
        << crlf(toRipe) << crlf(ripeAnswer) << "" << ip << ripeAnswer << RipeNotice << 0;
    QTest::newRow("APNIC host anywhere") << fixture(QStringLiteral("arin-referral-apnic.txt")) << QByteArray()
                                         << "" << ip << apnicAnswer << ApnicNotice << 0;
    // When ARIN's answer fits both the APNIC and the RIPE rule, APNIC wins and RIPE's notice must
    // not appear.
    QTest::newRow("both rules: APNIC") << fixture(QStringLiteral("arin-both-rules.txt")) << QByteArray() << ""
                                       << ip << apnicAnswer << ApnicNotice << 0;
    // A chain of two redirects: ARIN to RIPE to APNIC. Both notices are reported in that order,
    // but only the last answer is printed.
    QTest::newRow("RIPE answer naming the APNIC host")
        << toRipe << fixture(QStringLiteral("ripe-answer-names-apnic.txt")) << "" << ip << apnicAnswer
        << RipeNotice + ApnicNotice << 0;
    // The status log's lines, here without their time stamps.
    QTest::newRow("--log") << noReferral << QByteArray() << "" << QStringList{QStringLiteral("--log")} + ip
                           << noReferral
                           << QByteArray("Connecting IP socket to whois.arin.net.\n"
                                         "Connected IP socket to whois.arin.net.\n"
                                         "Closed IP socket: whois.arin.net answered (" +
                                         // the answer as the box holds it: each LF after a CR
                                         QByteArray::number(noReferral.size() + noReferral.count('\n')) +
                                         " bytes).\n")
                           << 0;
    // Nothing was redirected yet, so standard output stays empty and only the error is reported.
    QTest::newRow("ARIN refuses") << noReferral << QByteArray() << "arin" << ip << QByteArray()
                                  << QByteArray(
                                         "The following Winsock error occurred: Connection is forcefully "
                                         "rejected\n")
                                  << 1;
    QTest::newRow("RIPE refuses the redirect")
        << toRipe << QByteArray() << "ripe" << ip << RipeNotice
        << RipeNotice + "The following Winsock error occurred: Connection is forcefully rejected\n"
        << 1;
    // The part of the answer that did arrive is not printed. The limit of 1 second keeps the row
    // short.
    QTest::newRow("RIPE never closes: stopped, the notice stays")
        << toRipe << QByteArray("never") << ""
        << QStringList{QStringLiteral("--timeout"), QStringLiteral("1")} + ip << RipeNotice
        << RipeNotice + "The lookup had not ended after 1 s and was stopped.\n"
        << 1;
    // Blanks alone count as no query; lookup() also checks that ARIN got no connection.
    QTest::newRow("blank query") << noReferral << QByteArray() << "" << QStringList{QStringLiteral("   ")}
                                 << QByteArray() << QByteArray("You did not enter a query to be searched.\n")
                                 << 1;
}

void TestIpLookupCli::lookup() {
    QFETCH(QByteArray, arinAnswer);
    QFETCH(QByteArray, ripeAnswer);
    QFETCH(QString, down);
    QFETCH(QStringList, arguments);

    arin->SetDefaultAnswer({arinAnswer});
    if (ripeAnswer == "never") {
        // Sends at most the first 300 bytes and then keeps the connection open, so the program
        // can't take the end of the connection as the end of the answer and has to run into its
        // timeout.
        FakeWhoisServer::Answer never{fixture(QStringLiteral("ripe-answer.txt")).left(300)};
        never.closeAfter = false;
        ripe->SetDefaultAnswer(never);
    } else if (!ripeAnswer.isEmpty()) {
        ripe->SetDefaultAnswer({ripeAnswer});
    }
    // Destroying the server frees its port, which makes the connection fail. This has to come
    // after the answers are set, since those calls use the pointers.
    if (down == QLatin1String("arin"))
        arin.reset();
    if (down == QLatin1String("ripe"))
        ripe.reset();

    Run run = runCli(arguments);
    if (arguments.contains(QStringLiteral("--log"))) {
        QByteArray texts;
        // Time stamps differ from run to run, so the text up to the first tab is cut off. For a
        // line without a tab indexOf() gives -1, and mid(0) keeps it whole.
        for (const QByteArray &line : run.err.split('\n'))
            if (!line.isEmpty())
                texts += line.mid(line.indexOf('\t') + 1) + '\n';
        run.err = texts;
    }
    QTEST(run.out, "out");
    QTEST(run.err, "err");
    QTEST(run.exitCode, "exitCode");
    // The program has ended, but the server notices the closed connection only when its events are
    // processed, hence the wait. In the row that times out this also shows that the connection
    // wasn't left open.
    if (ripe)
        QTRY_COMPARE(ripe->OpenConnections(), 0);
    // ARIN still exists here, because the blank row takes no server down.
    if (arguments.last().trimmed().isEmpty())
        QCOMPARE(arin->ConnectionCount(), 0);
}

// Outer blanks and the leading "n" are part of the query, so they must reach both registries
// unchanged, with just CR LF added.
void TestIpLookupCli::querySentAsTyped() {
    arin->SetDefaultAnswer({fixture(QStringLiteral("arin-referral-ripe-two-blanks.txt"))});
    const Run run = runCli({QStringLiteral("  n 130.66.76.222 ")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(arin->Received(), QList<QByteArray>{"  n 130.66.76.222 \r\n"});
    QCOMPARE(ripe->Received(), QList<QByteArray>{"  n 130.66.76.222 \r\n"});
}

// A line break would let one argument carry a second command line to the server, so even one at
// the very end is refused and not trimmed. The escape row shows that other control characters are
// named by their code.
void TestIpLookupCli::controlCharactersAreNeverSent_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("a second command line")
        << "192.0.2.1\r\nhelp"
        << QByteArray(
               "You have entered an invalid query (it holds a line break). The search will now end.\n");
    QTest::newRow("a line feed at the end")
        << "192.0.2.1\n"
        << QByteArray(
               "You have entered an invalid query (it holds a line break). The search will now end.\n");
    QTest::newRow("escape") << "192.0.2.1\x1b[2J"
                            << QByteArray("You have entered an invalid query (it holds the control character "
                                          "U+001B). The search will now end.\n");
}

void TestIpLookupCli::controlCharactersAreNeverSent() {
    QFETCH(QString, query);
    // A usable answer is set so that a query sent by mistake would succeed and show up in the exit
    // code and the output.
    arin->SetDefaultAnswer({fixture(QStringLiteral("arin-noreferral.txt"))});
    const Run run = runCli({query});
    QCOMPARE(run.exitCode, 1);
    QTEST(run.err, "err");
    QCOMPARE(run.out, QByteArray());
    // Gives a late connection time to be noticed before the count is read; checking at once could
    // pass too early.
    QTest::qWait(50);
    QCOMPARE(arin->ConnectionCount(), 0);
}

// Answer bytes that would drive a terminal (clear the screen, retitle the window,
// turn text invisible) reach one as visible escapes; a pipe gets them unchanged.
void TestIpLookupCli::answerOnATerminal() {
    // The literal keeps its NUL byte.
    const QByteArray hostile = QByteArrayLiteral("NetRange: 192.0.2.0 - 192.0.2.255\n"
                                                 "\x1b]0;owned\x07\x1b[2J\x1b[8mhidden\x1b[0m\tTAB\rover\n"
                                                 "end\x7f\x00z\n");
    // The text mixes characters that must be escaped with the tab and the line feeds, which are
    // harmless and have to stay.
    arin->SetDefaultAnswer({hostile});
    const QStringList ip{QStringLiteral("192.0.2.1")};

    const CliRun terminal = RunCliOnTerminal(QStringList{QStringLiteral("ip")} + ip);
    QCOMPARE(terminal.exitCode, 0);
    // The doubled backslashes stand for a visible \x1b and so on, four printed characters for one
    // byte. The carriage return is escaped too, since it would let later text overwrite the line.
    QCOMPARE(terminal.out, QByteArray("NetRange: 192.0.2.0 - 192.0.2.255\n"
                                      "\\x1b]0;owned\\x07\\x1b[2J\\x1b[8mhidden\\x1b[0m\tTAB\\x0dover\n"
                                      "end\\x7f\\x00z\n"));

    const Run piped = runCli(ip);
    QCOMPARE(piped.exitCode, 0);
    // Here the lone CR and the NUL must survive as well, so that a program reading the pipe gets
    // the registry's own bytes.
    QCOMPARE(piped.out, hostile);
}

// ARIN points to RIPE, RIPE's answer names APNIC, APNIC's answer points back to
// RIPE: each registry is asked once, and APNIC's answer is shown with a notice.
void TestIpLookupCli::pingPongEndsWithTheLastAnswer() {
    // The added line refers back to RIPE, which closes the circle.
    const QByteArray apnicBack =
        fixture(QStringLiteral("apnic-answer.txt")) + "ReferralServer:  whois://whois.ripe.net\n";
    arin->SetDefaultAnswer({fixture(QStringLiteral("arin-referral-ripe-two-blanks.txt"))});
    ripe->SetDefaultAnswer({fixture(QStringLiteral("ripe-answer-names-apnic.txt"))});
    apnic->SetDefaultAnswer({apnicBack});
    // The message about the circle is a log line, so --log is needed to see it.
    const Run run = runCli({QStringLiteral("--log"), QStringLiteral("130.66.76.222")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, apnicBack);
    QVERIFY2(
        run.err.contains("IP lookup: the answer of APNIC points to RIPE, which was already asked; the answer "
                         "of APNIC is shown.\n"),
        run.err.constData());
    // One connection each proves that the circle was cut at the first repeat; exit code 0 shows
    // that this counts as a finished lookup.
    QCOMPARE(arin->ConnectionCount(), 1);
    QCOMPARE(ripe->ConnectionCount(), 1);
    QCOMPARE(apnic->ConnectionCount(), 1);
}

// An empty outStart matches every output, so the rows with exit code 2 ask nothing of standard
// output.
void TestIpLookupCli::usage_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("outStart");
    QTest::newRow("no query") << QStringList() << 2 << QByteArray();
    QTest::newRow("two queries") << QStringList{"192.0.2.7", "192.0.2.8"} << 2 << QByteArray();
    QTest::newRow("unknown option") << QStringList{"--ext", ".com", "192.0.2.7"} << 2 << QByteArray();
    QTest::newRow("timeout not a number")
        << QStringList{"--timeout", "soon", "192.0.2.7"} << 2 << QByteArray();
    // Values such as nan, inf and 1e9 can be read as floating-point numbers, so parsing alone
    // doesn't reject them; the range has to be checked too.
    for (const char *bad : {"nan", "inf", "-inf", "0", "-1", "", "1e9"})
        QTest::newRow(qPrintable(QStringLiteral("timeout '%1'").arg(QLatin1String(bad))))
            << QStringList{"--timeout", QLatin1String(bad), "192.0.2.7"} << 2 << QByteArray();
    QTest::newRow("--help") << QStringList{"--help"} << 0 << QByteArray("usage: tarnlook-cli ip ");
    QTest::newRow("--version") << QStringList{"--version"} << 0 << QByteArray("tarnlook-cli ");
}

void TestIpLookupCli::usage() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, outStart);
    const Run run = runCli(arguments);
    QTEST(run.exitCode, "exitCode");
    QVERIFY2(run.out.startsWith(outStart), run.out.constData());
    // Wrong usage prints the usage text on the error stream, while --help prints it on standard
    // output, which outStart checks.
    if (run.exitCode == 2)
        QVERIFY2(run.err.contains("usage: tarnlook-cli ip"), run.err.constData());
    // No row may reach ARIN, not even those that contain a valid address: the arguments are judged
    // before anything is sent.
    QCOMPARE(arin->ConnectionCount(), 0);
}

QTEST_GUILESS_MAIN(TestIpLookupCli)
#include "tst_iplookup_cli.moc"
