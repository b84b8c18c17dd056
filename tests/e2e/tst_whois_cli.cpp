/*
 * Starts the command-line program as a child process against whois servers faked on local sockets,
 * then compares its stdout, stderr and exit status with exact bytes. A test first puts the fakes
 * it needs in place, since the program connects as soon as it runs, then calls runCli and
 * afterwards asks the fakes what reached them. The domain table written once in initTestCase is
 * shared through m_data by the tests that pass it as --data-dir. The statuses expected throughout
 * are 0 for a lookup that ended normally, 1 for one that ended with a message, and 2 for refused
 * arguments.
 */
#include "main/lookup/AnswerText.h"
#include "tests/e2e/LookupCases.h"
#include "tests/support/CliRun.h"
#include "tests/support/TestPaths.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

using namespace lookupcases;

// tarnlook-cli whois run as a script would run it, against the same fake servers as
// the engine's end-to-end test: stdout, stderr and the exit status.
namespace {

// The order of the members matters: runCli fills them by position, and out and err have the same
// type, so swapping those two would still compile.
struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Run runCli(const QStringList &arguments, const QString &program = QString()) {
    const CliRun run = RunCli(arguments, program);
    return {run.exitCode, run.out, run.err};
}

// Gives false when the file cannot be opened and when fewer bytes were taken than given. The file
// is closed on return, so a program started afterwards can read it.
bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The result box as a script reads it: each line end one "\n", ending with one.
QByteArray expectedOut(const QByteArray &box) {
    // "a" becomes "a\n" and "a\n" stays as it is. An empty box stays empty, so a lookup without a
    // result is expected to print nothing, not a blank line.
    QByteArray out = ResultBoxText(box).toUtf8();
    if (!out.isEmpty() && !out.endsWith('\n'))
        out += '\n';
    return out;
}

} // namespace

// Lets a QVariant hold an Answer, which the "reply" column of answersWithoutVerdict_data and its
// QFETCH need. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(FakeWhoisServer::Answer)

class TestWhoisCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // The rows must supply the columns that lookups() fetches: name, chosen, serves, result and
    // message.
    void lookups_data() { AddCases(); }
    void lookups();
    void outputLineEnds();
    void logLines();
    void dataFolderDefaultsToTheProgramsOwn();
    void missingTableStillLooksUpCom();
    void usageErrors_data();
    void usageErrors();
    void helpAndVersion();
    void answersWithoutVerdict_data();
    void answersWithoutVerdict();
    void deadlineStopsASilentServer();
    void jsonAnswersPerServer_data();
    void jsonAnswersPerServer();
    void floodingServerStaysBounded();
    void badTimeouts_data();
    void badTimeouts();

private:
    // Written once, before the other tests, and removed with the test object. A test that needs
    // another table or none makes its own folder.
    QTemporaryDir m_data;
};

// Qt Test runs this before the other slots and skips them if it fails, so they can rely on the
// table being there.
void TestWhoisCli::initTestCase() {
    QVERIFY(m_data.isValid());
    QVERIFY(writeFile(m_data.filePath("domains42.tlr"), kTable));
}

void TestWhoisCli::lookups() {
    QFETCH(QString, name);
    QFETCH(QString, chosen);
    QFETCH(Serves, serves);
    QFETCH(QByteArray, result);
    QFETCH(QString, message);
    QList<std::shared_ptr<FakeWhoisServer>> fakes;
    QVERIFY(StartServers(serves, fakes));

    // chosen is passed even when a case leaves it empty; the program then gets an empty EXTENSION
    // argument, not a missing one.
    const Run run = runCli({"whois", "--data-dir", m_data.path(), name, chosen});
    QCOMPARE(run.err, message.isEmpty() ? QByteArray() : message.toUtf8() + '\n');
    // Result and message are compared separately, so a case may expect text on stdout and still
    // end with status 1 because of its message.
    QCOMPARE(run.out, expectedOut(result));
    QCOMPARE(run.status, message.isEmpty() ? 0 : 1);
    CheckServers(serves, fakes);
}

