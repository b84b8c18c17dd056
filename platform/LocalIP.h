#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace platform {

// The machine's IPv4 address as the network layer reports it for the local host:
// the address of the interface that carries the default route, else the first
// IPv4 address that is not a loopback one, else 127.0.0.1.
QString LocalIP();

// The pieces LocalIP is made of, open to tests.
namespace localip {

struct InterfaceAddresses {
    QString name;
    bool loopback = false;
    QList<QString> ipv4; // dotted-decimal, in the order the platform lists them
};

// The interface of the first default route (destination 0.0.0.0, mask 0.0.0.0, up)
// in the text of /proc/net/route; empty when there is none.
QString DefaultRouteInterface(const QByteArray &procNetRoute);

// The choice among the interfaces, by the rule above.
QString Choose(const QString &defaultRouteInterface, const QList<InterfaceAddresses> &interfaces);

// What the running machine has: /proc/net/route and its interfaces that are up.
QByteArray ReadRouteTable();
QList<InterfaceAddresses> ReadInterfaces();

} // namespace localip

} // namespace platform
