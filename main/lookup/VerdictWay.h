#pragma once

#include <QString>

// Which way a verdict came: a WHOIS server on port 43, or an RDAP service.
enum class VerdictWay { None, Port43, Rdap };

// "port 43", "RDAP" or "" for none.
inline QString VerdictWayText(VerdictWay way) {
    switch (way) {
    case VerdictWay::Port43:
        return QStringLiteral("port 43");
    case VerdictWay::Rdap:
        return QStringLiteral("RDAP");
    case VerdictWay::None:
        break;
    }
    return QString();
}