void TestWhoisCli::outputLineEnds() {
    QList<std::shared_ptr<FakeWhoisServer>> fakes;
    // The entry names no query and no fixture; the reply comes from the default answer set below,
    // before the program runs.
    QVERIFY(StartServers({{kDnsPt, {}, {}}}, fakes));
    // CR LF, LF and a last line without an end; bytes valid as UTF-8.
    fakes.at(0)->SetDefaultAnswer({"Titular / Registrant\r\n   Jo\xc3\xa3o\n\nEstado / Status: ACTIVE"});
    const Run run = runCli({"whois", "--data-dir", m_data.path(), "example.pt"});
    QCOMPARE(run.status, 0);
    // Of the four line ends here, the first was CR LF, the next two were a bare LF and the last
    // was added by the program. The empty line and the leading spaces must survive.
    QCOMPARE(run.out, QByteArray("Titular / Registrant\n   Jo\xc3\xa3o\n\nEstado / Status: ACTIVE\n"));
    QCOMPARE(run.err, QByteArray());
}

void TestWhoisCli::logLines() {
    QList<std::shared_ptr<FakeWhoisServer>> fakes;
    // The two servers are asked differently: the registry gets the name with "=" in front, the
    // registrar the bare name.
    QVERIFY(StartServers({{kRegistry, "=google.com", "lookup/verisign-referral-google.com.txt"},
                          {kMarkmonitor, "google.com", "lookup/markmonitor-google.com.txt"}},
                         fakes));
    const Run run = runCli({"whois", "--log", "--data-dir", m_data.path(), "google.com"});
    QCOMPARE(run.status, 0);
    const QStringList lines = QString::fromUtf8(run.err).split('\n');
    // Five lines that each end in "\n" split into six pieces, the last one empty. A missing final
    // line end would give five.
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines.last(), QString());
    const QStringList texts{"Connected TLD socket to whois.verisign-grs.com.",
                            "Found registrar's Whois server.", "Closed TLD socket.",
                            "Reconnected TLD socket to whois.markmonitor.com.", "Closed TLD socket."};
    // The date and time separators may be any non-digit, so the pattern does not depend on how the
    // date is punctuated. A time such as 9:05:07 AM matches: one or two digits for the hour, two
    // each for minutes and seconds.
    const QRegularExpression stamp(
        QStringLiteral("^\\d{1,2}\\D\\d{1,2}\\D\\d{4} \\d{1,2}\\D\\d{2}\\D\\d{2} [AP]M:\\t"));
    for (int i = 0; i < texts.size(); ++i) {
        QVERIFY2(stamp.match(lines.at(i)).hasMatch(), qPrintable(lines.at(i)));
        // Takes everything after the first tab, so a further tab inside the message would show up
        // as a difference.
        QCOMPARE(lines.at(i).section('\t', 1), texts.at(i));
    }
    // The log goes to stderr alone; stdout must be the same as without --log.
    QCOMPARE(run.out,
             expectedOut(BothAnswers("whois.markmonitor.com", "lookup/verisign-referral-google.com.txt",
                                     ExpandLineFeeds(Fixture("lookup/markmonitor-google.com.txt")))));
}

void TestWhoisCli::dataFolderDefaultsToTheProgramsOwn() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString program = folder.filePath("tarnlook-cli");
    // QFile::copy carries the permissions over, so the copy can be executed. It does not
    // overwrite, which is no obstacle in a fresh folder.
    QVERIFY(QFile::copy(TestPaths::BinDir() + "/tarnlook-cli", program));
    QVERIFY(writeFile(folder.filePath("domains42.tlr"), "pt\twhois.dns.pt\tno match\thttps://reg.test/\r\n"));
    QList<std::shared_ptr<FakeWhoisServer>> fakes;
    QVERIFY(StartServers({{kDnsPt, "u34jedzcq.pt", "lookup/dnspt-available.txt"}}, fakes));

    // No --data-dir here: the copied program has to find the table beside itself. Name and
    // extension come as two arguments and reach the server joined, as "u34jedzcq.pt".
    const Run run = runCli({"whois", "u34jedzcq", ".pt"}, program);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.out, QByteArray("The domain is not registered.\n"));
    QCOMPARE(run.status, 0);
    CheckServers({{kDnsPt, "u34jedzcq.pt", {}}}, fakes);
}

