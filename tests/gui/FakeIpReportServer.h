#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// The vendor web server's IP report page for tests, on a free loopback port: reads a
// request up to its empty line, then writes the scripted reply, cut into pieces with a
// pause between them, and closes (or keeps the connection open). Each connection takes
// the next scripted reply; the last one serves the rest.
class FakeIpReportServer final : public QObject {
public:
    struct Reply {
        QList<QByteArray> pieces;
        int pauseMs = 0;
        bool closeAfter = true;
    };

    static QByteArray Whole(const QByteArray &body, const QByteArray &status = "HTTP/1.1 200 OK") {
        return status + "\r\nServer: nginx\r\nContent-Type: text/plain\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }

    explicit FakeIpReportServer(const QHostAddress &address = QHostAddress(QHostAddress::LocalHost),
                                quint16 port = 0) {
        m_server.listen(address, port);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                m_requests.append(QByteArray());
                const qsizetype index = m_requests.size() - 1;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket, index] {
                    QByteArray &request = m_requests[index];
                    const bool had = request.contains("\r\n\r\n");
                    request.append(socket->readAll());
                    if (!had && request.contains("\r\n\r\n"))
                        answer(socket, replyFor(index));
                });
            }
        });
    }

    quint16 Port() const { return m_server.serverPort(); }
    void Script(QList<Reply> replies) { m_replies = std::move(replies); }
    const QList<QByteArray> &Requests() const { return m_requests; }
    int Written() const { return m_written; } // pieces written so far, all connections

private:
    Reply replyFor(qsizetype index) const {
        if (m_replies.isEmpty())
            return {};
        return m_replies.at(std::min(index, m_replies.size() - 1));
    }

    void answer(QTcpSocket *socket, const Reply &reply, int next = 0) {
        if (next >= reply.pieces.size()) {
            if (reply.closeAfter)
                socket->disconnectFromHost();
            return;
        }
        socket->write(reply.pieces.at(next));
        socket->flush();
        ++m_written;
        QPointer<QTcpSocket> alive(socket);
        QTimer::singleShot(reply.pauseMs, this, [this, alive, reply, next] {
            if (alive)
                answer(alive, reply, next + 1);
        });
    }

    QTcpServer m_server;
    QList<Reply> m_replies;
    QList<QByteArray> m_requests;
    int m_written = 0;
};
