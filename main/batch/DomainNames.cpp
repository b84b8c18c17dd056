#include "main/batch/DomainNames.h"

#include "main/lookup/ExtensionTable.h"
#include "main/common/ServerSettings.h"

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
    return choice;
}
