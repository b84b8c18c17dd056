// The socket layer over real TCP on loopback, inside the tests' network namespace,
// where the shipped server names resolve through tests/e2e/hosts and other names
// do not resolve at all.

#include "platform/HostResolver.h"
#include "platform/Winsock.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using platform::HostResolver;
using platform::Winsock;

namespace {

// Distinct loopback addresses let a registry and a registrar run at once, and let a test tell from
// the address which name was resolved.
const QString kRegistry = QStringLiteral("whois.verisign-grs.com"); // 127.0.0.2
const QString kRegistrar = QStringLiteral("whois.registrar.test");  // 127.0.0.3
const QString kUnknown = QStringLiteral("no-such-server.test");

// Answers every query line with `answer` and closes; records what it received and
// when the query was whole.
class AnsweringServer : public QObject {
public:
    // No port is given, so the system picks a free one and tests must ask Port() for it. After a
    // failed listen Port() returns 0, which reconnectFromTheCloseHandler checks before it starts.
    explicit AnsweringServer(const QString &address, QByteArray answer) : m_answer(std::move(answer)) {
        m_server.listen(QHostAddress(address));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *peer = m_server.nextPendingConnection();
            // One buffer per connection, since a query may come in several reads. It lives on the
            // heap so that later calls of the handler can add to it, and is deleted when the peer
            // is destroyed.
            auto *query = new QByteArray;
            connect(peer, &QTcpSocket::destroyed, this, [query] { delete query; });
            connect(peer, &QTcpSocket::readyRead, peer, [this, peer, query] {
                *query += peer->readAll();
                // Waits for the line end, so "example.com" and "\r\n" arriving apart are recorded
                // and answered once, as "example.com\r\n".
                if (!query->endsWith("\r\n"))
                    return;
                queries.append(*query);
                // Appended together with the query, so the same index in both lists belongs to the
                // same query.
                queryTimes.append(clock.elapsed());
                peer->write(m_answer);
                // Qt closes the connection only after the pending bytes are written, so even an
                // answer of several megabytes leaves whole.
                peer->disconnectFromHost();
            });
            connect(peer, &QTcpSocket::disconnected, peer, &QObject::deleteLater);
        });
        clock.start();
    }
    quint16 Port() const { return m_server.serverPort(); }

    QList<QByteArray> queries;
    QList<qint64> queryTimes;
    // Starts in the constructor. heldWriteLeavesNoEarlierThanAsked reads the same clock on the
    // client's side, which makes its times and queryTimes comparable in milliseconds.
    QElapsedTimer clock;

private:
    QTcpServer m_server;
    QByteArray m_answer;
};

// One socket's events, in order, with the bytes taken at each DataArrival.
struct EventLog {
    // Made right after the socket, the log connects before the tests' own handlers, and Qt calls
    // slots in the order of connection. An event is therefore logged, and its data taken, before a
    // test's handler closes or reconnects the socket.
    explicit EventLog(Winsock &socket) {
        QObject::connect(&socket, &Winsock::Connected, [this] { events.append(QStringLiteral("Connect")); });
        QObject::connect(&socket, &Winsock::DataArrival, [this, &socket](qint64 bytes) {
            const QByteArray piece = socket.GetData();
            // The signal must announce exactly what GetData returns. On a mismatch QCOMPARE fails
            // the test and leaves this handler, so the piece is neither added nor logged.
            QCOMPARE(piece.size(), bytes);
            received += piece;
            events.append(QStringLiteral("DataArrival"));
        });
        QObject::connect(&socket, &Winsock::Closed, [this] { events.append(QStringLiteral("Close")); });
        QObject::connect(&socket, &Winsock::Error, [this](int number, const QString &description) {
            // Number and text share one entry, so a single comparison of the list covers the
            // order, the code and the wording.
            events.append(QStringLiteral("Error %1: %2").arg(number).arg(description));
        });
    }
    QStringList events;
    QByteArray received;
};

} // namespace

class TestWinsockE2e : public QObject {
    Q_OBJECT
private slots:
    void resolverAsksOncePerNameUntilItForgets();
    void resolverCancelAndFailure();
    void unknownHostIsReportedAfterConnectReturns();
    void refusedAddressIsReportedAfterConnectReturns();
    void largeAnswerArrivesWholeBeforeTheClose();
    void ownCloseInsideDataArrivalRaisesNothingMore();
    void reconnectFromTheCloseHandler();
    void sharedResolverServesEverySocket();
    void heldWriteLeavesNoEarlierThanAsked();
    void resetBeforeTheQueryIsAReset();
};

