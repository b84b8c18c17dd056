// RDAP over real TLS: nginx serves the registry's and a registrar's RDAP answers on
// port 443 inside the test's namespace, with certificates of a test authority made
// here and trusted only inside the namespace (its bundle is bind-mounted over
// /etc/ssl/certs). A third server presents a certificate no one trusts.
#include "main/lookup/DomainLookup.h"
#include "tests/support/BatchTestKit.h"
#include "tests/support/CliRun.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QByteArray kRegistryBase = "https://rdap.identitydigital.services/rdap/";
const QByteArray kRegistrarRecord = "https://rdap.registrar.test/rdap/domain/taken.info";

QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool openssl(const QStringList &arguments, const QString &dir, QByteArray *out = nullptr) {
    QProcess process;
    process.setWorkingDirectory(dir);
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        qWarning("openssl %s: %s", qPrintable(arguments.join(' ')),
                 process.readAllStandardError().constData());
        return false;
    }
    if (out)
        *out = process.readAllStandardOutput();
    return true;
}

// The registry's answer for taken.info: a real CentralNic answer renamed, whose
// "related" link points at the registrar's own RDAP record.
QByteArray registryAnswer() {
    QJsonObject top = QJsonDocument::fromJson(readFile(TestPaths::Fixture("rdap/nic.xyz.json"))).object();
    top.insert("ldhName", "taken.info");
    QJsonArray links;
    for (const QJsonValue &value : top.value("links").toArray()) {
        QJsonObject link = value.toObject();
        if (link.value("rel").toString() == "related")
            link.insert("href", QString::fromLatin1(kRegistrarRecord));
        if (link.value("rel").toString() == "self")
            link.insert("href", QString::fromLatin1(kRegistryBase + "domain/taken.info"));
        links.append(link);
    }
    top.insert("links", links);
    return QJsonDocument(top).toJson();
}

} // namespace

class TestRdapE2e : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void batchChecksOverRdap();
    void useRdapSetting();
    void deadPort43ServerSendsItsRowsToRdap();
    void lookupFollowsRegistrarLink();
    void lookupWithoutVerdict();
    void cliWhoisAndCheck();

private:
    QByteArray table() const;
    QStringList runBatch(BatchKit &kit, const QStringList &names);

    QTemporaryDir m_dir;
    std::unique_ptr<NginxServer> m_registry, m_registrar, m_untrusted;
    QByteArray m_registryAnswer;
    QByteArray m_infoLine;
};

