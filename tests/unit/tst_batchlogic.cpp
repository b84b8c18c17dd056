/*
 * Checks the decisions a batch search makes for a name: its last label, the server and RDAP route,
 * the verdict on an answer that arrives in pieces, and the address for registering it. The routing
 * tests load one of the two small tables below into an ExtensionTable and compare what
 * ChooseServer returns. The marker tests use the whole-answer functions as the reference for
 * MarkerScan, so both must keep the same rules. The search animation is stepped tick by tick at
 * the end, without a timer.
 */
#include "main/batch/DomainNames.h"
#include "main/batch/MarkerScan.h"
#include "main/batch/RegisterSite.h"
#include "main/batch/SearchAnimation.h"
#include "main/lookup/AnswerJudge.h"
#include "main/status/EscapeQueryValue.h"
#include "tests/support/BatchTestKit.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// co.za comes before org.za and za, so the last-label match alone would send every
// .za name to co.za's server.
const QByteArray kTable =
    "#3\r\n"
    "de\twhois.denic.de\tStatus: free\thttps://reg.test/de?d=%{DOMAIN}\r\n"
    "co.uk\twhois.nic.uk\tNo match for\thttps://reg.test/uk/%{DOMAIN}/%{DOMAIN}\r\n"
    "co.za\twhois.registry.net.za\tAvailable\thttps://reg.test/coza?d=%{DOMAIN}\r\n"
    "org.za\torg-whois.registry.net.za\tNo such domain\thttps://reg.test/orgza?d=%{DOMAIN}\r\n"
    "za\twhois.nic.za\tFree\thttps://reg.test/za?d=%{DOMAIN}\r\n"
    "pt\twhois.dns.pt\t!Status: active\tftp://reg.test/pt?d=%{DOMAIN}\r\n";

// Every way a route can take: a server with its own registered rule and RDAP, one
// without a proven marker (with and without RDAP), and RDAP alone.
const QByteArray kRouteTable =
    "#6\r\n"
    "ch\twhois.nic.ch\tnot have an entry\thttps://reg.test/ch\thttps://rdap.nic.ch/\tHolder of domain "
    "name:\r\n"
    "at\twhois.nic.at\t\thttps://reg.test/at\thttps://rdap.nic.at/\tnserver:|Registrar\\t:\r\n"
    "lu\twhois.dns.lu\t\thttps://reg.test/lu\r\n"
    "aarp\t\t\thttps://reg.test/aarp\thttps://rdap.nic.aarp/\r\n";

} // namespace

class TestBatchLogic : public QObject {
    Q_OBJECT
private slots:
    void lastLabel_data();
    void lastLabel();
    void serverChoice_data();
    void serverChoice();
    void emptyTableFailsTheChoice();
    void routeForEveryWay_data();
    void routeForEveryWay();
    void markerScanMatchesWholeAnswer_data();
    void markerScanMatchesWholeAnswer();
    void registrationAddress_data();
    void registrationAddress();
    void animationSequence();
};

void TestBatchLogic::lastLabel_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("hasLabel");
    QTest::addColumn<QString>("label");
    QTest::newRow("two labels") << "example.com" << true << "com";
    QTest::newRow("second level") << "example.co.uk" << true << "uk";
    // A trailing dot gives a label that is present but empty, while a name without a dot gives no
    // label at all. The optional keeps the two cases apart.
    QTest::newRow("ends in dot") << "example." << true << "";
    QTest::newRow("no dot") << "example" << false << "";
}

void TestBatchLogic::lastLabel() {
    QFETCH(QString, name);
    QFETCH(bool, hasLabel);
    const auto label = LastLabel(name);
    QCOMPARE(label.has_value(), hasLabel);
    // The optional may be read only when it holds a value, so the row without a dot stops at the
    // check above.
    if (hasLabel)
        QTEST(*label, "label");
}

