/*
 * Supplies a table of domain lookups and the helpers that stage and check them. AddCases fills the
 * QtTest data table, where a row gives the typed name, the chosen extension, the servers with
 * their expected queries, and the text or message that must result. For one row, a test passes the
 * servers to StartServers, runs its lookup, compares the outcome, and then hands the same two
 * lists to CheckServers. The lists are matched by position, so neither may be reordered in
 * between. The servers live as long as the caller's list holds them.
 */
#pragma once

// Single-domain lookups against fake WHOIS servers that replay captured answers, shared
// by the engine's end-to-end test and tarnlook-cli's. The servers listen on port 43 at
// the loopback addresses tests/e2e/hosts gives the shipped server names.

#include "main/lookup/AnswerText.h"
#include "tests/support/FakeWhoisServer.h"

#include <QHostAddress>
#include <QList>
#include <QTest>

#include <memory>

namespace lookupcases {

// The extension table of these tests (the data file's format, CR LF line ends).
inline const QByteArray kTable =
    "#7\r\n"
    "de\twhois.denic.de\tStatus: free\thttps://reg.test/de?d=%{DOMAIN}\r\n"
    "co.uk\twhois.nic.uk\tNo match for\thttps://reg.test/uk?d=%{DOMAIN}\r\n"
    "edu\twhois.educause.edu\tNo Match\thttps://reg.test/edu?d=%{DOMAIN}\t\tRegistrar:|Registrant:\r\n"
    "pt\twhois.dns.pt\t!Estado / Status: ACTIVE\thttps://reg.test/pt?d=%{DOMAIN}\r\n"
    // A server without a proven free marker: looked up, never read free.
    "at\twhois.nic.at\t\thttps://reg.test/at?d=%{DOMAIN}\t\tnserver:\r\n";

// These addresses have to agree with tests/e2e/hosts, since the program under test reaches a
// server by its name while the fake listens at the number. The three registrar addresses that
// follow have no line in kTable: a lookup gets to them through a referral in the registry's
// answer.
inline const QString kRegistry = QStringLiteral("127.0.0.2"); // whois.verisign-grs.com
inline const QString kMarkmonitor = QStringLiteral("127.0.0.30");
inline const QString kYoursrs = QStringLiteral("127.0.0.31");
inline const QString kTucows = QStringLiteral("127.0.0.32");
inline const QString kDenic = QStringLiteral("127.0.0.10");
inline const QString kEducause = QStringLiteral("127.0.0.12");
inline const QString kDnsPt = QStringLiteral("127.0.0.13");
inline const QString kNicAt = QStringLiteral("127.0.0.25");

// One fake server's part in a case: the query it expects and the fixture it answers.
struct Serve {
    QString address;
    // Written without the line end, which CheckServers adds when it compares the raw bytes.
    QByteArray query;  // the one query it must receive; empty: it must not be asked
    QString fixture;   // below tests/fixtures/
    int pieceSize = 0; // 0: the whole answer in one write
    // Handed to the fake server together with pieceSize. Rows that name neither leave both at 0.
    int pieceDelayMs = 0;
};
using Serves = QList<Serve>;

inline QByteArray Fixture(const QString &name) {
    return FakeWhoisServer::ReadFixture(name);
}

// The expected box when an answer proves the domain neither registered nor free: a fixed sentence,
// then the server's answer with its line ends expanded.
inline QByteArray ErrorText(const QByteArray &answer) {
    return "Error searching domain. Whois information is invalid. Here is what the server did return:\r\n" +
           ExpandLineFeeds(answer);
}

// Replaces the server's answer in the box instead of preceding it, so rows expecting it compare
// against this sentence alone.
inline const QByteArray kNotRegistered = "The domain is not registered.";

inline const QString kRegistryHost = QStringLiteral("whois.verisign-grs.com");

// The box after a referral: the registry's answer, then the registrar's, each under
// the line naming its server.
inline QByteArray BothAnswers(const QString &registrar, const QString &registryFixture,
                              const QByteArray &registrarAnswer) {
    // The registry's part is given as a fixture name and expanded here, whereas registrarAnswer
    // must arrive already expanded.
    QByteArray box = "# " + kRegistryHost.toLatin1() + "\r\n\r\n" + ExpandLineFeeds(Fixture(registryFixture));
    // An answer may end without a line break. Adding one here makes the next heading start on a
    // line of its own, with one blank line before it.
    if (!box.endsWith('\n'))
        box += "\r\n";
    return box + "\r\n# " + registrar.toLatin1() + "\r\n\r\n" + registrarAnswer;
}

// Columns: name, chosen, serves, result (the box's bytes at the end), message.
inline void AddCases() {
    // Rows must stream their values in this order and with these types. A plain string literal
    // becomes a QString, which suits name, chosen and message. The result column holds a
    // QByteArray, so an empty result is written as QByteArray() and not as a literal.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<Serves>("serves");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<QString>("message");

    // The text of a registrar's answer has no bearing on the referral, so this one capture also
    // serves as the answer of the other registrars below.
    const QByteArray markmonitor = Fixture("lookup/markmonitor-google.com.txt");
    // The registry is asked with a leading equals sign, the registrar with the bare name. The box
    // must then hold both answers, registry first.
    QTest::newRow("referral to the registrar (CR LF answer)")
        << "google.com"
        << ".com"
        << Serves{{kRegistry, "=google.com", "lookup/verisign-referral-google.com.txt"},
                  {kMarkmonitor, "google.com", "lookup/markmonitor-google.com.txt"}}
        << BothAnswers("whois.markmonitor.com", "lookup/verisign-referral-google.com.txt",
                       ExpandLineFeeds(markmonitor))
        << QString();
    // The typed name has no dot, so the chosen extension completes it: rockcreekcc and .com are
    // asked as rockcreekcc.com.
    QTest::newRow("referral to the registrar (LF answer)")
        << "rockcreekcc"
        << ".com"
        << Serves{{kRegistry, "=rockcreekcc.com", "lookup/verisign-referral-rockcreekcc.com.txt"},
                  {kTucows, "rockcreekcc.com", "lookup/markmonitor-google.com.txt"}}
        << BothAnswers("whois.tucows.com", "lookup/verisign-referral-rockcreekcc.com.txt",
                       ExpandLineFeeds(markmonitor))
        << QString();
    // The typed .com wins over the chosen .net, and the www label is dropped before the registry
    // is asked.
    QTest::newRow("referral by an old-format Whois Server line")
        << "www.yoursrs.com"
        << ".net"
        << Serves{{kRegistry, "=yoursrs.com", "lookup/verisign-referral-yoursrs.com-2014.txt"},
                  {kYoursrs, "yoursrs.com", "lookup/markmonitor-google.com.txt"}}
        << BothAnswers("whois.yoursrs.com", "lookup/verisign-referral-yoursrs.com-2014.txt",
                       ExpandLineFeeds(markmonitor))
        << QString();
    // Pieces of 7 bytes cut the referral line in several places. The expected box equals that of
    // the first row, so the way an answer arrives must not change what is read from it.
    QTest::newRow("referral line split over many small pieces")
        << "google.com"
        << ".com"
        << Serves{{kRegistry, "=google.com", "lookup/verisign-referral-google.com.txt", 7, 1},
                  {kMarkmonitor, "google.com", "lookup/markmonitor-google.com.txt", 50, 1}}
        << BothAnswers("whois.markmonitor.com", "lookup/verisign-referral-google.com.txt",
                       ExpandLineFeeds(markmonitor))
        << QString();
    // The registrar's server listens without an expected query, which makes CheckServers fail if
    // the lookup goes on to it after the registry's no-match answer.
    QTest::newRow("registry: No match for")
        << "likexian-have-no-money-to-register"
        << ".com"
        << Serves{{kRegistry, "=likexian-have-no-money-to-register.com", "lookup/verisign-nomatch.txt"},
                  {kMarkmonitor, {}, {}}}
        << kNotRegistered << QString();
    QTest::newRow("registry: No match for (LF answer)")
        << "u34jedzcq.com"
        << ".net" << Serves{{kRegistry, "=u34jedzcq.com", "lookup/verisign-nomatch-2014.txt"}}
        << kNotRegistered << QString();
    // The registry's record without a registrar's server: registered by its record lines.
    QTest::newRow("registry: no referral, registered by its record")
        << "vrsn-20100925-dnssecmonitor86.net"
        << ".com"
        << Serves{{kRegistry, "=vrsn-20100925-dnssecmonitor86.net", "lookup/verisign-no-referral.txt"}}
        << ExpandLineFeeds(Fixture("lookup/verisign-no-referral.txt")) << QString();
    // The at line of kTable has an empty marker field but ends in nserver:, and that last field is
    // what lets this answer count as registered.
    QTest::newRow("lookup only: registered by its rule")
        << "nic.at"
        << ".com" << Serves{{kNicAt, "nic.at", "whois/whois.nic.at/at/registered.txt"}}
        << ExpandLineFeeds(Fixture("whois/whois.nic.at/at/registered.txt")) << QString();
    // The fixture is the server's answer for a free name, yet the expected text is the error
    // sentence with the answer below it, because nothing in the at line can prove a name free.
    QTest::newRow("lookup only: a free answer is shown, not read")
        << "u34jedzcq"
        << ".at" << Serves{{kNicAt, "u34jedzcq.at", "whois/whois.nic.at/at/available.txt"}}
        << ErrorText(Fixture("whois/whois.nic.at/at/available.txt")) << QString();
    // The registry is present to show that the chosen .com plays no part once the typed name
    // carries its own extension.
    QTest::newRow("marker found: not registered")
        << "likexian-have-no-money-to-register.de"
        << ".com"
        << Serves{{kDenic, "likexian-have-no-money-to-register.de", "lookup/denic-available.txt"},
                  {kRegistry, {}, {}}}
        << kNotRegistered << QString();
    QTest::newRow("marker absent: the answer in full")
        << "google"
        << ".de" << Serves{{kDenic, "google.de", "lookup/denic-registered.txt"}}
        << ExpandLineFeeds(Fixture("lookup/denic-registered.txt")) << QString();
    // kTable spells the marker No Match. The row holds the comparison to ignoring letter case, and
    // the registry must again stay unasked.
    QTest::newRow("edu at its own server, marker in another case")
        << "likexian-have-no-money-to-register.edu"
        << ".com"
        << Serves{{kEducause, "likexian-have-no-money-to-register.edu", "lookup/educause-available.txt"},
                  {kRegistry, {}, {}}}
        << kNotRegistered << QString();
    QTest::newRow("edu, older no-match answer")
        << "u34jedzcq"
        << ".edu" << Serves{{kEducause, "u34jedzcq.edu", "lookup/educause-available-2010.txt"}}
        << kNotRegistered << QString();
    QTest::newRow("edu registered") << "academia.edu"
                                    << ".com"
                                    << Serves{{kEducause, "academia.edu", "lookup/educause-registered.txt"}}
                                    << ExpandLineFeeds(Fixture("lookup/educause-registered.txt"))
                                    << QString();
    // A leading ! in the marker field turns the test round: the rest, Estado / Status: ACTIVE,
    // marks a registered name, so its absence means not registered.
    QTest::newRow("! marker absent: not registered")
        << "u34jedzcq.pt"
        << ".com" << Serves{{kDnsPt, "u34jedzcq.pt", "lookup/dnspt-available.txt"}} << kNotRegistered
        << QString();
    // The capture holds cp1252 text. The result is compared as bytes, so characters outside ASCII
    // must come through unconverted.
    QTest::newRow("! marker present: the answer in full")
        << "google.pt"
        << ".com" << Serves{{kDnsPt, "google.pt", "lookup/dnspt-registered-cp1252.txt"}}
        << ExpandLineFeeds(Fixture("lookup/dnspt-registered-cp1252.txt")) << QString();
    // Both servers listen although neither may be asked: a listening server can count a stray
    // connection, which an absent one could not.
    QTest::newRow("unknown extension connects nowhere")
        << "example.zz"
        << ".com" << Serves{{kRegistry, {}, {}}, {kDenic, {}, {}}} << QByteArray()
        << "You have entered an invalid extension. The search will now end.";
    // A name no host name can be is refused before any connection.
    const auto invalid = [](const char *reason) {
        // Only the reason in the brackets differs between the invalid names.
        return QStringLiteral("You have entered an invalid domain name (%1). The search will now end.")
            .arg(QLatin1String(reason));
    };
    // The name has two faults, and the message is expected to report the blank.
    QTest::newRow("blank and ! connect nowhere")
        << "bad name!"
        << ".com" << Serves{{kRegistry, {}, {}}} << QByteArray() << invalid("it holds a blank");
    // A query ends at its line break, so a name holding one would send the server a second line.
    // Two servers stand by, one for the .de inside the typed text and one for the chosen .com.
    QTest::newRow("line break connects nowhere") << "example.de\r\nexample"
                                                 << ".com" << Serves{{kRegistry, {}, {}}, {kDenic, {}, {}}}
                                                 << QByteArray() << invalid("it holds a line break");
    QTest::newRow("a dot alone") << "."
                                 << ".com" << Serves{{kRegistry, {}, {}}} << QByteArray()
                                 << invalid("it has an empty label");
    QTest::newRow("two dots") << ".."
                              << ".de" << Serves{{kDenic, {}, {}}} << QByteArray()
                              << invalid("it has an empty label");
    // A trailing dot is not an invitation to append the chosen extension: the row expects an empty
    // label, not a lookup of x.com.
    QTest::newRow("trailing dot") << "x."
                                  << ".com" << Serves{{kRegistry, {}, {}}} << QByteArray()
                                  << invalid("it has an empty label");
    // A host name is asked as the registrable domain the registry holds.
    QTest::newRow("host name under de asked as its domain")
        << "mail.likexian-have-no-money-to-register.de"
        << ".com"
        << Serves{{kDenic, "likexian-have-no-money-to-register.de", "lookup/denic-available.txt"},
                  {kRegistry, {}, {}}}
        << kNotRegistered << QString();
    // Two labels go here, www and mail, and the typed .com again beats the chosen .net.
    QTest::newRow("host name under com asked as its domain")
        << "www.mail.google.com"
        << ".net"
        << Serves{{kRegistry, "=google.com", "lookup/verisign-referral-google.com.txt"},
                  {kMarkmonitor, "google.com", "lookup/markmonitor-google.com.txt"}}
        << BothAnswers("whois.markmonitor.com", "lookup/verisign-referral-google.com.txt",
                       ExpandLineFeeds(markmonitor))
        << QString();
    // Blanks alone count as nothing typed and get a message of their own, unlike a blank inside a
    // name.
    QTest::newRow("empty name") << "   "
                                << ".com" << Serves{{kRegistry, {}, {}}} << QByteArray()
                                << "You did not enter a domain to be searched.";
    // No server is started, so the connection to the co.uk server's address is refused. The
    // extension is taken from the typed name although it spans two labels.
    QTest::newRow("refused by the extension's server")
        << "example.co.uk"
        << ".com" << Serves{} << QByteArray()
        << "The following Winsock error occurred: Connection is forcefully rejected";
    // This works only if no server of an earlier row still listens at the registry's address, so
    // the caller has to release its list between rows.
    QTest::newRow("refused by the registry")
        << "example"
        << ".com" << Serves{} << QByteArray()
        << "The following Winsock error occurred: Connection is forcefully rejected";
}

// Starts the servers of a case; false when one cannot listen.
inline bool StartServers(const Serves &serves, QList<std::shared_ptr<FakeWhoisServer>> &servers) {
    for (const Serve &serve : serves) {
        auto server = std::make_shared<FakeWhoisServer>();
        // Servers started before a failure stay in the caller's list and go on listening until
        // that list is cleared.
        if (!server->Listen(QHostAddress(serve.address), 43))
            return false;
        // A server without a query gets no answer to give; it is there to count connections.
        if (!serve.query.isEmpty()) {
            FakeWhoisServer::Answer answer{Fixture(serve.fixture)};
            answer.pieceSize = serve.pieceSize;
            answer.pieceDelayMs = serve.pieceDelayMs;
            server->SetAnswer(serve.query, answer);
        }
        // Appended for servers without a query too, so that position i here is position i in
        // serves, as CheckServers requires.
        servers.append(server);
    }
    return true;
}

// Each server was asked exactly its query, once, or not at all.
inline void CheckServers(const Serves &serves, const QList<std::shared_ptr<FakeWhoisServer>> &servers) {
    // A failing QCOMPARE returns from this function alone. The calling test carries on unless it
    // checks for the failure itself.
    for (qsizetype i = 0; i < serves.size(); ++i) {
        const FakeWhoisServer &server = *servers.at(i);
        if (serves.at(i).query.isEmpty()) {
            QCOMPARE(server.ConnectionCount(), 0);
        } else {
            QCOMPARE(server.ConnectionCount(), 1);
            QCOMPARE(server.Queries(), QList<QByteArray>{serves.at(i).query});
            // Compares the raw bytes, so a missing or doubled line end shows up: for the query
            // =google.com exactly that text and one CR LF. Calling value(0) yields an empty array
            // if nothing was received, where at(0) would be out of range.
            QCOMPARE(server.Received().value(0), serves.at(i).query + "\r\n");
        }
    }
}

} // namespace lookupcases

// The macro specialises a Qt template and so has to stand outside the namespace, with the type's
// full name. It lets a Serves list travel through the test table.
Q_DECLARE_METATYPE(lookupcases::Serves)
