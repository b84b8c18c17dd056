#include "main/batch/DomainNames.h"

#include "main/common/ServerSettings.h"
#include "main/lookup/ExtensionTable.h"

std::optional<QString> LastLabel(const QString &name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return std::nullopt;
    return name.mid(dot + 1);
}

bool IsRegistryLabel(const QString &label) {
    return label.compare(QLatin1String("com"), Qt::CaseInsensitive) == 0 ||
           label.compare(QLatin1String("net"), Qt::CaseInsensitive) == 0;
}

const ExtensionEntry *EntryForName(const ExtensionTable &table, const QString &name, bool *matched) {
    const ExtensionEntry *entry = table.LongestSuffixMatch(name);
    if (!entry) {
        // An empty last label names no extension, whatever the table holds.
        if (const auto label = LastLabel(name); label && !label->isEmpty())
            entry = table.LastLabelMatch(*label);
    }
    if (matched)
        *matched = entry != nullptr;
    if (!entry && !table.IsEmpty())
        entry = &table.Entries().last();
    return entry;
}

ServerChoice ChooseServer(const ExtensionTable &table, const ServerSettings &servers, const QString &name) {
    ServerChoice choice;
    const auto label = LastLabel(name);
    if (label && IsRegistryLabel(*label)) {
        choice.host = servers.RegistryServer;
        choice.marker = RegistryNoMatchMarker();
        return choice;
    }
    bool matched = false;
    const ExtensionEntry *entry = EntryForName(table, name, &matched);
    // The server is read through the exact lookup of the chosen extension.
    const ExtensionEntry *exact = entry ? table.Find(entry->Extension()) : nullptr;
    if (!exact) {
        choice.failed = true;
        return choice;
    }
    choice.host = exact->Server();
    choice.marker = entry->Marker();
    choice.noEntry = !matched;
    if (choice.noEntry)
        return choice;
    const QString base = exact->RdapBase();
    const bool port43 = exact->HasWhoisServer();
    using Use = ServerSettings::RdapUse;
    if (servers.UseRdap != Use::Never)
        choice.rdapFallback = base;
    if (!base.isEmpty() &&
        (servers.UseRdap == Use::Always || (servers.UseRdap == Use::WithoutPort43 && !port43)))
        choice.rdapBase = base;
    else if (!port43)
        choice.unreachable =
            base.isEmpty() ? QStringLiteral("The table names no WHOIS server and no RDAP service for %1.")
                                 .arg(exact->Extension())
                           : QStringLiteral("%1 has no port-43 server, and RDAP is switched off (UseRdap 0).")
                                 .arg(exact->Extension());
    return choice;
}
