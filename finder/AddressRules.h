#pragma once

#include <QString>
#include <QStringList>

// The finder's rules on its two addresses, free of widgets: what the pair means and
// which addresses the find-owner dialog offers.
namespace AddressRules {

// True only for a text whose first two dot-separated parts are "192" and "168".
// Nothing else counts as a local network address (not 10.x, 172.16.x nor 127.0.0.1).
bool IsLocalNetworkIP(const QString &sIP);

// The remarks of the results list for a pair of address box texts, in order.
struct Summary {
    bool differ = false; // the boxes differ: the user is told before the first remark
    QStringList remarks;
};
Summary Summarize(const QString &localIP, const QString &internetIP);

QString DifferentAddressesMessage();
QString NoMatchRemark();
QString LanRemark();
QString LoopbackRemark();

// The owner gate: with no Internet address and a 192.168 local address there is no
// owner to look up.
bool OnlyLocalNetworkAddress(const QString &localIP, const QString &internetIP);
QString OnlyLocalNetworkMessage();

// The two choices of the find-owner dialog for the local text L and Internet text I.
struct OwnerOption {
    QString caption;
    QString tag; // the address it stands for
    bool visible = false;
};
struct OwnerChoices {
    OwnerOption first;  // optIP1
    OwnerOption second; // optIP2
    int selected = 0;   // 1, 2, or 0 when no option is shown
};
OwnerChoices ChooseOwnerOptions(const QString &localIP, const QString &internetIP);

} // namespace AddressRules
