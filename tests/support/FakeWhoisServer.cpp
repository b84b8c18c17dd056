/*
 * Plays a WHOIS server inside the test's own event loop, with scripted answers, delays, endings
 * and limits. A new connection is first held against the cap, then gathers bytes until a line is
 * complete; that query is recorded, announced by signal, checked against the quota and matched to
 * an answer. The answer goes out piece by piece on timers, so nothing here blocks the client under
 * test. Answers and limits are looked up as connections and queries arrive, so they should be set
 * before the client connects.
 */
#include "tests/support/FakeWhoisServer.h"

#include "tests/support/TestPaths.h"

#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

FakeWhoisServer::FakeWhoisServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &FakeWhoisServer::onNewConnection);
    m_clock.start();
}

FakeWhoisServer::~FakeWhoisServer() = default;

// Port 0 lets the system pick a free port, which Port() then reports.
bool FakeWhoisServer::Listen(const QHostAddress &address, quint16 port) {
    return m_server->listen(address, port);
}

quint16 FakeWhoisServer::Port() const {
    return m_server->serverPort();
}

QByteArray FakeWhoisServer::ReadFixture(const QString &relativePath) {
    // A missing fixture ends the whole test process, so it cannot pass for an empty answer.
    QFile file(TestPaths::Fixture(relativePath));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(relativePath));
    return file.readAll();
}

FakeWhoisServer::Answer FakeWhoisServer::Silent() {
    Answer a;
    a.closeAfter = false;
    return a;
}

FakeWhoisServer::Answer FakeWhoisServer::ClosedAtOnce() {
    Answer a;
    a.endAtConnect = true;
    return a;
}

FakeWhoisServer::Answer FakeWhoisServer::ResetAtOnce() {
    Answer a;
    a.endAtConnect = true;
    a.resetAfter = true;
    return a;
}

FakeWhoisServer::Answer FakeWhoisServer::ResetAfter(const QByteArray &text) {
    Answer a;
    a.text = text;
    a.resetAfter = true;
    return a;
}

namespace {

// Ends the connection as the answer says: an orderly close (FIN), or a reset (RST)
// by closing with a zero linger time.
void endConnection(QTcpSocket *socket, const FakeWhoisServer::Answer &reply) {
    if (reply.resetAfter) {
        const linger hard{1, 0};
        ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        socket->abort();
    } else {
        socket->disconnectFromHost();
    }
}

} // namespace

void FakeWhoisServer::onNewConnection() {
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        if (m_limits.maxOpen > 0 && m_open >= m_limits.maxOpen) {
            // Past the cap: reset at once, without counting it as served.
            ++m_capResets;
            // Connected before the reset because abort() can emit disconnected at once. This
            // socket was never added to m_open, so its handler must not lower that count.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            Answer reset = ResetAtOnce();
            endConnection(socket, reset);
            continue;
        }
        const int index = m_connectionCount++;
        m_received.append(QByteArray());
        ++m_open;
        m_maxOpen = std::max(m_maxOpen, m_open);
        // Shared by every readyRead call of this connection: only the first line is answered,
        // while later bytes still go into m_received.
        auto answered = std::make_shared<bool>(false);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            --m_open;
            socket->deleteLater();
        });
        // A server that ends every connection at once does so for every query.
        if (m_default.endAtConnect && m_answers.isEmpty()) {
            endConnection(socket, m_default);
            continue;
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, index, answered] {
            m_received[index].append(socket->readAll());
            const QByteArray &bytes = m_received.at(index);
            // A query may arrive in several reads, so the search covers all bytes so far. For
            // "a.com\r\n" end is 6, left(6) gives "a.com\r", and the chop leaves "a.com".
            const qsizetype end = bytes.indexOf('\n');
            if (*answered || end < 0)
                return;
            *answered = true;
            QByteArray query = bytes.left(end);
            if (query.endsWith('\r'))
                query.chop(1);
            // Recorded before the signal, so a slot already finds it in Queries(). The answer is
            // looked up afterwards, so a directly connected slot can still set it.
            m_queries.append(query);
            emit QueryReceived(query);
            answer(socket, query);
        });
    }
}

namespace {

// Writes the answer from offset on, one piece now and the rest after the pause.
void writeFrom(QPointer<QTcpSocket> socket, const FakeWhoisServer::Answer &reply, qsizetype offset) {
    if (!socket)
        return;
    // With 10 bytes of text and pieceSize 4, the offsets are 0, 4 and 8 and the writes 4, 4 and 2
    // bytes. Empty text writes nothing and goes straight to the ending, which is how an empty
    // refusal closes without a byte.
    const qsizetype size = reply.pieceSize > 0 ? reply.pieceSize : reply.text.size();
    if (offset < reply.text.size()) {
        socket->write(reply.text.mid(offset, size));
        socket->flush();
    }
    const qsizetype next = offset + size;
    if (next < reply.text.size())
        QTimer::singleShot(reply.pieceDelayMs, socket,
                           [socket, reply, next] { writeFrom(socket, reply, next); });
    else if (reply.resetAfter) // once the client has read the text
        QTimer::singleShot(50, socket, [socket, reply] { endConnection(socket, reply); });
    else if (reply.closeAfter)
        socket->disconnectFromHost();
}

} // namespace

// Whether the quota lets one more query through now; when not, the refusal's text.
bool FakeWhoisServer::quotaAllows(QByteArray *refusal) {
    if (m_limits.quota <= 0)
        return true;
    // A sliding window over the times of accepted queries; refused ones are not added. With quota
    // 2, a window of 1000 ms and queries at 100 and 400, one at 700 is refused with 0.400 seconds
    // to go, and one at 1100 passes because the entry at 100 has just expired.
    const qint64 now = m_clock.elapsed();
    while (!m_answeredAt.isEmpty() && m_answeredAt.first() <= now - m_limits.quotaWindowMs)
        m_answeredAt.removeFirst();
    if (m_answeredAt.size() < m_limits.quota) {
        m_answeredAt.append(now);
        return true;
    }
    const double refill = double(m_answeredAt.first() + m_limits.quotaWindowMs - now) / 1000.0;
    *refusal = m_limits.refusal;
    refusal->replace("%1", QByteArray::number(refill, 'f', 3));
    return false;
}

void FakeWhoisServer::answer(QTcpSocket *socket, const QByteArray &query) {
    // The quota comes before the answer table, so a refusal replaces even a silent or reset answer
    // and skips its delays.
    if (QByteArray refusal; !quotaAllows(&refusal)) {
        ++m_quotaRefusals;
        Answer refused;
        refused.text = refusal;
        writeFrom(QPointer<QTcpSocket>(socket), refused, 0);
        return;
    }
    const Answer reply = m_answers.value(query, m_default);
    if (reply.endAtConnect) { // the query came before this connection could be ended
        endConnection(socket, reply);
        return;
    }
    QPointer<QTcpSocket> guarded(socket);
    // The socket is the timer's context, so a client that leaves during the delay cancels the
    // reply.
    QTimer::singleShot(reply.replyDelayMs, socket, [guarded, reply] { writeFrom(guarded, reply, 0); });
}
