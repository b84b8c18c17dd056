// RDAP over real TLS: nginx serves the registry's and a registrar's RDAP answers on
// port 443 inside the test's namespace, with certificates of a test authority made
// here and trusted only inside the namespace (its bundle is bind-mounted over
// /etc/ssl/certs). A third server presents a certificate no one trusts; a fourth
// serves the com and net registry's RDAP answers, and a server of the test's own
// breaks its 404 answers off.
#include "main/lookup/DomainLookup.h"
#include "tests/support/BatchTestKit.h"
#include "tests/support/CliRun.h"
#include "tests/support/FakeWhoisServer.h"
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
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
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

// The com/net registry's answer for a taken name: the registry answer renamed.
QByteArray verisignAnswer(const QByteArray &registryAnswer, const QString &name) {
    QJsonObject top = QJsonDocument::fromJson(registryAnswer).object();
    top.insert("ldhName", name);
    top.remove("links");
    return QJsonDocument(top).toJson();
}

// An RDAP server whose 404 answers break off: the name asked says how. "closed.cut"
// announces a longer body than it sends and ends the TLS session properly
// (close_notify); "dropped.cut" does the same and drops the connection without it;
// "html.cut" sends a whole 404 whose body is a web page, not JSON.
class CuttingRdapServer final : public QSslServer {
public:
    explicit CuttingRdapServer(const QSslConfiguration &tls) {
        setSslConfiguration(tls);
        connect(this, &QSslServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this,
                        [this, socket] { answer(static_cast<QSslSocket *>(socket)); });
        });
    }
    QStringList asked;

private:
    void answer(QSslSocket *socket) {
        QByteArray &request = m_requests[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QByteArray path = request.split(' ').value(1);
        asked.append(QString::fromLatin1(path));
        const QByteArray part = "{\"errorCode\":404,\"title\":\"Not";
        if (path.endsWith("/html.cut")) {
            const QByteArray page = "<html><body><h1>404 Not Found</h1></body></html>";
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: " +
                          QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
            socket->disconnectFromHost();
            return;
        }
        socket->write(
            "HTTP/1.1 404 Not Found\r\nContent-Type: application/rdap+json\r\nContent-Length: 200\r\n\r\n" +
            part);
        socket->flush();
        if (path.endsWith("/dropped.cut"))
            socket->abort();
        else
            socket->disconnectFromHost();
    }
    QHash<QSslSocket *, QByteArray> m_requests;
};

// A port-43 answer whose wording no marker and no registered rule of the table knows.
const QByteArray kChangedWording = "The name you asked for is not in our records.\n";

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
    void comAndNetOverRdap();
    void secondOpinionInLookup_data();
    void secondOpinionInLookup();
    void cutShort404IsNoVerdict_data();
    void cutShort404IsNoVerdict();

private:
    QByteArray table() const;
    QStringList runBatch(BatchKit &kit, const QStringList &names);

    QTemporaryDir m_dir;
    std::unique_ptr<NginxServer> m_registry, m_registrar, m_untrusted, m_verisign;
    std::unique_ptr<CuttingRdapServer> m_cutting;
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
                      "subjectAltName=DNS:rdap.identitydigital.services,DNS:rdap.registrar.test,"
                      "DNS:rdap.verisign.com,DNS:rdap.cutshort.test\n"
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
    // A name not registered: 404 with the error object an RDAP server sends.
    const QByteArray notFound = "{\"errorCode\":404,\"title\":\"Not Found\"}";
    const QByteArray notFoundPage = "        error_page 404 /404.json;\n";
    QVERIFY(writeFile(registryRoot + "/404.json", notFound));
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
                                    "        default_type application/rdap+json;\n" +
                                    notFoundPage +
                                    "        location = /rdap/domain/limited.info { return 429; }\n"
                                    "        location = /rdap/domain/broken.xyz { return 500 "
                                    "'{\"errorCode\":500,\"title\":\"Internal Server "
                                    "Error\"}'; }\n"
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

    const QString verisignRoot = d + "/verisign";
    QVERIFY(writeFile(verisignRoot + "/404.json", notFound));
    QVERIFY(
        writeFile(verisignRoot + "/com/v1/domain/taken.com", verisignAnswer(m_registryAnswer, "TAKEN.COM")));
    QVERIFY(
        writeFile(verisignRoot + "/net/v1/domain/taken.net", verisignAnswer(m_registryAnswer, "TAKEN.NET")));
    m_verisign = std::make_unique<NginxServer>(verisignRoot, QHostAddress("127.0.0.43"), 443);
    m_verisign->SetListenParameters("ssl");
    m_verisign->SetServerDirectives("        ssl_certificate " + (d + "/srv.crt").toUtf8() +
                                    ";\n        ssl_certificate_key " + (d + "/srv.key").toUtf8() +
                                    ";\n        default_type application/rdap+json;\n" + notFoundPage);
    QVERIFY2(m_verisign->Start(), qPrintable(m_verisign->ErrorText()));

    // The test's own TLS server, with the key in the form Qt reads.
    QVERIFY(openssl({"ec", "-in", "srv.key", "-out", "srv-ec.key"}, d));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(readFile(d + "/srv.crt")));
    tls.setPrivateKey(QSslKey(readFile(d + "/srv-ec.key"), QSsl::Ec));
    QVERIFY(!tls.privateKey().isNull());
    m_cutting = std::make_unique<CuttingRdapServer>(tls);
    QVERIFY(m_cutting->listen(QHostAddress("127.0.0.44"), 443));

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
           kRegistryBase +
           "\r\n"
           "cut\t\t\thttp://reg.test/\thttps://rdap.cutshort.test/\r\n";
}

