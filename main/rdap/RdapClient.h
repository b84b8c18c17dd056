#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// How one RDAP request ended: an HTTP answer (any status, with its body), or a
// failure that brought no answer (TLS, connection, time limit, size limit, a refused
// redirect). `url` is where the answer came from after redirects.
struct RdapReply {
    bool answered = false;
    int httpStatus = 0;
    QByteArray body;
    QUrl url;
    QString failure; // why there is no answer
    // Why there is no answer, for callers that pace their requests: the server could
    // not be reached at all, or it did not answer in time.
    enum class Reach { Reached, Unreachable, Silent };
    Reach reach = Reach::Reached;
};

// One RDAP request at a time over HTTPS (RFC 7480, 7481): GET with
// "Accept: application/rdap+json", the system's certificate store, redirects
// followed only to the same scheme (never from https down to http), one time limit
// for the whole request, and bodies larger than the size limit refused. Addresses
// other than https are refused before anything is sent.
class RdapClient final : public QObject {
    Q_OBJECT
public:
    struct Options {
        int timeLimitMs = 15000;
        qint64 maxBodyBytes = 2 * 1024 * 1024;
        int maxRedirects = 5;
    };

    explicit RdapClient(QNetworkAccessManager &network, QObject *parent = nullptr);
    ~RdapClient() override;

    void SetOptions(const Options &options) { m_options = options; }
    const Options &GetOptions() const { return m_options; }

    // Starts a request; one still running is abandoned without a signal.
    void Get(const QUrl &url);
    // Abandons the running request; Finished is not emitted for it.
    void Abort();
    bool Busy() const { return !m_reply.isNull(); }

signals:
    void Finished(const RdapReply &reply);

private:
    void onRedirected(const QUrl &target);
    void onReadyRead();
    void onFinished();
    void fail(const QString &failure, RdapReply::Reach reach = RdapReply::Reach::Reached);
    // Why the finished reply's body is incomplete, or an empty string.
    QString cutShort(const QNetworkReply &reply) const;
    void release();

    QNetworkAccessManager &m_network;
    Options m_options;
    QPointer<QNetworkReply> m_reply;
    QTimer m_limit;
    QByteArray m_body;
    quint64 m_requests = 0; // counts Get and Abort calls, so a stale queued report is dropped
};