void TestWhoisCli::missingTableStillLooksUpCom() {
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    QList<std::shared_ptr<FakeWhoisServer>> fakes;
    QVERIFY(StartServers({{kRegistry, "=u34jedzcq.com", "lookup/verisign-nomatch-2014.txt"}}, fakes));
    // Without an extension the name is asked as .com, which works with no table. The unreadable
    // table is still reported on stderr while the status stays 0, so text on stderr alone does not
    // mean failure.
    const Run run = runCli({"whois", "--data-dir", empty.path(), "u34jedzcq"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QByteArray("The domain is not registered.\n"));
    QVERIFY2(run.err.startsWith("tarnlook-cli: cannot read " + empty.filePath("domains42.tlr").toUtf8()),
             run.err.constData());

    // An extension has to be found in the table, so the same empty folder turns this call into a
    // usage error.
    const Run withExtension = runCli({"whois", "--data-dir", empty.path(), "example", ".de"});
    QCOMPARE(withExtension.status, 2);
    QVERIFY(withExtension.err.contains("the extension chooser has no item '.de'"));
}

void TestWhoisCli::usageErrors_data() {
    // A complaint is searched for within stderr. Rows that give the whole line, with prefix and
    // line end, pin the exact wording; the others pin just a part of it.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("complaint");
    QTest::newRow("no name") << QStringList{"whois"} << QByteArray("tarnlook-cli: missing NAME.\n");
    QTest::newRow("three positionals")
        << QStringList{"whois", "a", ".com", "b"} << QByteArray("too many arguments");
    QTest::newRow("extension without its dot")
        << QStringList{"whois", "bücher", "de"}
        << QByteArray("tarnlook-cli: the extension chooser has no item 'de'; write it with its dot: .de.\n");
    QTest::newRow("extension the table lacks")
        << QStringList{"whois", "example", ".zz"}
        << QByteArray(
               "tarnlook-cli: the extension chooser has no item '.zz'; the table has no such extension.\n");
    QTest::newRow("unknown option") << QStringList{"whois", "--bogus", "example"} << QByteArray("bogus");
}

void TestWhoisCli::usageErrors() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, complaint);
    QList<std::shared_ptr<FakeWhoisServer>> fakes;
    // Both servers listen although no query is expected, so that a lookup started despite the bad
    // arguments would reach them.
    QVERIFY(StartServers({{kRegistry, {}, {}}, {kDenic, {}, {}}}, fakes));
    // The option goes in right after "whois": {"whois", "a", ".com", "b"} becomes whois --data-dir
    // DIR a .com b. The positionals keep their order, and the "no name" row still has none.
    arguments.insert(1, "--data-dir");
    arguments.insert(2, m_data.path());
    const Run run = runCli(arguments);
    QCOMPARE(run.status, 2);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.contains(complaint), run.err.constData());
    QVERIFY(
        run.err.contains("usage: tarnlook-cli whois [--data-dir DIR] [--log] [--timeout SECONDS] [--rdap] "
                         "[--json] [--pdf OUT.pdf [--paper NAME]] NAME [EXTENSION]\n"));
    // One line of complaint, whatever the table holds.
    QCOMPARE(run.err.count('\n'), 2);
    // Runs the event loop for a moment so that a connection still pending is taken in by the fakes
    // before they are checked.
    QTest::qWait(20);
    CheckServers({{kRegistry, {}, {}}, {kDenic, {}, {}}}, fakes);
}