void TestWinsockE2e::resolverAsksOncePerNameUntilItForgets() {
    // The result of Resolve tells how the answer comes: nonzero while it is still pending, 0 when
    // the callback has already run inside the call. The size of answers follows this through the
    // test: 0, then 2, 3, 4 and 5.
    HostResolver resolver;
    QList<QList<QHostAddress>> answers;
    const auto record = [&](const QList<QHostAddress> &addresses) { answers.append(addresses); };

    // Two sockets asking while the lookup runs share it; neither is answered inside Resolve.
    QVERIFY(resolver.Resolve(kRegistry, record) != 0);
    // The same name in capitals must give the same addresses, as case does not count in host
    // names.
    QVERIFY(resolver.Resolve(kRegistry.toUpper(), record) != 0);
    QVERIFY(answers.isEmpty());
    QTRY_COMPARE(answers.size(), 2);
    QCOMPARE(answers.at(0), QList<QHostAddress>{QHostAddress(QStringLiteral("127.0.0.2"))});
    QCOMPARE(answers.at(1), answers.at(0));

    // Remembered: answered at once, without a lookup.
    QCOMPARE(resolver.Resolve(kRegistry, record), quint64(0));
    QCOMPARE(answers.size(), 3);
    // Address literals never need one.
    QCOMPARE(resolver.Resolve(QStringLiteral("127.0.0.9"), record), quint64(0));
    QCOMPARE(answers.last(), QList<QHostAddress>{QHostAddress(QStringLiteral("127.0.0.9"))});

    // A new run forgets: the name is looked up again.
    resolver.Forget();
    QVERIFY(resolver.Resolve(kRegistry, record) != 0);
    // Still 4: two from the first lookup, one remembered, one literal. The fifth arrives only once
    // the event loop runs.
    QCOMPARE(answers.size(), 4);
    QTRY_COMPARE(answers.size(), 5);
    QCOMPARE(answers.last(), QList<QHostAddress>{QHostAddress(QStringLiteral("127.0.0.2"))});
}

void TestWinsockE2e::resolverCancelAndFailure() {
    HostResolver resolver;
    int cancelledCalls = 0;
    QList<QList<QHostAddress>> answers;
    const quint64 cancelled =
        resolver.Resolve(kRegistrar, [&](const QList<QHostAddress> &) { ++cancelledCalls; });
    resolver.Resolve(kRegistrar, [&](const QList<QHostAddress> &addresses) { answers.append(addresses); });
    // Cancelling one waiter must not take the answer from the other on the same name. Once that
    // answer is in, the short wait gives a wrong call to the cancelled one time to show.
    resolver.Cancel(cancelled);
    QTRY_COMPARE(answers.size(), 1);
    QTest::qWait(20);
    QCOMPARE(cancelledCalls, 0);

    // A waiter's callback may cancel the ones after it on the same name.
    quint64 second = 0;
    int secondCalls = 0;
    // Without this the name would be answered from memory inside the first Resolve, while second
    // is still 0. With a pending lookup the callback runs later and, holding second by reference,
    // finds the id assigned below.
    resolver.Forget();
    resolver.Resolve(kRegistrar, [&](const QList<QHostAddress> &) { resolver.Cancel(second); });
    second = resolver.Resolve(kRegistrar, [&](const QList<QHostAddress> &) { ++secondCalls; });
    // A fixed wait, because the expected outcome is that nothing happens and there is no event to
    // wait for.
    QTest::qWait(200);
    QCOMPARE(secondCalls, 0);

    // A name that does not resolve gives an empty list and is not remembered.
    answers.clear();
    QVERIFY(resolver.Resolve(kUnknown, [&](const QList<QHostAddress> &a) { answers.append(a); }) != 0);
    // A failed lookup may take longer than an answered one, hence 10 seconds instead of the
    // shorter default limit.
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 1, 10000);
    QVERIFY(answers.first().isEmpty());
    QVERIFY(resolver.Resolve(kUnknown, [&](const QList<QHostAddress> &a) { answers.append(a); }) != 0);
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 2, 10000);
}

void TestWinsockE2e::unknownHostIsReportedAfterConnectReturns() {
    Winsock socket;
    EventLog log(socket);
    socket.Connect(kUnknown, 43);
    QVERIFY(log.events.isEmpty());
    // Connect has returned with the lookup still under way, so a caller can attach handlers after
    // it and miss no error.
    QCOMPARE(socket.State(), Winsock::sckResolvingHost);
    QTRY_COMPARE_WITH_TIMEOUT(log.events.size(), 1, 10000);
    QCOMPARE(log.events, QStringList{QStringLiteral("Error 11001: Authoritative answer: Host not found")});
    // A failed lookup leaves the socket in sckError, and the log above holds no Close beside the
    // error.
    QCOMPARE(socket.State(), Winsock::sckError);
}

