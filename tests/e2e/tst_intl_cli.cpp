/*
 * Runs the command-line program and checks its exit code, its two output streams and the exact
 * bytes that reached the WHOIS servers. init() gives every test a new data directory and new
 * servers, so recorded queries and connection counts start empty; a test adds its own answers
 * before RunCli(), since the program asks while that call runs. base() hands the data directory to
 * the program, and the servers are found under their host names at fixed loopback addresses. CSV
 * and JSON output passes through parsedByPython(), so quoting and escaping are judged by an
 * independent parser.
 */
#include "tests/support/CliRun.h"
#include "tests/support/FakeWhoisServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// International names through tarnlook-cli against fake WHOIS servers that record
// the bytes they receive; the machine-readable formats read back by Python's csv and
// json modules.
class TestIntlCli : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before and cleanup() after each test function, and for a data-driven
    // test around each row, so the csv and json rows share no state.
    void init();
    void cleanup();
    void checkSendsAsciiForms();
    void whoisSendsAsciiFormsThroughReferral();
    void whoisInvalidNameNeverSent();
    // Supplies the rows for checkCsvAndJson(); Qt Test pairs the two by the _data suffix.
    void checkCsvAndJson_data();
    void checkCsvAndJson();
    void tsvStaysTheDefault();
    void whoisJson();
    void ipJsonThroughLacnic();
    void unknownFormatIsAUsageError();

private:
    // The command has to come first, and the tests append their own options and names with <<. It
    // reads m_dir, so it works only between init() and cleanup().
    QStringList base(const QString &command) const {
        return {command, QStringLiteral("--data-dir"), m_dir->path()};
    }
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeWhoisServer> m_registry, m_registrar, m_denic, m_arin, m_lacnic;
};

