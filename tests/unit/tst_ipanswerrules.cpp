/*
 * Exercises the functions that interpret and reshape a registry's raw answer: whether it points to
 * another registry, how its line ends are widened and narrowed again, and how its bytes become
 * text. Blank trimming and the history of past queries are covered beside them. Answers are byte
 * arrays, partly written in the rows and partly read from captured fixtures, and no slot opens a
 * connection. The redirect rule has two forms, one given two hosts and one given four, and the
 * same captured answer can lead to different results in them.
 */
#include "main/iplookup/IpAnswerRules.h"
#include "main/lookup/AnswerText.h"
#include "tests/support/FakeWhoisServer.h"

#include <QTest>

class TestIpAnswerRules : public QObject {
    Q_OBJECT
private slots:
    void redirect_data();
    void redirect();
    void emptyHostNamesNothing();
    void everyRegistry_data();
    void everyRegistry();
    void rwhoisReferral_data();
    void rwhoisReferral();
    void lfRule_data();
    void lfRule();
    void lfRuleGivesSameBytesPieceByPiece();
    void boxLineEnds_data();
    void boxLineEnds();
    void trimSpaces_data();
    void trimSpaces();
    void history_data();
    void history();
    void decodeForDisplay_data();
    void decodeForDisplay();
};

namespace {

const QString Arin = QStringLiteral("whois.arin.net");
const QString Apnic = QStringLiteral("whois.apnic.net");
const QString Ripe = QStringLiteral("whois.ripe.net");
// Stands for "no redirect" in the int columns. The rule returns an optional Registry, which the
// tests flatten to an int so that one column can hold both outcomes.
constexpr int None = -1;

// FakeWhoisServer serves here only as a reader of stored answers, taken from its "ip/" folder; no
// server is started.
QByteArray fixture(const char *name) {
    return FakeWhoisServer::ReadFixture(QStringLiteral("ip/") + name);
}

QStringList numbered(int count) {
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("10.0.0.%1").arg(i));
    return list;
}

} // namespace

