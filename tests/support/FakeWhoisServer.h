#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

// A WHOIS server for tests (RFC 3912): reads one query line ending in CR LF, writes
// the answer chosen for it and closes the connection. Answers can be cut into small
// pieces, delayed, left open forever, or ended by a reset, to show how clients cope
// with real timing and hostile servers.
class FakeWhoisServer final : public QObject {
    Q_OBJECT
public:
    struct Answer {
        QByteArray text;
        int pieceSize = 0;    // bytes per write; 0 writes the whole answer at once
        int pieceDelayMs = 0; // pause between pieces
        int replyDelayMs = 0; // pause between the query and the first byte
        bool closeAfter = true;
        // Hostile endings: reset the connection (SO_LINGER 0, so the close sends
        // RST) in place of the orderly close after the text; end the connection
        // without a byte (closed or reset, as resetAfter says): as soon as it comes
        // when this is the default answer and no other is set, else once its query
        // is read.
        bool resetAfter = false;
        bool endAtConnect = false;
    };

    // Limits as registries enforce them on every client: a cap on connections at
    // once (a connection past it is reset at once), and a quota of queries per
    // window, past which the server answers its refusal ("%1" in it becomes the
    // seconds until the quota refills) or, with no refusal, closes without a byte.
    struct Limits {
        int maxOpen = 0; // 0: no cap
        int quota = 0;   // 0: no quota
        int quotaWindowMs = 1000;
        QByteArray refusal;
    };

    explicit FakeWhoisServer(QObject *parent = nullptr);

    // Answers that serve hostile tests: silent for ever, closed at once, reset at
    // once, the text followed by a reset.
    static Answer Silent();
    static Answer ClosedAtOnce();
    static Answer ResetAtOnce();
    static Answer ResetAfter(const QByteArray &text);
    ~FakeWhoisServer() override;

    // Listens on address:port (port 43 inside the test's network namespace).
    bool Listen(const QHostAddress &address, quint16 port = 43);
    quint16 Port() const;

    // The answer for a query, compared exactly (without the CR LF); the default
    // answer serves every other query.
    void SetAnswer(const QByteArray &query, Answer answer) { m_answers.insert(query, std::move(answer)); }
    void SetDefaultAnswer(Answer answer) { m_default = std::move(answer); }
    void SetLimits(const Limits &limits) { m_limits = limits; }
    // Connections reset for the cap, and queries refused for the quota.
    int CapResets() const { return m_capResets; }
    int QuotaRefusals() const { return m_quotaRefusals; }

    // Queries in arrival order, without their CR LF.
    const QList<QByteArray> &Queries() const { return m_queries; }
    // Raw bytes received per connection, in order of connection.
    const QList<QByteArray> &Received() const { return m_received; }
    int ConnectionCount() const { return m_connectionCount; }
    int OpenConnections() const { return m_open; }
    int MaxOpenConnections() const { return m_maxOpen; }

    static QByteArray ReadFixture(const QString &relativePath); // below tests/fixtures/

signals:
    void QueryReceived(const QByteArray &query);

private:
    void onNewConnection();
    void answer(QTcpSocket *socket, const QByteArray &query);
    bool quotaAllows(QByteArray *refusal);

    QTcpServer *m_server;
    QHash<QByteArray, Answer> m_answers;
    Answer m_default;
    QList<QByteArray> m_queries;
    QList<QByteArray> m_received;
    int m_connectionCount = 0;
    int m_open = 0;
    int m_maxOpen = 0;
    Limits m_limits;
    QList<qint64> m_answeredAt; // ms on m_clock, within the quota window
    QElapsedTimer m_clock;
    int m_capResets = 0;
    int m_quotaRefusals = 0;
};
