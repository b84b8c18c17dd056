/*
 * Drives the list model behind the search window without a view and checks order, positions,
 * signals and cell contents. fill() loads four finished rows through AddRows(), and names() reads
 * them back by position, so a changed order shows up as a changed list of names. The sort set by
 * SetSort() stays in force: later AddRows() and SetText() calls place rows by it unless their last
 * argument tells them to keep positions, and they return where the rows ended up. Signal spies and
 * persistent indexes check what an attached view would see of this.
 */
#include "main/batch/ListErrors.h"
#include "main/batch/SearchListModel.h"

#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

namespace {

// A row given a name alone gets no sub items; an availability or an add index brings them.
SearchRow row(const QString &text, const QString &available = QString(),
              const QString &addIndex = QString()) {
    SearchRow r;
    r.text = text;
    r.available = available;
    r.addIndex = addIndex;
    r.hasSubItems = !available.isEmpty() || !addIndex.isEmpty();
    return r;
}

// Reads through Row(), so the list is in the model's present order and not in adding order.
QStringList names(const SearchListModel &model) {
    QStringList list;
    for (qint32 i = 0; i < model.Count(); ++i)
        list.append(model.Row(i).text);
    return list;
}

// Four rows in adding order, with results of a finished search.
void fill(SearchListModel &model) {
    // The names are out of alphabetical order and two rows share "Yes", so the sort keys lead to
    // different orders and ties can be seen. The add indexes rise in adding order, which is why
    // these rows stay as listed until another sort is set.
    model.AddRows({row("delta.com", "No", "000000001"), row("Alpha.com", "Yes", "000000002"),
                   row("charlie.com", "Invalid", "000000003"), row("bravo.com", "Yes", "000000004")},
                  false);
}

} // namespace

class TestSearchListModel : public QObject {
    Q_OBJECT
private slots:
    void sorting_data();
    void sorting();
    void addedRowsTakeTheirPlace();
    void addedRowsInOrderMoveNothing();
    void keepPositionsAppends();
    void selectionFollowsTheSort();
    void renameMovesOnlyWhenSortedByName();
    void resultTouchesOneRow();
    void positionOutOfRange();
    void columnsAndFlags();
    void waitingRowShowsWhyAndKeepsItsText();
};

// Keys and orders are the plain numbers SetSort() takes: 0 is the name, 1 the availability, 2 the
// add index; order 0 ascends and 1 descends.
void TestSearchListModel::sorting_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("add index ascending")
        << 2 << 0 << QStringList{"delta.com", "Alpha.com", "charlie.com", "bravo.com"};
    QTest::newRow("add index descending")
        << 2 << 1 << QStringList{"bravo.com", "charlie.com", "Alpha.com", "delta.com"};
    QTest::newRow("name, case ignored")
        << 0 << 0 << QStringList{"Alpha.com", "bravo.com", "charlie.com", "delta.com"};
    QTest::newRow("name descending") << 0 << 1
                                     << QStringList{"delta.com", "charlie.com", "bravo.com", "Alpha.com"};
    // Equal texts keep the order they had (adding order here).
    QTest::newRow("availability") << 1 << 0
                                  << QStringList{"charlie.com", "delta.com", "Alpha.com", "bravo.com"};
    // Descending is not the ascending list turned round: the two "Yes" rows keep Alpha.com before
    // bravo.com, where a plain reversal would swap them.
    QTest::newRow("availability descending")
        << 1 << 1 << QStringList{"Alpha.com", "bravo.com", "delta.com", "charlie.com"};
}

void TestSearchListModel::sorting() {
    QFETCH(int, key);
    QFETCH(int, order);
    SearchListModel model;
    fill(model);
    model.SetSort(key, order);
    QTEST(names(model), "expected");
    QCOMPARE(model.SortKey(), key);
    QCOMPARE(model.SortOrder(), order);
    QVERIFY(model.Sorted());
}