void TestBatchLogic::serverChoice_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<bool>("noEntry");
    // Neither com nor net has a row in kTable. Their server and marker come from outside the
    // table, which is why they also work with an empty one.
    QTest::newRow("com to the registry") << "example.com"
                                         << "whois.verisign-grs.com"
                                         << "No match for " << false;
    QTest::newRow("net to the registry") << "example.net"
                                         << "whois.verisign-grs.com"
                                         << "No match for " << false;
    QTest::newRow("COM in capitals") << "EXAMPLE.COM"
                                     << "whois.verisign-grs.com"
                                     << "No match for " << false;
    QTest::newRow("single label") << "example.de"
                                  << "whois.denic.de"
                                  << "Status: free" << false;
    QTest::newRow("org.za before co.za") << "x.org.za"
                                         << "org-whois.registry.net.za"
                                         << "No such domain" << false;
    QTest::newRow("co.za itself") << "x.co.za"
                                  << "whois.registry.net.za"
                                  << "Available" << false;
    QTest::newRow("za for other .za") << "x.za"
                                      << "whois.nic.za"
                                      << "Free" << false;
    // There is no row for ac.za, so the za row must win, although co.za and org.za stand before it
    // and also end in za.
    QTest::newRow("ac.za falls to za") << "x.ac.za"
                                       << "whois.nic.za"
                                       << "Free" << false;
    // kTable has co.uk but no uk. The last label of the co.uk entry matches, so x.uk is sent to
    // that entry's server.
    QTest::newRow("uk by last label") << "x.uk"
                                      << "whois.nic.uk"
                                      << "No match for" << false;
    // Nothing matches zz, so the last row of the table, pt, is taken and noEntry tells the caller
    // that this is only a fallback. Adding a row at the end of kTable would change this result.
    QTest::newRow("unknown goes to last entry") << "example.zz"
                                                << "whois.dns.pt"
                                                << "!Status: active" << true;
    QTest::newRow("empty last label") << "example."
                                      << "whois.dns.pt"
                                      << "!Status: active" << true;
}

void TestBatchLogic::serverChoice() {
    QFETCH(QString, name);
    ExtensionTable table;
    table.LoadText(kTable);
    const ServerChoice choice = ChooseServer(table, ServerSettings(), name);
    QVERIFY(!choice.failed);
    QTEST(choice.host, "host");
    QTEST(choice.marker, "marker");
    QTEST(choice.noEntry, "noEntry");
}

// With no rows there is no last entry to fall back on, so example.de fails. example.com still
// succeeds because its server does not depend on the table.
void TestBatchLogic::emptyTableFailsTheChoice() {
    const ExtensionTable empty;
    QVERIFY(ChooseServer(empty, ServerSettings(), QStringLiteral("example.de")).failed);
    QVERIFY(!ChooseServer(empty, ServerSettings(), QStringLiteral("example.com")).failed);
}

