#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real nginx serving a folder the test fills, for the program's HTTP clients. It
// runs in the foreground as one process (no workers, no daemon) with every file it
// writes (configuration, pid, error log, access log, temporary folders) in a
// temporary folder of its own. The access log records each request's status, request
// line and Host header, so a test can check exactly what arrived. Inside a test's
// network namespace it binds the real port 80.
class NginxServer final {
public:
    struct Request {
        int status = 0;
        QByteArray requestLine; // as received: "GET /path HTTP/1.1"
        QByteArray host;        // the Host header's value, empty when none came
    };

    explicit NginxServer(QString rootDir, QHostAddress address = QHostAddress(QHostAddress::LocalHost),
                         quint16 port = 80);
    ~NginxServer();
    NginxServer(const NginxServer &) = delete;
    NginxServer &operator=(const NginxServer &) = delete;

    // Directives added to the server block, e.g. "default_type text/plain;" or a
    // location; set before Start().
    void SetServerDirectives(const QByteArray &directives) { m_serverDirectives = directives; }
    // Parameters of the listen directive after the port, e.g. "ssl"; set before Start().
    void SetListenParameters(const QByteArray &parameters) { m_listenParameters = parameters; }

    // Starts nginx and returns once it accepts connections; false with ErrorText() when
    // it could not be started.
    bool Start();
    void Stop();
    QString ErrorText() const { return m_error; }

    QString RootDir() const { return m_rootDir; }
    // Requests nginx has logged, in order (nginx logs a request when it has answered).
    QList<Request> Requests() const;
    bool WaitForRequests(int count, int timeoutMs = 5000) const;

private:
    QByteArray configuration() const;
    QString file(const QString &name) const { return m_workDir.filePath(name); }

    QString m_rootDir;
    QHostAddress m_address;
    quint16 m_port;
    QByteArray m_serverDirectives;
    QByteArray m_listenParameters;
    QTemporaryDir m_workDir;
    QProcess m_process;
    QString m_error;
};
