/*
 * Takes the selected row's name and verdict and either hands a web address to the desktop shell or
 * passes the name to the lookup callback. Before a handler opens a web page, the name must pass
 * refuseUnlessHostName. Exceptions caught in either handler go to GeneralError under that button's
 * procedure name.
 */
#include "main/batch/RegisterSite.h"

#include "main/batch/DomainNames.h"
#include "main/batch/DomainSearch.h"
#include "main/batch/ListErrors.h"
#include "main/batch/SearchList.h"
#include "main/common/HostName.h"
#include "main/common/ServerSettings.h"
#include "main/lookup/ExtensionTable.h"
#include "main/status/EscapeQueryValue.h"
#include "main/status/GeneralError.h"
#include "platform/Prompter.h"
#include "platform/Shell.h"

#include <QUrl>

namespace {
constexpr qsizetype kMaxHostLength = 253;
} // namespace

RegisterSite::RegisterSite(DomainSearch &search) : m_search(search) {}

bool RegisterSite::IsHostName(const QString &name) {
    // The rules every lookup path applies before it sends a name; international
    // labels must also have the ASCII form the browser will ask for.
    if (!CheckDomainName(name).Ok())
        return false;
    // The length is measured on the ASCII form, which can be longer than what was typed: "bücher"
    // has 6 characters, "xn--bcher-kva" 13. An empty result means the name could not be converted.
    const QByteArray ace = QUrl::toAce(name);
    return !ace.isEmpty() && ace.size() <= kMaxHostLength;
}

QString RegisterSite::NotHostNameMessage(const QString &name) {
    return QStringLiteral("\"%1\" is not a domain name, so no web page was opened for it.").arg(name);
}

QString RegisterSite::selectedName() const {
    const qint32 row = m_search.State().selectedRow;
    if (row < 0 || row >= m_search.Model().Count())
        return {};
    return m_search.Model().Row(row).text;
}

// True means the name was refused and the user has been told, so callers just return.
bool RegisterSite::refuseUnlessHostName(const QString &name) const {
    if (IsHostName(name))
        return false;
    m_search.Services().prompter.Tell(NotHostNameMessage(name), platform::Prompter::Icon::Exclamation);
    return true;
}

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
    // Works on a local string because replace() changes it in place. The placeholder must match in
    // case, and a page without it is returned unchanged.
    QString page = entry->RegistrationPage();
    return page.replace(QStringLiteral("%{DOMAIN}"), escaped, Qt::CaseSensitive);
}

void RegisterSite::RegisterOrLookUpSelectedRow() {
    const DomainSearchServices &services = m_search.Services();
    const DomainSearchState &state = m_search.State();
    try {
        // With no valid selection the name is empty and the check below throws, which also keeps
        // Row() further down from getting an index outside the list.
        const QString name = selectedName();
        // A name without "." has no last label and no page to go to.
        if (!LastLabel(name))
            throw ListError::InvalidArgument();
        // The row's verdict as it reads now decides, whatever the caption still says.
        const SearchList::RowActions actions = SearchList::ActionsFor(m_search.Model().Row(state.selectedRow));
        if (!actions.command2Enabled)
            return;
        // The caption picks the branch: an enabled button with any caption but the register one
        // means a lookup. That path opens no web page, so it returns before the host name check.
        if (actions.command2Caption != SearchList::RegisterCaption()) {
            // Splits at the first dot and leaves the dot with the second part: "example.co.uk"
            // gives "example" and ".co.uk". The last label check above ensures there is a dot.
            const qsizetype dot = name.indexOf(QLatin1Char('.'));
            if (services.lookUp)
                services.lookUp(name.left(dot), name.mid(dot));
            return;
        }
        if (refuseUnlessHostName(name))
            return;
        const QString address = RegistrationAddress(services.table, services.servers, name);
        // Empty when the table has no entry for the name or the entry's page is empty; both are
        // reported as error 35600.
        if (address.isEmpty())
            throw ListError::IndexOutOfBounds();
        // An address the desktop cannot open is reported by the shell.
        services.shell.OpenAddress(address, QStringLiteral("the registration page for %1").arg(name));
    } catch (const std::exception &failure) {
        services.errors.GeneralError(ProgramErrorFrom(failure), QStringLiteral("Command2_Click()"),
                                     QString());
    }
}

void RegisterSite::OpenSelectedRowSite() {
    const DomainSearchServices &services = m_search.Services();
    try {
        // Only a row found taken has a site; with no such row selected nothing opens.
        const qint32 row = m_search.State().selectedRow;
        // The bounds tests must stay first, since the short circuit keeps Row() from being called
        // with a bad index.
        if (row < 0 || row >= m_search.Model().Count() ||
            m_search.Model().Row(row).available != QLatin1String("No"))
            return;
        const QString name = selectedName();
        if (refuseUnlessHostName(name))
            return;
        services.shell.OpenAddress(QStringLiteral("http://www.") + name, QStringLiteral("the web site of %1").arg(name));
    } catch (const std::exception &failure) {
        services.errors.GeneralError(ProgramErrorFrom(failure), QStringLiteral("Command4_Click()"),
                                     QString());
    }
}