void TestSearchListModel::addedRowsTakeTheirPlace() {
    SearchListModel model;
    // Set while the list is empty, so both AddRows() calls below have to sort their rows in.
    model.SetSort(SearchListModel::SortByName, SearchListModel::Ascending);
    model.AddRows({row("b.com"), row("y.com")}, false);
    const QList<qint32> places =
        model.AddRows({row("m.com"), row("a.com"), row("z.com"), row("b.com", "Yes")}, false);
    QCOMPARE(names(model), (QStringList{"a.com", "b.com", "b.com", "m.com", "y.com", "z.com"}));
    // One place per added row, in the order they were passed and counted in the finished list:
    // m.com is at 3, a.com at 0, z.com at 5 and the second b.com at 2.
    QCOMPARE(places, (QList<qint32>{3, 0, 5, 2}));
    // The equal name added later goes after the one already there.
    QCOMPARE(model.Row(2).available, "Yes");
}

void TestSearchListModel::addedRowsInOrderMoveNothing() {
    SearchListModel model;
    fill(model);
    // Attached after fill(), so only the signals of the second AddRows() are counted.
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.AddRows({row("e.com", {}, "000000005"), row("f.com", {}, "000000006")}, false);
    QCOMPARE(layouts.count(), 0);
    // Both new rows sort behind the four present ones, so they arrive as one inserted block and a
    // view has nothing to lay out again.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(names(model).mid(4), (QStringList{"e.com", "f.com"}));
}

void TestSearchListModel::keepPositionsAppends() {
    SearchListModel model;
    model.SetSort(SearchListModel::SortByName, SearchListModel::Ascending);
    model.AddRows({row("m.com"), row("n.com")}, false);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
    // By name a.com belongs at 0; keeping positions puts it at the end, place 2.
    const QList<qint32> places = model.AddRows({row("a.com")}, true);
    QCOMPARE(places, QList<qint32>{2});
    QCOMPARE(names(model), (QStringList{"m.com", "n.com", "a.com"}));
    // The same holds for a rename: z.com would sort last but stays at 0.
    QCOMPARE(model.SetText(0, QStringLiteral("z.com"), true), 0);
    QCOMPARE(layouts.count(), 0);
}

void TestSearchListModel::selectionFollowsTheSort() {
    SearchListModel model;
    fill(model);
    // A persistent index is needed here: the model has to carry it along when rows move, while a
    // plain QModelIndex would keep pointing at row 1.
    const QPersistentModelIndex selected = model.index(1, 0); // Alpha.com
    model.SetSort(SearchListModel::SortByName, SearchListModel::Descending);
    // Descending by name gives delta, charlie, bravo, Alpha, so the selected row went from 1 to 3.
    // zulu.com then goes in at 0 and pushes it to 4.
    QCOMPARE(selected.row(), 3);
    QCOMPARE(selected.data().toString(), "Alpha.com");
    model.AddRows({row("zulu.com")}, false);
    QCOMPARE(selected.row(), 4);
    QCOMPARE(model.Row(0).text, "zulu.com");
}

void TestSearchListModel::renameMovesOnlyWhenSortedByName() {
    SearchListModel model;
    fill(model);
    QCOMPARE(model.SetText(0, QStringLiteral("aaa.com"), false), 0); // sorted by add index: stays
    model.SetSort(SearchListModel::SortByName, SearchListModel::Ascending);
    const QPersistentModelIndex renamed = model.index(0, 0); // aaa.com
    // The return value is the row's new place: echo.com sorts behind Alpha, bravo and charlie, so
    // it moves from 0 to 3 and the persistent index goes with it.
    QCOMPARE(model.SetText(0, QStringLiteral("echo.com"), false), 3);
    QCOMPARE(names(model), (QStringList{"Alpha.com", "bravo.com", "charlie.com", "echo.com"}));
    QCOMPARE(renamed.row(), 3);
    // This place depends on ignoring case: "abc" comes before "alpha", but by character code the
    // capital A of Alpha.com would come first.
    QCOMPARE(model.SetText(3, QStringLiteral("abc.com"), false), 0);
    QCOMPARE(names(model), (QStringList{"abc.com", "Alpha.com", "bravo.com", "charlie.com"}));
    // The rename keeps the row's add index; its result judged the old name and goes.
    QCOMPARE(model.Row(0).available, "");
    // This is still the row added first as delta.com, through three renames.
    QCOMPARE(model.Row(0).addIndex, "000000001");
}

