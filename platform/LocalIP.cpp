/*
 * Gathers the machine's route table and interface list, then chooses one address from them.
 * Parsing and choosing work on their arguments alone, so they run equally well on made-up input. A
 * failed read raises no error: an unreadable table gives an empty interface name, and the choice
 * moves on to its next rule.
 */
#include "platform/LocalIP.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>

namespace platform {

namespace localip {

namespace {
constexpr unsigned kRouteUp = 0x1; // RTF_UP
}

QString DefaultRouteInterface(const QByteArray &procNetRoute) {
    const QList<QByteArray> lines = procNetRoute.split('\n');
    // The first line names the columns: Iface Destination Gateway Flags ... Mask ...
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // simplified() turns the tabs and padding between columns into single spaces, so the
        // column numbers hold. The blank piece after the last line end has too few fields and is
        // skipped.
        const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
        if (fields.size() < 8)
            continue;
        bool flagsOk = false;
        // The flags are hexadecimal without a prefix: "0003" reads as 3, and 3 & 0x1 is not zero,
        // so that route counts as up.
        const unsigned flags = fields.at(3).toUInt(&flagsOk, 16);
        if (fields.at(1) == "00000000" && fields.at(7) == "00000000" && flagsOk && (flags & kRouteUp))
            return QString::fromLatin1(fields.at(0));
    }
    return QString();
}

// A default-route interface that is not listed, or has no IPv4 address, falls through to the
// second pass over the list.
QString Choose(const QString &defaultRouteInterface, const QList<InterfaceAddresses> &interfaces) {
    if (!defaultRouteInterface.isEmpty()) {
        for (const InterfaceAddresses &each : interfaces) {
            if (each.name == defaultRouteInterface && !each.ipv4.isEmpty())
                return each.ipv4.first();
        }
    }
    for (const InterfaceAddresses &each : interfaces) {
        if (each.loopback)
            continue;
        for (const QString &address : each.ipv4) {
            // An interface without the loopback flag can still carry a 127.x.x.x address, so the
            // address is tested too.
            if (!QHostAddress(address).isLoopback())
                return address;
        }
    }
    return QStringLiteral("127.0.0.1");
}

QByteArray ReadRouteTable() {
    QFile file(QStringLiteral("/proc/net/route"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QList<InterfaceAddresses> ReadInterfaces() {
    QList<InterfaceAddresses> result;
    const auto all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : all) {
        const auto flags = interface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning))
            continue;
        InterfaceAddresses entry;
        entry.name = interface.name();
        entry.loopback = flags & QNetworkInterface::IsLoopBack;
        for (const QNetworkAddressEntry &address : interface.addressEntries()) {
            if (address.ip().protocol() == QAbstractSocket::IPv4Protocol)
                entry.ipv4.append(address.ip().toString());
        }
        // Added even without an IPv4 address; Choose() passes over such entries.
        result.append(entry);
    }
    return result;
}

} // namespace localip

QString LocalIP() {
    return localip::Choose(localip::DefaultRouteInterface(localip::ReadRouteTable()),
                           localip::ReadInterfaces());
}

} // namespace platform
