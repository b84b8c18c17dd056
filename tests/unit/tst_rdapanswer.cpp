// The RDAP answer reader and judgement on real answers (tests/fixtures/rdap, sources
// in its INDEX.tsv): registered, not found with and without an error body, a
// registrar link, odd but valid answers, and bodies that are no domain.
#include "main/rdap/RdapAnswer.h"
#include "main/rdap/RdapClient.h"
#include "main/rdap/RdapDomainLookup.h"
#include "tests/support/TestPaths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

namespace {

QByteArray fixture(const QString &name) {
    QFile file(TestPaths::Fixture(QStringLiteral("rdap/") + name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// The answer with its "related" link pointed elsewhere, as a registry whose
// registrar runs an RDAP service of its own answers.
QByteArray withRegistrarLink(const QByteArray &json, const QString &href) {
    QJsonObject top = QJsonDocument::fromJson(json).object();
    QJsonArray links = top.value("links").toArray();
    for (qsizetype i = 0; i < links.size(); ++i) {
        QJsonObject link = links.at(i).toObject();
        if (link.value("rel").toString() == "related")
            link.insert("href", href);
        links.replace(i, link);
    }
    top.insert("links", links);
    return QJsonDocument(top).toJson();
}

} // namespace

class TestRdapAnswer : public QObject {
    Q_OBJECT
private slots:
    void registeredAnswers_data();
    void registeredAnswers();
    void registrarLink();
    void registrarLinkOnlyToHttps443_data();
    void registrarLinkOnlyToHttps443();
    void readableTextEscapesControls();
    void judgement_data();
    void judgement();
    void errorBodies();
    void readableText();
    void domainQuery_data();
    void domainQuery();
    void plainHttpIsRefused();
};

void TestRdapAnswer::registeredAnswers_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("ldhName");
    QTest::addColumn<QString>("handle");
    QTest::addColumn<QString>("registered");
    QTest::addColumn<QString>("expires");
    QTest::addColumn<QString>("lastChanged");
    QTest::addColumn<QString>("registrar");
    QTest::addColumn<QString>("ianaId");
    QTest::addColumn<QString>("registrarUrl");
    QTest::addColumn<QStringList>("status");
    QTest::addColumn<QStringList>("nameservers");
    QTest::addColumn<int>("dnssec"); // -1 not said, 0 unsigned, 1 signed

    QTest::newRow("CentralNic, publicIds")
        << "nic.xyz.json"
        << "nic.xyz"
        << "D1465615-CNIC"
        << "2013-09-11T11:58:06.0Z"
        << "2024-09-11T23:59:59.0Z"
        << "2023-09-05T00:05:10.0Z"
        << "CentralNic Ltd"
        << "9999"
        << ""
        << QStringList{"server transfer prohibited", "server update prohibited", "server delete prohibited",
                       "server renew prohibited"}
        << QStringList{"x.nic.xyz", "y.nic.xyz", "z.nic.xyz", "generationxyz.nic.xyz"} << 0;
    // The IANA number only as the registrar entity's handle; the "last update of
    // RDAP database" event is not the last change.
    QTest::newRow("Uniregistry, id as handle")
        << "microsoft.click.json"
        << "microsoft.click"
        << "DO_a7aec7e93f5797ee898b23cefe340fe3-UR"
        << "2014-11-12T19:15:55.283Z"
        << "2024-11-12T19:15:55.283Z"
        << "2023-10-17T10:47:21.733Z"
        << "MarkMonitor Inc."
        << "292"
        << ""
        << QStringList{"client update prohibited", "client transfer prohibited", "client delete prohibited"}
        << QStringList{"ns4-08.azure-dns.info", "ns2-08.azure-dns.net", "ns3-08.azure-dns.org",
                       "ns1-08.azure-dns.com"}
        << 0;
    // Members in another order, two roles, a vCard url, a transfer event, no secureDNS.
    QTest::newRow("AFNIC, vCard url")
        << "afnic.fr.json"
        << "afnic.fr"
        << "DOM000000181261-FRNIC"
        << "2001-12-10T23:00:00Z"
        << "2029-07-18T08:26:59Z"
        << "2022-09-28T11:21:02Z"
        << "Registry Operations"
        << "9999"
        << "https://www.afnic.fr" << QStringList{} << QStringList{"ns1.nic.fr", "ns2.nic.fr"} << -1;
}

void TestRdapAnswer::registeredAnswers() {
    QFETCH(QString, file);
    const RdapDomain domain = ReadRdapDomain(fixture(file));
    QVERIFY2(domain.ok, qPrintable(domain.problem));
    QTEST(domain.ldhName, "ldhName");
    QTEST(domain.handle, "handle");
    QTEST(domain.registered, "registered");
    QTEST(domain.expires, "expires");
    QTEST(domain.lastChanged, "lastChanged");
    QTEST(domain.registrar.name, "registrar");
    QTEST(domain.registrar.ianaId, "ianaId");
    QTEST(domain.registrar.url, "registrarUrl");
    QTEST(domain.status, "status");
    QTEST(domain.nameservers, "nameservers");
    QFETCH(int, dnssec);
    QCOMPARE(domain.delegationSigned.has_value(), dnssec >= 0);
    if (dnssec >= 0)
        QCOMPARE(*domain.delegationSigned, dnssec == 1);
}

void TestRdapAnswer::registrarLink() {
    // A registry that is its own registrar links the answer to itself: nothing to follow.
    QVERIFY(ReadRdapDomain(fixture("nic.xyz.json")).registrarLink.isEmpty());
    // No related link at all.
    QVERIFY(ReadRdapDomain(fixture("afnic.fr.json")).registrarLink.isEmpty());
    // A registrar's own RDAP record.
    const QString href = "https://rdap.registrar.test/rdap/domain/nic.xyz";
    const RdapDomain linked = ReadRdapDomain(withRegistrarLink(fixture("nic.xyz.json"), href));
    QCOMPARE(linked.registrarLink, QUrl(href));
    // Only links typed as RDAP count: a related web page is not followed.
    QByteArray page = withRegistrarLink(fixture("nic.xyz.json"), href);
    page.replace("application/rdap+json\"\n", "text/html\"\n");
    QJsonObject top = QJsonDocument::fromJson(page).object();
    QJsonArray links;
    for (const QJsonValue &value : top.value("links").toArray()) {
        QJsonObject link = value.toObject();
        if (link.value("rel").toString() == "related")
            link.insert("type", "text/html");
        links.append(link);
    }
    top.insert("links", links);
    QVERIFY(ReadRdapDomain(QJsonDocument(top).toJson()).registrarLink.isEmpty());
}

void TestRdapAnswer::registrarLinkOnlyToHttps443_data() {
    QTest::addColumn<QString>("href");
    QTest::addColumn<bool>("followed");
    QTest::newRow("https") << "https://rdap.registrar.test/rdap/domain/nic.xyz" << true;
    QTest::newRow("https, port 443 written") << "https://rdap.registrar.test:443/domain/nic.xyz" << true;
    QTest::newRow("another port") << "https://127.0.0.1:22/" << false;
    QTest::newRow("plain http") << "http://rdap.registrar.test/domain/nic.xyz" << false;
    QTest::newRow("http on 443") << "http://rdap.registrar.test:443/domain/nic.xyz" << false;
    QTest::newRow("user info") << "https://user:secret@rdap.registrar.test/domain/nic.xyz" << false;
    QTest::newRow("another scheme") << "ftp://rdap.registrar.test/domain/nic.xyz" << false;
}

void TestRdapAnswer::registrarLinkOnlyToHttps443() {
    QFETCH(QString, href);
    QFETCH(bool, followed);
    const RdapDomain linked = ReadRdapDomain(withRegistrarLink(fixture("nic.xyz.json"), href));
    QCOMPARE(linked.registrarLink.isEmpty(), !followed);
    if (followed)
        QCOMPARE(linked.registrarLink, QUrl(href));
}

void TestRdapAnswer::readableTextEscapesControls() {
    // A status holding CR LF would otherwise make a line of its own that reads as the
    // domain being available.
    QJsonObject top = QJsonDocument::fromJson(fixture("nic.xyz.json")).object();
    top.insert("status", QJsonArray{"active\r\nDomain Status: available", "ok\u001b[2J\u0085\u2028x\\n"});
    top.insert("port43", "whois.test\tX");
    const QByteArray text = RdapReadableText(ReadRdapDomain(QJsonDocument(top).toJson()));
    const QList<QByteArray> lines = text.split('\n');
    QVERIFY2(!text.contains("\r\nDomain Status: available"), text.constData());
    QVERIFY(lines.contains("Domain Status: active\\r\\nDomain Status: available\r"));
    QVERIFY(lines.contains("Domain Status: ok\\x1b[2J\\x85\\u2028x\\\\n\r"));
    QVERIFY(lines.contains("Registrar WHOIS Server: whois.test\\tX\r"));
    for (const QByteArray &line : lines)
        for (const char c : line.chopped(line.endsWith('\r') ? 1 : 0))
            QVERIFY2(uchar(c) >= 0x20 && c != 0x7f, line.constData());
    QCOMPARE(RdapTextValue(QStringLiteral("plain value")), QStringLiteral("plain value"));
}

void TestRdapAnswer::judgement_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("reasonHas");

    using V = RdapOutcome::Verdict;
    QTest::newRow("200 domain") << 200 << fixture("nic.xyz.json") << int(V::Registered) << "";
    QTest::newRow("404 with an error body")
        << 404 << fixture("notfound_body.json") << int(V::NotRegistered) << "";
    QTest::newRow("404 without a body")
        << 404 << fixture("notfound_empty.json") << int(V::NotRegistered) << "";
    // A 404 whose body is cut short or is not the JSON an RDAP server sends is some
    // other server's page, or half an answer: no verdict, never "not registered".
    QTest::newRow("404 error body cut short")
        << 404 << fixture("notfound_body.json").left(20) << int(V::NoVerdict) << "not JSON";
    QTest::newRow("404 html page") << 404 << QByteArray("<html><body>404 Not Found</body></html>")
                                   << int(V::NoVerdict) << "not JSON";
    QTest::newRow("404 JSON array") << 404 << QByteArray("[]") << int(V::NoVerdict) << "not JSON";
    // Anything else is no verdict, whatever its body says; never "not registered".
    QTest::newRow("429 empty") << 429 << QByteArray() << int(V::NoVerdict) << "HTTP 429";
    QTest::newRow("500 error body") << 500 << fixture("error_ripe_net.json") << int(V::NoVerdict)
                                    << "501 Not Implemented: Nameserver not supported";
    QTest::newRow("503 html") << 503 << QByteArray("<html>busy</html>") << int(V::NoVerdict) << "HTTP 503";
    QTest::newRow("200 error object")
        << 200 << fixture("error_ripe_net.json") << int(V::NoVerdict) << "an RDAP error";
    QTest::newRow("200 not JSON") << 200 << QByteArray("<html>") << int(V::NoVerdict) << "not JSON";
    QTest::newRow("200 JSON array") << 200 << QByteArray("[]") << int(V::NoVerdict) << "not an object";
    QTest::newRow("200 cut short") << 200 << fixture("nic.xyz.json").left(500) << int(V::NoVerdict)
                                   << "not JSON";
    QTest::newRow("200 empty") << 200 << QByteArray() << int(V::NoVerdict) << "not JSON";
    QTest::newRow("301 unfollowed") << 301 << QByteArray() << int(V::NoVerdict) << "HTTP 301";
}

void TestRdapAnswer::judgement() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, reasonHas);
    const RdapOutcome outcome = RdapDomainLookup::Judge(status, body);
    QTEST(int(outcome.verdict), "verdict");
    QCOMPARE(outcome.registryJson, body);
    QVERIFY2(outcome.reason.contains(reasonHas), qPrintable(outcome.reason));
    QCOMPARE(outcome.reason.isEmpty(), reasonHas.isEmpty());
}

