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
      m_engine(std::make_unique<BatchSearch>(*this, [this] { m_list->AddTypedName(); })),
      m_site(std::make_unique<RegisterSite>(*this)) {
    // A result written into the selected row (a run judging it, a rename clearing it)
    // changes what its buttons do.
    connect(&m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                const qint32 selected = m_state.selectedRow;
                if (selected < topLeft.row() || selected > bottomRight.row())
                    return;
                const QString caption = m_state.command2Caption;
                const bool command2 = m_state.command2Enabled, command4 = m_state.command4Enabled;
                m_list->FollowSelectedRow();
                if (m_state.command2Caption != caption || m_state.command2Enabled != command2 ||
                    m_state.command4Enabled != command4)
                    emit StateChanged();
            });
}

void DomainSearch::NotifyChanged() {
    m_list->FollowSelectedRow();
    emit StateChanged();
}

DomainSearch::~DomainSearch() = default;

QStringList DomainSearch::ExtensionChoices(const ExtensionTable &table) {
    return ExtensionChoosers::Combo1Items(table);
}

void DomainSearch::FillExtensionChoices() {
    m_state.setExtensionChoices(ExtensionChoices(m_services.table), ExtensionChoosers::Combo1Selected);
    emit StateChanged();
}