void TestWinsockE2e::refusedAddressIsReportedAfterConnectReturns() {
    Winsock socket;
    EventLog log(socket);
    socket.Connect(QStringLiteral("127.0.0.2"), 43); // nothing listens
    QVERIFY(log.events.isEmpty());
    QTRY_COMPARE(log.events, QStringList{QStringLiteral("Error 10061: Connection is forcefully rejected")});
    // Gives a second event, such as a Close after the Error, time to appear before the count is
    // checked.
    QTest::qWait(20);
    QCOMPARE(log.events.size(), 1);
}

void TestWinsockE2e::largeAnswerArrivesWholeBeforeTheClose() {
    QByteArray answer;
    // The running number makes each line different, so a lost, repeated or swapped piece shows in
    // the comparison. The loop stops at the first size of 3 MiB or more, too much for a single
    // small read.
    for (int i = 0; answer.size() < 3 * 1024 * 1024; ++i)
        answer += QByteArray::number(i) + " an answer line of some length to fill the buffers\r\n";
    AnsweringServer server(QStringLiteral("127.0.0.2"), answer);
    Winsock socket;
    EventLog log(socket);
    QObject::connect(&socket, &Winsock::Connected, [&] {
        // Sent in two calls on purpose: the server must still see one query line.
        socket.SendData("example.com");
        socket.SendData("\r\n");
    });
    socket.Connect(kRegistry, server.Port());
    QTRY_COMPARE_WITH_TIMEOUT(log.events.endsWith(QStringLiteral("Close")), true, 10000);
    QCOMPARE(log.received, answer);
    QCOMPARE(server.queries, QList<QByteArray>{"example.com\r\n"});
    QCOMPARE(log.events.first(), QStringLiteral("Connect"));
    QCOMPARE(log.events.count(QStringLiteral("Close")), 1);
    // How many pieces TCP makes of the answer varies. The sum shows that beside one Connect and
    // one Close there is nothing but DataArrival, so no Error slipped in.
    QCOMPARE(log.events.size(), log.events.count(QStringLiteral("DataArrival")) + 2);
    // The other side's close leaves the socket in sckClosing; it takes the caller's own Close to
    // reach sckClosed.
    QCOMPARE(socket.State(), Winsock::sckClosing);
    socket.Close();
    QCOMPARE(socket.State(), Winsock::sckClosed);
}

void TestWinsockE2e::ownCloseInsideDataArrivalRaisesNothingMore() {
    AnsweringServer server(QStringLiteral("127.0.0.2"), "the whole answer\r\n");
    Winsock socket;
    EventLog log(socket);
    QObject::connect(&socket, &Winsock::Connected, [&] { socket.SendData("example.com\r\n"); });
    // Runs after the log's handler, so the data is already taken when the socket closes itself.
    QObject::connect(&socket, &Winsock::DataArrival, [&] { socket.Close(); });
    socket.Connect(kRegistry, server.Port());
    QTRY_VERIFY(log.events.contains(QStringLiteral("DataArrival")));
    QTest::qWait(50);
    // Closing from this side raises neither Close nor Error, though the server closes the
    // connection too.
    QCOMPARE(log.events, (QStringList{QStringLiteral("Connect"), QStringLiteral("DataArrival")}));
    QCOMPARE(socket.State(), Winsock::sckClosed);
}

void TestWinsockE2e::reconnectFromTheCloseHandler() {
    // As a referral does: the registry's close hands the socket to the registrar.
    AnsweringServer registry(QStringLiteral("127.0.0.2"), "Whois Server: whois.registrar.test\r\n");
    AnsweringServer registrar(QStringLiteral("127.0.0.3"), "Registrant: someone\r\n");
    QVERIFY(registry.Port() != 0 && registrar.Port() != 0);
    Winsock socket;
    EventLog log(socket);
    int closes = 0;
    QObject::connect(&socket, &Winsock::Connected, [&] { socket.SendData("example.com\r\n"); });
    QObject::connect(&socket, &Winsock::Closed, [&] {
        // Only the first close moves on to the registrar. Without the count the registrar's close
        // would connect again and the exchange would not end.
        if (++closes == 1) {
            // The socket stands in sckClosing here, so it is closed before it is used for the next
            // connection, all inside its own signal.
            socket.Close();
            socket.Connect(kRegistrar, registrar.Port());
        }
    });
    socket.Connect(kRegistry, registry.Port());
    QTRY_COMPARE(closes, 2);
    QCOMPARE(log.received, "Whois Server: whois.registrar.test\r\nRegistrant: someone\r\n");
    QCOMPARE(log.events, (QStringList{"Connect", "DataArrival", "Close", "Connect", "DataArrival", "Close"}));
    QCOMPARE(socket.RemoteHost(), kRegistrar);
}