namespace {

// One tab-separated row: ending, server, the text that marks a name as free, and a URL with a
// place for the name. An answer from whois.denic.de holding "Status: free" therefore gives Yes,
// and one with "Status: connect" gives No. The .com ending has no row here, yet the tests ask it
// at whois.verisign-grs.com.
const QByteArray kTable = "#5\r\n"
                          "de\twhois.denic.de\tStatus: free\thttps://reg.test/de?d=%{DOMAIN}\r\n";

// The Registrar WHOIS Server line is what sends whois on to a second server. kMunichBoth is built
// from this constant and the next one during static initialisation, so both must stay defined
// above it.
const QByteArray kMunichRegistry = "   Domain Name: XN--MNCHEN-3YA.COM\n"
                                   "   Registrar WHOIS Server: whois.registrar.test\n";
const QByteArray kMunichRegistrar = "Domain Name: xn--mnchen-3ya.com\nRegistrant: Example\n";
// What whois prints: the registry's answer, then the registrar's, each under its server.
const QByteArray kMunichBoth = "# whois.verisign-grs.com\n\n" + kMunichRegistry + "\n# whois.registrar.test\n\n" +
                               kMunichRegistrar;

// Sets the text alone; the other fields of Answer keep their defaults, among them closeAfter,
// which decides whether the server ends the connection.
FakeWhoisServer::Answer answer(const QByteArray &text) {
    FakeWhoisServer::Answer a;
    a.text = text;
    return a;
}

// Status log lines (stderr, after the time stamp and tab).
QStringList logLines(const CliRun &run) {
    QStringList lines;
    // Lines without a tab are no log lines and are dropped. Section 1 onwards keeps all text after
    // the first tab, so a later tab inside a message survives.
    for (const QString &line : QString::fromUtf8(run.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (line.contains(QLatin1Char('\t')))
            lines.append(line.section(QLatin1Char('\t'), 1));
    return lines;
}

// Python reads the output with the module for its format and prints what it got as
// JSON: a list of rows (csv) or a list of objects (json lines).
QJsonArray parsedByPython(const QByteArray &output, const QString &format) {
    // The bytes go through a file so that Python gets them exactly as the program wrote them.
    // Every failure here returns an empty array, which the size checks of the callers then turn
    // into a failed test.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(output);
    // Closing flushes the buffered bytes; without it Python could read a short file.
    file.close();
    // For csv, newline='' stops Python from translating CR LF before the reader sees it, and
    // strict=True makes malformed quoting an error instead of a guess. For json each line has to
    // be a whole document, so a blank line or an object spread over several lines ends the script
    // with an error.
    const QString script = format == QLatin1String("csv")
                               ? QStringLiteral("import csv, json, sys\n"
                                                "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                                "    print(json.dumps(list(csv.reader(f, strict=True))))\n")
                               : QStringLiteral("import json, sys\n"
                                                "with open(sys.argv[1], encoding='utf-8') as f:\n"
                                                "    print(json.dumps([json.loads(line) for line in f]))\n");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
    // waitForFinished() is also false when python3 can't be started or runs longer than 30
    // seconds, so a missing interpreter shows up as a failure and not as a skipped test.
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        qWarning() << python.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

// Insists on exactly one JSON line. Otherwise the result is an empty object whose values are
// undefined; isNull() is false for those, so a check for null also proves that the key is there.
QJsonObject parsedObject(const QByteArray &output) {
    const QJsonArray all = parsedByPython(output, QStringLiteral("json"));
    return all.size() == 1 ? all.first().toObject() : QJsonObject();
}

} // namespace

void TestIntlCli::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    // The program reads its table from the data directory, so the file must be complete before a
    // test starts it.
    QFile table(m_dir->filePath(QStringLiteral("domains42.tlr")));
    QVERIFY(table.open(QIODevice::WriteOnly));
    table.write(kTable);
    table.close();
    m_registry = std::make_unique<FakeWhoisServer>();
    m_registrar = std::make_unique<FakeWhoisServer>();
    m_denic = std::make_unique<FakeWhoisServer>();
    m_arin = std::make_unique<FakeWhoisServer>();
    m_lacnic = std::make_unique<FakeWhoisServer>();
    // Each server must listen on the address its host name resolves to during the tests; a changed
    // address here needs the same change in that mapping.
    QVERIFY(m_registry->Listen(QHostAddress(QStringLiteral("127.0.0.2"))));
    QVERIFY(m_registrar->Listen(QHostAddress(QStringLiteral("127.0.0.3"))));
    QVERIFY(m_denic->Listen(QHostAddress(QStringLiteral("127.0.0.10"))));
    QVERIFY(m_arin->Listen(QHostAddress(QStringLiteral("127.0.0.4"))));
    QVERIFY(m_lacnic->Listen(QHostAddress(QStringLiteral("127.0.0.7"))));
    // Names without an answer of their own count as registered, which is why a.com and b.com come
    // out as No in tsvStaysTheDefault().
    m_registry->SetDefaultAnswer(answer(FakeWhoisServer::ReadFixture("batch/verisign-com-registered.txt")));
    // Answers are keyed by the query without its CR LF, although Received() returns it with them.
    // The whois command puts "=" before the name when it asks this registry, so the same text is
    // stored under both forms.
    m_registry->SetAnswer("xn--mnchen-3ya.com", answer(kMunichRegistry));
    m_registry->SetAnswer("=xn--mnchen-3ya.com", answer(kMunichRegistry));
    m_registrar->SetDefaultAnswer(answer(kMunichRegistrar));
    m_denic->SetDefaultAnswer(answer("Domain: xn--bcher-kva.de\nStatus: connect\n"));
    // This answer holds the free text of kTable, so faß.de is the one .de name that is free by
    // default.
    m_denic->SetAnswer("xn--fa-hia.de", answer("Domain: xn--fa-hia.de\nStatus: free\n"));
}

// reset() does nothing on an empty pointer, so this also works when init() stopped at a failed
// QVERIFY.
void TestIntlCli::cleanup() {
    m_registry.reset();
    m_registrar.reset();
    m_denic.reset();
    m_arin.reset();
    m_lacnic.reset();
    m_dir.reset();
}

void TestIntlCli::checkSendsAsciiForms() {
    // The four names cover an umlaut with a capital, the sharp s, a broken xn-- label and
    // full-width letters. They have no ending of their own, so --ext makes them .de names.
    const CliRun run =
        RunCli(base(QStringLiteral("check")) << "--log"
                                             << "--ext"
                                             << ".de" << QStringLiteral("Bücher") << QStringLiteral("faß")
                                             << "xn--zz" << QStringLiteral("ｅｘａｍｐｌｅ"));
    // One invalid name among several doesn't fail a check run; it becomes a row with its own
    // verdict. The whois command exits with 1 for such a name.
    QCOMPARE(run.exitCode, 0);
    // The list keeps the names as written (in lower case, as every row).
    QCOMPARE(QString::fromUtf8(run.out), QStringLiteral("bücher.de\tNo\nfaß.de\tYes\nxn--zz.de\tInvalid\n"
                                                        "ｅｘａｍｐｌｅ.de\tNo\n"));
    // The server sees only ASCII forms; the invalid name never reaches it.
    QList<QByteArray> received = m_denic->Received();
    // Sorting makes the comparison independent of the order in which the queries arrive. The sharp
    // s is kept as xn--fa-hia and not turned into "fass", and the full-width letters become plain
    // "example".
    std::sort(received.begin(), received.end());
    QCOMPARE(received, (QList<QByteArray>{"example.de\r\n", "xn--bcher-kva.de\r\n", "xn--fa-hia.de\r\n"}));
    const QStringList log = logLines(run);
    // The log shows the lower-case name of the list, though "Bücher" was typed. The whois command
    // logs its name as typed, with MÜNCHEN still in capitals.
    QVERIFY(log.contains(QStringLiteral("International name bücher.de is asked as xn--bcher-kva.de.")));
    QVERIFY(log.contains(QStringLiteral("International name faß.de is asked as xn--fa-hia.de.")));
    QVERIFY2(log.contains(
                 QStringLiteral("Invalid name xn--zz.de: it has no valid ASCII form: the label \"xn--zz\": "
                                "string contains invalid punycode data.")),
             qPrintable(log.join(QLatin1Char('\n'))));
}

void TestIntlCli::whoisSendsAsciiFormsThroughReferral() {
    const CliRun run =
        RunCli(base(QStringLiteral("whois")) << "--log" << QStringLiteral("MÜNCHEN") << ".com");
    QCOMPARE(run.exitCode, 0);
    // The "=" belongs to the registry's query syntax and must not be passed on: the registrar gets
    // the bare ASCII name.
    QCOMPARE(m_registry->Received(), QList<QByteArray>{"=xn--mnchen-3ya.com\r\n"});
    QCOMPARE(m_registrar->Received(), QList<QByteArray>{"xn--mnchen-3ya.com\r\n"});
    // Compares the whole output, so the server headings, the blank lines and the order of the two
    // answers are fixed as well.
    QCOMPARE(run.out, kMunichBoth);
    QVERIFY(logLines(run).contains(
        QStringLiteral("International name MÜNCHEN.com is asked as xn--mnchen-3ya.com.")));

    const CliRun de = RunCli(base(QStringLiteral("whois")) << QStringLiteral("bücher.de"));
    QCOMPARE(de.exitCode, 0);
    QVERIFY(de.out.contains("Status: connect"));
    // The ideographic full stop separates labels as "." does.
    const CliRun stop = RunCli(base(QStringLiteral("whois")) << QStringLiteral("bücher。de"));
    QCOMPARE(stop.exitCode, 0);
    // Both runs send the same bytes, so the ideographic stop was turned into "." before the query.
    // There are two entries because each run asks anew.
    QCOMPARE(m_denic->Received(), (QList<QByteArray>{"xn--bcher-kva.de\r\n", "xn--bcher-kva.de\r\n"}));
}

void TestIntlCli::whoisInvalidNameNeverSent() {
    // The label consists of two Arabic-Indic digits. The name already ends in .de and ".com" is
    // given too, so the test watches the servers of both endings.
    const CliRun run =
        RunCli(base(QStringLiteral("whois")) << "--log" << QStringLiteral("\u0663\u0664.de") << ".com");
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("it has no valid ASCII form: the label \"\u0663\u0664\": string has forbidden "
                              "bi-directional properties"),
             run.err.constData());
    // The reason must be logged once, not again for each ending.
    QVERIFY(logLines(run).filter(QStringLiteral("Invalid name ")).size() == 1);
    // Counting connections is stricter than looking at Received(), since a connection that sent
    // nothing would count too. The sum is 0 only when both are 0.
    QCOMPARE(m_denic->ConnectionCount() + m_registry->ConnectionCount(), 0);
}

void TestIntlCli::checkCsvAndJson_data() {
    QTest::addColumn<QString>("format");
    QTest::newRow("csv") << "csv";
    QTest::newRow("json") << "json";
}

void TestIntlCli::checkCsvAndJson() {
    QFETCH(QString, format);
    // Names with commas and quotes come from a search file; they are never sent.
    const QString file = m_dir->filePath(QStringLiteral("crafted.tl"));
    QFile crafted(file);
    QVERIFY(crafted.open(QIODevice::WriteOnly));
    // Entries are separated by an empty line, with CR LF line ends. The comma and the quotes are
    // the characters that CSV has to quote, and the quotes need escaping in JSON.
    crafted.write("a,b.de\r\n\r\n\"quoted\".de\r\n\r\nfree.co.za\r\n\r\n");
    crafted.close();
    // These replace the "registered" defaults for two names, so the list holds both yes and
    // invalid rows.
    m_registry->SetAnswer("free.com",
                          answer(FakeWhoisServer::ReadFixture("batch/verisign-com-available.txt")));
    m_denic->SetAnswer("xn--bcher-kva.de", answer("Domain: xn--bcher-kva.de\nStatus: free\n"));

    // Names from --in come before those on the command line, which the order of the expected rows
    // relies on. "free" takes .com from --ext, while bücher.de keeps its own ending.
    const CliRun run =
        RunCli(base(QStringLiteral("check")) << "--format" << format << "--in" << file << "--ext"
                                             << ".com"
                                             << "free" << QStringLiteral("bücher.de"));
    QCOMPARE(run.exitCode, 0);
    const QJsonArray parsed = parsedByPython(run.out, format);
    // An empty server means that none was asked: an empty field in CSV, null in JSON.
    struct Expected {
        QString name, available, server;
    };
    const QList<Expected> rows = {
        {QStringLiteral("a,b.de"), QStringLiteral("invalid"), QString()},
        {QStringLiteral("\"quoted\".de"), QStringLiteral("invalid"), QString()},
        {QStringLiteral("free.co.za"), QStringLiteral("invalid"), QString()}, // the table has no co.za
        {QStringLiteral("free.com"), QStringLiteral("yes"), QStringLiteral("whois.verisign-grs.com")},
        {QStringLiteral("bücher.de"), QStringLiteral("yes"), QStringLiteral("whois.denic.de")},
    };
    if (format == QLatin1String("csv")) {
        // CSV has one row more than there are names, for the header; name i is therefore at i + 1.
        QCOMPARE(parsed.size(), rows.size() + 1);
        QCOMPARE(parsed.at(0).toArray(), QJsonArray({"name", "available", "server"}));
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(parsed.at(i + 1).toArray(),
                     QJsonArray({rows[i].name, rows[i].available, rows[i].server}));
        // The parsed rows can't show how the text was quoted, so the raw bytes are checked too: CR
        // LF line ends, quotes just where needed, and inner quotes doubled, so that "quoted".de is
        // written as """quoted"".de".
        QVERIFY(run.out.startsWith("name,available,server\r\n\"a,b.de\",invalid,\r\n\"\"\"quoted\"\".de\""));
    } else {
        QCOMPARE(parsed.size(), rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            const QJsonObject row = parsed.at(i).toObject();
            // keys() returns the names sorted, so this checks which keys exist and not the order
            // in which they are written.
            QCOMPARE(row.keys(), (QStringList{"available", "error", "name", "server"}));
            QCOMPARE(row.value("name").toString(), rows[i].name);
            QCOMPARE(row.value("available").toString(), rows[i].available);
            QCOMPARE(row.value("server").toString(), rows[i].server);
            // toString() gives an empty string for null as well as for "", so this line is needed
            // to tell the two apart.
            QVERIFY(row.value("server").isNull() == rows[i].server.isEmpty());
            // An invalid row says why it has no verdict; a verdict needs no reason.
            QCOMPARE(row.value("error").isNull(), rows[i].available != QLatin1String("invalid"));
            if (rows[i].available == QLatin1String("invalid"))
                QVERIFY(!row.value("error").toString().isEmpty());
        }
    }
}

void TestIntlCli::tsvStaysTheDefault() {
    const QStringList names{"a", "b"};
    const CliRun plain = RunCli(base(QStringLiteral("check")) << "--ext"
                                                              << ".com" << names);
    const CliRun tsv = RunCli(base(QStringLiteral("check")) << "--format"
                                                            << "tsv"
                                                            << "--ext"
                                                            << ".com" << names);
    // Both names are registered by the registry's default answer. The second run is then compared
    // byte for byte with this one.
    QCOMPARE(plain.exitCode, 0);
    QCOMPARE(plain.out, QByteArray("a.com\tNo\nb.com\tNo\n"));
    QCOMPARE(tsv.out, plain.out);
}

void TestIntlCli::whoisJson() {
    const CliRun run =
        RunCli(base(QStringLiteral("whois")) << "--json" << QStringLiteral("münchen") << ".com");
    QCOMPARE(run.exitCode, 0);
    const QJsonObject object = parsedObject(run.out);
    QCOMPARE(object.value("name").toString(), QStringLiteral("münchen.com"));
    QCOMPARE(object.value("ascii").toString(), QStringLiteral("xn--mnchen-3ya.com"));
    // The servers are listed in the order asked, registry first.
    QCOMPARE(object.value("servers").toArray(),
             QJsonArray({"whois.verisign-grs.com", "whois.registrar.test"}));
    // The answer is the same text that plain whois prints, with the server headings included.
    QCOMPARE(object.value("answer").toString(), QString::fromUtf8(kMunichBoth));
    QCOMPARE(object.value("verdict").toString(), QStringLiteral("registered"));
    QVERIFY(object.value("error").isNull());

    const CliRun free = RunCli(base(QStringLiteral("whois")) << "--json" << QStringLiteral("faß.de"));
    const QJsonObject freeObject = parsedObject(free.out);
    // This answer names no further server, so the list ends after the first.
    QCOMPARE(freeObject.value("servers").toArray(), QJsonArray({"whois.denic.de"}));
    QCOMPARE(freeObject.value("verdict").toString(), QStringLiteral("not registered"));

    // A name that is never sent: no server, no verdict, the message as the error.
    const CliRun invalid = RunCli(base(QStringLiteral("whois")) << "--json"
                                                                << "xn--zz.de");
    QCOMPARE(invalid.exitCode, 1);
    const QJsonObject invalidObject = parsedObject(invalid.out);
    QCOMPARE(invalidObject.value("servers").toArray(), QJsonArray());
    QVERIFY(invalidObject.value("verdict").isNull());
    QVERIFY(invalidObject.value("error").toString().contains(QStringLiteral("no valid ASCII form")));
    // Only the faß.de query is there: the .com name went elsewhere and the invalid one was not
    // sent.
    QCOMPARE(m_denic->Received(), QList<QByteArray>{"xn--fa-hia.de\r\n"});
}

void TestIntlCli::ipJsonThroughLacnic() {
    // The quotes and line feeds must be escaped in JSON and come back unchanged after parsing.
    const QByteArray lacnicAnswer = "inetnum: 170.0.0.0/24\nowner: \"Quoted\", Example\n";
    m_arin->SetDefaultAnswer(answer(FakeWhoisServer::ReadFixture("ip/arin-referral-lacnic.txt")));
    m_lacnic->SetDefaultAnswer(answer(lacnicAnswer));
    // base() isn't used, since this command is run without a data directory.
    const CliRun run = RunCli({QStringLiteral("ip"), QStringLiteral("--json"), QStringLiteral("170.0.0.1")});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject object = parsedObject(run.out);
    QCOMPARE(object.value("query").toString(), QStringLiteral("170.0.0.1"));
    QCOMPARE(object.value("servers").toArray(), QJsonArray({"whois.arin.net", "whois.lacnic.net"}));
    QCOMPARE(object.value("registries").toArray(), QJsonArray({"ARIN", "LACNIC"}));
    // Only the last registry's answer is given, without headings, whereas whois joins the answers
    // of all its servers.
    QCOMPARE(object.value("answer").toString(), QString::fromUtf8(lacnicAnswer));
    // The key has to be absent here, not null as it is for an invalid name in whoisJson().
    QVERIFY(!object.contains("verdict"));
    QVERIFY(object.value("error").isNull());
    QCOMPARE(m_lacnic->Received(), QList<QByteArray>{"170.0.0.1\r\n"});
}

void TestIntlCli::unknownFormatIsAUsageError() {
    // The name is a plain one, so the format is the argument refused. Exit code 2 stands for wrong
    // usage, as against 1 for a name that can't be looked up.
    const CliRun run = RunCli(base(QStringLiteral("check")) << "--format"
                                                            << "xml"
                                                            << "a");
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.err.contains("unknown format 'xml'"));
    QCOMPARE(m_registry->ConnectionCount(), 0);
}

QTEST_GUILESS_MAIN(TestIntlCli)
#include "tst_intl_cli.moc"