// A filled rdapBase means RDAP is asked first, and a filled rdapFallback that it can be asked
// afterwards. The two are checked separately because a route may have the second without the
// first.
void TestBatchLogic::routeForEveryWay_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("useRdap");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("rdapBase");     // RDAP in place of port 43
    QTest::addColumn<QString>("rdapFallback"); // RDAP as the second opinion
    QTest::addColumn<bool>("freeMarker");
    QTest::addColumn<QString>("missingRule"); // why a port-43 answer may stay unjudged
    // This rule is expected wherever the table row gives none of its own, as for lu and aarp, and
    // for com and net.
    const QString shared = SharedRegisteredRule();
    const QString com = QStringLiteral("https://rdap.verisign.com/com/v1/");
    // UseRdap 1 leaves port 43 in front: rdapBase stays empty and the RDAP address appears only as
    // the fallback.
    QTest::newRow("com, UseRdap 1") << "example.com" << 1 << "com"
                                    << "whois.verisign-grs.com" << shared << "" << com << true << "";
    // UseRdap 2 puts the same address in both RDAP fields, while host and rule remain filled. The
    // capitals must not change the extension, which comes back as com.
    QTest::newRow("COM in capitals, UseRdap 2")
        << "EXAMPLE.COM" << 2 << "com"
        << "whois.verisign-grs.com" << shared << com << com << true << "";
    QTest::newRow("net, UseRdap 2") << "example.net" << 2 << "net"
                                    << "whois.verisign-grs.com" << shared
                                    << "https://rdap.verisign.com/net/v1/"
                                    << "https://rdap.verisign.com/net/v1/" << true << "";
    // UseRdap 0 clears both RDAP addresses and leaves the port-43 server alone.
    QTest::newRow("com, UseRdap 0") << "example.com" << 0 << "com"
                                    << "whois.verisign-grs.com" << shared << ""
                                    << "" << true << "";
    // The sixth column of the ch row replaces the shared rule. It is the only row here whose table
    // entry has both a free marker and a rule of its own.
    QTest::newRow("own rule, UseRdap 1") << "example.ch" << 1 << "ch"
                                         << "whois.nic.ch"
                                         << "Holder of domain name:"
                                         << ""
                                         << "https://rdap.nic.ch/" << true << "";
    // The at row has an empty marker column, so freeMarker is false and a reason is given. The
    // table spells the TAB as a backslash and a t; the loaded rule must hold the real TAB
    // character.
    QTest::newRow("no marker, RDAP second") << "example.at" << 1 << "at"
                                            << "whois.nic.at"
                                            << "nserver:|Registrar\t:"
                                            << ""
                                            << "https://rdap.nic.at/" << false << "no verdict rule for .at";
    QTest::newRow("no marker, UseRdap 0") << "example.at" << 0 << "at"
                                          << "whois.nic.at"
                                          << "nserver:|Registrar\t:"
                                          << ""
                                          << "" << false << "no verdict rule for .at";
    // The lu row ends after the fourth column. The columns left out mean no RDAP address and the
    // shared rule, not a loading problem.
    QTest::newRow("no marker, no RDAP, shared rule") << "example.lu" << 1 << "lu"
                                                     << "whois.dns.lu" << shared << ""
                                                     << "" << false << "no verdict rule for .lu";
    // With no port-43 host in the row, RDAP becomes the first way even at UseRdap 1, where com
    // would still start with port 43.
    QTest::newRow("RDAP alone") << "example.aarp" << 1 << "aarp"
                                << "" << shared << "https://rdap.nic.aarp/"
                                << "https://rdap.nic.aarp/" << false << "no verdict rule for .aarp";
}

void TestBatchLogic::routeForEveryWay() {
    QFETCH(QString, name);
    QFETCH(int, useRdap);
    ExtensionTable table;
    // A row that failed to load would send names to the fallback entry and blur the checks below,
    // so the table itself is checked first.
    QVERIFY(table.LoadText(kRouteTable).problems.isEmpty());
    ServerSettings servers;
    servers.UseRdap = ServerSettings::RdapUse(useRdap);
    const ServerChoice choice = ChooseServer(table, servers, name);
    // Each name has an extension with a known server or RDAP address, so none may end on the
    // last-entry fallback.
    QVERIFY(!choice.failed && !choice.noEntry);
    QTEST(choice.extension, "extension");
    QTEST(choice.host, "host");
    QTEST(choice.registeredRule, "rule");
    QTEST(choice.rdapBase, "rdapBase");
    QTEST(choice.rdapFallback, "rdapFallback");
    QTEST(choice.HasFreeMarker(), "freeMarker");
    QTEST(choice.MissingRuleReason(), "missingRule");
    QVERIFY(choice.unreachable.isEmpty());
}

