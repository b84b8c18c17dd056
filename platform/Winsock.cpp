/*
 * Runs one TCP client connection on a non-blocking descriptor, driven by the Qt event loop.
 * Connect asks the resolver for addresses and tries them in turn, and the write notifier tells how
 * each attempt ended. Once connected, the read notifier gathers bytes into m_received, while
 * SendData queues bytes for flush to write. Results leave as signals, and a handler may close or
 * reconnect the socket during one. Close and fail therefore raise m_generation, and code that goes
 * on after a signal or runs from a delayed callback compares it first.
 */
#include "platform/Winsock.h"

#include "platform/HostResolver.h"

#include <QNetworkProxy>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Large enough that a WHOIS answer is read in one or two calls.
constexpr size_t kReadChunk = 64 * 1024;

// The Windows number for a failure the system reports as errno.
int numberOfErrno(int error) {
    switch (error) {
    case ECONNREFUSED:
        return Winsock::sckConnectionRefused;
    case ETIMEDOUT:
        return Winsock::sckTimedout;
    case ECONNRESET:
    case ECONNABORTED:
        return Winsock::sckConnectionReset;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
        return Winsock::sckNetworkUnreachable;
    default:
        return Winsock::sckUnknownError;
    }
}

// An error without a number of its own is described in the system's words, so the text still tells
// what happened.
QString descriptionOfErrno(int error) {
    const int number = numberOfErrno(error);
    return number == Winsock::sckUnknownError ? QString::fromLocal8Bit(std::strerror(error))
                                              : Winsock::DescriptionOf(number);
}

// A proxy the program set for itself that cannot carry a plain TCP connection makes
// every connect fail at once, as Qt's own sockets do.
bool applicationProxyRefusesTcp() {
    if (QNetworkProxyFactory::usesSystemConfiguration())
        return false; // the system's proxy is for web requests, not WHOIS
    const QNetworkProxy::ProxyType type = QNetworkProxy::applicationProxy().type();
    return type != QNetworkProxy::NoProxy && type != QNetworkProxy::DefaultProxy;
}

// Returns false for an address that is neither IPv4 nor IPv6; the connect loop then skips it.
bool fillAddress(const QHostAddress &address, quint16 port, sockaddr_storage *storage, socklen_t *length) {
    std::memset(storage, 0, sizeof *storage);
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto *in = reinterpret_cast<sockaddr_in *>(storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        // toIPv4Address gives host byte order and must be swapped; the IPv6 bytes below are
        // already in network order and are copied as they are.
        in->sin_addr.s_addr = htonl(address.toIPv4Address());
        *length = sizeof *in;
        return true;
    }
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, bytes.c, sizeof bytes.c);
        in6->sin6_scope_id = address.scopeId().toUInt();
        *length = sizeof *in6;
        return true;
    }
    return false;
}

} // namespace

// The notifiers start without a descriptor; each connection gives them its own with setSocket and
// then enables them.
Winsock::Winsock(QObject *parent)
    : QObject(parent), m_readNotifier(new QSocketNotifier(QSocketNotifier::Read, this)),
      m_writeNotifier(new QSocketNotifier(QSocketNotifier::Write, this)) {
    connect(m_readNotifier, &QSocketNotifier::activated, this, &Winsock::onReadable);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &Winsock::onWritable);
    m_holdTimer.setSingleShot(true);
    m_holdTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_holdTimer, &QTimer::timeout, this, &Winsock::flush);
}

Winsock::~Winsock() {
    // Also cancels a pending lookup, whose callback holds a pointer to this object.
    Close();
}

// A null resolver puts the socket back to a private one, which Connect creates and makes forget
// before each lookup.
void Winsock::ShareResolver(std::shared_ptr<HostResolver> resolver) {
    m_resolver = std::move(resolver);
    m_resolverShared = m_resolver != nullptr;
}

void Winsock::Connect(const QString &host, quint16 port) {
    Close();
    m_remoteHost = host;
    m_port = port;
    // Close leaves received bytes in place for GetData, so what remains of the previous connection
    // is dropped here.
    m_received.clear();
    m_state = sckResolvingHost;
    if (applicationProxyRefusesTcp()) {
        fail(sckUnknownError, QStringLiteral("Operation on socket is not supported"));
        return;
    }
    if (!m_resolver)
        m_resolver = std::make_shared<HostResolver>();
    if (!m_resolverShared)
        m_resolver->Forget();
    const quint64 generation = m_generation;
    m_lookupTicket = m_resolver->Resolve(host, [this, generation](const QList<QHostAddress> &addresses) {
        // The lookup is over, so a later Close has nothing to cancel.
        m_lookupTicket = 0;
        if (generation == m_generation)
            resolved(addresses);
    });
}

