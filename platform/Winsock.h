#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpSocket;

namespace platform {

// Asynchronous TCP client socket with the operations and events the lookups and
// fetches were written against. Received bytes stay bytes; nothing is decoded here.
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

    static QString DescriptionOf(int number);

signals:
    void Connected();
    void DataArrival(qint64 bytesTotal);
    // Raised only when the peer closed the connection.
    void Closed();
    void Error(int number, const QString &description);

private:
    void onReadyRead();
    void onDisconnected();
    void onSocketError();
    void resetSocket();

    QTcpSocket *m_socket = nullptr;
    QByteArray m_received;
    QString m_remoteHost;
    StateConstants m_state = sckClosed;
};

} // namespace platform
