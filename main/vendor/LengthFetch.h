#pragma once

#include "main/vendor/ReplyReader.h"
#include "platform/Winsock.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// One fetch of a file from the vendor web server whose reply is complete at its
// announced length or when the server closes: one socket, one request, one reply,
// processed at most once per connection. A new connection starts from an empty reply.
class LengthFetch final : public QObject {
    Q_OBJECT
public:
    // The most reply text kept, header included; a reply that grows past it is dropped.
    static constexpr qsizetype MaxReplySize = AnnouncedLengthReader::MaxBodyLength + 64 * 1024;

    LengthFetch(QString path, QString host, QObject *parent = nullptr);

    // Starts a connection; a connection under way is dropped first.
    void Connect();
    void Close() { m_socket.Close(); }
    const QByteArray &Reply() const { return m_reply; }
    qint64 Length() const { return m_reader.AnnouncedLength(); }
    const QString &Path() const { return m_path; }
    platform::Winsock &Socket() { return m_socket; }

signals:
    void Connected();
    // The reply is whole (by length or by the server's close); the socket is closed.
    void ReplyComplete(const QByteArray &reply);
    // Not a 200 reply, or too long: dropped without processing.
    void ReplyRefused();
    void Error(int number, const QString &description);

private:
    void onConnected();
    void onDataArrival(qint64 bytesTotal);
    void onClosed();
    void complete();

    QString m_path;
    QString m_host;
    platform::Winsock m_socket;
    QByteArray m_reply;
    AnnouncedLengthReader m_reader;
    bool m_done = false;
};