void TestIpAnswerRules::redirect_data() {
    // A bare literal would stream into the table as a QString and not match this column, so the
    // rows wrap their answers in QByteArray.
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("currentHost");
    QTest::addColumn<int>("expected");

    // The referral line as ARIN writes it, and the forms around it.
    QTest::newRow("two blanks (ARIN today)")
        << QByteArray("ReferralServer:  whois://whois.ripe.net\n") << Arin << int(Registry::Ripe);
    // The port after the host does not keep the referral from being recognised.
    QTest::newRow("one blank, port") << QByteArray("ReferralServer: whois://whois.ripe.net:43\n") << Arin
                                     << int(Registry::Ripe);
    QTest::newRow("tab") << QByteArray("ReferralServer:\twhois://whois.ripe.net\r\n") << Arin
                         << int(Registry::Ripe);
    QTest::newRow("blanks and tabs") << QByteArray("ReferralServer: \t  whois://whois.ripe.net") << Arin
                                     << int(Registry::Ripe);
    QTest::newRow("letter case") << QByteArray("referralserver:  WHOIS://Whois.RIPE.Net\n") << Arin
                                 << int(Registry::Ripe);
    // The first referral line uses another scheme and must not end the search, as the usable one
    // may come later.
    QTest::newRow("second referral line") << QByteArray("ReferralServer: rwhois://r.example:4321\n"
                                                        "ReferralServer:  whois://whois.ripe.net\n")
                                          << Arin << int(Registry::Ripe);
    QTest::newRow("no blank") << QByteArray("ReferralServer:whois://whois.ripe.net") << Arin << None;
    QTest::newRow("other text between")
        << QByteArray("ReferralServer: see whois://whois.ripe.net") << Arin << None;
    // Blanks and tabs may stand between the colon and the address, but a line break may not: the
    // referral has to be complete on one line.
    QTest::newRow("line break between")
        << QByteArray("ReferralServer:\r\nwhois://whois.ripe.net") << Arin << None;
    QTest::newRow("rwhois scheme") << QByteArray("ReferralServer:  rwhois://whois.ripe.net:4321") << Arin
                                   << None;
    // RIPE needs the full referral form. Its name in a comment is not enough, while the APNIC rows
    // below accept just that.
    QTest::newRow("RIPE host without referral form")
        << QByteArray("Comment: query whois://whois.ripe.net or whois.ripe.net\n") << Arin << None;
    // This form of the rule is given the APNIC and RIPE hosts alone, so a LACNIC referral leads
    // nowhere. The form with four hosts follows it.
    QTest::newRow("referral to another registry")
        << QByteArray("ReferralServer:  whois://whois.lacnic.net\n") << Arin << None;
    // A registry is not redirected to itself, since the same query would be asked there again and
    // bring the same referral.
    QTest::newRow("RIPE's own answer with the referral line")
        << QByteArray("ReferralServer:  whois://whois.ripe.net\n") << Ripe << None;

    // The APNIC host anywhere.
    QTest::newRow("APNIC host in a comment, capitals")
        << QByteArray("Comment:        WHOIS.APNIC.NET or http://wq.apnic.net/\n") << Arin
        << int(Registry::Apnic);
    // The search takes no notice of word limits: "whois.apnic.net" is found between "sub" and
    // "work".
    QTest::newRow("APNIC host inside a word")
        << QByteArray("e-mail: x@subwhois.apnic.network\n") << Arin << int(Registry::Apnic);
    // The domain apnic.net without "whois." in front does not count. Contact addresses in ARIN
    // answers may name it without pointing to the host.
    QTest::newRow("APNIC named only as a domain")
        << QByteArray("OrgAbuseEmail: search-apnic-not-arin@apnic.net\n") << Arin << None;
    QTest::newRow("APNIC's own answer names its host")
        << QByteArray("% [whois.apnic.net]\n") << Apnic << None;
    // The current host may be spelled in other letter case than the answer. A comparison by case
    // would miss that they are equal and redirect APNIC to itself.
    QTest::newRow("current host compared without case")
        << QByteArray("% [whois.apnic.net]\n") << QStringLiteral("WHOIS.APNIC.NET") << None;
    QTest::newRow("RIPE answer naming the APNIC host")
        << QByteArray("remarks: query whois.apnic.net\n") << Ripe << int(Registry::Apnic);
    // The RIPE referral stands first in the text, but the order of the rules decides, not the
    // order of the lines.
    QTest::newRow("both: APNIC first")
        << QByteArray("ReferralServer:  whois://whois.ripe.net\nwhois.apnic.net\n") << Arin
        << int(Registry::Apnic);
    // APNIC is ruled out because it is the current host, and the rule then goes on to RIPE. Being
    // at APNIC must skip that one test, not end the search.
    QTest::newRow("both, from APNIC: RIPE")
        << QByteArray("ReferralServer:  whois://whois.ripe.net\n% [whois.apnic.net]\n") << Apnic
        << int(Registry::Ripe);
    QTest::newRow("empty answer") << QByteArray() << Arin << None;

    // Captured answers.
    QTest::newRow("captured: ARIN to RIPE, one blank")
        << fixture("arin-referral-ripe.txt") << Arin << int(Registry::Ripe);
    QTest::newRow("captured: ARIN to RIPE, two blanks")
        << fixture("arin-referral-ripe-two-blanks.txt") << Arin << int(Registry::Ripe);
    QTest::newRow("captured: ARIN to APNIC")
        << fixture("arin-referral-apnic.txt") << Arin << int(Registry::Apnic);
    // The same captured file gives Registry::Lacnic in everyRegistry, where the LACNIC host is
    // known.
    QTest::newRow("captured: ARIN to LACNIC") << fixture("arin-referral-lacnic.txt") << Arin << None;
    QTest::newRow("captured: ARIN, no referral") << fixture("arin-noreferral.txt") << Arin << None;
    QTest::newRow("captured: APNIC") << fixture("apnic-answer.txt") << Apnic << None;
    QTest::newRow("captured: RIPE") << fixture("ripe-answer.txt") << Ripe << None;
}

void TestIpAnswerRules::redirect() {
    QFETCH(QByteArray, answer);
    QFETCH(QString, currentHost);
    QFETCH(int, expected);
    // The result is empty when no redirect applies, so it must be tested before it is
    // dereferenced.
    const auto next = RedirectAfterAnswer(answer, currentHost, Apnic, Ripe);
    QCOMPARE(next ? int(*next) : None, expected);
    // The LF rule never changes the outcome.
    const auto afterLf = RedirectAfterAnswer(ExpandLineFeeds(answer), currentHost, Apnic, Ripe);
    // Holds for the row with CR LF as well, where the widened line ends in CR CR LF. The rule may
    // therefore be given an answer before or after the widening.
    QCOMPARE(afterLf ? int(*afterLf) : None, expected);
}