void TestWhoisCli::helpAndVersion() {
    // Help that was asked for goes to stdout with status 0, while the same usage line after an
    // error goes to stderr with status 2. A new option changes the text here and in usageErrors.
    const Run help = runCli({"whois", "--help"});
    QCOMPARE(help.status, 0);
    QVERIFY(
        help.out.startsWith("usage: tarnlook-cli whois [--data-dir DIR] [--log] [--timeout SECONDS] [--rdap] "
                            "[--json] [--pdf OUT.pdf [--paper NAME]] NAME [EXTENSION]\n"));
    QVERIFY(help.out.contains("--data-dir"));
    QCOMPARE(help.err, QByteArray());

    const Run version = runCli({"whois", "--version"});
    QCOMPARE(version.status, 0);
    // TARNLOOK_VERSION is joined to its neighbours by the preprocessor's literal concatenation, so
    // the build must define it as a quoted string.
    QCOMPARE(version.out, QByteArray("tarnlook-cli " TARNLOOK_VERSION "\n"));

    const Run overview = runCli({"--help"});
    QCOMPARE(overview.status, 0);
    QVERIFY(overview.out.contains(
        "tarnlook-cli whois [--data-dir DIR] [--log] [--timeout SECONDS] [--rdap] [--json] "
        "[--pdf OUT.pdf [--paper NAME]] NAME [EXTENSION]"));
}

// Answers that say neither free nor taken, for both marker forms and the registry:
// never "The domain is not registered."; no answer at all is a message and exit 1.
void TestWhoisCli::answersWithoutVerdict_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name");
    QTest::addColumn<FakeWhoisServer::Answer>("reply");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    // A server that closes at once may have its close seen as a reset when the query
    // reaches its closed socket: either message is right, neither is a verdict.
    QTest::addColumn<QByteArray>("orErr");
    const QByteArray none = "The server closed the connection without an answer. The search has ended.\n";
    const QByteArray reset = "The following Winsock error occurred: The connection is reset by remote side\n";
    // The text holds "No entries found." and "No match for", phrases that could pass for a free
    // domain if searched for anywhere. The refusal comes first, and the expected result is the
    // text itself, not a verdict.
    const QByteArray throttled = "%% Too many requests...\n%%\n%% No entries found.\nNo match for \"x\"\n";
    const QByteArray shownThrottled = expectedOut(ErrorText(throttled));
    for (const auto &[address, name] :
         {QPair<QString, QString>{kDenic, "x.de"}, {kDnsPt, "x.pt"}, {kRegistry, "x.com"}}) {
        const QByteArray tag = name.toLatin1();
        QTest::newRow(tag + ", closed at once")
            << address << name << FakeWhoisServer::ClosedAtOnce() << QByteArray() << none << reset;
        // An empty orErr allows no second message: a reset must be reported as a reset.
        QTest::newRow(tag + ", reset at once")
            << address << name << FakeWhoisServer::ResetAtOnce() << QByteArray() << reset << QByteArray();
        // A com answer without a verdict goes to the registry's RDAP service, which
        // does not answer here either: that failure is the lookup's.
        const QByteArray rdapFailed =
            name == "x.com" ? QByteArray("The RDAP service https://rdap.verisign.com/com/v1/ gave no verdict "
                                         "either: Connection refused.\n")
                            : QByteArray();
        // For x.de and x.pt the text is shown with nothing on stderr, hence status 0. For x.com
        // the same text is shown, but the failed RDAP request adds a message and makes it 1.
        QTest::newRow(tag + ", throttled") << address << name << FakeWhoisServer::Answer{throttled}
                                           << shownThrottled << rdapFailed << QByteArray();
    }
    // The line received before the reset is dropped: stdout is expected to be empty, so a partial
    // answer is not taken for a whole one.
    QTest::newRow("x.pt, cut answer then reset")
        << kDnsPt << "x.pt" << FakeWhoisServer::ResetAfter("Titular / Registrant\n") << QByteArray() << reset
        << QByteArray();
}

void TestWhoisCli::answersWithoutVerdict() {
    QFETCH(QString, address);
    QFETCH(QString, name);
    QFETCH(FakeWhoisServer::Answer, reply);
    FakeWhoisServer server;
    // The address constants must be literal IP addresses, as QHostAddress does not resolve names.
    // Port 43 is the whois port, and binding it commonly needs extra rights on Linux.
    QVERIFY(server.Listen(QHostAddress(address), 43));
    server.SetDefaultAnswer(reply);
    const Run run = runCli({"whois", "--data-dir", m_data.path(), name});
    QVERIFY(!run.out.contains(kNotRegistered));
    QFETCH(QByteArray, err);
    QFETCH(QByteArray, orErr);
    QVERIFY2(run.err == err || (!orErr.isEmpty() && run.err == orErr), run.err.constData());
    // QTEST fetches the "out" column itself, which is why there is no QFETCH for it.
    QTEST(run.out, "out");
    QCOMPARE(run.status, run.err.isEmpty() ? 0 : 1);
}