void TestWinsockE2e::sharedResolverServesEverySocket() {
    AnsweringServer server(QStringLiteral("127.0.0.2"), "answer\r\n");
    const auto resolver = std::make_shared<HostResolver>();
    std::array<std::unique_ptr<Winsock>, 5> sockets;
    int closes = 0;
    for (auto &socket : sockets) {
        socket = std::make_unique<Winsock>();
        socket->ShareResolver(resolver);
        // The handler keeps a copy of this pointer, which stays right when the loop moves on to
        // the next element.
        Winsock *s = socket.get();
        QObject::connect(s, &Winsock::Connected, [s] { s->SendData("example.com\r\n"); });
        QObject::connect(s, &Winsock::Closed, [&] { ++closes; });
    }
    for (int round = 0; round < 3; ++round)
        for (auto &socket : sockets) {
            socket->Connect(kRegistry, server.Port());
            // The address of the element less the start of the array is its index, and closes
            // counts on through the rounds. The third socket in the second round waits for 2 + 1 +
            // 1 * 5 = 8.
            QTRY_COMPARE(closes, int(&socket - sockets.data()) + 1 + round * 5);
        }
    QCOMPARE(server.queries.size(), 15);
    // The name stayed remembered: a connect resolves it before returning.
    sockets[0]->Connect(kRegistry, server.Port());
    // A lookup still pending would show sckResolvingHost, as in
    // unknownHostIsReportedAfterConnectReturns.
    QCOMPARE(sockets[0]->State(), Winsock::sckConnecting);
}

void TestWinsockE2e::heldWriteLeavesNoEarlierThanAsked() {
    AnsweringServer server(QStringLiteral("127.0.0.2"), "answer\r\n");
    Winsock socket;
    EventLog log(socket);
    qint64 connectedAt = -1;
    QObject::connect(&socket, &Winsock::Connected, [&] {
        connectedAt = server.clock.elapsed();
        socket.SendData("example.com");
        socket.SendData("\r\n");
        // Asked for after both SendData calls, yet it must hold them back too.
        socket.HoldWritesUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(150));
    });
    socket.Connect(QStringLiteral("127.0.0.2"), server.Port());
    QTRY_VERIFY(log.events.contains(QStringLiteral("Close")));
    QCOMPARE(server.queries, QList<QByteArray>{"example.com\r\n"});
    // connectedAt was read before the deadline was set, so the gap can't be shorter than the hold
    // if the hold is kept.
    QVERIFY2(server.queryTimes.first() - connectedAt >= 150,
             qPrintable(QString::number(server.queryTimes.first() - connectedAt)));

    // The hold belongs to that connection: the next one writes at once.
    log.events.clear();
    // Drops every Connected handler, the log's included, so the second connection logs no Connect.
    // The log was emptied first, or the old Close would end the wait below at once.
    QObject::disconnect(&socket, &Winsock::Connected, nullptr, nullptr);
    QObject::connect(&socket, &Winsock::Connected, [&] {
        connectedAt = server.clock.elapsed();
        socket.SendData("second.com\r\n");
    });
    socket.Connect(QStringLiteral("127.0.0.2"), server.Port());
    QTRY_VERIFY(log.events.contains(QStringLiteral("Close")));
    QVERIFY(server.queryTimes.last() - connectedAt < 150);
}

QTEST_GUILESS_MAIN(TestWinsockE2e)
// A server that resets the connection before the query leaves: the send is the call
// that meets the reset, and it must say so, for the read after it sees only an end.
void TestWinsockE2e::resetBeforeTheQueryIsAReset() {
    // A plain socket lets the test accept and reset at an exact moment. The kernel completes the
    // connection from the backlog, so the client sees Connected before accept is called.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(listener >= 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(QHostAddress(QStringLiteral("127.0.0.2")).toIPv4Address());
    QCOMPARE(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    QCOMPARE(::listen(listener, 1), 0);
    socklen_t length = sizeof address;
    // The port was left 0 for the system to choose; this reads back the one it took.
    QCOMPARE(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);

    Winsock socket;
    EventLog log(socket);
    QObject::connect(&socket, &Winsock::Connected, [&] {
        // Taken and reset before the query is sent; on loopback the reset has
        // reached the client when close returns.
        const int peer = ::accept(listener, nullptr, nullptr);
        // Lingering switched on with a time of zero makes close send a reset instead of an orderly
        // end.
        const linger hard{1, 0};
        ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        ::close(peer);
        socket.SendData("example.com\r\n");
    });
    socket.Connect(kRegistry, ntohs(address.sin_port));
    QTRY_COMPARE(log.events.size(), 2);
    QCOMPARE(log.events, (QStringList{QStringLiteral("Connect"),
                                      QStringLiteral("Error 10054: The connection is reset by remote side")}));
    // Gives a Close following the error time to show; the error must be the last event.
    QTest::qWait(20);
    QCOMPARE(log.events.size(), 2);
    ::close(listener);
}

#include "tst_winsock_e2e.moc"
