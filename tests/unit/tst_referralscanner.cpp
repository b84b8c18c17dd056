#include "main/lookup/AnswerText.h"
#include "main/lookup/ReferralScanner.h"
#include "tests/support/FakeWhoisServer.h"

#include <QTest>

// The registry answer is scanned as the lookup receives it: each piece goes through
// the line-end rule, then into the scanner; the end of the answer finishes it.
namespace {

struct Outcome {
    std::optional<QString> host;
    int reports = 0; // how many times a host was reported

    bool operator==(const Outcome &) const = default;
};

char *toString(const Outcome &outcome) {
    return QTest::toString(
        QStringLiteral("%1 (reported %2 times)").arg(outcome.host.value_or("no host")).arg(outcome.reports));
}

Outcome scanPieces(const QByteArray &answer, const QByteArray &fullName, const QList<qsizetype> &cuts) {
    ReferralScanner scanner;
    scanner.Start(fullName);
    Outcome outcome;
    auto take = [&](std::optional<QString> host) {
        if (host) {
            outcome.host = host;
            ++outcome.reports;
        }
    };
    qsizetype from = 0;
    for (qsizetype cut : cuts) {
        take(scanner.Feed(ExpandLineFeeds(answer.mid(from, cut - from))));
        from = cut;
    }
    take(scanner.Feed(ExpandLineFeeds(answer.mid(from))));
    take(scanner.Finish());
    return outcome;
}

} // namespace

class TestReferralScanner : public QObject {
    Q_OBJECT
private:
    void answers_data();
private slots:
    void wholeAnswer();
    void wholeAnswer_data() { answers_data(); }
    void everyTwoPieceSplit();
    void everyTwoPieceSplit_data() { answers_data(); }
    void oneBytePieces();
    void oneBytePieces_data() { answers_data(); }
    void threePieceSplitsAroundTheRecord();
    void startForgetsThePreviousAnswer();
};

void TestReferralScanner::answers_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("fullName");
    QTest::addColumn<QString>("host"); // empty: no referral

    QTest::newRow("CR LF registry answer, Registrar WHOIS Server")
        << FakeWhoisServer::ReadFixture("lookup/verisign-referral-google.com.txt") << QByteArray("google.com")
        << "whois.markmonitor.com";
    QTest::newRow("LF registry answer, Registrar WHOIS Server")
        << FakeWhoisServer::ReadFixture("lookup/verisign-referral-rockcreekcc.com.txt")
        << QByteArray("rockcreekcc.com") << "whois.tucows.com";
    QTest::newRow("old format, Whois Server")
        << FakeWhoisServer::ReadFixture("lookup/verisign-referral-yoursrs.com-2014.txt")
        << QByteArray("yoursrs.com") << "whois.yoursrs.com";
    QTest::newRow("record of another name")
        << FakeWhoisServer::ReadFixture("lookup/verisign-referral-google.com.txt") << QByteArray("google.net")
        << "";
    QTest::newRow("record without a Whois Server line")
        << FakeWhoisServer::ReadFixture("lookup/verisign-no-referral.txt")
        << QByteArray("vrsn-20100925-dnssecmonitor86.net") << "";
    QTest::newRow("no match") << FakeWhoisServer::ReadFixture("lookup/verisign-nomatch.txt")
                              << QByteArray("likexian-have-no-money-to-register.com") << "";

    QTest::newRow("the name's record after another's")
        << QByteArray("   Domain Name: EXAMPLE.NET\r\n   Whois Server: whois.first.test\r\n"
                      "   Domain Name: EXAMPLE.COM\r\n   Whois Server: whois.second.test\r\n")
        << QByteArray("example.com") << "whois.second.test";
    QTest::newRow("Whois Server left of the record's column is passed over")
        << QByteArray("   Domain Name: EXAMPLE.COM\nWhois Server: whois.left.test\n   Whois Server: "
                      "whois.right.test\n")
        << QByteArray("example.com") << "whois.right.test";
    QTest::newRow("name server record")
        << QByteArray(
               "   Server Name: NS1.EXAMPLE.COM\n   IP Address: 192.0.2.1\n   Whois Server: whois.ns.test\n")
        << QByteArray("ns1.example.com") << "whois.ns.test";
    QTest::newRow("labels in any case, host keeps its case")
        << QByteArray("DOMAIN NAME: Example.Com\r\nREGISTRAR WHOIS SERVER: Whois.Mixed.Test  \r\n")
        << QByteArray("example.com") << "Whois.Mixed.Test";
    QTest::newRow("last line without a line end")
        << QByteArray("Domain Name: example.com\nRegistrar WHOIS Server: whois.tail.test")
        << QByteArray("example.com") << "whois.tail.test";
    QTest::newRow("Whois Server on the record's own line is not read")
        << QByteArray("Domain Name: example.com Whois Server: whois.same.test\nStatus: ok\n")
        << QByteArray("example.com") << "";
    QTest::newRow("a longer name is another name")
        << QByteArray("Domain Name: EXAMPLE.COM.AU\nWhois Server: whois.au.test\n")
        << QByteArray("example.com") << "";
    QTest::newRow("empty answer") << QByteArray() << QByteArray("example.com") << "";
    QTest::newRow("empty registrar server is no referral")
        << QByteArray("   Domain Name: EXAMPLE.COM\r\n   Registrar WHOIS Server: \r\n   Registrar: X\r\n")
        << QByteArray("example.com") << "";
    QTest::newRow("a later line with a host after an empty one")
        << QByteArray("   Domain Name: EXAMPLE.COM\r\n   Registrar WHOIS Server:\r\n"
                      "   Whois Server: whois.later.test\r\n")
        << QByteArray("example.com") << "whois.later.test";
}

