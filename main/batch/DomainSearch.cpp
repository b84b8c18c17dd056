#include "main/batch/DomainSearch.h"

#include "main/batch/BatchSearch.h"
#include "main/batch/RegisterSite.h"
#include "main/batch/SearchList.h"
#include "main/lookup/ExtensionTable.h"

DomainSearch::DomainSearch(DomainSearchServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_list(std::make_unique<SearchList>(*this)),
      m_engine(std::make_unique<BatchSearch>(*this)), m_site(std::make_unique<RegisterSite>(*this)) {}

DomainSearch::~DomainSearch() = default;

QStringList DomainSearch::ExtensionChoices(const ExtensionTable &table) {
    QStringList choices{QStringLiteral("All"), QStringLiteral(".com and .net"),
                        QStringLiteral(".com, .net, and .org"), QStringLiteral(".com"),
                        QStringLiteral(".net")};
    for (const ExtensionEntry &entry : table.Entries())
        choices.append(QLatin1Char('.') + entry.Extension());
    return choices;
}

void DomainSearch::FillExtensionChoices() {
    m_state.extensionChoices = ExtensionChoices(m_services.table);
    m_state.extensionIndex = 1;
    m_state.extensionText = m_state.extensionChoices.at(1);
    emit StateChanged();
}
