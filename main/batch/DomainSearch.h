#pragma once

#include "main/batch/DomainSearchState.h"
#include "main/batch/SearchListModel.h"
#include "main/common/EnginePhase.h"

#include <QObject>

#include <functional>
#include <memory>

class ExtensionTable;
class GeneralErrorHandler;
class StatusLog;
struct ServerSettings;
struct SharedState;
class SearchList;
class BatchSearch;
class RegisterSite;

namespace platform {
class Prompter;
class Shell;
} // namespace platform

// What the window lends the batch search.
struct DomainSearchServices {
    SharedState &shared;
    StatusLog &log;
    GeneralErrorHandler &errors;
    platform::Prompter &prompter;
    platform::Shell &shell;
    const ExtensionTable &table; // owned by the window, reloaded in place
    const ServerSettings &servers;
    std::function<void()> beep;
    // The lookup face of Command2: the window puts the name and extension (".co.uk")
    // into the Whois Lookup tab, shows it and starts the lookup.
    std::function<void(const QString &name, const QString &extension)> lookUp;
};

// The Domain Search tab without widgets: the search list with its rules, the batch
// search engine on five sockets, and register and launch site. The parts share one
// state and one list; the GUI tab and `tarnlook-cli check` drive the same object.
class DomainSearch final : public QObject {
    Q_OBJECT
public:
    explicit DomainSearch(DomainSearchServices services, QObject *parent = nullptr);
    ~DomainSearch() override;

    DomainSearchState &State() { return m_state; }
    const DomainSearchState &State() const { return m_state; }
    SearchListModel &Model() { return m_model; }
    const DomainSearchServices &Services() const { return m_services; }

    SearchList &List() { return *m_list; }      // the list's rules
    BatchSearch &Engine() { return *m_engine; } // the search run
    RegisterSite &Site() { return *m_site; }    // Command2 and Command4

    // Combo1's items for a table: "All", ".com and .net", ".com, .net, and .org",
    // ".com", ".net", then "." and each extension in table order.
    static QStringList ExtensionChoices(const ExtensionTable &table);
    // Fills Combo1 from the table and chooses ".com and .net".
    void FillExtensionChoices();

    // The state changed: the buttons follow the selected row as it reads now, then
    // the tab is told.
    void NotifyChanged();

signals:
    // The state changed; the tab shows it.
    void StateChanged();
    // Give Text1 the focus.
    void FocusNameBox();
    // Start editing the name of the row at this position in place.
    void StartLabelEdit(qint32 position);
    // Pop the Edit menu up at the pointer.
    void PopupEditMenu();
    // A search run ended: completed, stopped or failed.
    void RunFinished(RunOutcome outcome);
    // A search run wrote its result into the row at this 0-based position.
    void RowJudged(qint32 position);

private:
    DomainSearchServices m_services;
    DomainSearchState m_state;
    SearchListModel m_model;
    std::unique_ptr<SearchList> m_list;
    std::unique_ptr<BatchSearch> m_engine;
    std::unique_ptr<RegisterSite> m_site;
};
