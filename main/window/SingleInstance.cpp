#include "main/window/SingleInstance.h"

#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

// What the running copy answers once it has the whole command line.
constexpr char kTaken = 'T';

} // namespace

SingleInstance::SingleInstance(const QString &name, const QString &folder, QObject *parent)
    : QObject(parent) {
    QString dir = folder;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    m_lock = std::make_unique<QLockFile>(QDir(dir).filePath(name + QStringLiteral(".lock")));
    m_lock->setStaleLockTime(0); // a lock of a copy that died is taken over
    m_owned = m_lock->tryLock(0);
    m_socketPath = QDir(dir).filePath(name + QStringLiteral(".socket"));
    if (!m_owned)
        return;
    // The lock is ours, so a socket file left there is one a copy that died left behind.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        delete m_server;
        m_server = nullptr;
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
            readFrom(socket);
        }
    });
}

SingleInstance::~SingleInstance() {
    if (m_server)
        m_server->close();
}

bool SingleInstance::Listening() const {
    return m_server && m_server->isListening();
}

// A command line arrives as its length (a 32-bit number) and its UTF-8 bytes.
void SingleInstance::readFrom(QLocalSocket *socket) {
    constexpr qint64 header = sizeof(qint32);
    if (socket->bytesAvailable() < header)
        return;
    QDataStream peek(socket->peek(header));
    qint32 length = 0;
    peek >> length;
    if (length < 0 || length > MaxCommandLineBytes) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < header + length)
        return;
    socket->read(header);
    const QString commandLine = QString::fromUtf8(socket->read(length));
    socket->write(&kTaken, 1);
    socket->flush();
    socket->disconnectFromServer();
    emit CommandLineReceived(commandLine);
}

bool SingleInstance::HandOver(const QString &commandLine, int timeoutMs) const {
    const QByteArray text = commandLine.toUtf8();
    if (text.size() > MaxCommandLineBytes)
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray message;
    QDataStream(&message, QIODevice::WriteOnly) << qint32(text.size());
    message += text;
    // Waiting for the answer also writes what is still buffered.
    if (socket.write(message) != message.size())
        return false;
    socket.flush();
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    return socket.read(1) == QByteArray(1, kTaken);
}
