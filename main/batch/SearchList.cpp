/*
 * Carries out the user's actions on the search list by changing the rows in SearchListModel and
 * the fields of DomainSearchState. Typed, renamed and imported names all pass through NameToAsk
 * before they are stored; typed ones also get a number and a log line from AddNext. Renaming,
 * deleting and sorting are refused while ListBusy is set, because a search run holds row
 * positions; ImportRows then has its rows appended instead. Work run through guarded() reports an
 * exception and still ends in NotifyChanged. selectedRow is a plain position, -1 for none, so code
 * that moves or removes the selected row must set it again.
 */
#include "main/batch/SearchList.h"

#include "main/batch/DomainNames.h"
#include "main/batch/DomainSearch.h"
#include "main/batch/ListErrors.h"
#include "main/batch/RegisterSite.h"
#include "main/common/IdnName.h"
#include "main/common/InCombo.h"
#include "main/common/SharedState.h"
#include "main/lookup/ExtensionTable.h"
#include "main/lookup/RegistrableName.h"
#include "main/status/GeneralError.h"
#include "main/status/StatusLog.h"

#include <limits>
#include <utility>

namespace {

constexpr int kHistorySize = 20;
// Counts the whole trimmed text, dots included, and not a single label. The cut is made before
// NameToAsk sees the name.
constexpr int kRenameLength = 63;

} // namespace

SearchList::SearchList(DomainSearch &search, std::function<void()> searchRequested)
    : m_search(search), m_searchRequested(std::move(searchRequested)) {}

// Runs one user action. An early return inside work still reaches NotifyChanged, and so does a
// failure once it is reported. Nothing is rolled back: what work changed before it threw stays
// changed. Calls may nest, in which case the inner one reports its own failure and the outer work
// carries on.
void SearchList::guarded(const QString &procName, const QString &extraInfo,
                         const std::function<void()> &work) {
    try {
        work();
    } catch (const std::exception &failure) {
        m_search.Services().errors.GeneralError(ProgramErrorFrom(failure), procName, extraInfo);
    }
    m_search.NotifyChanged();
}

// Pads to nine digits, so 42 becomes "000000042". The model sorts this column as text, and the
// padding makes text order match number order up to 999999999.
QString SearchList::FormatAddIndex(qint32 counter) {
    return QStringLiteral("%1").arg(counter, 9, 10, QLatin1Char('0'));
}

// Needs row.text to be filled in already, since the log line quotes it.
void SearchList::AddNext(SearchRow &row) {
    // Tested before the increment because signed overflow is undefined. When this throws, the
    // counter and the row are unchanged.
    if (m_addCounter == std::numeric_limits<qint32>::max())
        throw ListError::Overflow();
    ++m_addCounter;
    row.addIndex = FormatAddIndex(m_addCounter);
    row.hasSubItems = true;
    m_search.Services().log.AddLogEntry(QStringLiteral("Added domain ") + row.text + QLatin1Char('.'));
}