void Winsock::resolved(const QList<QHostAddress> &addresses) {
    if (addresses.isEmpty()) {
        failSoon(sckHostNotFound, DescriptionOf(sckHostNotFound));
        return;
    }
    m_addresses = addresses;
    m_nextAddress = 0;
    m_state = sckConnecting;
    connectToNextAddress();
}

// Starts a non-blocking connect to the next address that takes one; the write
// notifier reports its outcome. When none is left the last failure is reported.
void Winsock::connectToNextAddress() {
    // This value is reported when no address could be tried at all, for example because each was
    // of another protocol.
    int lastError = ECONNREFUSED;
    while (m_nextAddress < m_addresses.size()) {
        // The index moves on before the attempt, so when onWritable finds that it failed, the next
        // call goes on with the following address.
        const QHostAddress &address = m_addresses.at(m_nextAddress++);
        sockaddr_storage storage;
        socklen_t length = 0;
        if (!fillAddress(address, m_port, &storage, &length))
            continue;
        const int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        // An immediate success takes the same route as a pending connect: the descriptor is
        // writable at once, and onWritable then finds no error.
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&storage), length) == 0 ||
            errno == EINPROGRESS) {
            m_fd = fd;
            m_writeNotifier->setSocket(fd);
            m_writeNotifier->setEnabled(true);
            return;
        }
        // Saved before close, which may overwrite errno.
        lastError = errno;
        ::close(fd);
    }
    failSoon(numberOfErrno(lastError), descriptionOfErrno(lastError));
}

// Serves two stages. While connecting, a writable descriptor means the attempt has ended and
// SO_ERROR holds its result; once connected, it means queued bytes can be sent.
void Winsock::onWritable() {
    if (m_state == sckConnecting) {
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
        if (error == EINPROGRESS || error == EALREADY)
            return;
        if (error != 0) {
            // Turns the notifiers off and forgets this descriptor before the next attempt installs
            // another.
            closeDescriptor();
            if (m_nextAddress < m_addresses.size()) {
                connectToNextAddress();
            } else {
                fail(numberOfErrno(error), descriptionOfErrno(error));
            }
            return;
        }
        m_state = sckConnected;
        m_writeNotifier->setEnabled(false);
        m_readNotifier->setSocket(m_fd);
        m_readNotifier->setEnabled(true);
        const quint64 generation = m_generation;
        m_inConnected = true;
        emit Connected();
        m_inConnected = false;
        // A handler that closed or reconnected the socket has left a different state behind, which
        // the flush below must not act on.
        if (generation != m_generation)
            return;
    }
    flush();
}

void Winsock::SendData(const QByteArray &data) {
    if (m_fd < 0 || m_state != sckConnected) {
        // Unlike fail, this leaves the connection and the state as they are.
        emit Error(sckInvalidOp, DescriptionOf(sckInvalidOp));
        return;
    }
    m_outgoing.append(data);
    // Pieces sent while handling Connected leave together when the handler returns.
    if (!m_inConnected && !m_holdTimer.isActive())
        m_writeNotifier->setEnabled(true);
}

void Winsock::HoldWritesUntil(std::chrono::steady_clock::time_point when) {
    // Call this after Connect, which goes through Close and so resets the time. A time already
    // past holds nothing back.
    m_writeAt = when;
}

void Winsock::flush() {
    if (m_fd < 0 || m_state != sckConnected)
        return;
    if (m_outgoing.isEmpty()) {
        m_writeNotifier->setEnabled(false);
        return;
    }
    const SteadyClock::time_point now = SteadyClock::now();
    if (now < m_writeAt) {
        // A writable socket would otherwise wake the notifier again and again during the wait.
        // SendData leaves it off too while the timer runs.
        m_writeNotifier->setEnabled(false);
        // Rounded up so that the timer does not aim short of the moment: 2.3 ms left becomes a
        // wait of 3 ms.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(m_writeAt - now);
        m_holdTimer.start(wait);
        return;
    }
    // MSG_NOSIGNAL turns a write to a closed connection into EPIPE; the SIGPIPE sent otherwise
    // ends the process by default.
    const ssize_t written = ::send(m_fd, m_outgoing.constData(), size_t(m_outgoing.size()), MSG_NOSIGNAL);
    if (written >= 0) {
        // The system may take just a part: of 10 queued bytes with 4 written, 6 stay for the next
        // round.
        m_outgoing.remove(0, written);
    } else if (errno == ECONNRESET) {
        // The reset is reported once, to whichever call meets it first; the read
        // side would see only an end of stream after this.
        fail(sckConnectionReset, DescriptionOf(sckConnectionReset));
        return;
    } else if (errno == EPIPE) {
        // The peer has gone: the read side reports its close.
        m_outgoing.clear();
    } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        const int error = errno;
        fail(numberOfErrno(error), descriptionOfErrno(error));
        return;
    }
    // Stays on while bytes remain, whether after a partial write or a temporary refusal such as
    // EAGAIN.
    m_writeNotifier->setEnabled(!m_outgoing.isEmpty());
}

