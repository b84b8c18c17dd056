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

// Where a name of the search list is asked and how its answer is read.
struct ServerChoice {
    bool failed = false;  // no entry at all: the table is empty
    QString host;         // WHOIS server, port 43
    QString marker;       // no-match marker; a leading "!" inverts it
    bool noEntry = false; // the table has no entry for the name: the row is "Invalid"
    QString rdapBase;     // non-empty: the name is asked of this RDAP service, not port 43
    QString unreachable;  // non-empty: neither way can be taken; why
    QString rdapFallback; // the extension's RDAP service, unless UseRdap is 0: a second way in
};

// Server and marker for a name that has a "." (com and net go to the registry), or
// the RDAP service that the UseRdap setting sends it to.
ServerChoice ChooseServer(const ExtensionTable &table, const ServerSettings &servers, const QString &name);

// The registry's answer for a free com or net name contains this, letter case ignored.
inline QString RegistryNoMatchMarker() {
    return QStringLiteral("No match for ");
}