QStringList TestRdapE2e::runBatch(BatchKit &kit, const QStringList &names) {
    for (const QString &name : names)
        kit.Add(name, 3);
    QSignalSpy finished(&kit.search, &DomainSearch::RunFinished);
    kit.search.Engine().StartOrStop();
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
    // Qt's HTTP client may send a request again on a fresh connection when the server
    // closed the kept-alive one under it (seen on a loaded machine): the lines are
    // compared without repeats, and the 429 tries are counted.
    const auto distinct = [&] {
        QStringList lines = answered();
        lines.removeDuplicates();
        return lines;
    };
    const QString limited = QStringLiteral("GET /rdap/domain/limited.info HTTP/1.1");
    QTRY_VERIFY_WITH_TIMEOUT(distinct().size() == 8 && answered().count(limited) >= 4, 5000);
    QCOMPARE(distinct(),
             (QStringList{"GET /rdap/domain/broken.info HTTP/1.1", "GET /rdap/domain/downgrade.info HTTP/1.1",
                          "GET /rdap/domain/free.info HTTP/1.1", "GET /rdap/domain/huge.info HTTP/1.1",
                          limited, "GET /rdap/domain/moved.info HTTP/1.1",
                          "GET /rdap/domain/other.info HTTP/1.1", "GET /rdap/domain/taken.info HTTP/1.1"}));
    // 429: the service is paused and asked again, four tries in all.
    QCOMPARE(kit.LogTexts()
                 .filter("Sent RDAP query https://rdap.identitydigital.services/rdap/domain/limited.info")
                 .size(),
             4);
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
    QSignalSpy ended(&lookup, &DomainLookup::Finished);
    lookup.Start(lookup.State().boxes);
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
    lookup.Start(lookup.State().boxes);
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
    QSignalSpy ended(&lookup, &DomainLookup::Finished);
    // A rate limit, a server error, a refused redirect and an untrusted certificate
    // end with a message; none reads as "not registered".
    for (const char *typed : {"limited.info", "broken.info", "downgrade.info", "x.test"}) {
        prompter.Clear();
        state.boxes.name = QString::fromLatin1(typed);
        lookup.Start(lookup.State().boxes);
        QVERIFY(ended.wait(10000));
        QCOMPARE(prompter.Messages().size(), 1);
        QVERIFY2(
            prompter.Messages().first().text.startsWith("The RDAP server gave no answer about the name."),
            qPrintable(prompter.Messages().first().text));
        QVERIFY(state.result != DomainLookup::NotRegisteredText().toLatin1());
        QVERIFY(lookup.Phase() == EnginePhase::Idle);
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
    // extension without an RDAP service (de is not in this table's RDAP column).
    const CliRun free = RunCli({"whois", "--data-dir", data.path(), "--rdap", "free.xyz", ".xyz"});
    QCOMPARE(free.exitCode, 0);
    QCOMPARE(free.out, "The domain is not registered.\n");
    QVERIFY(writeFile(data.path() + "/domains42.tlr",
                      table() + "de\twhois.denic.de\tStatus: free\thttp://reg.test/\r\n"));
    const CliRun de = RunCli({"whois", "--data-dir", data.path(), "--rdap", "example.de", ".com"});
    QCOMPARE(de.exitCode, 1);
    QVERIFY2(de.err.contains("no RDAP service"), de.err.constData());
    // Without --rdap, --json is the port-43 lookup's own object, not an RDAP answer.
    const CliRun whoisJson = RunCli({"whois", "--data-dir", data.path(), "--json", "free.xyz", ".xyz"});
    QVERIFY2(!whoisJson.out.contains("\"objectClassName\""), whoisJson.out.constData());
    QVERIFY2(whoisJson.out.startsWith("{"), whoisJson.out.constData());

    const CliRun check =
        RunCli({"check", "--data-dir", data.path(), "--rdap", "free.xyz", "taken.info", "limited.info"});
    QCOMPARE(check.exitCode, 1); // a row without a verdict
    QCOMPARE(check.out, "free.xyz\tYes\ntaken.info\tNo\nlimited.info\tError\n");
}

// com and net have the registry's RDAP service (IANA's bootstrap file): whois --rdap,
// check --rdap and UseRdap 2 ask it as they ask any other extension's.
void TestRdapE2e::comAndNetOverRdap() {
    QTemporaryDir data;
    QVERIFY(writeFile(data.path() + "/domains42.tlr", table()));
    const int before = int(m_verisign->Requests().size());

    const CliRun taken = RunCli({"whois", "--data-dir", data.path(), "--rdap", "taken.com"});
    QCOMPARE(taken.exitCode, 0);
    QVERIFY2(taken.out.startsWith("Domain Name: TAKEN.COM\n"), taken.out.constData());
    const CliRun free = RunCli({"whois", "--data-dir", data.path(), "--rdap", "--json", "free", ".net"});
    QCOMPARE(free.exitCode, 0);
    QVERIFY2(free.out.contains("\"errorCode\":404"), free.out.constData());
    const CliRun freeText = RunCli({"whois", "--data-dir", data.path(), "--rdap", "free.net"});
    QCOMPARE(freeText.out, "The domain is not registered.\n");
    const CliRun check =
        RunCli({"check", "--data-dir", data.path(), "--rdap", "free.com", "taken.net", "TAKEN.COM"});
    QCOMPARE(check.exitCode, 0);
    QCOMPARE(check.out, "free.com\tYes\ntaken.net\tNo\ntaken.com\tNo\n");

    // UseRdap 2 in the window's lookup: the verdict comes by RDAP, with no port-43 query.
    ExtensionTable extensions;
    extensions.LoadText(table());
    StatusLog log;
    SharedState shared;
    platform::ScriptedPrompter prompter;
    ServerSettings servers;
    servers.UseRdap = ServerSettings::RdapUse::Always;
    DomainLookup lookup(extensions, servers, shared, log, prompter, {});
    lookup.State().boxes.name = "free";
    lookup.State().boxes.chosen = int(lookup.State().boxes.extensions.indexOf(".com"));
    QSignalSpy ended(&lookup, &DomainLookup::Finished);
    lookup.Start(lookup.State().boxes);
    QVERIFY(ended.wait(10000));
    QCOMPARE(lookup.State().result, DomainLookup::NotRegisteredText().toLatin1());
    QCOMPARE(lookup.Verdict().Text(), "not registered");
    QCOMPARE(lookup.Verdict().WayText(), "RDAP");
    // The service asked is the lookup's one answer.
    QCOMPARE(lookup.Answers().size(), 1);
    QCOMPARE(lookup.Answers().at(0).server, servers.RegistryRdapBase("com"));
    QCOMPARE(lookup.Answers().at(0).answer, DomainLookup::NotRegisteredText().toLatin1());
    QCOMPARE(lookup.FirstServerFailure(), QString());

    QVERIFY(m_verisign->WaitForRequests(before + 7));
    QStringList asked;
    for (const NginxServer::Request &request : m_verisign->Requests().mid(before))
        asked.append(QString::fromLatin1(request.requestLine));
    asked.sort();
    QCOMPARE(asked,
             (QStringList{"GET /com/v1/domain/free.com HTTP/1.1", "GET /com/v1/domain/free.com HTTP/1.1",
                          "GET /com/v1/domain/taken.com HTTP/1.1", "GET /com/v1/domain/taken.com HTTP/1.1",
                          "GET /net/v1/domain/free.net HTTP/1.1", "GET /net/v1/domain/free.net HTTP/1.1",
                          "GET /net/v1/domain/taken.net HTTP/1.1"}));
}

// A port-43 answer that neither the marker nor the registered rule reads is no
// verdict; with UseRdap 1 the extension's RDAP service is asked, and the verdict and
// the log say it came by RDAP. With UseRdap 0, or when RDAP gives no verdict either,
// the answer is shown with its notice. Every server asked has its entry in the
// answers, with what it did when it gave no answer.
void TestRdapE2e::secondOpinionInLookup_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("useRdap");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QByteArray>("resultStart");
    QTest::addColumn<QString>("rdapAsked");   // the RDAP request line, or empty
    QTest::addColumn<QString>("rdapFailure"); // the RDAP entry's failure
    const QByteArray free = DomainLookup::NotRegisteredText().toLatin1();
    QTest::newRow("com, changed wording, RDAP says free")
        << "free"
        << ".com" << kChangedWording << 1 << "not registered"
        << "RDAP" << free << "GET /com/v1/domain/free.com HTTP/1.1"
        << "";
    QTest::newRow("com, changed wording, RDAP says taken")
        << "taken"
        << ".com" << kChangedWording << 1 << "registered"
        << "RDAP" << QByteArray("Domain Name: TAKEN.COM\r\n") << "GET /com/v1/domain/taken.com HTTP/1.1"
        << "";
    QTest::newRow("xyz, changed wording, RDAP says free")
        << "free"
        << ".xyz" << kChangedWording << 1 << "not registered"
        << "RDAP" << free << "GET /rdap/domain/free.xyz HTTP/1.1"
        << "";
    QTest::newRow("xyz, changed wording, RDAP fails too")
        << "broken"
        << ".xyz" << kChangedWording << 1 << ""
        << "" << DomainLookup::InvalidAnswerText() + kChangedWording.trimmed() + "\r\n"
        << "GET /rdap/domain/broken.xyz HTTP/1.1"
        << "The RDAP server answered HTTP 500: Internal Server Error.";
    QTest::newRow("xyz, the marker says free")
        << "free"
        << ".xyz" << QByteArray("DOMAIN NOT FOUND\r\n") << 1 << "not registered"
        << "port 43" << free << ""
        << "";
    QTest::newRow("xyz, the rule says taken")
        << "taken"
        << ".xyz" << QByteArray("Domain Name: TAKEN.XYZ\nCreation Date: 2014-06-02\n") << 1 << "registered"
        << "port 43" << QByteArray("Domain Name: TAKEN.XYZ\r\n") << ""
        << "";
    QTest::newRow("com, changed wording, UseRdap 0")
        << "free"
        << ".com" << kChangedWording << 0 << ""
        << "" << DomainLookup::InvalidAnswerText() + kChangedWording.trimmed() + "\r\n"
        << ""
        << "";
}