void Winsock::onReadable() {
    // The sockets of a thread share this buffer. Its bytes are copied to m_received before a
    // signal is emitted, so a handler that makes another socket read cannot disturb them.
    thread_local std::array<char, kReadChunk> chunk;
    qint64 total = 0;
    bool peerClosed = false;
    int error = 0;
    for (;;) {
        // A sender faster than we read would otherwise keep this loop going, and the
        // buffer growing, before any caller could look at what came: past the budget
        // the data is reported, and the notifier comes back for the rest.
        if (total >= ReadBudget)
            break;
        const ssize_t got = ::recv(m_fd, chunk.data(), chunk.size(), 0);
        if (got > 0) {
            m_received.append(chunk.data(), got);
            total += got;
            continue;
        }
        if (got == 0)
            peerClosed = true;
        else if (errno == EINTR)
            continue;
        else if (errno != EAGAIN && errno != EWOULDBLOCK)
            error = errno;
        break;
    }
    // Bytes that came before an error or the peer's close are announced first; the error or Closed
    // follows if the handler left the connection alone.
    const quint64 generation = m_generation;
    if (total > 0) {
        emit DataArrival(total);
        if (generation != m_generation)
            return; // a handler closed us, or reconnected us to another server
    }
    if (error != 0) {
        fail(numberOfErrno(error), descriptionOfErrno(error));
    } else if (peerClosed) {
        // The descriptor is released and the state set before the signal, so a handler can call
        // Connect at once.
        closeDescriptor();
        m_state = sckClosing;
        emit Closed();
    }
}

QByteArray Winsock::GetData() {
    QByteArray data;
    // The swap hands the buffer over without copying it and leaves m_received empty, so a second
    // call returns nothing until more arrives.
    data.swap(m_received);
    return data;
}

void Winsock::closeDescriptor() {
    if (m_fd < 0)
        return;
    // The notifiers go off while the descriptor is still open; otherwise they could watch a number
    // that is closed or already reused.
    m_readNotifier->setEnabled(false);
    m_writeNotifier->setEnabled(false);
    ::close(m_fd);
    m_fd = -1;
}

void Winsock::Close() {
    ++m_generation;
    if (m_lookupTicket != 0 && m_resolver)
        m_resolver->Cancel(m_lookupTicket);
    m_lookupTicket = 0;
    m_holdTimer.stop();
    m_writeAt = {};
    closeDescriptor();
    m_outgoing.clear();
    m_addresses.clear();
    m_state = sckClosed;
}

void Winsock::fail(int number, const QString &description) {
    // Makes a failure still queued by failSoon, or a lookup still running, count as outdated.
    ++m_generation;
    m_holdTimer.stop();
    closeDescriptor();
    m_outgoing.clear();
    m_state = sckError;
    // Emitted last, with everything settled, so a handler may reconnect from within it.
    emit Error(number, description);
}

// Connect never raises an event before it returns: a failure found while starting
// is reported from the event loop, unless the socket was closed or reused meanwhile.
void Winsock::failSoon(int number, const QString &description) {
    const quint64 generation = m_generation;
    // With this object as context, the call is dropped if the object is destroyed first.
    QTimer::singleShot(0, this, [this, generation, number, description] {
        if (generation == m_generation)
            fail(number, description);
    });
}

Winsock::StateConstants Winsock::State() const {
    return m_state;
}

// Gives the loopback address when there is no connection or the system cannot name the local end.
QString Winsock::LocalIP() const {
    if (m_fd >= 0 && m_state == sckConnected) {
        sockaddr_storage storage;
        socklen_t length = sizeof storage;
        if (::getsockname(m_fd, reinterpret_cast<sockaddr *>(&storage), &length) == 0) {
            QHostAddress address(reinterpret_cast<const sockaddr *>(&storage));
            return address.toString();
        }
    }
    return QStringLiteral("127.0.0.1");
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
