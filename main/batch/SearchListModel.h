#pragma once

#include "main/batch/RowResult.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <vector>

// One candidate name of the search list.
struct SearchRow {
    QString text;             // the name ("Domain Name")
    QString available;        // sub-item 1: "", "Yes", "No", "Invalid", "Error" or a loaded text
    QString errorReason;      // why the last search of an "Error" row got no verdict
    RowResult result;         // what the last search found (none for loaded rows)
    QString waiting;          // while a run holds the row back: why, and until when
    QString addIndex;         // sub-item 2: nine-digit order of adding, "" for loaded rows
    QString tag;              // the text at the last completed search; "" before that
    bool hasSubItems = false; // loaded rows without availability have none

    bool Searched() const { return tag == text; }
};

// The rows of the search list in display order, with the list's sort state. Rows
// are addressed by 0-based position (32-bit), so every row of a long list is reached.
// Writing a result touches one row; sorting reorders once, keeping the selection.
class SearchListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColumnName = 0, ColumnAvailable = 1, ColumnAddIndex = 2, ColumnCount = 3 };
    enum SortKeyValue { SortByName = 0, SortByAvailable = 1, SortByAddIndex = 2 };
    enum SortOrderValue { Ascending = 0, Descending = 1 };

    explicit SearchListModel(QObject *parent = nullptr);

    qint32 Count() const { return qint32(m_rows.size()); }
    // The row at a position; throws ListError (index out of bounds) past the end.
    const SearchRow &Row(qint32 position) const;

    // Adds rows. While the list is sorted and positions may move, each row goes to
    // its place in the sort order (after rows that compare equal); otherwise, or when
    // keepPositions is set (a search run addresses rows by position), rows are
    // appended. Returns the positions the rows took, in the order given.
    QList<qint32> AddRows(QList<SearchRow> rows, bool keepPositions);

    // Renames a row; a new name clears the row's result (text, reason and way), which
    // judged the old one. Unless keepPositions, a list sorted by name moves it to its
    // place. Returns the row's new position.
    qint32 SetText(qint32 position, const QString &text, bool keepPositions);
    void SetAvailable(qint32 position, const QString &available);
    // The row's search found this; its text goes to the "Available?" column.
    void SetResult(qint32 position, const RowResult &result);
    // The row waits to be asked again (a paused server); an empty note ends the wait.
    void SetWaiting(qint32 position, const QString &note);
    static QString WaitingText() { return QStringLiteral("Waiting"); }
    // Marks the row "Error": its last search got no verdict, for the reason given
    // (shown as the cell's tool tip).
    void SetError(qint32 position, const QString &reason);
    static QString ErrorText() { return QStringLiteral("Error"); }
    void SetTag(qint32 position, const QString &tag);
    void RemoveRow(qint32 position);
    void Clear();

    int SortKey() const { return m_sortKey; }
    int SortOrder() const { return m_sortOrder; }
    bool Sorted() const { return m_sorted; }
    // Sets the sort state; when sorted, the rows are put in that order.
    void SetSort(int key, int order, bool sorted = true);

    // The text a row shows in a column.
    static const QString &ColumnText(const SearchRow &row, int column);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    bool lessThan(const SearchRow &a, const SearchRow &b) const;
    void checkPosition(qint32 position) const;
    void applyOrder(const std::vector<qint32> &order);

    std::vector<SearchRow> m_rows;
    int m_sortKey = SortByAddIndex;
    int m_sortOrder = Ascending;
    bool m_sorted = true;
};
