/*
 * Works out, for one domain name, which server is asked and by which rules its answer is read.
 * ChooseServer splits on the last label: com and net take their host from the settings and their
 * rules from shared functions, while other names go through the extension table. Both ways can end
 * in chooseRdap, which decides whether RDAP replaces port 43, stands behind it or leaves the
 * extension unreachable. A failed choice, or a name no entry matched, returns before that step.
 */
#include "main/batch/DomainNames.h"

#include "main/common/ServerSettings.h"
#include "main/lookup/AnswerJudge.h"
#include "main/lookup/ExtensionTable.h"

std::optional<QString> LastLabel(const QString &name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // No dot gives nullopt, but "example." gives an empty string, so EntryForName has to test for
    // both.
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
    // Set before the fallback below, so a name that borrows the table's last entry still reports
    // false.
    if (matched)
        *matched = entry != nullptr;
    if (!entry && !table.IsEmpty())
        entry = &table.Entries().last();
    return entry;
}

bool ServerChoice::HasFreeMarker() const {
    // A leading "!" is not part of the text, so a marker of "!" alone counts as none.
    const QString text = marker.startsWith(QLatin1Char('!')) ? marker.mid(1) : marker;
    return !text.isEmpty();
}

QString ServerChoice::MissingRuleReason() const {
    return HasFreeMarker() ? QString() : QStringLiteral("no verdict rule for .%1").arg(extension);
}

namespace {

// The RDAP part of the route: RDAP in place of port 43 when UseRdap says so (always,
// or for an extension without a port-43 server), else as a second opinion.
void chooseRdap(ServerChoice &choice, const ServerSettings &servers, const QString &base, bool port43) {
    using Use = ServerSettings::RdapUse;
    choice.rdapService = base;
    if (servers.UseRdap != Use::Never)
        choice.rdapFallback = base;
    // Under WithoutPort43 an extension that has port 43 keeps it, and the base serves only as
    // rdapFallback.
    if (!base.isEmpty() &&
        (servers.UseRdap == Use::Always || (servers.UseRdap == Use::WithoutPort43 && !port43)))
        choice.rdapBase = base;
    else if (!port43)
        choice.unreachable =
            base.isEmpty() ? QStringLiteral("The table names no WHOIS server and no RDAP service for %1.")
                                 .arg(choice.extension)
                           : QStringLiteral("%1 has no port-43 server, and RDAP is switched off (UseRdap 0).")
                                 .arg(choice.extension);
}

} // namespace

ServerChoice ChooseServer(const ExtensionTable &table, const ServerSettings &servers, const QString &name) {
    ServerChoice choice;
    const auto label = LastLabel(name);
    if (label && IsRegistryLabel(*label)) {
        choice.registry = true;
        choice.extension = label->toLower();
        choice.host = servers.RegistryServer;
        choice.marker = RegistryNoMatchMarker();
        choice.registeredRule = SharedRegisteredRule();
        chooseRdap(choice, servers, servers.RegistryRdapBase(choice.extension), true);
        return choice;
    }
    bool matched = false;
    const ExtensionEntry *entry = EntryForName(table, name, &matched);
    // The server is read through the exact lookup of the chosen extension.
    const ExtensionEntry *exact = entry ? table.Find(entry->Extension()) : nullptr;
    // An empty table ends here too, since EntryForName then has no last entry to lend.
    if (!exact) {
        choice.failed = true;
        return choice;
    }
    choice.extension = exact->Extension();
    choice.host = exact->Server();
    choice.marker = entry->Marker();
    choice.registeredRule = entry->RegisteredRule();
    choice.noEntry = !matched;
    // A borrowed entry supplies host and marker only; its RDAP service is not taken over.
    if (choice.noEntry)
        return choice;
    chooseRdap(choice, servers, exact->RdapBase(), exact->HasWhoisServer());
    return choice;
}
