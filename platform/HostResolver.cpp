/*
 * Resolves host names through Qt's asynchronous lookup, sharing one lookup among callers waiting
 * for the same name. Literals and remembered names are answered inside Resolve; others wait in
 * m_pending until finished hands them the addresses, an empty list meaning failure. Cancel
 * withdraws a waiter by its ticket.
 */
#include "platform/HostResolver.h"

#include <QHostInfo>

namespace platform {

HostResolver::HostResolver() = default;

HostResolver::~HostResolver() {
    for (const Pending &pending : std::as_const(m_pending))
        QHostInfo::abortHostLookup(pending.lookupId);
}

quint64 HostResolver::Resolve(const QString &host, Callback callback) {
    QHostAddress literal;
    if (literal.setAddress(host)) {
        // The callback runs before Resolve returns; ticket 0 tells Cancel there is nothing to
        // withdraw.
        callback({literal});
        return 0;
    }
    const QString key = host.toLower();
    const auto known = m_known.constFind(key);
    if (known != m_known.cend()) {
        callback(*known);
        return 0;
    }
    const quint64 ticket = m_nextTicket++;
    Pending &pending = m_pending[key];
    pending.waiters.append({ticket, std::move(callback)});
    // Only the first waiter starts a lookup: "A.de" and then "a.de" share one key.
    if (pending.lookupId < 0)
        pending.lookupId = QHostInfo::lookupHost(host, this, [this, key](const QHostInfo &info) {
            finished(key, info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>());
        });
    return ticket;
}

void HostResolver::Cancel(quint64 ticket) {
    if (ticket == 0)
        return;
    m_delivering.remove(ticket);
    for (Pending &pending : m_pending)
        pending.waiters.removeIf([ticket](const Waiter &waiter) { return waiter.ticket == ticket; });
}

void HostResolver::Forget() {
    // Lookups still running are kept and can fill the cache again.
    m_known.clear();
}

void HostResolver::finished(const QString &host, const QList<QHostAddress> &addresses) {
    // Taken out first, so a callback asking again for a failed name starts a new lookup.
    const Pending pending = m_pending.take(host);
    if (!addresses.isEmpty())
        m_known.insert(host, addresses);
    // A callback may cancel the waiters after it (a failure that closes every socket
    // of a run): each is called only while its ticket is still awaited.
    for (const Waiter &waiter : pending.waiters)
        m_delivering.insert(waiter.ticket);
    for (const Waiter &waiter : pending.waiters)
        if (m_delivering.remove(waiter.ticket))
            waiter.callback(addresses);
}

} // namespace platform
