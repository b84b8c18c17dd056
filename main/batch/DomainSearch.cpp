#include "main/batch/DomainSearch.h"

#include "main/lookup/ExtensionChoosers.h"

#include "main/batch/BatchSearch.h"
#include "main/batch/RegisterSite.h"
#include "main/batch/SearchList.h"
#include "main/lookup/ExtensionTable.h"

DomainSearch::DomainSearch(DomainSearchServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services)),
      // The list and the engine each do the other's button when asked; neither knows
      // the other.
      m_list(std::make_unique<SearchList>(*this, [this] { m_engine->StartOrStop(); })),
      m_engine(std::make_unique<BatchSearch>(*this, [this] { m_list->Command3_Click(); })),
      m_site(std::make_unique<RegisterSite>(*this)) {}

DomainSearch::~DomainSearch() = default;

QStringList DomainSearch::ExtensionChoices(const ExtensionTable &table) {
    return ExtensionChoosers::Combo1Items(table);
}

void DomainSearch::FillExtensionChoices() {
    m_state.extensionChoices = ExtensionChoices(m_services.table);
    m_state.extensionIndex = ExtensionChoosers::Combo1Selected;
    m_state.extensionText = m_state.extensionChoices.at(ExtensionChoosers::Combo1Selected);
    emit StateChanged();
}