void TestRdapE2e::secondOpinionInLookup() {
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QFETCH(QByteArray, answer);
    QFETCH(int, useRdap);
    QFETCH(QString, rdapAsked);
    FakeWhoisServer whois;
    QVERIFY(whois.Listen(QHostAddress(chosen == ".com" ? "127.0.0.2" : "127.0.0.24")));
    FakeWhoisServer::Answer reply;
    reply.text = answer;
    whois.SetDefaultAnswer(reply);
    const int verisignBefore = int(m_verisign->Requests().size());
    const int registryBefore = int(m_registry->Requests().size());

    ExtensionTable extensions;
    extensions.LoadText(table());
    StatusLog log;
    SharedState shared;
    platform::ScriptedPrompter prompter;
    ServerSettings servers;
    servers.UseRdap = ServerSettings::RdapUse(useRdap);
    DomainLookup lookup(extensions, servers, shared, log, prompter, {});
    lookup.State().boxes.name = typed;
    lookup.State().boxes.chosen = int(lookup.State().boxes.extensions.indexOf(chosen));
    QSignalSpy ended(&lookup, &DomainLookup::Finished);
    lookup.Start(lookup.State().boxes);
    QVERIFY(ended.wait(10000));
    QVERIFY(prompter.Messages().isEmpty());
    QCOMPARE(whois.Queries().size(), 1);
    QFETCH(QByteArray, resultStart);
    QVERIFY2(lookup.State().result.startsWith(resultStart), lookup.State().result.constData());
    QTEST(lookup.Verdict().Text(), "verdict");
    QTEST(lookup.Verdict().WayText(), "way");

    // nginx logs a request once it has answered it.
    const auto asked = [&] {
        QStringList lines;
        for (const NginxServer::Request &request : m_verisign->Requests().mid(verisignBefore))
            lines.append(QString::fromLatin1(request.requestLine));
        for (const NginxServer::Request &request : m_registry->Requests().mid(registryBefore))
            lines.append(QString::fromLatin1(request.requestLine));
        return lines;
    };
    QTRY_COMPARE_WITH_TIMEOUT(asked(), rdapAsked.isEmpty() ? QStringList() : QStringList{rdapAsked}, 3000);
    const QStringList lines = log.Lines();
    QCOMPARE(lines.filter("No verdict from port 43 (answer not recognised); asking RDAP.").size(),
             rdapAsked.isEmpty() ? 0 : 1);
    QFETCH(QString, rdapFailure);
    if (!rdapAsked.isEmpty() && rdapFailure.isEmpty())
        QCOMPARE(lines.filter("Verdict by RDAP: " + lookup.Verdict().Text() + ".").size(), 1);
    if (!rdapFailure.isEmpty())
        QCOMPARE(lines.filter("RDAP gave no verdict either: " + rdapFailure).size(), 1);

    // The port-43 server's entry holds its answer; the RDAP service, when asked, has
    // the next one, and its failure is the lookup's.
    const QList<ServerAnswer> &answers = lookup.Answers();
    QCOMPARE(answers.size(), rdapAsked.isEmpty() ? 1 : 2);
    QCOMPARE(QByteArray(answers.first().answer).replace("\r\n", "\n"), answer);
    QCOMPARE(answers.first().failure, QString());
    if (!rdapAsked.isEmpty()) {
        QVERIFY2(answers.last().server.startsWith("https://"), qPrintable(answers.last().server));
        const QString failure = rdapFailure.isEmpty()
                                    ? QString()
                                    : DomainLookup::RdapNoVerdictNotice(answers.last().server, rdapFailure);
        QCOMPARE(answers.last().failure, failure);
        QCOMPARE(lookup.FirstServerFailure(), failure);
    }
}

