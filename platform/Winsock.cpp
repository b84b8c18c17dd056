#include "platform/Winsock.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpSocket>

namespace platform {

Winsock::Winsock(QObject *parent) : QObject(parent) {}

Winsock::~Winsock() { Close(); }

void Winsock::resetSocket() {
    if (!m_socket)
        return;
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
}

void Winsock::Connect(const QString &host, quint16 port) {
    Close();
    m_remoteHost = host;
    m_received.clear();
    m_state = sckResolvingHost;
    m_socket = new QTcpSocket(this);
    // A plain TCP connection, as the Windows socket layer made it: no round through
    // the system's proxy resolver on every connect. A proxy the program itself set
    // is still honoured.
    // (Asking for the application proxy would itself consult the system resolver.)
    if (QNetworkProxyFactory::usesSystemConfiguration())
        m_socket->setProxy(QNetworkProxy::NoProxy);
    connect(m_socket, &QTcpSocket::hostFound, this, [this] { m_state = sckConnecting; });
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        m_state = sckConnected;
        emit Connected();
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &Winsock::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &Winsock::onDisconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &Winsock::onSocketError);
    m_socket->connectToHost(host, port);
}

void Winsock::SendData(const QByteArray &data) {
    if (!m_socket || m_state != sckConnected) {
        emit Error(sckInvalidOp, DescriptionOf(sckInvalidOp));
        return;
    }
    m_socket->write(data);
}

QByteArray Winsock::GetData() {
    QByteArray data;
    data.swap(m_received);
    return data;
}

void Winsock::Close() {
    resetSocket();
    m_state = sckClosed;
}

Winsock::StateConstants Winsock::State() const { return m_state; }

QString Winsock::LocalIP() const {
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
        return m_socket->localAddress().toString();
    return QStringLiteral("127.0.0.1");
}

void Winsock::onReadyRead() {
    const QByteArray piece = m_socket->readAll();
    if (piece.isEmpty())
        return;
    m_received.append(piece);
    emit DataArrival(piece.size());
}

void Winsock::onDisconnected() {
    QTcpSocket *const socket = m_socket;
    if (!socket)
        return;
    // Bytes that came with the peer's close are delivered before the close itself.
    if (socket->bytesAvailable() > 0)
        onReadyRead();
    if (m_socket != socket)
        return; // a handler closed us, or reconnected us to another server
    m_state = sckClosing;
    emit Closed();
}

void Winsock::onSocketError() {
    if (!m_socket)
        return;
    const auto error = m_socket->error();
    if (error == QAbstractSocket::RemoteHostClosedError)
        return; // reported through onDisconnected as a close by the peer
    int number = sckUnknownError;
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        number = sckConnectionRefused;
        break;
    case QAbstractSocket::HostNotFoundError:
        number = sckHostNotFound;
        break;
    case QAbstractSocket::SocketTimeoutError:
        number = sckTimedout;
        break;
    case QAbstractSocket::NetworkError:
        number = sckConnectionReset;
        break;
    default:
        break;
    }
    const QString description =
        number == sckUnknownError ? m_socket->errorString() : DescriptionOf(number);
    resetSocket();
    m_state = sckError;
    emit Error(number, description);
}

QString Winsock::DescriptionOf(int number) {
    switch (number) {
    case sckConnectionRefused:
        return QStringLiteral("Connection is forcefully rejected");
    case sckHostNotFound:
        return QStringLiteral("Authoritative answer: Host not found");
    case sckTimedout:
        return QStringLiteral("Connection timed out");
    case sckConnectionReset:
        return QStringLiteral("The connection is reset by remote side");
    case sckNetworkUnreachable:
        return QStringLiteral("The network cannot be reached from this host at this time");
    case sckInvalidOp:
        return QStringLiteral("Invalid operation at current state");
    default:
        return QStringLiteral("Unknown socket error");
    }
}

} // namespace platform
