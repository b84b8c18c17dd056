/*
 * Runs a real nginx as a child process and reads back from its access log what it was asked.
 * Start() writes a configuration into the temporary folder, launches nginx there and polls the
 * port until a connection succeeds; on failure it leaves the reason in m_error. Requests() parses
 * the log afresh on each call, and WaitForRequests() repeats that until enough lines have come.
 * The log lives in the temporary folder, so it can still be read after Stop(), until the object is
 * destroyed.
 */
#include "tests/support/NginxServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

namespace {

QString nginxProgram() {
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("nginx"));
    if (!onPath.isEmpty())
        return onPath;
    // The sbin folders are often absent from an ordinary user's PATH. The result is empty when
    // nginx is in neither place.
    return QStandardPaths::findExecutable(QStringLiteral("nginx"),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
}

// What "nginx -V" says it was built with: temporary-path directives of modules left
// out would be refused, and those of modules built in must be moved out of /var.
QByteArray buildOptions(const QString &program) {
    QProcess probe;
    // nginx prints its -V text on stderr, so the channels are merged for readAll() to see it.
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(program, {QStringLiteral("-V")});
    probe.waitForFinished(5000);
    return probe.readAll();
}

// nginx writes bytes outside printable ASCII, '"' and '\' in log fields as \xHH.
QByteArray unescapeLogField(const QByteArray &field) {
    QByteArray out;
    // The four characters \x22 become one '"', and i skips the three extra ones. A real backslash
    // is logged as \x5C, so decoding in a single pass cannot mistake it for the start of another
    // escape.
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field.at(i) == '\\' && i + 3 < field.size() && field.at(i + 1) == 'x') {
            bool ok = false;
            const int value = field.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(field.at(i));
    }
    return out;
}

QByteArray quoted(const QString &path) {
    // The quotes keep a path with spaces as a single directive argument.
    return '"' + path.toUtf8() + '"';
}

} // namespace

NginxServer::NginxServer(QString rootDir, QHostAddress address, quint16 port)
    : m_rootDir(std::move(rootDir)), m_address(std::move(address)), m_port(port) {}

NginxServer::~NginxServer() {
    Stop();
}

QByteArray NginxServer::configuration() const {
    const QByteArray options = buildOptions(nginxProgram());
    QByteArray temps = "    client_body_temp_path " + quoted(file("body")) + ";\n";
    // A directive is written unless the build options name its module as left out, such as
    // --without-http_proxy_module. If the probe gave no output, all four are written.
    for (const char *module : {"proxy", "fastcgi", "uwsgi", "scgi"}) {
        if (!options.contains("--without-http_" + QByteArray(module) + "_module"))
            temps += "    " + QByteArray(module) + "_temp_path " + quoted(file(QString::fromLatin1(module))) +
                     ";\n";
    }
    // An IPv6 address needs brackets to keep its colons apart from the port's, as in [::1]:80.
    const QByteArray listen = m_address.protocol() == QAbstractSocket::IPv6Protocol
                                  ? '[' + m_address.toString().toLatin1() + ']'
                                  : m_address.toString().toLatin1();
    // "user root" keeps nginx from handing its temporary folders to "nobody", a user
    // that a test's user namespace does not map. It is ignored when not run as root.
    return "user root root;\n"
           "pid " +
           quoted(file("nginx.pid")) +
           ";\n"
           "error_log " +
           quoted(file("error.log")) +
           " notice;\n"
           "events { worker_connections 64; }\n"
           "http {\n"
           "    log_format tarnlook_test escape=default '$status\\t$request\\t$http_host';\n"
           "    access_log " +
           quoted(file("access.log")) + " tarnlook_test;\n" + temps +
           "    default_type application/octet-stream;\n"
           "    keepalive_timeout 600s;\n"
           "    server {\n"
           "        listen " +
           listen + ":" + QByteArray::number(m_port) +
           (m_listenParameters.isEmpty() ? QByteArray() : ' ' + m_listenParameters) +
           ";\n"
           "        server_name localhost;\n"
           "        root " +
           quoted(m_rootDir) + ";\n" + m_serverDirectives +
           "\n    }\n"
           "}\n";
}

bool NginxServer::Start() {
    m_error.clear();
    const QString program = nginxProgram();
    if (program.isEmpty()) {
        m_error = QStringLiteral("nginx is not installed");
        return false;
    }
    if (!m_workDir.isValid()) {
        m_error = QStringLiteral("no temporary folder for nginx");
        return false;
    }
    QFile conf(file(QStringLiteral("nginx.conf")));
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate) || conf.write(configuration()) < 0) {
        m_error = QStringLiteral("cannot write ") + conf.fileName();
        return false;
    }
    // Closing flushes the buffered text to disk, which must happen before nginx reads the file.
    conf.close();

    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // With no daemon and no master process, the process held in m_process is the one that serves,
    // so Stop() ends the server itself and leaves no workers behind.
    m_process.start(program, {QStringLiteral("-p"), m_workDir.path(), QStringLiteral("-c"), conf.fileName(),
                              QStringLiteral("-e"), file(QStringLiteral("error.log")), QStringLiteral("-g"),
                              QStringLiteral("daemon off; master_process off;")});
    if (!m_process.waitForStarted(5000)) {
        m_error = QStringLiteral("nginx did not start: ") + m_process.errorString();
        return false;
    }

    // Ready once it accepts a connection; a configuration error ends the process.
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (m_process.state() != QProcess::Running)
            break;
        // The probe sends no request before it is dropped, so it adds nothing for Requests() to
        // report.
        QTcpSocket probe;
        probe.connectToHost(m_address, m_port);
        if (probe.waitForConnected(200)) {
            probe.abort();
            return true;
        }
        QThread::msleep(50);
    }
    // A short wait lets a process that is just exiting deliver its last output. That output and
    // the error log are read before Stop(), so m_error holds nginx's own words.
    m_process.waitForFinished(100);
    QFile errorLog(file(QStringLiteral("error.log")));
    errorLog.open(QIODevice::ReadOnly);
    m_error = QStringLiteral("nginx is not listening: ") + QString::fromUtf8(m_process.readAll()) +
              QString::fromUtf8(errorLog.readAll());
    Stop();
    return false;
}

void NginxServer::Stop() {
    // Makes a repeated call harmless, such as the destructor's after a test has already stopped
    // the server.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QList<NginxServer::Request> NginxServer::Requests() const {
    QList<Request> requests;
    QFile log(file(QStringLiteral("access.log")));
    if (!log.open(QIODevice::ReadOnly))
        return requests;
    // Fields are split before they are unescaped: nginx logs a tab inside a field as \x09, so a
    // raw tab can only be a separator. The line "404\tGET /x HTTP/1.1\t-" gives status 404 and an
    // empty host. The empty piece after the last newline has one field and is skipped.
    for (const QByteArray &line : log.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 3)
            continue;
        const QByteArray host = fields.at(2) == "-" ? QByteArray() : unescapeLogField(fields.at(2));
        requests.append({fields.at(0).toInt(), unescapeLogField(fields.at(1)), host});
    }
    return requests;
}

bool NginxServer::WaitForRequests(int count, int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    // Succeeds with count or more requests, counting all those logged since the log began, not
    // just since this call. qWait keeps the event loop running, so a client living in the test can
    // go on sending.
    while (Requests().size() < count) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}
