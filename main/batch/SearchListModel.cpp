/*
 * Keeps the rows of the search list in a vector in display order and presents them as a
 * three-column Qt table. Changes of order are first worked out as a list of old positions, which
 * applyOrder then carries out in one layout change. AddRows and SetText place single rows by the
 * current sort state, while SetSort orders the whole list. Result and waiting updates leave a row
 * where it is, so a search run can go on addressing it by position. Methods that take a position
 * throw when it is outside the list.
 */
#include "main/batch/SearchListModel.h"

#include "main/batch/ListErrors.h"

#include <algorithm>
#include <iterator>
#include <numeric>

namespace {

// ColumnText returns a reference, so its fallback needs a string that outlives the call.
const QString kEmpty;

} // namespace

SearchListModel::SearchListModel(QObject *parent) : QAbstractTableModel(parent) {}

// Has to run before the casts to size_t, which would turn -1 into a huge index. On an empty list
// it refuses every position.
void SearchListModel::checkPosition(qint32 position) const {
    if (position < 0 || position >= Count())
        throw ListError::IndexOutOfBounds();
}

// The reference is good until rows are next added, removed or reordered.
const SearchRow &SearchListModel::Row(qint32 position) const {
    checkPosition(position);
    return m_rows[size_t(position)];
}

// Also called with a sort key: SortKeyValue and Column use the same numbers, and lessThan relies
// on that.
const QString &SearchListModel::ColumnText(const SearchRow &row, int column) {
    switch (column) {
    case ColumnName:
        return row.text;
    case ColumnAvailable:
        return row.available;
    case ColumnAddIndex:
        return row.addIndex;
    default:
        return kEmpty;
    }
}

// The list compares the texts of the sort column, letter case ignored.
bool SearchListModel::lessThan(const SearchRow &a, const SearchRow &b) const {
    const int c = ColumnText(a, m_sortKey).compare(ColumnText(b, m_sortKey), Qt::CaseInsensitive);
    // Descending flips the test instead of negating it, so equal rows are "not less" both ways.
    // The sort functions need that, and it keeps ties in their existing order in both directions.
    return m_sortOrder == Descending ? c > 0 : c < 0;
}