void SearchList::AddTypedName() {
    if (m_search.Services().shared.ListBusy)
        return;
    DomainSearchState &state = m_search.State();
    const QString typed = state.nameText;
    // A box holding nothing but blanks counts as empty: the search is requested, and neither the
    // box nor the history is touched.
    if (TrimBlanks(typed).isEmpty()) {
        m_searchRequested();
        return;
    }
    const QString chosen = state.extensionText;
    const ExtensionTable &table = m_search.Services().table;
    guarded(QStringLiteral("Command3_Click()"),
            QStringLiteral("Domain to add: ") + typed + QStringLiteral(" Extension: ") + chosen, [&] {
                // "www." and any label below the registrable domain go before the
                // extension is looked at ("www.example" takes the chosen extensions).
                const QString trimmed = TrimBlanks(typed);
                const QString shaped = NameToAsk(trimmed, table);
                const QString base = shaped == trimmed ? typed : shaped;
                // A typed text without "." has no last label; it counts as an empty one.
                // The full stops of other scripts ("example。de") separate labels too, as
                // they do when the name is asked.
                const QString label = LastLabel(WithAsciiFullStops(base)).value_or(QString());
                QStringList names;
                // The name is taken alone when it has a last label and the option is set. If
                // either is missing, the chosen extensions are appended.
                if (!label.isEmpty() && state.noAppendWhenTyped) {
                    names.append(base);
                } else {
                    // Table entries come without a dot, so case 0 puts one in. The default case
                    // appends the chosen text as it is, so that text has to bring its own dot.
                    switch (state.extensionIndex) {
                    case 0:
                        names << base + QStringLiteral(".com") << base + QStringLiteral(".net");
                        for (const ExtensionEntry &entry : table.Entries())
                            names.append(base + QLatin1Char('.') + entry.Extension());
                        break;
                    case 1:
                        names << base + QStringLiteral(".com") << base + QStringLiteral(".net");
                        break;
                    case 2:
                        names << base + QStringLiteral(".com") << base + QStringLiteral(".net")
                              << base + QStringLiteral(".org");
                        break;
                    default:
                        names.append(base + chosen);
                        break;
                    }
                }
                // The rows are gathered first and handed over in one call, so the model sorts them
                // in once. Numbers follow the order of names: with choice 1 the .com row gets the
                // lower index and the .net row the next one.
                QList<SearchRow> rows;
                rows.reserve(names.size());
                for (const QString &name : names) {
                    SearchRow row;
                    // The name is shaped a second time because the appended extension can change
                    // which part of it is the registrable domain.
                    row.text = NameToAsk(TrimBlanks(name.toLower()), table);
                    AddNext(row);
                    rows.append(std::move(row));
                }
                // Letting rows move is allowed here because ListBusy was tested on entry.
                m_search.Model().AddRows(std::move(rows), false);

                // The add history keeps each text once, most recent first, at most 20.
                QStringList history = state.addHistory;
                // The history holds the text as typed, not the shaped name. An earlier copy is
                // removed before the insert, so repeating a text moves it to the front.
                const qint16 found = In_Combo(history, typed, false);
                if (found >= 0)
                    history.removeAt(found);
                history.insert(0, typed);
                // One entry was inserted, so removing one is enough to bring a full history back
                // from 21 to 20.
                if (history.size() > kHistorySize)
                    history.removeAt(kHistorySize);
                state.setAddHistory(std::move(history));

                // Cleared last, so a failure further up leaves the typed text in the box.
                state.setNameText(QString());
                emit m_search.FocusNameBox();
            });
}

void SearchList::ImportRows(QList<SearchRow> rows) {
    for (SearchRow &row : rows) {
        const QString name = NameToAsk(row.text, m_search.Services().table);
        if (name == row.text)
            continue;
        // The row now names another domain: what the file said of the old name is not
        // a verdict about this one.
        SearchRow renamed;
        renamed.text = name;
        renamed.hasSubItems = row.hasSubItems;
        row = std::move(renamed);
    }
    // During a run the rows go to the end, so the positions the run holds stay valid.
    m_search.Model().AddRows(std::move(rows), m_search.Services().shared.ListBusy);
    m_search.NotifyChanged();
}

// The texts are compared exactly, letter case included, so "yes" enables nothing. An empty caption
// in the result tells FollowSelectedRow to keep the present one.
SearchList::RowActions SearchList::ActionsFor(const SearchRow &row) {
    if (!row.hasSubItems)
        return {};
    if (row.available == QLatin1String("Yes"))
        return {RegisterCaption(), true, false};
    if (row.available == QLatin1String("No"))
        return {WhoisCaption(), true, true};
    return {};
}

void SearchList::FollowSelectedRow() {
    DomainSearchState &state = m_search.State();
    const SearchListModel &model = m_search.Model();
    // Both ends are tested because Row() throws on a position outside the list.
    if (state.selectedRow < 0 || state.selectedRow >= model.Count()) {
        state.command2Enabled = false; // nothing selected: Command4 stays as it is
        return;
    }
    const RowActions actions = ActionsFor(model.Row(state.selectedRow));
    if (!actions.command2Caption.isEmpty())
        state.command2Caption = actions.command2Caption;
    // A row without a verdict switches both buttons off, unlike the case of no selection above.
    state.command2Enabled = actions.command2Enabled;
    state.command4Enabled = actions.command4Enabled;
}