void TestRdapAnswer::errorBodies() {
    const std::optional<RdapError> ripe = ReadRdapError(fixture("error_ripe_net.json"));
    QVERIFY(ripe);
    QCOMPARE(ripe->errorCode, 501);
    QCOMPARE(ripe->Summary(), "501 Not Implemented: Nameserver not supported");
    const std::optional<RdapError> notFound = ReadRdapError(fixture("notfound_body.json"));
    QVERIFY(notFound);
    QCOMPARE(notFound->errorCode, 404);
    QCOMPARE(notFound->Summary(), "Not Found");
    QVERIFY(!ReadRdapError(fixture("notfound_empty.json")));
    QVERIFY(!ReadRdapError("{}"));
    QVERIFY(!ReadRdapError("not json"));
}

void TestRdapAnswer::readableText() {
    const RdapDomain registry = ReadRdapDomain(fixture("nic.xyz.json"));
    const QByteArray text = RdapReadableText(registry);
    const QByteArray expected = "Domain Name: nic.xyz\r\n"
                                "Registry Domain ID: D1465615-CNIC\r\n"
                                "Registrar WHOIS Server: whois.nic.xyz\r\n"
                                "Updated Date: 2023-09-05T00:05:10.0Z\r\n"
                                "Creation Date: 2013-09-11T11:58:06.0Z\r\n"
                                "Registry Expiry Date: 2024-09-11T23:59:59.0Z\r\n"
                                "Registrar: CentralNic Ltd\r\n"
                                "Registrar IANA ID: 9999\r\n"
                                "Domain Status: server transfer prohibited\r\n"
                                "Domain Status: server update prohibited\r\n"
                                "Domain Status: server delete prohibited\r\n"
                                "Domain Status: server renew prohibited\r\n"
                                "Name Server: x.nic.xyz\r\n"
                                "Name Server: y.nic.xyz\r\n"
                                "Name Server: z.nic.xyz\r\n"
                                "Name Server: generationxyz.nic.xyz\r\n"
                                "DNSSEC: unsigned\r\n";
    QCOMPARE(text, expected);

    // The registrar's answer follows under the line that names where it came from;
    // one that failed says why.
    const RdapDomain registrar = ReadRdapDomain(fixture("afnic.fr.json"));
    const QUrl from("https://rdap.registrar.test/domain/nic.xyz");
    const QByteArray both = RdapReadableText(registry, &registrar, from);
    QVERIFY(both.startsWith(expected +
                            "\r\nRegistrar's RDAP answer (https://rdap.registrar.test/domain/nic.xyz):\r\n"
                            "Domain Name: afnic.fr\r\n"));
    QVERIFY(both.contains("Registrar URL: https://www.afnic.fr\r\n"));
    const QByteArray failed = RdapReadableText(registry, nullptr, from, "HTTP 500");
    QVERIFY(failed.endsWith("):\r\nNot available: HTTP 500\r\n"));
}

