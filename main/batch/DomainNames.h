#pragma once

#include "platform/Trim.h"

#include <QString>

#include <optional>

class ExtensionTable;
struct ExtensionEntry;
struct ServerSettings;

// The characters after the last "." of a name ("uk" for example.co.uk; "" for a
// name ending in "."), or nothing for a name without ".".
std::optional<QString> LastLabel(const QString &name);

// Whether a last label sends the name to the com/net registry.
bool IsRegistryLabel(const QString &label);

// The table entry that answers for a name: the longest extension of the table the
// name ends with (org.za before za), else the first entry whose last label matches,
// else the table's last entry. `matched` tells whether the table really covers the
// name (false for the last-entry fallback). Null only for an empty table.
const ExtensionEntry *EntryForName(const ExtensionTable &table, const QString &name, bool *matched = nullptr);

// Where a name is asked and how its answer is read: the one route of the Whois
// Lookup tab, the batch search and every command of tarnlook-cli.
struct ServerChoice {
    bool failed = false;    // no entry at all: the table is empty
    QString extension;      // the extension that answers for the name ("com", "co.uk")
    QString host;           // WHOIS server, port 43
    QString marker;         // no-match marker; a leading "!" inverts it; empty: none is proven
    QString registeredRule; // texts separated by "|" that show the name registered
    bool noEntry = false;   // the table has no entry for the name: the row is "Invalid"
    QString rdapBase;       // non-empty: the name is asked of this RDAP service, not port 43
    QString unreachable;    // non-empty: neither way can be taken; why
    // The extension's RDAP service whatever UseRdap says (an RDAP-only lookup asks it).
    QString rdapService;
    // The RDAP service asked for a second opinion when a port-43 answer gives no
    // verdict; empty when the extension has none or UseRdap is 0.
    QString rdapFallback;
    // Whether the name goes to the com/net registry (which refers to the registrar).
    bool registry = false;

    // Whether a port-43 answer can read "not registered" at all.
    bool HasFreeMarker() const;
    // Why a port-43 answer that gives no verdict cannot be judged without RDAP: "no
    // verdict rule for .at" for an extension without a free marker; else empty.
    QString MissingRuleReason() const;
};

// Server, marker and registered rule for a name that has a "." (com and net go to
// the registry), and the RDAP service that the UseRdap setting sends it to.
ServerChoice ChooseServer(const ExtensionTable &table, const ServerSettings &servers, const QString &name);

// The registry's answer for a free com or net name contains this, letter case ignored.
inline QString RegistryNoMatchMarker() {
    return QStringLiteral("No match for ");
}
