#include "main/batch/RegisterSite.h"

#include "main/batch/DomainNames.h"
#include "main/batch/DomainSearch.h"
#include "main/batch/ListErrors.h"
#include "main/lookup/ExtensionTable.h"
#include "main/status/EscapeQueryValue.h"
#include "main/status/GeneralError.h"
#include "main/common/ServerSettings.h"
#include "platform/Shell.h"

RegisterSite::RegisterSite(DomainSearch &search) : m_search(search) {}

QString RegisterSite::RegistrationAddress(const ExtensionTable &table, const ServerSettings &servers,
                                          const QString &name) {
    const QString escaped = EscapeQueryValue(name);
    const QString label = LastLabel(name).value_or(QString());
    if (IsRegistryLabel(label))
        return QStringLiteral("http://") + servers.PartnerRegistrarHost() +
               QStringLiteral("/secure-domain.php?domain=") + escaped + QStringLiteral("&refer=tarnlook");
    const ExtensionEntry *entry = EntryForName(table, name);
    if (!entry)
        return {};
    QString page = entry->RegistrationPage();
    return page.replace(QStringLiteral("%{DOMAIN}"), escaped, Qt::CaseSensitive);
}

void RegisterSite::Command2_Click() {
    const DomainSearchServices &services = m_search.Services();
    const DomainSearchState &state = m_search.State();
    try {
        // A name without "." has no last label and no page to go to.
        if (!LastLabel(state.listTag))
            throw ListError::InvalidArgument();
        if (state.command2Caption != QLatin1String("&Register...")) {
            if (state.selectedRow < 0)
                throw ListError::NoObject();
            const QString text = m_search.Model().Row(state.selectedRow).text;
            const qsizetype dot = text.indexOf(QLatin1Char('.'));
            if (dot < 0)
                throw ListError::InvalidArgument();
            if (services.lookUp)
                services.lookUp(text.left(dot), text.mid(dot));
            return;
        }
        const QString address = RegistrationAddress(services.table, services.servers, state.listTag);
        if (address.isEmpty())
            throw ListError::IndexOutOfBounds();
        // The shell's verdict is not examined: an address it cannot open is not reported.
        services.shell.OpenAddress(address);
    } catch (const std::exception &failure) {
        services.errors.GeneralError(ProgramErrorFrom(failure), QStringLiteral("Command2_Click()"),
                                     QString());
    }
}

void RegisterSite::Command4_Click() {
    const DomainSearchServices &services = m_search.Services();
    try {
        services.shell.OpenAddress(QStringLiteral("http://www.") + m_search.State().listTag);
    } catch (const std::exception &failure) {
        services.errors.GeneralError(ProgramErrorFrom(failure), QStringLiteral("Command4_Click()"),
                                     QString());
    }
}