void TestRdapE2e::initTestCase() {
    QVERIFY(m_dir.isValid());
    const QString d = m_dir.path();
    // The test authority, a server certificate it signs for the RDAP hosts, and a
    // self-signed one that nothing trusts.
    const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    QVERIFY(openssl(QStringList{"req", "-x509"} + ec +
                        QStringList{"-keyout", "ca.key", "-out", "ca.crt", "-days", "2", "-subj",
                                    "/CN=Tarnlook Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
                                    "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
                    d));
    QVERIFY(openssl(QStringList{"req"} + ec +
                        QStringList{"-keyout", "srv.key", "-out", "srv.csr", "-subj", "/CN=rdap"},
                    d));
    QVERIFY(writeFile(d + "/srv.ext",
                      "subjectAltName=DNS:rdap.identitydigital.services,DNS:rdap.registrar.test\n"
                      "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"));
    QVERIFY(openssl({"x509", "-req", "-in", "srv.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial",
                     "-out", "srv.crt", "-days", "2", "-extfile", "srv.ext"},
                    d));
    QVERIFY(openssl(QStringList{"req", "-x509"} + ec +
                        QStringList{"-keyout", "bad.key", "-out", "bad.crt", "-days", "2", "-subj",
                                    "/CN=rdap.untrusted.test", "-addext",
                                    "subjectAltName=DNS:rdap.untrusted.test"},
                    d));

    // Only the test authority is trusted in this namespace: a bundle and a hashed
    // copy, the two forms TLS libraries look for, mounted over the system's.
    QByteArray hash;
    QVERIFY(openssl({"x509", "-hash", "-noout", "-in", "ca.crt"}, d, &hash));
    const QByteArray ca = readFile(d + "/ca.crt");
    QVERIFY(writeFile(d + "/trust/ca-certificates.crt", ca));
    QVERIFY(writeFile(d + "/trust/" + QString::fromLatin1(hash.trimmed()) + ".0", ca));
    QCOMPARE(QProcess::execute("mount", {"--bind", d + "/trust", "/etc/ssl/certs"}), 0);

    m_registryAnswer = registryAnswer();
    const QString registryRoot = d + "/registry";
    QVERIFY(writeFile(registryRoot + "/rdap/domain/taken.info", m_registryAnswer));
    QVERIFY(writeFile(registryRoot + "/rdap/domain/taken.xyz", m_registryAnswer));
    // A slow answer: long enough that the throttled body outlasts the time limit.
    QVERIFY(writeFile(registryRoot + "/rdap/domain/slow.info", m_registryAnswer.repeated(8)));
    QVERIFY(writeFile(registryRoot + "/rdap/domain/huge.info", QByteArray(3 * 1024 * 1024, ' ')));
    m_registry = std::make_unique<NginxServer>(registryRoot, QHostAddress("127.0.0.40"), 443);
    m_registry->SetListenParameters("ssl");
    m_registry->SetServerDirectives("        ssl_certificate " + (d + "/srv.crt").toUtf8() +
                                    ";\n        ssl_certificate_key " + (d + "/srv.key").toUtf8() +
                                    ";\n"
                                    "        default_type application/rdap+json;\n"
                                    "        location = /rdap/domain/limited.info { return 429; }\n"
                                    "        location = /rdap/domain/broken.info { return 500 "
                                    "'{\"errorCode\":500,\"title\":\"Internal Server "
                                    "Error\"}'; }\n"
                                    "        location = /rdap/domain/downgrade.info { return 302 "
                                    "http://rdap.identitydigital.services/rdap/domain/taken.info; }\n"
                                    "        location = /rdap/domain/moved.info { return 301 "
                                    "https://rdap.identitydigital.services/rdap/domain/taken.info; }\n"
                                    "        location = /rdap/domain/slow.info { limit_rate 100; }\n");
    QVERIFY2(m_registry->Start(), qPrintable(m_registry->ErrorText()));

    const QString registrarRoot = d + "/registrar";
    QVERIFY(writeFile(registrarRoot + "/rdap/domain/taken.info",
                      readFile(TestPaths::Fixture("rdap/afnic.fr.json"))));
    m_registrar = std::make_unique<NginxServer>(registrarRoot, QHostAddress("127.0.0.41"), 443);
    m_registrar->SetListenParameters("ssl");
    m_registrar->SetServerDirectives("        ssl_certificate " + (d + "/srv.crt").toUtf8() +
                                     ";\n        ssl_certificate_key " + (d + "/srv.key").toUtf8() +
                                     ";\n        default_type application/rdap+json;\n");
    QVERIFY2(m_registrar->Start(), qPrintable(m_registrar->ErrorText()));

    m_untrusted = std::make_unique<NginxServer>(registrarRoot, QHostAddress("127.0.0.42"), 443);
    m_untrusted->SetListenParameters("ssl");
    m_untrusted->SetServerDirectives("        ssl_certificate " + (d + "/bad.crt").toUtf8() +
                                     ";\n        ssl_certificate_key " + (d + "/bad.key").toUtf8() + ";\n");
    QVERIFY2(m_untrusted->Start(), qPrintable(m_untrusted->ErrorText()));

    // The shipped table's info entry: no port-43 server, the registry's RDAP service.
    for (const QByteArray &line : readFile(TestPaths::SourceDir() + "/data/domains42.tlr").split('\n'))
        if (line.startsWith("info\t"))
            m_infoLine = line.trimmed();
    const QList<QByteArray> fields = m_infoLine.split('\t');
    QCOMPARE(fields.size(), 5);
    QVERIFY(fields.at(1).isEmpty());
    QCOMPARE(fields.at(4), kRegistryBase);
}

QByteArray TestRdapE2e::table() const {
    return "#1\r\n" + m_infoLine +
           "\r\n"
           "test\t\t\thttp://reg.test/\thttps://rdap.untrusted.test/\r\n"
           "xyz\twhois.nic.xyz\tDOMAIN NOT FOUND\thttp://reg.test/\t" +
           kRegistryBase + "\r\n";
}

QStringList TestRdapE2e::runBatch(BatchKit &kit, const QStringList &names) {
    for (const QString &name : names)
        kit.Add(name, 3);
    QSignalSpy finished(&kit.search, &DomainSearch::RunFinished);
    kit.search.Engine().Command1_Click();
    // A run whose rows all settle without a query ends within the click.
    if (finished.isEmpty() && !finished.wait(20000))
        return {};
    return kit.Results();
}

void TestRdapE2e::batchChecksOverRdap() {
    BatchKit kit(table());
    BatchSearch::Options options = QuickRetries(kit.search.Engine().GetOptions());
    options.rdap.timeLimitMs = 1500; // the slow server's body needs minutes
    kit.search.Engine().SetOptions(options);
    const int before = int(m_registry->Requests().size());

    const QStringList names{"free.info",  "taken.info", "limited.info", "broken.info", "downgrade.info",
                            "moved.info", "slow.info",  "huge.info",    "a.test",      "other.info"};
    const QStringList results = runBatch(kit, names);
    QCOMPARE(kit.Names(), names);
    QCOMPARE(results,
             (QStringList{"Yes", "No", "Error", "Error", "Error", "No", "Error", "Error", "Error", "Yes"}));
    QVERIFY2(kit.prompter.Messages().isEmpty(), "no message: a failed RDAP row never ends the run");
    QVERIFY(kit.errors.calls.isEmpty());

    // Why each row has no verdict, as its tool tip and the status log give it.
    const auto reason = [&](int row) { return kit.search.Model().Row(row).errorReason; };
    QVERIFY2(reason(2).contains("HTTP 429"), qPrintable(reason(2)));
    QVERIFY2(reason(3).contains("HTTP 500: Internal Server Error"), qPrintable(reason(3)));
    QVERIFY2(reason(4).contains("leaves https"), qPrintable(reason(4)));
    QVERIFY2(reason(6).contains("within 1.5 seconds"), qPrintable(reason(6)));
    QVERIFY2(reason(7).contains("larger than 2097152 bytes"), qPrintable(reason(7)));
    QVERIFY2(!reason(8).isEmpty(), "the TLS failure is named");

    // The registry saw each .info query once, the redirect's target too; nothing
    // was asked over plain http, and the untrusted server got no request.
    // nginx logs a request when it ends it: the abandoned slow one may come later
    // and is left out.
    const auto answered = [&] {
        QStringList lines;
        for (const NginxServer::Request &request : m_registry->Requests().mid(before))
            if (!request.requestLine.contains("slow.info"))
                lines.append(QString::fromLatin1(request.requestLine));
        lines.sort();
        return lines;
    };
    QTRY_COMPARE_WITH_TIMEOUT(answered().size(), 12, 5000);
    QCOMPARE(answered(),
             (QStringList{"GET /rdap/domain/broken.info HTTP/1.1", "GET /rdap/domain/downgrade.info HTTP/1.1",
                          "GET /rdap/domain/free.info HTTP/1.1", "GET /rdap/domain/huge.info HTTP/1.1",
                          // 429: the service is paused and asked again, four tries in all
                          "GET /rdap/domain/limited.info HTTP/1.1", "GET /rdap/domain/limited.info HTTP/1.1",
                          "GET /rdap/domain/limited.info HTTP/1.1", "GET /rdap/domain/limited.info HTTP/1.1",
                          "GET /rdap/domain/moved.info HTTP/1.1",
                          "GET /rdap/domain/other.info HTTP/1.1", "GET /rdap/domain/taken.info HTTP/1.1",
                          "GET /rdap/domain/taken.info HTTP/1.1"}));
    QVERIFY(m_untrusted->Requests().isEmpty());

    // Five at a time, on the five places of the WHOIS sockets.
    int sent = 0;
    for (const QString &line : kit.LogTexts()) {
        if (!line.startsWith("Sent RDAP query "))
            continue;
        ++sent;
        const int socket = line.section(' ', -1).chopped(1).toInt();
        QVERIFY2(socket >= 0 && socket < BatchSearch::kSockets, qPrintable(line));
    }
    QCOMPARE(sent, names.size() + 3); // limited.info was asked four times
    QVERIFY(kit.LogTexts().contains("Domain search completed."));
    // Error rows stay unsearched: the next run asks them again.
    QVERIFY(!kit.search.Model().Row(2).Searched());
    QVERIFY(kit.search.Model().Row(0).Searched());
}

// xyz's port-43 server cannot be found here: the server is given up at its first
// failure, and its rows are judged by the extension's RDAP service instead.
void TestRdapE2e::deadPort43ServerSendsItsRowsToRdap() {
    BatchKit kit(table());
    QCOMPARE(runBatch(kit, {"free.xyz", "taken.xyz", "other.xyz"}), (QStringList{"Yes", "No", "Yes"}));
    QVERIFY(kit.prompter.Messages().isEmpty());
    for (qint32 row = 0; row < 3; ++row) {
        QCOMPARE(kit.search.Model().Row(row).result.way, RowResult::Way::Rdap);
        QVERIFY(kit.search.Model().Row(row).Searched());
    }
    const QStringList log = kit.LogTexts();
    QVERIFY2(!log.filter(QRegularExpression("^Giving up whois.nic.xyz: server not answering")).isEmpty(),
             qPrintable(log.join('\n')));
    QVERIFY(log.contains("taken.xyz judged by RDAP: No"));
}

void TestRdapE2e::useRdapSetting() {
    {
        // 0: never. The info entry has no port-43 server: no verdict, nothing asked.
        BatchKit kit(table());
        kit.servers.UseRdap = ServerSettings::RdapUse::Never;
        QCOMPARE(runBatch(kit, {"unasked.info"}), QStringList{"Error"});
        QVERIFY2(kit.search.Model().Row(0).errorReason.contains("RDAP is switched off"),
                 qPrintable(kit.search.Model().Row(0).errorReason));
        QTest::qWait(200);
        for (const NginxServer::Request &request : m_registry->Requests())
            QVERIFY(!request.requestLine.contains("unasked"));
    }
    {
        // 2: always where available. xyz has a port-43 server (unreachable here), yet
        // RDAP is asked; a port-43 query would have ended the run with a message.
        BatchKit kit(table());
        kit.servers.UseRdap = ServerSettings::RdapUse::Always;
        QCOMPARE(runBatch(kit, {"free.xyz", "taken.info"}), (QStringList{"Yes", "No"}));
        QVERIFY(kit.prompter.Messages().isEmpty());
    }
}

void TestRdapE2e::lookupFollowsRegistrarLink() {
    ExtensionTable extensions;
    extensions.LoadText(table());
    StatusLog log;
    SharedState shared;
    platform::ScriptedPrompter prompter;
    ServerSettings servers;
    DomainLookup lookup(extensions, servers, shared, log, prompter, {});
    const int registrarBefore = int(m_registrar->Requests().size());

    DomainLookupState &state = lookup.State();
    state.boxes.name = "taken";
    state.boxes.chosen = int(state.boxes.extensions.indexOf(".info"));
    QVERIFY(state.boxes.chosen >= 0);
    QSignalSpy ended(&lookup, &DomainLookup::LookupEnded);
    lookup.cmdSearch_Click();
    QVERIFY(ended.wait(10000));
    QVERIFY(prompter.Messages().isEmpty());

    const QByteArray result = state.result;
    QVERIFY2(result.startsWith("Domain Name: taken.info\r\n"), result.constData());
    QVERIFY(result.contains("Registrar: CentralNic Ltd\r\nRegistrar IANA ID: 9999\r\n"));
    QVERIFY(result.contains("\r\n\r\nRegistrar's RDAP answer (" + kRegistrarRecord +
                            "):\r\nDomain Name: afnic.fr\r\n"));
    QVERIFY(result.contains("Registrar URL: https://www.afnic.fr\r\n"));
    // The raw JSON on request: the registry's answer as received, then the registrar's.
    QVERIFY(state.rdapJson.startsWith(m_registryAnswer));
    QVERIFY(state.rdapJson.endsWith(readFile(TestPaths::Fixture("rdap/afnic.fr.json"))));
    QCOMPARE(lookup.LastRdapOutcome().registryJson, m_registryAnswer);

    // The link was followed once.
    QVERIFY(m_registrar->WaitForRequests(registrarBefore + 1));
    QTest::qWait(100);
    QCOMPARE(m_registrar->Requests().size(), registrarBefore + 1);
    QCOMPARE(m_registrar->Requests().last().requestLine, "GET /rdap/domain/taken.info HTTP/1.1");
    QVERIFY(log.Lines().join('\n').contains("Following the registrar's RDAP link " + kRegistrarRecord + "."));

    // A free name: the 404 reads as not registered.
    state.boxes.name = "free";
    state.boxes.chosen = int(state.boxes.extensions.indexOf(".info"));
    state.caption = "&Search"; // the tab is not shown: the engine left "Search"
    lookup.cmdSearch_Click();
    QVERIFY(ended.wait(10000));
    QCOMPARE(state.result, DomainLookup::NotRegisteredText().toLatin1());
}

void TestRdapE2e::lookupWithoutVerdict() {
    ExtensionTable extensions;
    extensions.LoadText(table());
    StatusLog log;
    SharedState shared;
    platform::ScriptedPrompter prompter;
    ServerSettings servers;
    DomainLookup lookup(extensions, servers, shared, log, prompter, {});
    DomainLookupState &state = lookup.State();
    QSignalSpy ended(&lookup, &DomainLookup::LookupEnded);
    // A rate limit, a server error, a refused redirect and an untrusted certificate
    // end with a message; none reads as "not registered".
    for (const char *typed : {"limited.info", "broken.info", "downgrade.info", "x.test"}) {
        prompter.Clear();
        state.boxes.name = QString::fromLatin1(typed);
        state.caption = "&Search";
        lookup.cmdSearch_Click();
        QVERIFY(ended.wait(10000));
        QCOMPARE(prompter.Messages().size(), 1);
        QVERIFY2(
            prompter.Messages().first().text.startsWith("The RDAP server gave no answer about the name."),
            qPrintable(prompter.Messages().first().text));
        QVERIFY(state.result != DomainLookup::NotRegisteredText().toLatin1());
        QCOMPARE(state.caption, "&Search");
        QVERIFY(state.boxesEnabled);
    }
}

void TestRdapE2e::cliWhoisAndCheck() {
    QTemporaryDir data;
    QVERIFY(writeFile(data.path() + "/domains42.tlr", table()));

    const CliRun readable = RunCli({"whois", "--data-dir", data.path(), "--rdap", "taken", ".info"});
    QCOMPARE(readable.exitCode, 0);
    QVERIFY2(readable.out.startsWith("Domain Name: taken.info\n"), readable.out.constData());
    QVERIFY(readable.out.contains("\nRegistrar's RDAP answer (" + kRegistrarRecord + "):\n"));

    const CliRun json =
        RunCli({"whois", "--data-dir", data.path(), "--rdap", "--json", "taken.info", ".info"});
    QCOMPARE(json.exitCode, 0);
    QCOMPARE(json.out, m_registryAnswer);

    // --rdap asks RDAP where port 43 would be asked otherwise (xyz), and refuses an
    // extension without an RDAP service (com goes to the registry's port 43).
    const CliRun free = RunCli({"whois", "--data-dir", data.path(), "--rdap", "free.xyz", ".xyz"});
    QCOMPARE(free.exitCode, 0);
    QCOMPARE(free.out, "The domain is not registered.\n");
    const CliRun com = RunCli({"whois", "--data-dir", data.path(), "--rdap", "example.com"});
    QCOMPARE(com.exitCode, 1);
    QVERIFY2(com.err.contains("no RDAP service"), com.err.constData());
    // Without --rdap, --json is the port-43 lookup's own object, not an RDAP answer.
    const CliRun whoisJson = RunCli({"whois", "--data-dir", data.path(), "--json", "free.xyz", ".xyz"});
    QVERIFY2(!whoisJson.out.contains("\"objectClassName\""), whoisJson.out.constData());
    QVERIFY2(whoisJson.out.startsWith("{"), whoisJson.out.constData());

    const CliRun check =
        RunCli({"check", "--data-dir", data.path(), "--rdap", "free.xyz", "taken.info", "limited.info"});
    QCOMPARE(check.exitCode, 1); // a row without a verdict
    QCOMPARE(check.out, "free.xyz\tYes\ntaken.info\tNo\nlimited.info\tError\n");
}

QTEST_GUILESS_MAIN(TestRdapE2e)
#include "tst_rdap_e2e.moc"