// Any text contains the empty string, so a bare search would find a host that was never set in
// every answer. Each of the three functions has to treat an empty host as not present, even though
// this answer holds a proper referral line.
void TestIpAnswerRules::emptyHostNamesNothing() {
    const QByteArray answer("ReferralServer:  whois://whois.ripe.net\n");
    QVERIFY(!MentionsHost(answer, QString()));
    QVERIFY(!HasReferralTo(answer, QString()));
    QVERIFY(!RedirectAfterAnswer(answer, Arin, QString(), QString()));
}

void TestIpAnswerRules::everyRegistry_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("currentHost");
    QTest::addColumn<int>("expected");
    const QString Lacnic = QStringLiteral("whois.lacnic.net");
    const QString Afrinic = QStringLiteral("whois.afrinic.net");
    QTest::newRow("captured: ARIN to LACNIC")
        << fixture("arin-referral-lacnic.txt") << Arin << int(Registry::Lacnic);
    // The name AFRINIC in the NetName line plays no part; the referral line below it does.
    QTest::newRow("ARIN to AFRINIC")
        << QByteArray("NetName: AFRINIC-NET\nReferralServer:  whois://whois.afrinic.net\n") << Arin
        << int(Registry::Afrinic);
    QTest::newRow("AFRINIC referral in upper case")
        << QByteArray("REFERRALSERVER:\tWHOIS://WHOIS.AFRINIC.NET\r\n") << Arin << int(Registry::Afrinic);
    // LACNIC follows the strict rule of RIPE: a mention without the referral form does not
    // redirect.
    QTest::newRow("LACNIC named without the referral line")
        << QByteArray("Comment: see whois.lacnic.net\n") << Arin << None;
    QTest::newRow("LACNIC's own referral to itself")
        << QByteArray("ReferralServer: whois://whois.lacnic.net\n") << Lacnic << None;
    // The referral is followed from registries other than ARIN too; what matters is that the
    // target is not the current host.
    QTest::newRow("AFRINIC answer pointing to LACNIC")
        << QByteArray("ReferralServer: whois://whois.lacnic.net\n") << Afrinic << int(Registry::Lacnic);
    QTest::newRow("APNIC still first")
        << QByteArray("ReferralServer: whois://whois.lacnic.net\nremarks: whois.apnic.net\n") << Arin
        << int(Registry::Apnic);
    // RIPE wins although the LACNIC line comes first. Together with the row above this gives the
    // order APNIC, RIPE, then LACNIC.
    QTest::newRow("RIPE before LACNIC")
        << QByteArray("ReferralServer: whois://whois.lacnic.net\nReferralServer: whois://whois.ripe.net\n")
        << Arin << int(Registry::Ripe);
    QTest::newRow("rwhois pointer is no redirect")
        << QByteArray("ReferralServer:  rwhois://rwhois.example.net:4321\n") << Arin << None;
}

void TestIpAnswerRules::everyRegistry() {
    QFETCH(QByteArray, answer);
    QFETCH(QString, currentHost);
    QFETCH(int, expected);
    // The hosts are told apart by position alone, in the order APNIC, RIPE, LACNIC, AFRINIC. That
    // order decides which Registry value a referral yields.
    const RegistryHosts hosts{Apnic, Ripe, QStringLiteral("whois.lacnic.net"),
                              QStringLiteral("whois.afrinic.net")};
    // The answers pass through the LF rule first, so this table checks the rule on widened line
    // ends only.
    const auto next = RedirectAfterAnswer(ExpandLineFeeds(answer), currentHost, hosts);
    QCOMPARE(next ? int(*next) : None, expected);
}

