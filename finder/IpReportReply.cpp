/*
 * Read checks the reply for the header's end, the label and the CR LF after it, in that order, and
 * returns at the first one missing. It keeps no state, so a caller can repeat it on a growing
 * reply. What follows the label passes through ValidAddress.
 */
#include "finder/IpReportReply.h"

#include <QHostAddress>

namespace IpReportReply {

namespace {

constexpr char kLabel[] = "ip-address:";

bool isDottedQuad(const QByteArray &text) {
    const QList<QByteArray> parts = text.split('.');
    if (parts.size() != 4)
        return false;
    for (const QByteArray &part : parts) {
        // "0" passes, "07" and "1234" do not; "256" has a good length but fails the range check
        // below.
        if (part.isEmpty() || part.size() > 3 || (part.size() > 1 && part.startsWith('0')))
            return false;
        for (const char c : part) {
            if (c < '0' || c > '9')
                return false;
        }
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

bool isIpv6Text(const QByteArray &text) {
    if (text.isEmpty() || text.size() > 45 || !text.contains(':'))
        return false;
    // Keeps out forms that QHostAddress would accept, such as a scope after "%".
    for (const char c : text) {
        const bool allowed = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ||
                             c == ':' || c == '.';
        if (!allowed)
            return false;
    }
    QHostAddress address;
    return address.setAddress(QString::fromLatin1(text)) &&
           address.protocol() == QAbstractSocket::IPv6Protocol;
}

} // namespace

QString ValidAddress(const QByteArray &text) {
    if (isDottedQuad(text))
        return QString::fromLatin1(text);
    if (isIpv6Text(text))
        return QHostAddress(QString::fromLatin1(text)).toString();
    return QString();
}

Reading Read(const QByteArray &reply) {
    Reading reading;
    if (!reply.contains("\r\n\r\n"))
        return reading;
    reading.state = Reading::State::NoLine;
    // The label is in lower case to match this lowered copy, whose positions also hold for reply.
    const qsizetype label = reply.toLower().indexOf(kLabel);
    if (label < 0)
        return reading;
    // sizeof counts the closing null: 12 - 1 = 11 characters to skip.
    const qsizetype start = label + qsizetype(sizeof kLabel - 1);
    const qsizetype end = reply.indexOf("\r\n", start);
    if (end < 0)
        return reading;
    reading.state = Reading::State::Read;
    reading.address = ValidAddress(reply.mid(start, end - start).trimmed());
    return reading;
}

} // namespace IpReportReply
