#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>

class QSocketNotifier;

namespace platform {

class HostResolver;

// Asynchronous TCP client socket with the operations and events the lookups and
// fetches were written against. Received bytes stay bytes; nothing is decoded here.
//
// It is a non-blocking POSIX socket watched by two socket notifiers that live as long
// as the object, so a connection costs no allocation beyond its buffers: what is sent
// while handling Connected leaves in one write, and each readable event reads what is
// waiting, up to ReadBudget bytes, before DataArrival is raised; the peer's close is
// seen, and Closed raised, once everything before it has been read.
class Winsock final : public QObject {
    Q_OBJECT
public:
    enum StateConstants {
        sckClosed = 0,
        sckOpen = 1,
        sckListening = 2,
        sckConnectionPending = 3,
        sckResolvingHost = 4,
        sckHostResolved = 5,
        sckConnecting = 6,
        sckConnected = 7,
        sckClosing = 8,
        sckError = 9,
    };

    // Error numbers reported with Error(), as the Windows socket layer numbers them.
    enum ErrorConstants {
        sckConnectionRefused = 10061,
        sckHostNotFound = 11001,
        sckTimedout = 10060,
        sckConnectionReset = 10054,
        sckNetworkUnreachable = 10051,
        sckInvalidOp = 40020,
        sckUnknownError = 10000,
    };

    // The most one readable event takes from the connection before DataArrival: a
    // caller that caps what it keeps sees the data in pieces of at most this size
    // (plus what it left untaken), however fast the peer sends.
    static constexpr qint64 ReadBudget = 1024 * 1024;

    explicit Winsock(QObject *parent = nullptr);
    ~Winsock() override;

    // Starts connecting; the outcome arrives as Connected() or Error(). A socket that
    // is not closed is closed first.
    void Connect(const QString &host, quint16 port);
    void SendData(const QByteArray &data);
    // Takes every byte received and not yet taken.
    QByteArray GetData();
    // Closing from our side raises no event.
    void Close();
    StateConstants State() const;
    QString RemoteHost() const { return m_remoteHost; }
    QString LocalIP() const;

    // Sockets given one resolver look each host name up once until it forgets.
    // Without one, every Connect looks its host up afresh.
    void ShareResolver(std::shared_ptr<HostResolver> resolver);
    // What is sent is written no earlier than `when` (this connection only).
    void HoldWritesUntil(std::chrono::steady_clock::time_point when);

    static QString DescriptionOf(int number);

signals:
    void Connected();
    void DataArrival(qint64 bytesTotal);
    // Raised only when the peer closed the connection.
    void Closed();
    void Error(int number, const QString &description);

private:
    void resolved(const QList<QHostAddress> &addresses);
    void connectToNextAddress();
    void onReadable();
    void onWritable();
    void flush();
    void fail(int number, const QString &description);
    void failSoon(int number, const QString &description);
    void closeDescriptor();

    int m_fd = -1;
    QSocketNotifier *const m_readNotifier;
    QSocketNotifier *const m_writeNotifier;
    QTimer m_holdTimer;
    std::chrono::steady_clock::time_point m_writeAt{};
    bool m_inConnected = false;
    // Counts our own closes: a handler that closed or reconnected us is detected by it.
    quint64 m_generation = 0;

    std::shared_ptr<HostResolver> m_resolver;
    bool m_resolverShared = false;
    quint64 m_lookupTicket = 0;
    QList<QHostAddress> m_addresses;
    qsizetype m_nextAddress = 0;
    quint16 m_port = 0;

    QByteArray m_received;
    QByteArray m_outgoing;
    QString m_remoteHost;
    StateConstants m_state = sckClosed;
};

} // namespace platform
