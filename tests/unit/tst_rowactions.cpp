/*
 * Writes verdicts into the rows of a batch search and checks what can then be done with the
 * selected row. Each test builds its own BatchKit, adds names, stores a RowResult through the
 * model and sets the selected row in the state. ShowActionsForSelectedRow() turns that row's
 * verdict into the caption and the two flags of the state, and later SetResult() and RenameRow()
 * calls must bring them up to date on their own. The last tests follow a verdict further, to the
 * lookup it starts and to the text and tool tip of its cell.
 */
#include "main/batch/RegisterSite.h"
#include "main/batch/RowResult.h"
#include "tests/support/BatchTestKit.h"

#include <QTest>

// A verdict belongs to the name it judged: the buttons that act on the selected row
// follow its verdict as it reads now, and a renamed row has none.
namespace {

const QByteArray kTable = "#1\r\n"
                          "de\twhois.denic.de\tStatus: free\thttps://reg.test/de?d=%{DOMAIN}\r\n";

// A copy of the three state fields that depend on the verdict, so a test compares one moment of
// the state.
struct Buttons {
    QString caption;
    bool command2 = false;
    bool command4 = false;
};

Buttons buttonsOf(const DomainSearchState &state) {
    return {state.command2Caption, state.command2Enabled, state.command4Enabled};
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the rows that the slot of
// the same name is then run with, once per row.
class TestRowActions : public QObject {
    Q_OBJECT
private slots:
    void buttonsFollowTheVerdict_data();
    void buttonsFollowTheVerdict();
    void buttonsFollowAResultWrittenLater();
    void renameClearsTheVerdict();
    void renameToTheSameNameKeepsIt();
    void staleCaptionNeverRegistersATakenName();
    void invalidRowsSayWhy();
};

// Free and Taken both enable command2, under different captions, while command4 goes with Taken
// alone. The three results that judge nothing, the default RowResult among them, enable neither.
void TestRowActions::buttonsFollowTheVerdict_data() {
    QTest::addColumn<RowResult>("result");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("command2");
    QTest::addColumn<bool>("command4");
    QTest::newRow("Yes: Register") << RowResult::Free("whois.denic.de", RowResult::Way::Port43) << "&Register..."
                                   << true << false;
    QTest::newRow("No: Whois and Launch Site") << RowResult::Taken("whois.denic.de", RowResult::Way::Port43)
                                               << "Wh&ois..." << true << true;
    QTest::newRow("Error: neither") << RowResult::Error("no answer") << "" << false << false;
    QTest::newRow("Invalid: neither") << RowResult::Invalid("not a domain name") << "" << false << false;
    QTest::newRow("not searched: neither") << RowResult() << "" << false << false;
}

void TestRowActions::buttonsFollowTheVerdict() {
    QFETCH(RowResult, result);
    QFETCH(QString, caption);
    BatchKit kit(kTable);
    kit.Add("example.de");
    kit.search.Model().SetResult(0, result);
    // The caption left by an earlier row must not survive where the row sets none.
    kit.search.State().command2Caption = QStringLiteral("Wh&ois...");
    // Both flags are raised after SetResult(), so where the data expects false it must be
    // ShowActionsForSelectedRow() that lowers them.
    kit.search.State().command2Enabled = true;
    kit.search.State().command4Enabled = true;
    kit.search.State().selectedRow = 0;
    kit.search.List().ShowActionsForSelectedRow();
    const Buttons buttons = buttonsOf(kit.search.State());
    if (!caption.isEmpty())
        QCOMPARE(buttons.caption, caption);
    QTEST(buttons.command2, "command2");
    QTEST(buttons.command4, "command4");
}

// A run writes the selected row's verdict after it was clicked: the buttons follow
// without another click.
void TestRowActions::buttonsFollowAResultWrittenLater() {
    BatchKit kit(kTable);
    kit.Add("example.de");
    kit.Add("other.de");
    kit.search.State().selectedRow = 0;
    kit.search.List().ShowActionsForSelectedRow();
    // The starting point: the selected row has no verdict yet, so there is nothing to act on.
    QVERIFY(!kit.search.State().command2Enabled);

    // The spy is attached after the click above, so it counts only what the results below cause.
    QSignalSpy changed(&kit.search, &DomainSearch::StateChanged);
    kit.search.Model().SetResult(1, RowResult::Free("whois.denic.de", RowResult::Way::Port43));
    QCOMPARE(changed.count(), 0); // another row: nothing to follow
    QVERIFY(!kit.search.State().command2Enabled);
    kit.search.Model().SetResult(0, RowResult::Free("whois.denic.de", RowResult::Way::Port43));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(kit.search.State().command2Caption, QStringLiteral("&Register..."));
    QVERIFY(kit.search.State().command2Enabled);
    // Free turns into Taken without a verdict-less step between, so the caption has to be replaced
    // and command4 raised by this one write.
    kit.search.Model().SetResult(0, RowResult::Taken("whois.denic.de", RowResult::Way::Port43));
    QCOMPARE(kit.search.State().command2Caption, QStringLiteral("Wh&ois..."));
    QVERIFY(kit.search.State().command4Enabled);
    // A failure written over a verdict takes both actions away again.
    kit.search.Model().SetResult(0, RowResult::Error("the server closed the connection"));
    QVERIFY(!kit.search.State().command2Enabled);
    QVERIFY(!kit.search.State().command4Enabled);
}

void TestRowActions::renameClearsTheVerdict() {
    BatchKit kit(kTable);
    kit.Add("freeone.de");
    kit.search.Model().SetResult(0, RowResult::Free("whois.denic.de", RowResult::Way::Port43));
    // The tag gets the row's own name, so that the Searched() check after the rename has a mark to
    // lose.
    kit.search.Model().SetTag(0, QStringLiteral("freeone.de"));
    kit.search.State().selectedRow = 0;
    kit.search.List().ShowActionsForSelectedRow();
    QVERIFY(kit.search.State().command2Enabled);

    // No ShowActionsForSelectedRow() follows this rename: the flags checked below must fall
    // through the rename itself.
    QVERIFY(kit.search.List().RenameRow(0, QStringLiteral("google.de")));
    const SearchRow &row = kit.search.Model().Row(0);
    QCOMPARE(row.text, QStringLiteral("google.de"));
    QCOMPARE(row.available, QString());
    QCOMPARE(row.errorReason, QString());
    // The whole result is reset, not just the shown text: a server or way left behind would
    // describe the old name's answer.
    QCOMPARE(row.result.verdict, RowResult::Verdict::None);
    QCOMPARE(row.result.server, QString());
    QCOMPARE(row.result.way, RowResult::Way::None);
    QVERIFY(!row.Searched()); // the next run asks the new name
    QVERIFY(!kit.search.State().command2Enabled);
    QVERIFY(!kit.search.State().command4Enabled);

    // An "Error" row renamed loses its reason, and its tool tip with it.
    kit.search.Model().SetResult(0, RowResult::Error("no answer"));
    QVERIFY(kit.search.List().RenameRow(0, QStringLiteral("other.de")));
    // The list has a single row, so the rename cannot move it and position 0 still finds it.
    const QModelIndex cell = kit.search.Model().index(0, SearchListModel::ColumnAvailable);
    QCOMPARE(cell.data(Qt::DisplayRole).toString(), QString());
    // An invalid QVariant means no tool tip at all, which is stricter than an empty text.
    QVERIFY(!cell.data(Qt::ToolTipRole).isValid());
}

void TestRowActions::renameToTheSameNameKeepsIt() {
    BatchKit kit(kTable);
    kit.Add("taken.de");
    kit.search.Model().SetResult(0, RowResult::Taken("whois.denic.de", RowResult::Way::Port43));
    // The new text differs only in case and outer blanks, so it counts as the same name: the
    // rename succeeds and the "No" stays.
    QVERIFY(kit.search.List().RenameRow(0, QStringLiteral(" TAKEN.de ")));
    QCOMPARE(kit.search.Model().Row(0).available, QStringLiteral("No"));
}

// The button acts on the row's verdict as it reads now, whatever caption the window
// still shows.
void TestRowActions::staleCaptionNeverRegistersATakenName() {
    BatchKit kit(kTable);
    kit.Add("google.de");
    kit.search.Model().SetResult(0, RowResult::Taken("whois.denic.de", RowResult::Way::Port43));
    kit.search.State().selectedRow = 0;
    // Set after SetResult(), which would otherwise be free to put the matching caption back; now
    // caption and verdict contradict each other.
    kit.search.State().command2Caption = QStringLiteral("&Register...");
    kit.search.Site().RegisterOrLookUpSelectedRow();
    QVERIFY(kit.shell.opened.isEmpty());
    // The Taken verdict wins over the caption: one lookup is made and no site is opened. The
    // lookup gets the name without its extension, "google" from "google.de".
    QCOMPARE(kit.lookups.size(), 1);
    QCOMPARE(kit.lookups.first().first, QStringLiteral("google"));

    // With an Error verdict neither button action may do anything: the lookup count stays at 1
    // from above, no site opens and no error is reported.
    kit.search.Model().SetResult(0, RowResult::Error("no answer"));
    kit.search.State().command2Caption = QStringLiteral("&Register...");
    kit.search.Site().RegisterOrLookUpSelectedRow();
    kit.search.Site().OpenSelectedRowSite();
    QVERIFY(kit.shell.opened.isEmpty());
    QCOMPARE(kit.lookups.size(), 1);
    QVERIFY(kit.errors.calls.isEmpty());
}

void TestRowActions::invalidRowsSayWhy() {
    BatchKit kit(kTable);
    kit.Add("example.de");
    // The reason is built from example.zz although the row holds example.de: the tool tip shows
    // the stored reason as it is, whatever the row's name. Of the name, only the ending ".zz"
    // appears in it.
    kit.search.Model().SetResult(0, RowResult::Invalid(RowResult::NoEntryReason(QStringLiteral("example.zz"))));
    const QModelIndex cell = kit.search.Model().index(0, SearchListModel::ColumnAvailable);
    QCOMPARE(cell.data(Qt::DisplayRole).toString(), QStringLiteral("Invalid"));
    QCOMPARE(cell.data(Qt::ToolTipRole).toString(), QStringLiteral("the extension table has no entry for .zz"));
    // CheckDomainName() finds the blank inside "bad name.de", and the reason text names that
    // fault.
    QCOMPARE(RowResult::NotADomainNameReason(CheckDomainName(QStringLiteral("bad name.de"))),
             QStringLiteral("not a domain name: it holds a blank"));
}

// Runs on a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(TestRowActions)
#include "tst_rowactions.moc"