void TestSearchListModel::resultTouchesOneRow() {
    SearchListModel model;
    fill(model);
    model.SetSort(SearchListModel::SortByAvailable, SearchListModel::Ascending);
    const QStringList before = names(model);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
    // Row 2 is Alpha.com under this sort. A result arriving during a search must not set off a new
    // layout, even though the list is sorted by the very column that changes.
    model.SetAvailable(2, QStringLiteral("No"));
    model.SetTag(2, model.Row(2).text);
    QCOMPARE(layouts.count(), 0);
    // One signal for the two calls together, and its first and last cell are the same: only the
    // availability cell of this row is announced as changed.
    QCOMPARE(changed.count(), 1);
    const QModelIndex from = changed.first().at(0).value<QModelIndex>();
    const QModelIndex to = changed.first().at(1).value<QModelIndex>();
    QCOMPARE(from, model.index(2, SearchListModel::ColumnAvailable));
    QCOMPARE(to, model.index(2, SearchListModel::ColumnAvailable));
    QCOMPARE(names(model), before);
    // With an availability and a tag equal to its name, the row counts as searched.
    QVERIFY(model.Row(2).Searched());
}

void TestSearchListModel::positionOutOfRange() {
    SearchListModel model;
    fill(model);
    // One position below the list, the first one past its four rows, and one far beyond: all three
    // must fail with the same error number.
    for (const qint32 position : {-1, 4, 100000}) {
        try {
            model.Row(position);
            QFAIL("no failure for a position past the list");
        } catch (const ListError &error) {
            QCOMPARE(error.Error().number, 35600);
        }
    }
    QVERIFY_THROWS_EXCEPTION(ListError, model.RemoveRow(4));
    // Position 3 is the last valid one. The count of 3 afterwards also shows that the failed
    // RemoveRow(4) took nothing away.
    model.RemoveRow(3);
    QCOMPARE(model.Count(), 3);
    model.Clear();
    QCOMPARE(model.Count(), 0);
}

void TestSearchListModel::columnsAndFlags() {
    SearchListModel model;
    fill(model);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Domain Name");
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Available?");
    QCOMPARE(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Add Index");
    QCOMPARE(model.data(model.index(0, 2), Qt::DisplayRole).toString(), "000000001");
    // A view opens its editor only on cells with this flag, so the name can be edited in place and
    // the availability cannot.
    QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
}

// A row held back for a paused server reads "Waiting" with the reason as its tool
// tip, while the text that a search file would save stays its own; its result ends
// the wait.
void TestSearchListModel::waitingRowShowsWhyAndKeepsItsText() {
    SearchListModel model;
    // This local hides the row() helper for the rest of the function.
    SearchRow row;
    row.text = QStringLiteral("x.uk");
    model.AddRows({row}, true);
    const QModelIndex cell = model.index(0, SearchListModel::ColumnAvailable);
    const QString note = QStringLiteral("Waiting: the quota is spent. Asked again at 12:00:01.");
    model.SetWaiting(0, note);
    QCOMPARE(cell.data(Qt::DisplayRole).toString(), "Waiting");
    QCOMPARE(cell.data(Qt::ToolTipRole).toString(), note);
    // The wait is display only: the stored availability is still empty.
    QCOMPARE(model.Row(0).available, QString());

    model.SetResult(0, RowResult::Taken(QStringLiteral("whois.nic.uk"), RowResult::Way::Port43));
    QCOMPARE(cell.data(Qt::DisplayRole).toString(), "No");
    // The invalid QVariant shows that the waiting note is gone, not merely blank.
    QCOMPARE(cell.data(Qt::ToolTipRole), QVariant());
    QCOMPARE(model.Row(0).result.server, "whois.nic.uk");
    QCOMPARE(model.Row(0).result.WayText(), "port 43");

    // An error puts its own reason into the tool tip, where the Taken result had left none.
    model.SetResult(0, RowResult::Error(QStringLiteral("server not answering")));
    QCOMPARE(cell.data(Qt::DisplayRole).toString(), "Error");
    QCOMPARE(cell.data(Qt::ToolTipRole).toString(), "server not answering");
}

// The model is tested without a view, so the main() made here needs no GUI application.
QTEST_GUILESS_MAIN(TestSearchListModel)
#include "tst_searchlistmodel.moc"
