#pragma once

#include <QByteArray>
#include <QString>

// Reading the vendor web server's IP report: the reply's header ends with CR LF CR LF,
// and somewhere in the reply a line "IP-Address:" (any letter case) gives the caller's
// address as the server saw it, up to the next CR LF. The status line is not examined.
namespace IpReportReply {

inline constexpr char Path[] = "/tarnlook/ip_report_plain.php";

struct Reading {
    enum class State {
        HeaderOpen, // no CR LF CR LF yet
        NoLine,     // the header has ended, but no "IP-Address:" with a CR LF after it yet
        Read,       // the line is whole
    };
    State state = State::HeaderOpen;
    // The address of a whole line: a dotted IPv4 address or an IPv6 address; empty
    // when the line held anything else.
    QString address;
};

Reading Read(const QByteArray &reply);

// The reply is text from outside: only a plain address is taken from it. IPv4 is four
// decimal parts 0 to 255 without leading zeros; IPv6 is given back in its usual
// compressed form. Anything else gives an empty text.
QString ValidAddress(const QByteArray &text);

} // namespace IpReportReply
