#pragma once

#include "main/common/HostName.h"
#include "main/lookup/VerdictWay.h"

#include <QString>

// What one search of a row found: a verdict, or why there is none, with the server
// that gave it and the way it was asked. The list shows it, search files keep its
// text, and `tarnlook-cli check` prints it in each of its formats.
struct RowResult {
    enum class Verdict { None, Free, Taken, Invalid, Error };
    using Way = VerdictWay;

    Verdict verdict = Verdict::None;
    QString reason; // for Error: why there is no verdict; for Invalid: why the name cannot be asked
    QString server; // the WHOIS server or RDAP service that was asked last
    Way way = Way::None;

    static RowResult Free(const QString &server, Way way) { return {Verdict::Free, {}, server, way}; }
    static RowResult Taken(const QString &server, Way way) { return {Verdict::Taken, {}, server, way}; }
    static RowResult Invalid(const QString &reason) { return {Verdict::Invalid, reason, {}, Way::None}; }
    static RowResult Error(const QString &reason, const QString &server = {}, Way way = Way::None) {
        return {Verdict::Error, reason, server, way};
    }

    // Why a name is "Invalid": it is no domain name, or the table has no entry for it.
    static QString NotADomainNameReason(const NameCheck &check) {
        return QStringLiteral("not a domain name: ") + check.Reason();
    }
    static QString NoEntryReason(const QString &name) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        return QStringLiteral("the extension table has no entry for .%1").arg(name.mid(dot + 1));
    }

    bool IsVerdict() const { return verdict == Verdict::Free || verdict == Verdict::Taken; }

    // The text of the list's "Available?" column: "Yes", "No", "Invalid", "Error" or "".
    QString AvailableText() const {
        switch (verdict) {
        case Verdict::Free:
            return QStringLiteral("Yes");
        case Verdict::Taken:
            return QStringLiteral("No");
        case Verdict::Invalid:
            return QStringLiteral("Invalid");
        case Verdict::Error:
            return QStringLiteral("Error");
        case Verdict::None:
            break;
        }
        return QString();
    }

    QString WayText() const { return VerdictWayText(way); }
};