// The rows carry no expected verdict. The test works it out from the whole answer, so a row is
// worth adding when its text is hard to recognise across a cut.
void TestBatchLogic::markerScanMatchesWholeAnswer_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("rule");
    const QString shared = SharedRegisteredRule();
    QTest::newRow("found") << QByteArray("Domain: x.de\r\nStatus: free\r\n") << "Status: free" << shared;
    QTest::newRow("other case") << QByteArray("no match for \"x.com\".") << "No match for " << shared;
    QTest::newRow("absent, registered")
        << QByteArray("Domain Name: X.COM\r\nRegistrar: R\r\n") << "No match for " << shared;
    QTest::newRow("absent, not recognised")
        << QByteArray("Domain Name: X.COM\r\n") << "No match for " << shared;
    QTest::newRow("changed free wording")
        << QByteArray("%% NOT FOUND\r\n") << "%% No entries found in the AFNIC Database." << shared;
    // The leading bang inverts the marker: the text after it speaks for a registered name. The
    // answer writes ACTIVE in capitals, so this row also needs the comparison to ignore case.
    QTest::newRow("inverted, present")
        << QByteArray("Estado / Status: ACTIVE\r\nNameserver: ns\r\n") << "!Status: active"
        << "Nameserver:";
    QTest::newRow("inverted, absent") << QByteArray("x.pt no match") << "!Status: active"
                                      << "Nameserver:";
    // The free marker and a text of the registered rule are both present, so the scan must settle
    // the conflict the same way as JudgeAnswer, whichever of the two arrives first.
    QTest::newRow("marker and rule both")
        << QByteArray("Status: free\r\ncreated: never\r\n") << "Status: free" << shared;
    QTest::newRow("empty marker, registered") << QByteArray("anything\r\nnserver: ns1.x.at") << "" << shared;
    QTest::newRow("empty marker, free") << QByteArray("% nothing found") << "" << shared;
    // Once the bang is taken off, no text is left to search for. The scan must treat that like the
    // whole-answer functions do.
    QTest::newRow("only bang") << QByteArray("anything") << "!" << shared;
    QTest::newRow("empty answer") << QByteArray() << "Free" << shared;
    // The bytes are capital letters above 127 and the marker has the small ones, so folding only
    // ASCII letters would not be enough for a match.
    QTest::newRow("latin-1 letters") << QByteArray("DOMINIO NON TROVATO \xC9T\xC9")
                                     << QString::fromLatin1("non trovato \xE9t\xE9") << shared;
    // The text matches up to the last letter twice and then fails. A scan that keeps its progress
    // between pieces has to drop it and start again correctly.
    QTest::newRow("near miss") << QByteArray("Status: fre Status: freX") << "Status: free" << shared;
    QTest::newRow("rule text with a TAB") << QByteArray("Domain\t: x.tn\r\nRegistrar\t: R\r\n") << "NO OBJECT"
                                          << "Registrar\t:";
    // The answer refuses the query but closes with the exact free marker. Looking for the marker
    // alone would take the refusal for a free name.
    QTest::newRow("throttled, ends like free")
        << QByteArray("%% Too many requests...\n%%\n%% No entries found in the AFNIC Database.\n")
        << "%% No entries found in the AFNIC Database." << shared;
    // The inverted marker's text is missing here only because the server refused to answer, so its
    // absence is no proof of a free name.
    QTest::newRow("refusal, inverted marker")
        << QByteArray("TLD is not supported.\r\n") << "!Domain Name:" << shared;
    QTest::newRow("blank answer") << QByteArray(" \r\n\r\n") << "!Status: active" << shared;
}

// Cut the answer at every possible place and at random places: the verdict must be
// the one the whole answer gives.
void TestBatchLogic::markerScanMatchesWholeAnswer() {
    QFETCH(QByteArray, answer);
    QFETCH(QString, marker);
    QFETCH(QString, rule);
    // These reference values come from the complete answer, before any cutting, and serve all the
    // ways of feeding below.
    const bool expected = AnswerSaysNotRegistered(answer, marker);
    const bool registered = AnswerShowsRegistered(answer, rule);
    const AnswerVerdict verdict = JudgeAnswer(answer, marker, rule);
    // In the first row the marker begins at byte 14, so a cut at 20 leaves "Status" in one piece
    // and ": free" in the next. The end values 0 and size feed an empty piece first or last.
    for (qsizetype cut = 0; cut <= answer.size(); ++cut) {
        MarkerScan scan;
        scan.Reset(marker, rule);
        scan.Feed(answer.left(cut));
        scan.Feed(answer.mid(cut));
        QCOMPARE(scan.SaysNotRegistered(), expected);
        QCOMPARE(scan.ShowsRegistered(), registered);
        QCOMPARE(scan.Verdict(), verdict);
        QCOMPARE(scan.NoVerdictReason(), NoVerdictReason(answer));
    }
    // Single bytes spread a marker over many pieces, so the scan has to carry its progress over
    // more than one boundary. BytesRead must add the pieces up to the full size.
    MarkerScan scan;
    scan.Reset(marker, rule);
    for (const char byte : answer)
        scan.Feed(QByteArray(1, byte));
    QCOMPARE(scan.SaysNotRegistered(), expected);
    QCOMPARE(scan.Verdict(), verdict);
    QCOMPARE(scan.BytesRead(), answer.size());

    // A slot's scan is used again for rows of other extensions, with other rules.
    for (const QString &before : {QStringLiteral("Nameserver:|Status: ACTIVE"), QString(), rule}) {
        // The first round feeds text that matches the Nameserver rule. If Reset left any of those
        // findings behind, the second round could report a registered name for an answer that
        // shows none.
        MarkerScan reused;
        reused.Reset(QStringLiteral("!Domain Name:"), before);
        reused.Feed("Registrar: R\r\nStatus: free\r\nNameserver: ns\r\n");
        reused.Reset(marker, rule);
        reused.Feed(answer);
        QCOMPARE(reused.ShowsRegistered(), registered);
        QCOMPARE(reused.Verdict(), verdict);
    }
}