// A server that sends without end: the answer cap is checked as the answer comes, in
// pieces of a bounded size, so the program ends with its message and its memory stays
// at a fixed figure, not at what the server manages to send.
void TestWhoisCli::floodingServerStaysBounded() {
    QProcess flood;
    flood.start(QStringLiteral("python3"),
                {TestPaths::SourceDir() + QStringLiteral("/tests/e2e/flood_whois.py"), kDenic, "43", "2048"});
    // Waits for the script's "ready" line, so the program is not started before the flooder is.
    QVERIFY(flood.waitForReadyRead(10000));
    QCOMPARE(flood.readLine().trimmed(), QByteArray("ready"));
    const Run run = runCli({"whois", "--data-dir", m_data.path(), "flood.de"});
    QCOMPARE(run.status, 1);
    // 4194304 is 4 * 1024 * 1024, the 4 MiB cap.
    QCOMPARE(run.err,
             QByteArray("The server's answer is larger than 4194304 bytes. The search has ended.\n"));
    // The flooder may have ended already (waitForFinished is false then).
    QVERIFY(flood.state() == QProcess::NotRunning || flood.waitForFinished(20000));
    // The largest resident size any child of this test reached (the flooder's own is
    // a few MiB): the program's, with its 4 MiB answer, stays well under 64 MiB, and
    // under 160 MiB with AddressSanitizer's shadow memory and quarantine of freed
    // blocks. Reading without a bound costs gigabytes either way.
#ifdef __SANITIZE_ADDRESS__
    constexpr long boundKiB = 160 * 1024;
#else
    constexpr long boundKiB = 64 * 1024;
#endif
    rusage usage{};
    QCOMPARE(getrusage(RUSAGE_CHILDREN, &usage), 0);
    // Linux gives ru_maxrss in KiB, the unit of boundKiB. It is the peak of the largest single
    // child, not a sum, and it includes the programs run by earlier tests in this process.
    const long peakKiB = usage.ru_maxrss;
    qInfo("peak resident size of the children: %ld KiB", peakKiB);
    QVERIFY2(peakKiB < boundKiB, qPrintable(QString::number(peakKiB)));
}

void TestWhoisCli::deadlineStopsASilentServer() {
    FakeWhoisServer server;
    QVERIFY(server.Listen(QHostAddress(kDenic), 43));
    server.SetDefaultAnswer(FakeWhoisServer::Silent());
    QElapsedTimer clock;
    // The clock also covers starting the program. The limit of 20 s is forty times the deadline,
    // so a slow machine passes and a program that hangs does not.
    clock.start();
    const Run run = runCli({"whois", "--timeout", "0.5", "--data-dir", m_data.path(), "x.de"});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, QByteArray("The lookup had not ended after 0.5 s and was stopped.\n"));
    QCOMPARE(run.out, QByteArray());
    QVERIFY(clock.elapsed() < 20000);
}

// --json gives each server asked its own entry; a registrar that gave no answer
// leaves the registry's verdict, sets the error and ends the command with status 1.
void TestWhoisCli::jsonAnswersPerServer_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("registrarAnswers");
    QTest::newRow("both answer") << "google.com" << true;
    QTest::newRow("registrar closes without a byte") << "google.com" << false;
    // The name is reported as typed, while "ascii" and the queries to both servers use google.com.
    QTest::newRow("host name asked as its domain") << "www.mail.google.com" << true;
}