void TestRdapAnswer::domainQuery_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("url");
    QTest::newRow("base with /") << "https://rdap.nic.aaa/"
                                 << "Example.AAA"
                                 << "https://rdap.nic.aaa/domain/example.aaa";
    QTest::newRow("base with a path") << "https://rdap.identitydigital.services/rdap/"
                                      << "example.info"
                                      << "https://rdap.identitydigital.services/rdap/domain/example.info";
    QTest::newRow("base without /") << "https://rdap.centralnic.com/xyz"
                                    << "nic.xyz"
                                    << "https://rdap.centralnic.com/xyz/domain/nic.xyz";
}

void TestRdapAnswer::domainQuery() {
    QFETCH(QString, base);
    QFETCH(QString, name);
    QTEST(RdapDomainQuery(base, name).toString(), "url");
}

// RDAP goes over TLS only: an http address is refused before anything is sent, and
// reported from the event loop like every other ending; abandoned, it says nothing.
void TestRdapAnswer::plainHttpIsRefused() {
    QNetworkAccessManager network;
    RdapClient client(network);
    QSignalSpy finished(&client, &RdapClient::Finished);
    client.Get(QUrl("http://rdap.example.test/domain/example.test"));
    QCOMPARE(finished.size(), 0);
    QVERIFY(finished.wait(2000));
    const RdapReply reply = finished.first().first().value<RdapReply>();
    QVERIFY(!reply.answered);
    QVERIFY2(reply.failure.startsWith("Not an https address"), qPrintable(reply.failure));

    client.Get(QUrl("http://rdap.example.test/"));
    client.Abort();
    QVERIFY(!finished.wait(200));
    QCOMPARE(finished.size(), 1);
}

QTEST_GUILESS_MAIN(TestRdapAnswer)
#include "tst_rdapanswer.moc"