// A 404 cut short, with or without the TLS session's close_notify, or one whose body
// is no RDAP answer, says nothing about the name: the lookup ends with the RDAP
// message and the batch row reads "Error", never "Yes".
void TestRdapE2e::cutShort404IsNoVerdict_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("cut short, close_notify") << "closed.cut";
    QTest::newRow("cut short, dropped") << "dropped.cut";
    QTest::newRow("whole, but a web page") << "html.cut";
}

void TestRdapE2e::cutShort404IsNoVerdict() {
    QFETCH(QString, name);
    ExtensionTable extensions;
    extensions.LoadText(table());
    StatusLog log;
    SharedState shared;
    platform::ScriptedPrompter prompter;
    ServerSettings servers;
    DomainLookup lookup(extensions, servers, shared, log, prompter, {});
    lookup.State().boxes.name = name;
    QSignalSpy ended(&lookup, &DomainLookup::Finished);
    lookup.Start(lookup.State().boxes);
    QVERIFY(ended.wait(10000));
    QCOMPARE(prompter.Messages().size(), 1);
    QVERIFY2(prompter.Messages().first().text.startsWith("The RDAP server gave no answer about the name."),
             qPrintable(prompter.Messages().first().text));
    QVERIFY(lookup.State().result != DomainLookup::NotRegisteredText().toLatin1());
    QCOMPARE(lookup.Verdict().Text(), QString());

    BatchKit kit(table());
    QCOMPARE(runBatch(kit, {name}), QStringList{"Error"});
    QCOMPARE(m_cutting->asked.count("/domain/" + name), 2);
}

QTEST_GUILESS_MAIN(TestRdapE2e)
#include "tst_rdap_e2e.moc"