void SearchList::ShowActionsForSelectedRow() {
    guarded(QStringLiteral("ListView1_Click()"), QString(), [&] { FollowSelectedRow(); });
}

void SearchList::RememberSelectedName() {
    DomainSearchState &state = m_search.State();
    guarded(QStringLiteral("ListView1_LostFocus()"), QString(), [&] {
        state.listTag = state.selectedRow >= 0 ? m_search.Model().Row(state.selectedRow).text : QString();
        // m_renameArmedRow may keep its old value, since the next arming click overwrites it.
        m_renameArmed = false;
    });
}

// Two left clicks on the same row start a rename. A click on row 3 arms it and another click on
// row 3 opens the editor. A right click leaves the armed state as it was.
void SearchList::ShowMenuOrArmRename(Qt::MouseButton button) {
    DomainSearchState &state = m_search.State();
    guarded(QStringLiteral("ListView1_MouseUp()"), QString(), [&] {
        if (button == Qt::RightButton) {
            if (m_search.Model().Count() > 0)
                emit m_search.PopupEditMenu();
            return;
        }
        if (state.selectedRow < 0 || m_search.Services().shared.ListBusy) {
            m_renameArmed = false;
            m_renameArmedRow = -1;
        } else if (!m_renameArmed) {
            m_renameArmedRow = state.selectedRow;
            m_renameArmed = true;
        } else if (state.selectedRow != m_renameArmedRow) {
            // A click on a different row disarms without arming that row: after row 3 was armed,
            // row 5 needs one click to disarm, one to arm and one to edit. DataFileReloaded sets
            // the armed row to -1, so the next click on a selected row also ends up here.
            m_renameArmed = false;
        } else {
            emit m_search.StartLabelEdit(state.selectedRow);
            m_renameArmed = false;
            m_renameArmedRow = -1;
        }
    });
}

// The result stays false on each way out but the last, a throw from SetText for a bad position
// included.
bool SearchList::RenameRow(qint32 position, const QString &newText) {
    bool accepted = false;
    guarded(QStringLiteral("ListView1_AfterLabelEdit()"), QString(), [&] {
        if (m_search.Services().shared.ListBusy)
            return;
        // Checked on the text as it would be stored, so that cutting it to 63
        // characters can never leave a name without ".".
        const QString name =
            NameToAsk(TrimBlanks(newText.toLower()).left(kRenameLength), m_search.Services().table);
        // For 63 letters followed by ".com" the cut leaves no dot, which is why the test comes
        // after it.
        if (name.isEmpty() || !name.contains(QLatin1Char('.')))
            return;
        const qint32 moved = m_search.Model().SetText(position, name, false);
        DomainSearchState &state = m_search.State();
        // The rename may have moved the row within a list sorted by name. The model carries its
        // persistent indexes along, but this number has to be updated by hand.
        if (state.selectedRow == position)
            state.selectedRow = moved;
        accepted = true;
    });
    return accepted;
}

void SearchList::EnableEditEntries() {
    DomainSearchState &state = m_search.State();
    const bool usable = state.selectedRow >= 0 && !m_search.Services().shared.ListBusy;
    state.renameEnabled = usable;
    state.deleteEnabled = usable;
    m_search.NotifyChanged();
}

// Opens the editor and changes no row. RenameRow tests ListBusy again, as a run may have started
// while the editor was open.
void SearchList::StartRenamingSelectedRow() {
    const DomainSearchState &state = m_search.State();
    if (state.selectedRow < 0 || m_search.Services().shared.ListBusy)
        return;
    emit m_search.StartLabelEdit(state.selectedRow);
}

// Callers test ListBusy and the selection first. If RemoveRow throws, selectedRow keeps its value;
// otherwise it becomes -1, so that the row moving up into the gap is not taken as selected.
void SearchList::removeSelected() {
    DomainSearchState &state = m_search.State();
    m_search.Model().RemoveRow(state.selectedRow);
    state.selectedRow = -1;
}