void TestIpAnswerRules::rwhoisReferral_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("pointer"); // empty: none
    // The pointer comes back whole, with scheme and port, and without the "ReferralServer:" in
    // front of it.
    QTest::newRow("with port") << QByteArray(
                                      "NetName: X\nReferralServer:  rwhois://rwhois.example.net:4321\n")
                               << "rwhois://rwhois.example.net:4321";
    // The blank and both CRs before the LF are cut off, while the slash belongs to the address and
    // stays.
    QTest::newRow("CR LF and trailing blanks")
        << QByteArray("ReferralServer: rwhois://rw.example.org/ \r\r\nx\n") << "rwhois://rw.example.org/";
    // The line needs no line end, and the pointer keeps the capitals it was written in although
    // the search ignores letter case.
    QTest::newRow("last line without end")
        << QByteArray("ReferralServer:\tRWHOIS://RW.EXAMPLE.ORG:4321") << "RWHOIS://RW.EXAMPLE.ORG:4321";
    QTest::newRow("whois pointer") << QByteArray("ReferralServer: whois://whois.ripe.net\n") << "";
    QTest::newRow("mentioned in a comment") << QByteArray("Comment: rwhois://rw.example.org\n") << "";
    QTest::newRow("captured: ARIN to LACNIC") << fixture("arin-referral-lacnic.txt") << "";
}

void TestIpAnswerRules::rwhoisReferral() {
    QFETCH(QByteArray, answer);
    QFETCH(QString, pointer);
    const std::optional<QString> found = RwhoisReferral(answer);
    // Maps "no pointer" to an empty text, which is what the empty cells in the table stand for.
    QCOMPARE(found.value_or(QString()), pointer);
}

void TestIpAnswerRules::lfRule_data() {
    QTest::addColumn<QByteArray>("piece");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("LF alone") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n");
    // The LF gets a CR even when one is already there, so CR LF grows to CR CR LF. Looking back at
    // the previous byte would make the result depend on how the answer is split into pieces.
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\r\nb\r\r\n");
    QTest::newRow("empty lines") << QByteArray("\n\n") << QByteArray("\r\n\r\n");
    QTest::newRow("CR alone kept") << QByteArray("a\rb") << QByteArray("a\rb");
    QTest::newRow("no line end") << QByteArray("abc") << QByteArray("abc");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // Four bytes become five in no case but here three become four: one CR before the LF. The
    // sizes are given because the leading NUL would otherwise end both arrays at once.
    QTest::newRow("NUL and high bytes kept") << QByteArray("\0\xe9\n", 3) << QByteArray("\0\xe9\r\n", 4);
}

void TestIpAnswerRules::lfRule() {
    QFETCH(QByteArray, piece);
    QTEST(ExpandLineFeeds(piece), "expected");
}

// An answer widened piece by piece must equal one widened in a single step. This is why
// ExpandLineFeeds may keep no memory of earlier bytes.
void TestIpAnswerRules::lfRuleGivesSameBytesPieceByPiece() {
    QByteArray answer = fixture("ripe-answer.txt");
    // Puts a CR before each LF, so that some cuts fall between the two. There the left piece ends
    // in CR and the right one starts with LF; a rule that spared an LF after a CR would add a CR
    // at that cut and none in the whole.
    answer.replace("\n", "\r\n");
    const QByteArray whole = ExpandLineFeeds(answer);
    // Runs up to and including the full size, so the first and last cuts pair the answer with an
    // empty piece.
    for (qsizetype cut = 0; cut <= answer.size(); ++cut)
        QCOMPARE(ExpandLineFeeds(answer.left(cut)) + ExpandLineFeeds(answer.mid(cut)), whole);
}

void TestIpAnswerRules::boxLineEnds_data() {
    QTest::addColumn<QByteArray>("box");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QByteArray("a\nb\n");
    // The way back from the LF rule: LF became CR LF and CR LF became CR CR LF, and both return to
    // a single LF.
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb\r\r\n") << QByteArray("a\nb\n");
    // CR LF followed by CR CR LF is two line ends, so the empty line between a and b has to
    // survive.
    QTest::newRow("mixed") << QByteArray("a\r\n\r\r\nb") << QByteArray("a\n\nb");
    // At most two CRs belong to a line end; a third in front of them stays as text. The output
    // then holds a CR LF again, so running the function twice would give a different result from
    // running it once.
    QTest::newRow("CR before CR CR LF") << QByteArray("a\r\r\r\nb") << QByteArray("a\r\nb");
    QTest::newRow("CR alone kept") << QByteArray("a\rb\r") << QByteArray("a\rb\r");
    QTest::newRow("notice") << QByteArray("IP resides on RIPE network, redirecting...")
                            << QByteArray("IP resides on RIPE network, redirecting...");
}