void TestWhoisCli::jsonAnswersPerServer() {
    QFETCH(QString, name);
    QFETCH(bool, registrarAnswers);
    QList<std::shared_ptr<FakeWhoisServer>> fakes;
    QVERIFY(StartServers({{kRegistry, "=google.com", "lookup/verisign-referral-google.com.txt"}}, fakes));
    // This server is set up by hand, not through StartServers, so that its reply can differ by row
    // and its queries can be read back.
    FakeWhoisServer registrar;
    QVERIFY(registrar.Listen(QHostAddress(kMarkmonitor), 43));
    registrar.SetDefaultAnswer(
        {registrarAnswers ? Fixture("lookup/markmonitor-google.com.txt") : QByteArray()});

    const Run run = runCli({"whois", "--json", "--data-dir", m_data.path(), name});
    QJsonParseError parseError;
    // Unparsable output gives an empty object here, so the parse error is checked before any
    // member is.
    const QJsonObject json = QJsonDocument::fromJson(run.out, &parseError).object();
    QCOMPARE(parseError.error, QJsonParseError::NoError);
    QCOMPARE(json.value("name").toString(), name);
    QCOMPARE(json.value("ascii").toString(), QStringLiteral("google.com"));
    QCOMPARE(json.value("servers").toArray(),
             (QJsonArray{"whois.verisign-grs.com", "whois.markmonitor.com"}));
    QCOMPARE(json.value("verdict").toString(), QStringLiteral("registered"));
    QCOMPARE(registrar.Queries(), QList<QByteArray>{"google.com"});

    const QJsonArray answers = json.value("answers").toArray();
    QCOMPARE(answers.size(), 2);
    const QJsonObject registry = answers.at(0).toObject();
    QCOMPARE(registry.value("server").toString(), QStringLiteral("whois.verisign-grs.com"));
    QCOMPARE(registry.value("answer").toString().toUtf8(),
             expectedOut(ExpandLineFeeds(Fixture("lookup/verisign-referral-google.com.txt"))));
    // isNull is false for a key that is absent, so "error" has to be present with a JSON null even
    // when nothing went wrong.
    QVERIFY(registry.value("error").isNull());
    const QJsonObject second = answers.at(1).toObject();
    QCOMPARE(second.value("server").toString(), QStringLiteral("whois.markmonitor.com"));
    // The whole answer holds both, the registry's first.
    const QString answer = json.value("answer").toString();
    QVERIFY(answer.startsWith(QStringLiteral("# whois.verisign-grs.com\n\n")));
    QVERIFY(answer.contains(QStringLiteral("\n# whois.markmonitor.com\n\n")));
    if (registrarAnswers) {
        QCOMPARE(second.value("answer").toString().toUtf8(),
                 expectedOut(ExpandLineFeeds(Fixture("lookup/markmonitor-google.com.txt"))));
        QVERIFY(second.value("error").isNull());
        QVERIFY(json.value("error").isNull());
        QCOMPARE(run.status, 0);
    } else {
        const QString notice =
            QStringLiteral("The registrar's server whois.markmonitor.com closed the connection "
                           "without an answer. The registry's answer above stands.");
        // toString gives an empty string for null as well, so this accepts either form of an empty
        // answer.
        QCOMPARE(second.value("answer").toString(), QString());
        QCOMPARE(second.value("error").toString(), notice);
        // The same notice must appear in three places: the registrar's entry, the top-level error
        // and the end of the joined answer text.
        QCOMPARE(json.value("error").toString(), notice);
        QVERIFY(answer.endsWith(notice + "\n"));
        QCOMPARE(run.status, 1);
    }
}

void TestWhoisCli::badTimeouts_data() {
    QTest::addColumn<QString>("value");
    // "nan" and "inf" are accepted by many number parsers, so being a number is not enough. 86401
    // is one second more than a day.
    for (const char *bad : {"nan", "inf", "0", "-2", "soon", "", "86401"})
        QTest::newRow(bad) << QString::fromLatin1(bad);
}

void TestWhoisCli::badTimeouts() {
    QFETCH(QString, value);
    FakeWhoisServer server;
    // The server listens so that ConnectionCount can show the value was refused before the lookup
    // began.
    QVERIFY(server.Listen(QHostAddress(kDenic), 43));
    const Run run = runCli({"whois", "--timeout", value, "--data-dir", m_data.path(), "x.de"});
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains("--timeout needs a positive number of seconds"), run.err.constData());
    QCOMPARE(server.ConnectionCount(), 0);
}

QTEST_GUILESS_MAIN(TestWhoisCli)
#include "tst_whois_cli.moc"