// The name goes into the address percent-encoded, dots and hyphens included: my-site.net becomes
// my%2Dsite%2Enet.
void TestBatchLogic::registrationAddress_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::newRow("partner for com")
        << "example.com"
        << "http://partner.test/secure-domain.php?domain=example%2Ecom&refer=tarnlook";
    QTest::newRow("partner for net")
        << "my-site.net"
        << "http://partner.test/secure-domain.php?domain=my%2Dsite%2Enet&refer=tarnlook";
    // The co.uk address holds the placeholder twice, so replacing only the first one would leave
    // %{DOMAIN} in the result.
    QTest::newRow("placeholder twice") << "example.co.uk"
                                       << "https://reg.test/uk/example%2Eco%2Euk/example%2Eco%2Euk";
    QTest::newRow("longest extension") << "x.org.za"
                                       << "https://reg.test/orgza?d=x%2Eorg%2Eza";
    // As with the server choice, an unknown extension uses the last row. The ftp scheme shows that
    // the address is taken as the table gives it.
    QTest::newRow("unknown: last entry") << "x.zz"
                                         << "ftp://reg.test/pt?d=x%2Ezz";
}

void TestBatchLogic::registrationAddress() {
    QFETCH(QString, name);
    ExtensionTable table;
    table.LoadText(kTable);
    ServerSettings servers;
    // This host appears in the com and net addresses only; the other rows take theirs from the
    // table.
    servers.PartnerRegistrar = QStringLiteral("partner.test");
    QTEST(RegisterSite::RegistrationAddress(table, servers, name), "address");
}

void TestBatchLogic::animationSequence() {
    SearchAnimation animation;
    QStringList seen; // one entry per tick: the frame shown, or "pause"
    QCOMPARE(animation.Frame(), 101);
    for (int tick = 0; tick < 40; ++tick) {
        const int interval = animation.Interval();
        animation.Tick();
        // A tick counts as a pause when it changes the interval from 50 to 500. The frame is not
        // noted for that tick, so the list shows where the animation rests between two runs.
        seen.append(animation.Interval() == 500 && interval == 50 ? QStringLiteral("pause")
                                                                  : QString::number(animation.Frame()));
    }
    // The 40 ticks add up as 12 frames up, a pause, 11 down, a pause, 11 up, a pause and 3 down.
    // After a pause the list goes on with 111 or 103, not with 112 or 102.
    QStringList expected;
    for (int f = 102; f <= 113; ++f)
        expected << QString::number(f);
    expected << "pause";
    for (int f = 111; f >= 101; --f)
        expected << QString::number(f);
    expected << "pause";
    for (int f = 103; f <= 113; ++f)
        expected << QString::number(f);
    expected << "pause"
             << "111"
             << "110"
             << "109";
    QCOMPARE(seen, expected);
    QCOMPARE(animation.Frame(), 109);
    // Stopped, it shows the rest frame; it runs only while told to.
    animation.SetRunning(true);
    QVERIFY(animation.Running());
    // The animation stands at frame 109 after the ticks, so frame 101 below shows that stopping
    // resets it and does not freeze it where it was.
    animation.SetRunning(false);
    QVERIFY(!animation.Running());
    QCOMPARE(animation.Frame(), 101);
}

QTEST_GUILESS_MAIN(TestBatchLogic)
#include "tst_batchlogic.moc"
