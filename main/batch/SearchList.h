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

    void Command3_Click();                                        // "&Add"
    void ListView1_Click();                                       // buttons for the selected row
    void ListView1_DblClick();                                    // Command2 for the selected row
    void ListView1_LostFocus();                                   // remembers the selected name
    void ListView1_MouseUp(Qt::MouseButton button);               // popup or click-to-rename
    void ListView1_KeyDown(int key, Qt::KeyboardModifiers shift); // Qt::Key codes
    void ListView1_ColumnClick(int column);                       // column position, 1 to 3
    // An in-place edit of the row at position ended with newText; false when the
    // rename is refused (the old name stays).
    bool ListView1_AfterLabelEdit(qint32 position, const QString &newText);

    void mnuEdit_Click(); // the Edit menu opens
    void mnuEditEdit_Click();
    void mnuEditDelete_Click();
    void mnuEditSortByName_Click();
    void mnuEditSortByAdd_Click();
    void mnuEditSortAscending_Click();
    void mnuEditSortDescending_Click();

    // Rows read from a search file: no add index, no tag, no log line. They take
    // their place in the sort order, or go to the end while a run is in progress.
    void ImportRows(const QList<SearchRow> &rows);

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