static Outcome expected(const QString &host) {
    return host.isEmpty() ? Outcome{} : Outcome{host, 1};
}

void TestReferralScanner::wholeAnswer() {
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, fullName);
    QFETCH(QString, host);
    QCOMPARE(scanPieces(answer, fullName, {}), expected(host));
}

void TestReferralScanner::everyTwoPieceSplit() {
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, fullName);
    QFETCH(QString, host);
    for (qsizetype cut = 0; cut <= answer.size(); ++cut) {
        const Outcome outcome = scanPieces(answer, fullName, {cut});
        if (!(outcome == expected(host)))
            QFAIL(qPrintable(
                QStringLiteral("split at byte %1 gave '%2'").arg(cut).arg(outcome.host.value_or("none"))));
    }
}

void TestReferralScanner::oneBytePieces() {
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, fullName);
    QFETCH(QString, host);
    QList<qsizetype> cuts;
    for (qsizetype i = 1; i < answer.size(); ++i)
        cuts.append(i);
    QCOMPARE(scanPieces(answer, fullName, cuts), expected(host));
}

// Every pair of cuts within the record's lines, where a split can fall between the
// record's line and its Whois Server line or inside either.
void TestReferralScanner::threePieceSplitsAroundTheRecord() {
    const QByteArray answer = FakeWhoisServer::ReadFixture("lookup/verisign-referral-google.com.txt");
    const qsizetype begin = answer.indexOf("Domain Name:");
    const qsizetype end = answer.indexOf("Registrar URL:") + 4;
    QVERIFY(begin >= 0 && end > begin);
    for (qsizetype a = begin; a < end; ++a)
        for (qsizetype b = a; b < end; ++b)
            QCOMPARE(scanPieces(answer, "google.com", {a, b}), expected("whois.markmonitor.com"));
}

void TestReferralScanner::startForgetsThePreviousAnswer() {
    ReferralScanner scanner;
    scanner.Start("example.com");
    QCOMPARE(scanner.Feed("Domain Name: example.com\r\nStatus: ok\r\n"), std::nullopt);
    scanner.Start("example.com");
    QCOMPARE(scanner.Feed("Whois Server: whois.stale.test\r\n"), std::nullopt);
    QCOMPARE(scanner.Feed("Domain Name: example.com\r\nWhois Server: whois.fresh.test\r\n"),
             std::optional<QString>("whois.fresh.test"));
    QCOMPARE(scanner.Feed("Whois Server: whois.again.test\r\n"), std::nullopt);
    QCOMPARE(scanner.Finish(), std::nullopt);
}

QTEST_GUILESS_MAIN(TestReferralScanner)
#include "tst_referralscanner.moc"
