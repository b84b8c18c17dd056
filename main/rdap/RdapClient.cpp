/*
 * Runs one HTTPS GET at a time and reports how it ended through the Finished signal. Get starts
 * the request and its timer; the reply's signals then collect the body, approve redirects and
 * check the size. m_reply marks the request as live, and the handlers return at once when it is
 * null. Both endings, onFinished and fail, gather their result, call release to clear m_reply, and
 * emit last, so a slot may call Get again from within Finished.
 */
#include "main/rdap/RdapClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

bool isHttps(const QUrl &url) {
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

} // namespace

RdapClient::RdapClient(QNetworkAccessManager &network, QObject *parent)
    : QObject(parent), m_network(network) {
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, [this] {
        // Dividing by 1000.0 keeps fractions: 2500 ms reads as 2.5 seconds. Reach::Silent sets
        // this case apart from a server that could not be reached.
        fail(QStringLiteral("The RDAP server did not answer within %1 seconds.")
                 .arg(m_options.timeLimitMs / 1000.0),
             RdapReply::Reach::Silent);
    });
}

RdapClient::~RdapClient() {
    release();
}

void RdapClient::Get(const QUrl &url) {
    release();
    // Captured by the queued report below: a later Get or Abort raises m_requests, so the numbers
    // differ and the report is dropped.
    const quint64 serial = ++m_requests;
    m_body.clear();
    if (!isHttps(url) || url.host().isEmpty()) {
        // Reported from the event loop, as every other ending is.
        RdapReply reply;
        reply.url = url;
        reply.failure = QStringLiteral("Not an https address: %1").arg(url.toString());
        QMetaObject::invokeMethod(
            this,
            [this, reply, serial] {
                if (serial == m_requests) // not abandoned or replaced since
                    emit Finished(reply);
            },
            Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/rdap+json, application/json;q=0.9");
    // Under this policy Qt waits at each redirect until redirectAllowed is emitted, which
    // onRedirected does after its check; without that signal no redirect would be followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(m_options.maxRedirects);
    // HTTP/2 is offered by ALPN only; plain HTTP/1.1 is what every RDAP server speaks.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QNetworkReply *reply = m_network.get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::redirected, this, &RdapClient::onRedirected);
    connect(reply, &QNetworkReply::readyRead, this, &RdapClient::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &RdapClient::onFinished);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        if (!m_reply)
            return;
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        // Refuses an oversized answer on its declared length alone. With the default limit 2097152
        // bytes pass and 2097153 fail; an answer that declares no length is caught in onReadyRead.
        if (length.isValid() && length.toLongLong() > m_options.maxBodyBytes)
            fail(QStringLiteral("The RDAP answer is larger than %1 bytes.").arg(m_options.maxBodyBytes));
    });
    m_limit.start(m_options.timeLimitMs);
}

void RdapClient::onRedirected(const QUrl &target) {
    if (!m_reply)
        return;
    const QUrl from = m_reply->url();
    if (target.scheme().compare(from.scheme(), Qt::CaseInsensitive) != 0 || !isHttps(target)) {
        fail(QStringLiteral("The RDAP server redirected to %1, which leaves https; not followed.")
                 .arg(target.toString()));
        return;
    }
    emit m_reply->redirectAllowed();
}

void RdapClient::onReadyRead() {
    if (!m_reply)
        return;
    m_body += m_reply->readAll();
    if (m_body.size() > m_options.maxBodyBytes)
        fail(QStringLiteral("The RDAP answer is larger than %1 bytes.").arg(m_options.maxBodyBytes));
}

void RdapClient::onFinished() {
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_limit.stop();
    // Data may still be buffered when finished arrives, so the size is checked once more after
    // this last read.
    m_body += reply->readAll();
    RdapReply result;
    result.url = reply->url();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (m_body.size() > m_options.maxBodyBytes) {
        result.failure =
            QStringLiteral("The RDAP answer is larger than %1 bytes.").arg(m_options.maxBodyBytes);
    } else if (const QString cut = cutShort(*reply); status.isValid() && !cut.isEmpty()) {
        // A status line with a body that did not arrive whole is no answer: a 404
        // cut short must not read as a free name.
        result.failure = cut;
    } else if (status.isValid() && reply->error() != QNetworkReply::TooManyRedirectsError &&
               reply->error() != QNetworkReply::InsecureRedirectError) {
        // An HTTP status, good or bad, is an answer; the caller judges it.
        result.answered = true;
        result.httpStatus = status.toInt();
        result.body = m_body;
    } else {
        result.failure = reply->errorString();
        // Only failures to reach the server change reach; others, such as a failed TLS handshake,
        // keep the default Reached.
        switch (reply->error()) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::TimeoutError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
            result.reach = RdapReply::Reach::Unreachable;
            break;
        default:
            break;
        }
    }
    release();
    emit Finished(result);
}

QString RdapClient::cutShort(const QNetworkReply &reply) const {
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    // Relies on onFinished having read the last bytes into m_body. With 5000 declared and 3200
    // read, the text says 3200 of 5000 bytes arrived.
    if (length.isValid() && m_body.size() < length.toLongLong())
        return QStringLiteral("The RDAP answer was cut short: %1 of %2 bytes arrived.")
            .arg(m_body.size())
            .arg(length.toLongLong());
    // Errors of the connection itself (a close before the body ended, a broken TLS
    // session, a body that would not decompress), as against an HTTP status.
    const QNetworkReply::NetworkError error = reply.error();
    // Qt numbers connection-level errors below 100 and those for HTTP statuses such as 404 above
    // it, so a complete 404 does not count as cut short.
    const bool transport = (error >= QNetworkReply::ConnectionRefusedError && error < 100) ||
                           error == QNetworkReply::ProtocolFailure;
    if (transport)
        return QStringLiteral("The RDAP answer did not arrive whole: %1").arg(reply.errorString());
    return QString();
}

void RdapClient::fail(const QString &failure, RdapReply::Reach reach) {
    if (!m_reply)
        return;
    RdapReply result;
    result.url = m_reply->url();
    result.failure = failure;
    result.reach = reach;
    release();
    emit Finished(result);
}

void RdapClient::Abort() {
    // Raising the count also cancels the queued report of a refused address, which has no m_reply
    // to release.
    ++m_requests;
    release();
}

void RdapClient::release() {
    m_limit.stop();
    if (QNetworkReply *reply = m_reply) {
        // The order matters: abort can emit finished before it returns, so the pointer is cleared
        // and the signals are cut first; otherwise onFinished would run for an abandoned request.
        // Deletion is deferred because this may be running inside one of the reply's own signals.
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}