void TestIpAnswerRules::boxLineEnds() {
    QFETCH(QByteArray, box);
    QTEST(NewlinesFromBoxLineEnds(box), "expected");
}

void TestIpAnswerRules::trimSpaces_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("surrounding blanks") << "  192.0.2.7  "
                                        << "192.0.2.7";
    QTest::newRow("inner blanks kept") << " a b "
                                       << "a b";
    QTest::newRow("blanks only") << "   "
                                 << "";
    // QString::trimmed() would remove the tab as well, so it cannot replace TrimBlanks.
    QTest::newRow("tab is not a blank") << "\t"
                                        << "\t";
    QTest::newRow("empty") << ""
                           << "";
}

void TestIpAnswerRules::trimSpaces() {
    QFETCH(QString, text);
    QTEST(TrimBlanks(text), "expected");
}

void TestIpAnswerRules::history_data() {
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("first entry") << QStringList() << "192.0.2.7" << QStringList{"192.0.2.7"};
    // The limit is 21 entries, not 20: a list of 20 still grows without losing any.
    QTest::newRow("20 entries grow to 21") << numbered(20) << "new" << (QStringList{"new"} + numbered(20));
    QTest::newRow("21 entries: the oldest goes")
        << numbered(21) << "new" << (QStringList{"new"} + numbered(20));
    QStringList repeated = numbered(21);
    const QString moved = repeated.takeAt(5);
    QTest::newRow("21 entries, repeat moves up, none dropped")
        << numbered(21) << "10.0.0.5" << (QStringList{moved} + repeated);
    // Entries are compared without letter case, but the text just entered replaces the old
    // spelling.
    QTest::newRow("repeat in other letter case takes the new spelling")
        << QStringList{"a", "Host.Example", "c"} << "HOST.example" << QStringList{"HOST.example", "a", "c"};
    // Blanks count in the comparison, so the same address with and without them makes two entries.
    // AddToIpHistory does not trim.
    QTest::newRow("blanks kept, not equal to the bare text")
        << QStringList{"192.0.2.7"} << " 192.0.2.7 " << QStringList{" 192.0.2.7 ", "192.0.2.7"};
}

void TestIpAnswerRules::history() {
    QFETCH(QStringList, history);
    QFETCH(QString, query);
    // Changes the list in place. QFETCH has made a local copy, so the table row itself is not
    // touched.
    AddToIpHistory(history, query);
    QTEST(history, "expected");
}

void TestIpAnswerRules::decodeForDisplay_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ASCII") << QByteArray("netname: X\r\n") << QStringLiteral("netname: X\r\n");
    // The bytes C3 BC are valid UTF-8 for one letter, ü. Read as Windows-1252 they would show as
    // two characters.
    QTest::newRow("valid UTF-8") << QByteArray("descr: Z\xc3\xbcrich")
                                 << QStringLiteral("descr: Z\u00fcrich");
    // FC cannot occur in UTF-8, so the decoder falls back to one character per byte and arrives at
    // the same ü.
    QTest::newRow("Latin-1 byte") << QByteArray("descr: Z\xfcrich") << QStringLiteral("descr: Z\u00fcrich");
    // Bytes 80, 93 and 94 are the euro sign and curly quotes in Windows-1252, but control
    // characters in Latin-1. The fallback is therefore the former.
    QTest::newRow("Windows-1252 euro and quotes")
        << QByteArray("\x80 \x93q\x94") << QStringLiteral("\u20ac \u201cq\u201d");
    // Windows-1252 assigns no character to byte 81; it becomes the code point of the same number,
    // so no byte is lost.
    QTest::newRow("undefined 1252 byte") << QByteArray("a\x81z") << QStringLiteral("a\u0081z");
    // C3 without its second byte is not valid UTF-8 and falls back to Ã. Decoding an answer in
    // pieces could thus spoil a letter that is split between two of them, so the bytes should be
    // complete first.
    QTest::newRow("UTF-8 cut short") << QByteArray("Z\xc3") << QStringLiteral("Z\u00c3");
}

void TestIpAnswerRules::decodeForDisplay() {
    QFETCH(QByteArray, bytes);
    QTEST(DecodeAnswerForDisplay(bytes), "expected");
}

QTEST_GUILESS_MAIN(TestIpAnswerRules)
#include "tst_ipanswerrules.moc"