void SearchList::DeleteSelectedRow() {
    guarded(QStringLiteral("mnuEditDelete_Click()"), QString(), [&] {
        if (m_search.State().selectedRow < 0 || m_search.Services().shared.ListBusy)
            return;
        removeSelected();
    });
}

void SearchList::ActOnListKey(int key, Qt::KeyboardModifiers shift) {
    // The keypad modifier is not in this mask, so keypad arrows and Delete work too.
    if (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return;
    // Relies on selectedRow already naming the row the arrow moved to.
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        ShowActionsForSelectedRow();
        return;
    }
    if (key != Qt::Key_Delete)
        return;
    DomainSearchState &state = m_search.State();
    guarded(QStringLiteral("ListView1_KeyDown()"), QString(), [&] {
        if (m_search.Services().shared.ListBusy || state.selectedRow < 0)
            return;
        removeSelected();
        // Command4 is cleared here because FollowSelectedRow leaves it alone when no row is
        // selected.
        if (m_search.Model().Count() == 0) {
            state.command2Enabled = false;
            state.command4Enabled = false;
        }
    });
}

void SearchList::setSortKey(int key) {
    if (m_search.Services().shared.ListBusy)
        return;
    DomainSearchState &state = m_search.State();
    state.sortByNameChecked = key == SearchListModel::SortByName;
    state.sortByAddChecked = key == SearchListModel::SortByAddIndex;
    SearchListModel &model = m_search.Model();
    // Changes the key and keeps the direction. Passing true also turns sorting on if it was off.
    model.SetSort(key, model.SortOrder(), true);
    m_search.NotifyChanged();
}

void SearchList::setSortOrder(int order) {
    if (m_search.Services().shared.ListBusy)
        return;
    DomainSearchState &state = m_search.State();
    state.sortAscendingChecked = order == SearchListModel::Ascending;
    state.sortDescendingChecked = order == SearchListModel::Descending;
    SearchListModel &model = m_search.Model();
    model.SetSort(model.SortKey(), order, true);
    m_search.NotifyChanged();
}

void SearchList::SortByName() {
    setSortKey(SearchListModel::SortByName);
}
void SearchList::SortByAddOrder() {
    setSortKey(SearchListModel::SortByAddIndex);
}
void SearchList::SortAscending() {
    setSortOrder(SearchListModel::Ascending);
}
void SearchList::SortDescending() {
    setSortOrder(SearchListModel::Descending);
}

void SearchList::SortByColumn(int column) {
    if (m_search.Services().shared.ListBusy || column < 1 || column > SearchListModel::ColumnCount)
        return;
    // The menu's check marks stay as they are, even when they now disagree.
    SearchListModel &model = m_search.Model();
    // Header positions count from 1 and sort keys from 0, so column 3 gives key 2, the add index.
    const int key = column - 1;
    // A second click on the sorting column turns the order: 1 - order swaps Ascending (0) and
    // Descending (1). Another column, or a list not kept sorted, starts ascending.
    if (key == model.SortKey() && model.Sorted())
        model.SetSort(key, 1 - model.SortOrder(), true);
    else
        model.SetSort(key, SearchListModel::Ascending, true);
    m_search.NotifyChanged();
}

// Holds ListBusy for the whole action, so the list cannot be edited or sorted meanwhile.
void SearchList::ActOnSelectedRow() {
    SharedState &shared = m_search.Services().shared;
    const DomainSearchState &state = m_search.State();
    if (shared.ListBusy || state.selectedRow < 0 || !state.command2Enabled)
        return;
    // The list's Tag is taken here, as the focus has not moved off the list.
    shared.ListBusy = true;
    guarded(QStringLiteral("ListView1_DblClick()"), QString(), [&] {
        RememberSelectedName();
        m_search.Site().RegisterOrLookUpSelectedRow();
    });
    // Reached after a reported failure as well, because guarded() has caught it. The notification
    // inside guarded() went out with the flag still set, so another one follows for whatever
    // depends on it.
    shared.ListBusy = false;
    m_search.NotifyChanged();
}