// Puts the rows into the order given (order[i] is the old position of the row that
// goes to position i) in one layout change, moving the persistent indexes (the
// selection and the current row) along.
void SearchListModel::applyOrder(const std::vector<qint32> &order) {
    // order must name each old position exactly once, since rows are moved out of m_rows. This
    // signal goes out before anything moves, as views may save their persistent indexes in
    // response to it.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The inverse of order: where each old row ends up. For order {2, 0, 1} it is {1, 2, 0}.
    std::vector<qint32> newPlace(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        newPlace[size_t(order[i])] = qint32(i);

    std::vector<SearchRow> sorted;
    sorted.reserve(m_rows.size());
    for (const qint32 old : order)
        sorted.push_back(std::move(m_rows[size_t(old)]));
    m_rows.swap(sorted);

    // Read after the signal above, so indexes that views made in response are included. Their
    // row() is still the old position, which newPlace translates.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after.append(this->index(newPlace[size_t(index.row())], index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QList<qint32> SearchListModel::AddRows(QList<SearchRow> rows, bool keepPositions) {
    QList<qint32> places;
    if (rows.isEmpty())
        return places;
    const qint32 first = Count();
    const qint32 added = qint32(rows.size());
    // Qt wants the range, last row included, before the rows go in: two rows added to five are 5
    // to 6.
    beginInsertRows({}, first, first + added - 1);
    // Rows handed over are moved in: a long list is not held twice.
    m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
    for (qint32 i = 0; i < added; ++i)
        places.append(first + i);
    if (keepPositions || !m_sorted)
        return places;

    // Sort the new rows among themselves (stable), then merge them behind the rows
    // they compare equal to. Nothing moves when they all belong at the end.
    std::vector<qint32> tail(static_cast<size_t>(added));
    // Positions are sorted here, not rows, so m_rows stays untouched until applyOrder.
    std::iota(tail.begin(), tail.end(), first);
    std::stable_sort(tail.begin(), tail.end(),
                     [this](qint32 a, qint32 b) { return lessThan(m_rows[size_t(a)], m_rows[size_t(b)]); });
    bool inPlace = true;
    for (qint32 i = 0; i < added && inPlace; ++i)
        inPlace = tail[size_t(i)] == first + i;
    // The smallest new row against the last old one is enough, because the other new rows come
    // after it.
    if (inPlace && first > 0)
        inPlace = !lessThan(m_rows[size_t(first)], m_rows[size_t(first - 1)]);
    if (inPlace)
        return places;

    // With old names a, c and new names b, c, the order becomes {0, 2, 1, 3} and the returned
    // places are 1 and 3. Old rows keep their order among themselves.
    std::vector<qint32> order;
    order.reserve(m_rows.size());
    qint32 old = 0;
    size_t next = 0;
    while (old < first || next < tail.size()) {
        // A new row goes first only if it is strictly less, which puts it behind old rows equal to
        // it. The range tests come first, so lessThan is not called once either side has run out.
        if (next < tail.size() && (old >= first || lessThan(m_rows[size_t(tail[next])], m_rows[size_t(old)])))
            order.push_back(tail[next++]);
        else
            order.push_back(old++);
    }
    applyOrder(order);
    for (qint32 i = 0; i < qint32(order.size()); ++i)
        if (order[size_t(i)] >= first)
            places[order[size_t(i)] - first] = i;
    return places;
}

qint32 SearchListModel::SetText(qint32 position, const QString &text, bool keepPositions) {
    checkPosition(position);
    SearchRow &renamed = m_rows[size_t(position)];
    // The comparison is exact, so a change of letter case alone also clears the verdict. The tag
    // stays, so a row tagged with its old name no longer counts as Searched().
    if (renamed.text != text) {
        // A verdict belongs to the name it judged: the new name has none yet.
        renamed.available.clear();
        renamed.errorReason.clear();
        renamed.result = {};
        renamed.waiting.clear();
    }
    renamed.text = text;
    // Covers the availability column as well, since its text may just have been cleared. It is
    // sent before the move, while position is still right.
    emit dataChanged(index(position, ColumnName), index(position, ColumnAvailable));
    if (keepPositions || !m_sorted || m_sortKey != SortByName)
        return position;

    // Move the renamed row to its place among the others.
    SearchRow row = m_rows[size_t(position)];
    // Binary search among the other rows; at skips the renamed one. If the first of a, b, c, d is
    // renamed to cc, the search compares it with c, then d, and ends at 2, giving b, c, cc, d. The
    // row lands behind names equal to it.
    qint32 low = 0, high = Count() - 1;
    while (low < high) {
        const qint32 mid = low + (high - low) / 2;
        const qint32 at = mid < position ? mid : mid + 1;
        if (lessThan(row, m_rows[size_t(at)]))
            high = mid;
        else
            low = mid + 1;
    }
    const qint32 target = low;
    if (target == position)
        return position;
    std::vector<qint32> order;
    order.reserve(m_rows.size());
    for (qint32 i = 0; i < Count(); ++i) {
        if (i == position)
            continue;
        if (qint32(order.size()) == target)
            order.push_back(position);
        order.push_back(i);
    }
    // The loop inserts the row in front of another one, so a target at the very end is handled
    // here.
    if (qint32(order.size()) == target)
        order.push_back(position);
    applyOrder(order);
    return target;
}

// Does not sort again, even when the list is sorted by this column. hasSubItems is set because
// ActionsFor ignores rows without it.
void SearchListModel::SetAvailable(qint32 position, const QString &available) {
    checkPosition(position);
    SearchRow &row = m_rows[size_t(position)];
    row.available = available;
    row.errorReason.clear();
    row.result = {};
    row.hasSubItems = true;
    emit dataChanged(index(position, ColumnAvailable), index(position, ColumnAvailable));
}

void SearchListModel::SetError(qint32 position, const QString &reason) {
    SetResult(position, RowResult::Error(reason));
}

void SearchListModel::SetResult(qint32 position, const RowResult &result) {
    // Comes first because it checks the position and clears errorReason and result, which are
    // filled in below. For that reason result must not refer to the row's own stored result.
    SetAvailable(position, result.AvailableText());
    SearchRow &row = m_rows[size_t(position)];
    row.errorReason = result.reason;
    row.result = result;
    row.waiting.clear();
}

void SearchListModel::SetWaiting(qint32 position, const QString &note) {
    checkPosition(position);
    // The stored availability text stays; data() shows the waiting text over it until the note is
    // emptied.
    m_rows[size_t(position)].waiting = note;
    emit dataChanged(index(position, ColumnAvailable), index(position, ColumnAvailable));
}

void SearchListModel::SetTag(qint32 position, const QString &tag) {
    checkPosition(position);
    // No dataChanged is sent, as no column shows the tag.
    m_rows[size_t(position)].tag = tag;
}

// Rows behind the removed one move up by one, so positions held by callers need correcting.
void SearchListModel::RemoveRow(qint32 position) {
    checkPosition(position);
    beginRemoveRows({}, position, position);
    m_rows.erase(m_rows.begin() + position);
    endRemoveRows();
}

void SearchListModel::Clear() {
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

// The state is stored even for an empty or unsorted list, so later AddRows calls follow it.
void SearchListModel::SetSort(int key, int order, bool sorted) {
    m_sortKey = key;
    m_sortOrder = order;
    m_sorted = sorted;
    if (!m_sorted || m_rows.size() < 2)
        return;
    std::vector<qint32> positions(m_rows.size());
    std::iota(positions.begin(), positions.end(), 0);
    // Being stable, this keeps rows with equal texts in their present order, so an earlier sort by
    // another column survives within them.
    std::stable_sort(positions.begin(), positions.end(),
                     [this](qint32 a, qint32 b) { return lessThan(m_rows[size_t(a)], m_rows[size_t(b)]); });
    // Positions still in ascending order mean no row moves, and the layout change is spared.
    if (std::is_sorted(positions.begin(), positions.end()))
        return;
    applyOrder(positions);
}

int SearchListModel::rowCount(const QModelIndex &parent) const {
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : Count();
}

int SearchListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SearchListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= Count())
        return {};
    const SearchRow &row = m_rows[size_t(index.row())];
    // Waiting replaces the displayed text, while EditRole still returns the stored one. Its note
    // also takes precedence over an error reason as the tool tip.
    const bool waits = index.column() == ColumnAvailable && !row.waiting.isEmpty();
    if (role == Qt::DisplayRole && waits)
        return WaitingText();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return ColumnText(row, index.column());
    if (role == Qt::ToolTipRole && waits)
        return row.waiting;
    if (role == Qt::ToolTipRole && index.column() == ColumnAvailable && !row.errorReason.isEmpty())
        return row.errorReason;
    return {};
}

QVariant SearchListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColumnName:
        return QStringLiteral("Domain Name");
    case ColumnAvailable:
        return QStringLiteral("Available?");
    case ColumnAddIndex:
        return QStringLiteral("Add Index");
    default:
        return {};
    }
}

// Names are marked editable, but the class has no setData of its own, and the inherited one
// changes nothing. A new name is stored through SetText.
Qt::ItemFlags SearchListModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Only the name is edited in place, and only through the rename rules.
    if (index.column() == ColumnName)
        flags |= Qt::ItemIsEditable;
    return flags;
}
