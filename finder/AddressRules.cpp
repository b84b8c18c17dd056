/*
 * Judges a pair of addresses purely as text: nothing is parsed as a number, and two addresses are
 * the same only if their characters are. The functions keep no state, so they can be called in any
 * order. The remarks, the gate before an owner lookup and the choices of the dialog all rest on
 * IsLocalNetworkIP.
 */
#include "finder/AddressRules.h"

namespace AddressRules {

namespace {
bool blank(const QString &text) {
    return text.trimmed().isEmpty();
}
} // namespace

bool IsLocalNetworkIP(const QString &sIP) {
    if (sIP.isEmpty())
        return false;
    const QStringList parts = sIP.split(QLatin1Char('.'));
    // The size is checked first so that at(1) exists. "192.168" alone passes, "192.1680.1" does
    // not.
    return parts.size() >= 2 && parts.at(0) == QLatin1String("192") && parts.at(1) == QLatin1String("168");
}

QString DifferentAddressesMessage() {
    return QStringLiteral(
        "Your local and Internet IP addresses are different.  This situation is common if your "
        "computer is connected to a router or firewall that shares a common IP among multiple "
        "computers, such a Home Networking router.");
}
QString NoMatchRemark() {
    return QStringLiteral("IP addresses do not match.");
}
QString LanRemark() {
    return QStringLiteral("Local IP is a LAN only address.");
}
QString LoopbackRemark() {
    return QStringLiteral(
        "Local IP, 127.0.0.0 is system IP.  You are not connected to the Internet nor a Local "
        "Network.");
}

Summary Summarize(const QString &localIP, const QString &internetIP) {
    Summary summary;
    if (localIP != internetIP) {
        summary.differ = true;
        summary.remarks.append(NoMatchRemark());
    }
    if (IsLocalNetworkIP(localIP))
        summary.remarks.append(LanRemark());
    if (localIP == QLatin1String("127.0.0.1"))
        summary.remarks.append(LoopbackRemark());
    return summary;
}

bool OnlyLocalNetworkAddress(const QString &localIP, const QString &internetIP) {
    return internetIP.isEmpty() && IsLocalNetworkIP(localIP);
}

QString OnlyLocalNetworkMessage() {
    return QStringLiteral(
        "The only IP address listed is a local network IP address.  Basically, this means that "
        "you or your company owns that IP address.");
}

OwnerChoices ChooseOwnerOptions(const QString &localIP, const QString &internetIP) {
    OwnerChoices choices;
    if (localIP != internetIP) {
        choices.first = {QStringLiteral("Internet IP: ") + internetIP, internetIP, true};
        // A 192.168 address has no owner to find, so its option is filled in but stays hidden.
        choices.second = {QStringLiteral("Local IP: ") + localIP, localIP, !IsLocalNetworkIP(localIP)};
    } else {
        choices.first = {localIP, localIP, true};
        choices.second = {QStringLiteral("Internet:"), QString(), false};
    }
    choices.selected = 1;
    // An option without an address is never offered; a box of blanks holds none.
    if (blank(choices.first.tag))
        choices.first.visible = false;
    if (blank(choices.second.tag))
        choices.second.visible = false;
    // The selection never rests on a hidden option while another is shown, so Find
    // Owner always passes an address.
    if (!choices.first.visible)
        choices.selected = choices.second.visible ? 2 : 0;
    return choices;
}

} // namespace AddressRules
