#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

namespace platform {

// Turns host names into addresses without blocking: the system's resolver runs on
// Qt's lookup threads and the answer comes back through the event loop. A resolver
// shared by several sockets asks once per name and remembers each answer until
// Forget(), so a run of many connections to one server resolves it once. Sockets
// that wait for the same name wait on the same lookup. Failures are not remembered.
class HostResolver final : public QObject {
    Q_OBJECT
public:
    // An empty address list means the name could not be resolved.
    using Callback = std::function<void(const QList<QHostAddress> &addresses)>;

    HostResolver();
    ~HostResolver() override;

    // Calls back at once (before returning) for an address literal or a remembered
    // name; otherwise later, from the event loop. Returns a ticket for Cancel(), or 0
    // when the callback already ran.
    quint64 Resolve(const QString &host, Callback callback);
    // The callback of that ticket is never called.
    void Cancel(quint64 ticket);
    // Drops every remembered answer; lookups under way still complete.
    void Forget();

private:
    struct Waiter {
        quint64 ticket;
        Callback callback;
    };
    struct Pending {
        int lookupId = -1;
        QList<Waiter> waiters;
    };

    void finished(const QString &host, const QList<QHostAddress> &addresses);

    QHash<QString, QList<QHostAddress>> m_known;
    QHash<QString, Pending> m_pending;
    QSet<quint64> m_delivering;
    quint64 m_nextTicket = 1;
};

} // namespace platform
