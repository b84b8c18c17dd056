#pragma once

#include "main/vendor/ReplyReader.h"
#include "platform/Winsock.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// One fetch of a file from the vendor web server: one socket, one request, one reply
// read as HTTP/1.1, complete when its body has the announced length and taken at most
// once per connection. A reply the server ends sooner is not whole and is refused. A
// new connection starts from an empty reply.
class LengthFetch final : public QObject {
    Q_OBJECT
public:

    LengthFetch(QString path, QString host, QObject *parent = nullptr);

    // Starts a connection; a connection under way is dropped first.
    void Connect();
    void Close() { m_socket.Close(); }
    const QByteArray &Reply() const { return m_reply; }
    qint64 Length() const { return m_reader.AnnouncedLength(); }
    QString Problem() const { return m_problem; }
    const QString &Path() const { return m_path; }
    platform::Winsock &Socket() { return m_socket; }

signals:
    void Connected();
    // The body has its announced length; the socket is closed.
    void ReplyComplete(const QByteArray &body);
    // Not a 200 reply with a length, too long, or ended before it was whole: dropped
    // without processing. Problem() says why.
    void ReplyRefused(const QString &problem);
    void Error(int number, const QString &description);

private:
    void onConnected();
    void onDataArrival(qint64 bytesTotal);
    void onClosed();
    void complete();
    void refuse(const QString &problem);

    QString m_path;
    QString m_host;
    platform::Winsock m_socket;
    QByteArray m_reply;
    HttpReplyReader m_reader;
    QString m_problem;
    bool m_done = false;
};
