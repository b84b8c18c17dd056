#pragma once

#include "main/batch/SearchListModel.h"

#include <QList>
#include <QString>

#include <functional>

class DomainSearch;

// The rules of the search list on the Domain Search tab: adding names over the
// chosen extensions, renaming in place, deleting, sorting, and the buttons that follow
// the selected row. While ListBusy is set (a search run addresses rows by position)
// nothing here adds, removes, renames or reorders a row.
class SearchList {
public:
    // What Command2 and Command4 do for a row as it reads now: "&Register..." for a
    // free name, "Wh&ois..." and Launch Site for a taken one; neither for a row
    // without a verdict (not searched, "Error", "Invalid", a loaded text).
    struct RowActions {
        QString command2Caption; // empty: the caption stays as it is
        bool command2Enabled = false;
        bool command4Enabled = false;
    };
    static RowActions ActionsFor(const SearchRow &row);
    static QString RegisterCaption() { return QStringLiteral("&Register..."); }
    static QString WhoisCaption() { return QStringLiteral("Wh&ois..."); }

    // searchRequested is the Search button's action: Add with an empty name box
    // starts the search instead.
    SearchList(DomainSearch &search, std::function<void()> searchRequested);

    // "&Add": adds the typed name over the chosen extensions (with an empty box,
    // starts the search instead).
    void AddTypedName();
    // Sets Register and Launch Site for the selected row.
    void ShowActionsForSelectedRow();
    // What Command2 does, for the selected row (a double click on it).
    void ActOnSelectedRow();
    // Remembers the selected name as the list's Tag when the list loses the focus.
    void RememberSelectedName();
    // After a mouse button went up over the list: the Edit menu pops up for the right
    // button; a second left click on the selected row starts renaming it.
    void ShowMenuOrArmRename(Qt::MouseButton button);
    // A key pressed on the list (Qt::Key codes): Delete removes the row, the arrows
    // move the buttons to the newly selected row.
    void ActOnListKey(int key, Qt::KeyboardModifiers shift);
    // A column header clicked (its position, 1 to 3): sorts by it, or turns the order.
    void SortByColumn(int column);
    // An in-place edit of the row at position ended with newText; false when the
    // rename is refused (the old name stays).
    bool RenameRow(qint32 position, const QString &newText);

    // The Edit menu opens: its entries are enabled for the selected row.
    void EnableEditEntries();
    void StartRenamingSelectedRow();
    void DeleteSelectedRow();
    void SortByName();
    void SortByAddOrder();
    void SortAscending();
    void SortDescending();

    // Rows read from a search file: no add index, no tag, no log line. They take
    // their place in the sort order, or go to the end while a run is in progress.
    void ImportRows(QList<SearchRow> rows);

    // Sets Command2 and Command4 from the selected row's current verdict (the state's
    // command2Caption, command2Enabled and command4Enabled); with no row selected
    // Command2 is disabled and Command4 stays as it is. Runs with every change the
    // search reports, so a renamed or newly judged row never keeps the old buttons.
    void FollowSelectedRow();

    // After the extension table was reloaded the rename gesture starts over.
    void DataFileReloaded() { m_renameArmedRow = -1; }

    qint32 AddCounter() const { return m_addCounter; }
    bool RenameArmed() const { return m_renameArmed; }
    qint32 RenameArmedRow() const { return m_renameArmedRow; }

    // The add index text of a counter value: nine digits, zero-padded.
    static QString FormatAddIndex(qint32 counter);

private:
    void AddNext(SearchRow &row);
    void removeSelected();
    void setSortKey(int key);
    void setSortOrder(int order);
    void guarded(const QString &procName, const QString &extraInfo, const std::function<void()> &work);

    DomainSearch &m_search;
    const std::function<void()> m_searchRequested;
    qint32 m_addCounter = 0;
    bool m_renameArmed = false;
    qint32 m_renameArmedRow = -1;
};
