/*
 * Puts the domain search page in a plain window, works it with synthetic mouse and key events, and
 * checks the results in the list model, the log, the opened addresses, the lookups, the errors and
 * the messages that the kit records. Each test builds its own Tab, so it starts with a fresh
 * window and an empty list. Rows get in either by import, which parses search file bytes, or by
 * add, which fills the boxes and presses Command3. Rows are then picked by clicks at points worked
 * out from the view, and the buttons or menu actions are used on the selection. Where the result
 * comes through the event loop, as with focus, popups and closing editors, the checks retry
 * instead of reading once.
 */
#include "main/batch/DomainSearchPage.h"
#include "main/batch/DomainSearchTab.h"
#include "main/batch/RegisterSite.h"
#include "main/batch/SearchFile.h"
#include "tests/support/BatchTestKit.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace {

// Columns are split by tabs: extension, server, reply text and the address of a registration page.
// The table has no row for com or net, yet both are offered as choices, which is why "All" gives
// six names from these four extensions. The co.uk address holds the placeholder twice, so
// registerAndLaunch can tell that both places are filled in.
const QByteArray kTable = "#9\r\n"
                          "de\twhois.denic.de\tStatus: free\thttps://reg.test/de?d=%{DOMAIN}\r\n"
                          "co.uk\twhois.nic.uk\tNo match for\thttps://reg.test/uk/%{DOMAIN}/%{DOMAIN}\r\n"
                          "org\twhois.pir.org\tNOT FOUND\thttps://reg.test/org?d=%{DOMAIN}\r\n"
                          "pt\twhois.dns.pt\t!Status: active\thttps://reg.test/pt?d=%{DOMAIN}\r\n";

QStringList itemsOf(const QComboBox *box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

// Whether the list paints its selection as the rest of the list while it lacks the focus.
bool selectionHidden(const QTreeView *list) {
    // The palette is read, not the painted pixels: a highlight equal to the base colour in the
    // Inactive group can't be told from the background.
    const QPalette palette = list->palette();
    return palette.color(QPalette::Inactive, QPalette::Highlight) ==
           palette.color(QPalette::Inactive, QPalette::Base);
}

// The Domain Search page on a plain window, bound to a search.
struct Tab {
    // When the body runs, the page and the menu already exist, made by the member initialisers
    // below. What is left is to lay the page out, fill the menu and show the window, since clicks
    // need rows with a real place on the screen.
    Tab() : kit(kTable) {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(page);
        // The page got these actions by pointer through EditMenu; here they are put in the popup
        // as well. Most tests trigger them directly, without opening the menu.
        for (QAction *action :
             {mnuEditEdit, mnuEditDelete, sortByName, sortByAdd, sortAscending, sortDescending})
            mnuEdit->addAction(action);
        window.resize(600, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // In the inputs used here a row takes three lines: the name, the result and a third left
    // empty. "a.com\r\n\r\n\r\nb.com" is therefore two rows without a result, and the last row may
    // break off after its name.
    void import(const QByteArray &file) { kit.search.List().ImportRows(SearchFile::Parse(file)); }
    // The point is in viewport coordinates, so the events have to go to the viewport and not to
    // the list itself. The row must exist and be in view, or there is no rectangle to take the
    // centre of.
    QPoint rowPoint(int row) { return ListView1->visualRect(ListView1->model()->index(row, 0)).center(); }
    void click(int row) { QTest::mouseClick(ListView1->viewport(), Qt::LeftButton, {}, rowPoint(row)); }
    // As the platform delivers a double click: press, release, double click, release.
    void doubleClick(int row) {
        // Two releases reach the list in one double click. This matters because the rename gesture
        // is driven by releases, so a double click moves it on as well.
        QWidget *viewport = ListView1->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, rowPoint(row));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, rowPoint(row));
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, rowPoint(row));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, rowPoint(row));
    }
    // The choice is an index into Combo1: 0 is all extensions, 1 ".com and .net", 2 these two and
    // .org, 3 .com, 4 .net, and 5 .de, the first of the table. The boxes must be set before the
    // press, as Command3 reads them then. A name of blanks only starts the search instead of
    // adding.
    void add(const QString &typed, int choice, bool checked) {
        Text1->setEditText(typed);
        Combo1->setCurrentIndex(choice);
        Check1->setChecked(checked);
        QTest::mouseClick(Command3, Qt::LeftButton);
    }
    // Header clicks are taken by the header's own viewport. Five pixels in from the left edge and
    // half way down keeps the point inside the wanted section.
    void clickHeader(int column) {
        QHeaderView *header = ListView1->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    }
    // The in-place editor while one is open.
    QLineEdit *editor() const {
        // Item views open their editors as children of the viewport. A closed editor is deleted
        // later by the event loop and may still be found there, so only a visible one counts. With
        // none open the result is null, so tests check editing() before they use it.
        for (QLineEdit *line : ListView1->viewport()->findChildren<QLineEdit *>())
            if (line->isVisible())
                return line;
        return nullptr;
    }
    bool editing() const { return editor() != nullptr; }

    // The order of these members matters. The kit comes first so that it is destroyed last: the
    // window deletes the page, which still refers to kit.search, while the search is alive. The
    // menu and actions must stand before the page that takes them.
    BatchKit kit;
    QWidget window;
    QMenu *mnuEdit = new QMenu(&window);
    QAction *mnuEditEdit = new QAction(QStringLiteral("&Rename Current"), &window);
    QAction *mnuEditDelete = new QAction(QStringLiteral("&Delete Current"), &window);
    QAction *sortByName = new QAction(QStringLiteral("By &Name"), &window);
    QAction *sortByAdd = new QAction(QStringLiteral("By Order &Added"), &window);
    QAction *sortAscending = new QAction(QStringLiteral("Ascending"), &window);
    QAction *sortDescending = new QAction(QStringLiteral("Descending"), &window);
    // Written by the callback handed to the page; null means that no button has the cancel role.
    // It has to stand above the page, or its initialiser would wipe out what the page reports
    // while it is being built.
    QPushButton *cancel = nullptr;
    DomainSearchPage *page = new DomainSearchPage(
        kit.search,
        DomainSearchPage::EditMenu{mnuEdit, mnuEditEdit, mnuEditDelete, sortByName, sortByAdd, sortAscending,
                                   sortDescending},
        [this](QPushButton *b) { cancel = b; }, &window);
    // Short names for the page's own widgets, copied from it and so declared after it. The page's
    // window owns them; nothing here deletes them.
    QComboBox *Text1 = page->Text1;
    QComboBox *Combo1 = page->Combo1;
    QCheckBox *Check1 = page->Check1;
    QPushButton *Command1 = page->Command1;
    QPushButton *Command2 = page->Command2;
    QPushButton *Command3 = page->Command3;
    QPushButton *Command4 = page->Command4;
    QTreeView *ListView1 = page->ListView1;
    QLabel *Image1 = page->Image1;
    QLabel *lblProgress = page->lblProgress;
};

} // namespace

// QTest runs the private slots in the order they are declared and pairs a test with its table by
// name, so addTable and addTable_data have to be renamed together.
class TestDomainSearchTab : public QObject {
    Q_OBJECT
private slots:
    void addTable_data();
    void addTable();
    void blanksStartTheSearch();
    void historyKeepsTwenty();
    void renameRules_data();
    void renameRules();
    void renameGesture();
    void f2Renames();
    void buttonTable_data();
    void buttonTable();
    void buttonsWithoutSelectionAndArrows();
    void headerClickedTwice();
    void sortMenu();
    void deleteKeyAndMenu();
    void listBusyRefusesEdits();
    void doubleClickActsOnTheRow();
    void registerAndLaunch();
    void command2FailuresGoToTheErrorHandler();
    void onlyHostNamesAreOpened_data();
    void onlyHostNamesAreOpened();
    void captionFollowsThePhase();
    void listReadsShownColumnsOnly();
    void searchChangesLeaveTheBoxesAlone_data();
    void searchChangesLeaveTheBoxesAlone();
};

// Each row gives what is typed, the choice, the state of Check1 and the names expected in the
// list, in order. With Check1 set, a typed name that already ends in an extension keeps it and the
// choice is ignored; otherwise the chosen extensions are appended.
void TestDomainSearchTab::addTable_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("All: n + 2 rows") << "example" << 0 << true
                                     << QStringList{"example.com",   "example.net", "example.de",
                                                    "example.co.uk", "example.org", "example.pt"};
    QTest::newRow("typed extension kept") << "Example.ORG" << 1 << true << QStringList{"example.org"};
    QTest::newRow("choice ignored when typed") << "Example.ORG" << 0 << true << QStringList{"example.org"};
    // What the registry holds is asked: not "www.", not the labels below the domain.
    QTest::newRow("www. typed takes the choice") << "www.example" << 1 << true
                                                 << QStringList{"example.com", "example.net"};
    QTest::newRow("www. before a full name") << "WWW.Example.de" << 1 << true << QStringList{"example.de"};
    QTest::newRow("host name asked as its domain")
        << "mail.google.com" << 1 << true << QStringList{"google.com"};
    // The extension can have two labels. Of "a.b.example.co.uk" the ending co.uk is set aside and
    // one label before it is kept, giving "example.co.uk"; taking the last two labels would give
    // "co.uk".
    QTest::newRow("host name under co.uk") << "a.b.example.co.uk" << 1 << true << QStringList{"example.co.uk"};
    // Check1 cleared appends; "example.org.com" is a host name under org.com.
    QTest::newRow("Check1 cleared appends")
        << "Example.ORG" << 1 << false << QStringList{"org.com", "org.net"};
    // The dot at the end leaves an empty last label, which is no extension, so the choice is
    // appended to the text as it stands: "example." and ".com" make "example..com".
    QTest::newRow("empty last label appends")
        << "example." << 1 << true << QStringList{"example..com", "example..net"};
    QTest::newRow("three extensions")
        << "Shop" << 2 << true << QStringList{"shop.com", "shop.net", "shop.org"};
    // Blanks are trimmed and letters lowered for the row, but not for the history: addTable
    // expects the first history entry to be the text just as typed, here with its two leading
    // blanks.
    QTest::newRow("single item, blanks trimmed") << "  Shop" << 5 << true << QStringList{"shop.de"};
    QTest::newRow(".com only") << "shop" << 3 << false << QStringList{"shop.com"};
}

void TestDomainSearchTab::addTable() {
    QFETCH(QString, typed);
    QFETCH(QStringList, rows);
    QFETCH(int, choice);
    QFETCH(bool, checked);
    Tab t;
    QCOMPARE(t.Combo1->currentIndex(), 1); // ".com and .net" after the fill
    t.add(typed, choice, checked);
    QCOMPARE(t.kit.Names(), rows);
    // One log line is expected for each row added, in row order. The add index counts from 1 and
    // is padded to nine digits, so the first row has "000000001"; padded like this, the numbers
    // sort as text in the order they count.
    QStringList logged, indexes;
    for (int i = 0; i < rows.size(); ++i) {
        logged << QStringLiteral("Added domain %1.").arg(rows.at(i));
        indexes << QStringLiteral("%1").arg(i + 1, 9, 10, QLatin1Char('0'));
    }
    QCOMPARE(t.kit.LogTexts(), logged);
    QStringList shownIndexes;
    for (int i = 0; i < rows.size(); ++i)
        shownIndexes << t.kit.search.Model().Row(i).addIndex;
    QCOMPARE(shownIndexes, indexes);
    QCOMPARE(t.Text1->currentText(), QString());
    QCOMPARE(t.Text1->itemText(0), typed);
    // The focus may reach the name box only through the event loop, so the check is retried.
    QTRY_COMPARE(QApplication::focusWidget(), t.Text1);
}

void TestDomainSearchTab::blanksStartTheSearch() {
    Tab t;
    // A row without "." is judged without a query, so the run needs no server.
    t.import("localhost");
    // Blanks count as no name: nothing is added, and the same button starts the search. The run is
    // over when the click returns, so the lines below check its end without waiting.
    t.add(QStringLiteral("   "), 1, true);
    QCOMPARE(t.kit.Names(), QStringList{"localhost"});
    QCOMPARE(t.kit.LogTexts(), (QStringList{"Domain search started.", "Domain search completed."}));
    QCOMPARE(t.kit.Results(), QStringList{"Invalid"});
    QCOMPARE(t.kit.beeps, 1);
    QCOMPARE(t.Command1->text(), "&Search");
    QVERIFY(!t.kit.shared.ListBusy);

    // Every row searched: the run ends at once with a beep.
    QTest::mouseClick(t.Command1, Qt::LeftButton);
    // The first run's two log entries are skipped. The only row already has a result, so this run
    // finds nothing to judge and ends as stopped, not as completed.
    QCOMPARE(t.kit.LogTexts().mid(2), (QStringList{"Domain search started.", "Domain search stopped."}));
    QCOMPARE(t.kit.beeps, 2);
    QVERIFY(t.kit.prompter.Messages().isEmpty());
}

void TestDomainSearchTab::historyKeepsTwenty() {
    Tab t;
    // One name more than the history holds: name1 drops out at the far end, leaving name21 first
    // and name2 at index 19.
    for (int i = 1; i <= 21; ++i)
        t.add(QStringLiteral("name%1").arg(i), 3, true);
    QCOMPARE(t.Text1->count(), 20);
    QCOMPARE(t.Text1->itemText(0), "name21");
    QCOMPARE(t.Text1->itemText(19), "name2");

    // Ignoring case, NAME5 is the same as the name5 already in the history, so it moves to the
    // front in its new spelling. One entry goes and one comes, and the count stays at 20. Adding
    // it again changes nothing in the history.
    t.add(QStringLiteral("NAME5"), 3, true);
    t.add(QStringLiteral("NAME5"), 3, true);
    QCOMPARE(t.Text1->count(), 20);
    QCOMPARE(t.Text1->itemText(0), "NAME5");
    QCOMPARE(t.Text1->itemText(1), "name21");
    for (int i = 1; i < t.Text1->count(); ++i)
        QVERIFY(t.Text1->itemText(i).compare(QLatin1String("name5"), Qt::CaseInsensitive) != 0);
    const SearchListModel &model = t.kit.search.Model();
    // The list, unlike the history, takes the same name twice. After 21 single adds the two new
    // rows stand at 21 and 22, with add indexes one higher because those start at 1.
    QCOMPARE(model.Row(22).text, "name5.com");
    QCOMPARE(model.Row(21).text, "name5.com");
    QCOMPARE(model.Row(21).addIndex, "000000022");
    QCOMPARE(model.Row(22).addIndex, "000000023");
}

void TestDomainSearchTab::renameRules_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("available"); // a new name has no result until it is searched
    QTest::newRow("blanks refused") << "   "
                                    << "old.com"
                                    << "No";
    QTest::newRow("no dot refused") << "example"
                                    << "old.com"
                                    << "No";
    QTest::newRow("lower case, trimmed") << "  My-Example.COM  "
                                         << "my-example.com"
                                         << "";
    QTest::newRow("host name asked as its domain") << "  Mail.Example.COM  "
                                                   << "example.com"
                                                   << "";
    // Lowered to "old.com" the text equals the present name, so this is no change and the result
    // stays. A name that does change loses its result.
    QTest::newRow("same name keeps its result") << "OLD.com"
                                                << "old.com"
                                                << "No";
    // The text has 60 + 12 = 72 characters. Cut to 63 it keeps the 60 letters and ".ex", which
    // still has a dot and is accepted.
    QTest::newRow("cut to 63") << QString(60, QLatin1Char('a')) + ".example.com"
                               << QString(60, QLatin1Char('a')) + ".ex"
                               << "";
    // The cut comes before the check for a dot: the first 63 of these characters are letters only,
    // so the dot further on doesn't save the name.
    QTest::newRow("cut leaving no dot refused") << QString(70, QLatin1Char('b')) + ".com"
                                                << "old.com"
                                                << "No";
}

void TestDomainSearchTab::renameRules() {
    QFETCH(QString, typed);
    QFETCH(QString, name);
    Tab t;
    t.import("first.de\r\nYes\r\n\r\nold.com\r\nNo");
    // The menu entry acts on the selected row, so the row is clicked first. One click doesn't open
    // the editor; the action does so at once, without the click gesture.
    t.click(1);
    t.mnuEditEdit->trigger();
    QVERIFY(t.editing());
    QLineEdit *editor = t.editor();
    QVERIFY(editor);
    editor->setText(typed);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!t.editing());
    QCOMPARE(t.kit.search.Model().Row(1).text, name);
    // The result judged the old name: a renamed row shows none, and neither button acts
    // on it.
    QTEST(t.kit.search.Model().Row(1).available, "available");
    // The result here is either "No" or empty, so not being empty is enough to expect the button
    // enabled. It wouldn't do for "Invalid", which also leaves Command2 disabled.
    QCOMPARE(t.Command2->isEnabled(), !t.kit.search.Model().Row(1).available.isEmpty());
    QVERIFY(t.kit.errors.calls.isEmpty());
}

// F2 on the list renames the selected row, as "&Rename Current" does; without a
// selection or during a run it does nothing.
void TestDomainSearchTab::f2Renames() {
    Tab t;
    t.import("first.de\r\n\r\n\r\nold.com");
    // The import selects no row, so the first F2 finds nothing to rename even though the list has
    // the focus.
    t.ListView1->setFocus();
    QTest::keyClick(t.ListView1, Qt::Key_F2);
    QVERIFY(!t.editing());
    t.click(1);
    QTest::keyClick(t.ListView1, Qt::Key_F2);
    QVERIFY(t.editing());
    t.editor()->setText(QStringLiteral("new.com"));
    QTest::keyClick(t.editor(), Qt::Key_Return);
    QTRY_VERIFY(!t.editing());
    QCOMPARE(t.kit.search.Model().Row(1).text, "new.com");
}

void TestDomainSearchTab::renameGesture() {
    Tab t;
    t.import("a.com\r\n\r\n\r\nb.com\r\n\r\n\r\nc.com");
    t.click(0);
    QVERIFY(!t.editing());
    // The first click selected the row and armed the gesture; this second release on the same row
    // opens the editor.
    t.click(0);
    QVERIFY(t.editing());
    QTest::keyClick(t.editor(), Qt::Key_Escape);
    QTRY_VERIFY(!t.editing());

    // Another row in between only disarms; the next release arms again.
    t.click(0);
    t.click(1);
    QVERIFY(!t.editing());
    t.click(1);
    QVERIFY(!t.editing());
    t.click(1);
    QVERIFY(t.editing());
    t.editor()->setText(QStringLiteral("B-Example.com"));
    QTest::keyClick(t.editor(), Qt::Key_Return);
    QTRY_VERIFY(!t.editing());
    QCOMPARE(t.kit.Names(), (QStringList{"a.com", "b-example.com", "c.com"}));

    // Losing the focus disarms.
    t.click(2);
    // The test waits until the focus has really left the list, since the next click gives it back.
    // After that one click isn't enough to edit; it takes a second.
    t.Text1->setFocus();
    QTRY_VERIFY(!t.ListView1->hasFocus());
    t.click(2);
    QVERIFY(!t.editing());
    t.click(2);
    QVERIFY(t.editing());
}

// The caption and the two buttons depend on the result of the selected row alone. "Yes" offers
// registering, with Command4 off; "No" offers the lookup, with Command4 on. Any other text, or
// none, leaves the lookup caption with both buttons disabled.
void TestDomainSearchTab::buttonTable_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("command2");
    QTest::addColumn<bool>("command4");
    QTest::newRow("Yes") << QByteArray("a.com\r\nYes") << "&Register..." << true << false;
    QTest::newRow("No") << QByteArray("a.com\r\nNo") << "Wh&ois..." << true << true;
    QTest::newRow("Invalid") << QByteArray("a.zz\r\nInvalid") << "Wh&ois..." << false << false;
    QTest::newRow("not searched") << QByteArray("a.com\r\n") << "Wh&ois..." << false << false;
    QTest::newRow("no sub-items") << QByteArray("a.com") << "Wh&ois..." << false << false;
    QTest::newRow("exact case only") << QByteArray("a.com\r\nyes") << "Wh&ois..." << false << false;
}

void TestDomainSearchTab::buttonTable() {
    QFETCH(QByteArray, record);
    Tab t;
    // A "No" row first, so that Command2 shows "Wh&ois..." and Command4 is enabled.
    t.import("taken.net\r\nNo\r\n\r\n" + record);
    t.click(0);
    QCOMPARE(t.Command2->text(), "Wh&ois...");
    QVERIFY(t.Command4->isEnabled());
    t.click(1);
    QTEST(t.Command2->text(), "caption");
    QTEST(t.Command2->isEnabled(), "command2");
    QTEST(t.Command4->isEnabled(), "command4");
}

void TestDomainSearchTab::buttonsWithoutSelectionAndArrows() {
    Tab t;
    t.import("taken.net\r\nNo\r\n\r\nfree.com\r\nYes");
    t.click(0);
    QVERIFY(t.Command2->isEnabled() && t.Command4->isEnabled());
    // A click with nothing selected disables Command2; Command4 stays as it was.
    t.ListView1->clearSelection();
    // Five pixels above the bottom of the viewport lies well below the two rows, so the click
    // meets no row and selects none.
    QTest::mouseClick(t.ListView1->viewport(), Qt::LeftButton, {},
                      QPoint(20, t.ListView1->viewport()->height() - 5));
    QVERIFY(t.ListView1->selectionModel()->selectedRows().isEmpty());
    QVERIFY(!t.Command2->isEnabled());
    QVERIFY(t.Command4->isEnabled());

    t.click(0);
    // Moving the selection by key has to bring the buttons up to date just as a click does.
    QTest::keyClick(t.ListView1, Qt::Key_Down);
    QCOMPARE(t.Command2->text(), "&Register...");
    QVERIFY(t.Command2->isEnabled());
    QVERIFY(!t.Command4->isEnabled());
    QTest::keyClick(t.ListView1, Qt::Key_Up);
    QCOMPARE(t.Command2->text(), "Wh&ois...");
    QVERIFY(t.Command4->isEnabled());
}

void TestDomainSearchTab::headerClickedTwice() {
    Tab t;
    t.import("a.com\r\nYes\r\n\r\nb.com\r\nInvalid\r\n\r\nc.com\r\nNo");
    // Column 1 holds the results, sorted as text: Invalid, No, Yes gives b, c, a. A second click
    // on the same column turns the order round to a, c, b; in the model, order 0 is ascending and
    // 1 descending.
    t.clickHeader(1);
    QCOMPARE(t.kit.Names(), (QStringList{"b.com", "c.com", "a.com"}));
    t.clickHeader(1);
    QCOMPARE(t.kit.Names(), (QStringList{"a.com", "c.com", "b.com"}));
    QCOMPARE(t.kit.search.Model().SortKey(), 1);
    QCOMPARE(t.kit.search.Model().SortOrder(), 1);
    // The menu's marks stay as they were.
    QVERIFY(t.sortByAdd->isChecked() && !t.sortByName->isChecked());
    QVERIFY(t.sortAscending->isChecked() && !t.sortDescending->isChecked());
    // Another column starts ascending.
    t.clickHeader(0);
    QCOMPARE(t.kit.Names(), (QStringList{"a.com", "b.com", "c.com"}));
    QCOMPARE(t.kit.search.Model().SortOrder(), 0);
}

void TestDomainSearchTab::sortMenu() {
    Tab t;
    t.add(QStringLiteral("zeta"), 3, true);
    t.add(QStringLiteral("alpha"), 3, true);
    t.add(QStringLiteral("mu"), 3, true);
    QCOMPARE(t.kit.Names(), (QStringList{"zeta.com", "alpha.com", "mu.com"}));
    t.sortByName->trigger();
    QCOMPARE(t.kit.Names(), (QStringList{"alpha.com", "mu.com", "zeta.com"}));
    QVERIFY(t.sortByName->isChecked() && !t.sortByAdd->isChecked());
    t.sortDescending->trigger();
    QCOMPARE(t.kit.Names(), (QStringList{"zeta.com", "mu.com", "alpha.com"}));
    QVERIFY(t.sortDescending->isChecked() && !t.sortAscending->isChecked());
    // Triggering a checked entry again leaves it checked.
    t.sortDescending->trigger();
    QVERIFY(t.sortDescending->isChecked());
    // The direction is kept when the key changes. By order added and still descending, the third
    // name comes first: mu, alpha, zeta. The fourth, beta, then goes to the top.
    t.sortByAdd->trigger();
    QCOMPARE(t.kit.Names(), (QStringList{"mu.com", "alpha.com", "zeta.com"}));
    // New rows take their place in the sort order.
    t.add(QStringLiteral("beta"), 3, true);
    QCOMPARE(t.kit.Names().first(), "beta.com");
}

void TestDomainSearchTab::deleteKeyAndMenu() {
    Tab t;
    t.import("a.com\r\nNo\r\n\r\nb.com\r\nNo\r\n\r\nc.com\r\nNo");
    t.click(1);
    // Only the plain Delete key removes the row. With Shift, Control or Alt held the list must
    // stay as it is.
    QTest::keyClick(t.ListView1, Qt::Key_Delete, Qt::ShiftModifier);
    QTest::keyClick(t.ListView1, Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(t.ListView1, Qt::Key_Delete, Qt::AltModifier);
    QCOMPARE(t.kit.Names(), (QStringList{"a.com", "b.com", "c.com"}));
    QTest::keyClick(t.ListView1, Qt::Key_Delete);
    QCOMPARE(t.kit.Names(), (QStringList{"a.com", "c.com"}));
    // No row selected: nothing happens.
    t.ListView1->clearSelection();
    QTest::keyClick(t.ListView1, Qt::Key_Delete);
    QCOMPARE(t.kit.Names().size(), 2);

    // The popup: its entries follow the selection.
    t.ListView1->clearSelection();
    // A right click below the rows still opens the popup as long as the list has rows, but with
    // both entries disabled. They are set when the menu opens, from the selection at that moment.
    QTest::mouseClick(t.ListView1->viewport(), Qt::RightButton, {},
                      QPoint(20, t.ListView1->viewport()->height() - 5));
    QTRY_VERIFY(t.mnuEdit->isVisible());
    QVERIFY(!t.mnuEditDelete->isEnabled() && !t.mnuEditEdit->isEnabled());
    t.mnuEdit->hide();
    // The right click also selects the row under it, so the Delete entry triggered further down
    // removes a.com, although the selection was cleared before.
    QTest::mouseClick(t.ListView1->viewport(), Qt::RightButton, {}, t.rowPoint(0));
    QTRY_VERIFY(t.mnuEdit->isVisible());
    QVERIFY(t.mnuEditDelete->isEnabled() && t.mnuEditEdit->isEnabled());
    t.mnuEdit->hide();
    t.mnuEditDelete->trigger();
    QCOMPARE(t.kit.Names(), QStringList{"c.com"});

    // The list emptied by the key disables both buttons.
    t.click(0);
    QVERIFY(t.Command2->isEnabled() && t.Command4->isEnabled());
    // Deleting the last row turns off Command4 too, while a click on empty space leaves it as it
    // was.
    QTest::keyClick(t.ListView1, Qt::Key_Delete);
    QCOMPARE(t.kit.search.Model().Count(), 0);
    QVERIFY(!t.Command2->isEnabled() && !t.Command4->isEnabled());
    // An empty list has no popup.
    QTest::mouseClick(t.ListView1->viewport(), Qt::RightButton, {}, QPoint(20, 20));
    // That something doesn't appear can't be waited for by retrying, so the event loop gets a
    // fixed time in which a popup would have shown.
    QTest::qWait(50);
    QVERIFY(!t.mnuEdit->isVisible());
}

void TestDomainSearchTab::listBusyRefusesEdits() {
    Tab t;
    t.import("b.com\r\nYes\r\n\r\na.com\r\nNo");
    t.click(0);
    // Set by hand, the flag puts the list in the state it has during a run, without a server or
    // timing. Adding, deleting, sorting and renaming all have to leave the rows alone while it is
    // set.
    t.kit.shared.ListBusy = true;
    t.add(QStringLiteral("new"), 1, true);
    QTest::keyClick(t.ListView1, Qt::Key_Delete);
    t.clickHeader(0);
    t.sortByName->trigger();
    t.sortDescending->trigger();
    QCOMPARE(t.kit.Names(), (QStringList{"b.com", "a.com"}));
    QCOMPARE(t.Text1->currentText(), "new"); // Add refused as a whole
    QVERIFY(t.sortByAdd->isChecked() && t.sortAscending->isChecked());
    // This call goes round the page, which shows that the list itself refuses the change and tells
    // its caller so, whatever the buttons and menus do.
    QVERIFY(!t.kit.search.List().RenameRow(0, QStringLiteral("c.com")));
    QCOMPARE(t.kit.search.Model().Row(0).text, "b.com");
    // No rename gesture, no double-click action.
    t.click(0);
    t.click(0);
    QVERIFY(!t.editing());
    t.doubleClick(0);
    QVERIFY(!t.editing());
    QVERIFY(t.kit.shell.opened.isEmpty());
    // The popup still opens while the list is busy, but neither entry can be used.
    QTest::mouseClick(t.ListView1->viewport(), Qt::RightButton, {}, t.rowPoint(0));
    QTRY_VERIFY(t.mnuEdit->isVisible());
    QVERIFY(!t.mnuEditDelete->isEnabled() && !t.mnuEditEdit->isEnabled());
    t.mnuEdit->hide();
}

void TestDomainSearchTab::doubleClickActsOnTheRow() {
    Tab t;
    t.import("free.de\r\nYes\r\n\r\nexample.co.uk\r\nNo\r\n\r\nnew.de\r\n");
    t.ListView1->setFocus();
    t.doubleClick(0);
    // A double click does what Command2 would do for that row: a "Yes" row opens its registration
    // page and a "No" row starts a lookup.
    QCOMPARE(t.kit.shell.opened.size(), 1);
    QCOMPARE(QUrl(t.kit.shell.opened.first()), QUrl("https://reg.test/de?d=free%2Ede"));
    QVERIFY(t.ListView1->hasFocus());
    QVERIFY(!t.kit.shared.ListBusy);
    // The double click disarmed the rename gesture: its second release only arms it.
    QVERIFY(!t.editing());

    t.doubleClick(1);
    QCOMPARE(t.kit.lookups.size(), 1);
    // The name is handed on in two parts, split before the whole extension: "example" and
    // ".co.uk", the dot going with the second.
    QCOMPARE(t.kit.lookups.first().first, "example");
    QCOMPARE(t.kit.lookups.first().second, ".co.uk");

    // Command2 disabled: nothing opens. Coming from another row, the first release
    // disarms the rename gesture and the second arms it, so one more click edits.
    t.doubleClick(2);
    QVERIFY(!t.editing());
    t.click(2);
    QVERIFY(t.editing());
    QCOMPARE(t.kit.shell.opened.size(), 1);
    QCOMPARE(t.kit.lookups.size(), 1);
    QVERIFY(t.kit.errors.calls.isEmpty());
}

void TestDomainSearchTab::registerAndLaunch() {
    Tab t;
    // The rows are used in the order 0, 2, 1, and the expected addresses follow that order. The
    // com row has no entry in the table, so its page comes from elsewhere; the co.uk row takes the
    // table's address, with the name filled in twice.
    t.import("example.com\r\nYes\r\n\r\nexample.org\r\nNo\r\n\r\nexample.co.uk\r\nYes");
    t.click(0);
    QTest::mouseClick(t.Command2, Qt::LeftButton);
    t.click(2);
    QTest::mouseClick(t.Command2, Qt::LeftButton);
    t.click(1);
    QTest::mouseClick(t.Command4, Qt::LeftButton);
    // The shell's URL parser takes "%2E" and "." as the same unreserved character.
    const QStringList expected{"http://localhost/secure-domain.php?domain=example%2Ecom&refer=tarnlook",
                               "https://reg.test/uk/example%2Eco%2Euk/example%2Eco%2Euk",
                               "http://www.example.org"};
    // The sizes are compared first so that the loop can't read past the end of the opened list.
    QCOMPARE(t.kit.shell.opened.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(QUrl(t.kit.shell.opened.at(i)), QUrl(expected.at(i)));
    // Row 1 is still selected and its result is "No", so Command2 looks the name up and opens
    // nothing more.
    QTest::mouseClick(t.Command2, Qt::LeftButton);
    QCOMPARE(t.kit.lookups.size(), 1);
    QCOMPARE(t.kit.lookups.first().first, "example");
    QCOMPARE(t.kit.lookups.first().second, ".org");
}

void TestDomainSearchTab::command2FailuresGoToTheErrorHandler() {
    Tab t;
    // A name without "." (only a loaded row can have one) has no page to open.
    t.import("localhost\r\nYes\r\n\r\ntaken.de\r\nNo");
    // The "Yes" enables Command2, but "localhost" has no dot to split at. The failure goes to the
    // error handler under the name of the click procedure, and no address is opened.
    t.click(0);
    QTest::mouseClick(t.Command2, Qt::LeftButton);
    QVERIFY(t.kit.shell.opened.isEmpty());
    QCOMPARE(t.kit.errors.calls.size(), 1);
    QCOMPARE(t.kit.errors.calls.at(0).procName, "Command2_Click()");
    QCOMPARE(t.kit.errors.calls.at(0).error.number, 5);
    QCOMPARE(t.kit.errors.calls.at(0).extraInfo, QString());

    // With its row deleted nothing is selected: "Wh&ois..." follows and is disabled;
    // pressed all the same, the empty selection has no last label either.
    t.click(1);
    QCOMPARE(t.Command2->text(), "Wh&ois...");
    QTest::keyClick(t.ListView1, Qt::Key_Delete);
    QVERIFY(!t.Command2->isEnabled());
    // A disabled button takes no clicks, so the action behind it is called directly to reach the
    // case of an empty selection.
    t.kit.search.Site().RegisterOrLookUpSelectedRow();
    QCOMPARE(t.kit.errors.calls.size(), 2);
    QCOMPARE(t.kit.errors.calls.at(1).procName, "Command2_Click()");
    QCOMPARE(t.kit.errors.calls.at(1).error.number, 5);
    QVERIFY(t.kit.lookups.isEmpty());
}

void TestDomainSearchTab::onlyHostNamesAreOpened_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("site"); // what "&Launch Site..." opens, "" for nothing
    QTest::newRow("plain") << "example.de"
                           << "http://www.example.de";
    QTest::newRow("hyphen and digits") << "ex-4mple.co.uk"
                                       << "http://www.ex-4mple.co.uk";
    // The name holds a letter outside ASCII, given as UTF-8 bytes. It counts as a host name, and
    // what is opened is its ASCII form, with the xn-- label.
    QTest::newRow("international") << QString::fromUtf8("m\xc3\xbcnchen.de")
                                   << "http://www.xn--mnchen-3ya.de";
    // Here and in the next rows the name would put more than a host into the address: a user part,
    // a path, a port, a query or a fragment. Such a name is refused whole, not cut down to the
    // part that would do.
    QTest::newRow("user part") << "x.de@evil.test"
                               << "";
    QTest::newRow("path") << "x.de/evil"
                          << "";
    QTest::newRow("port") << "x.de:8080"
                          << "";
    QTest::newRow("query") << "x.de?q=1"
                           << "";
    QTest::newRow("fragment") << "x.de#top"
                              << "";
    QTest::newRow("blank") << "x y.de"
                           << "";
    QTest::newRow("underscore") << "x_y.de"
                                << "";
    QTest::newRow("leading hyphen") << "-x.de"
                                    << "";
    QTest::newRow("trailing hyphen") << "x-.de"
                                     << "";
    QTest::newRow("empty label") << "x..de"
                                 << "";
    // A label may have 63 characters at most, so this row and the next stand on either side of the
    // limit.
    QTest::newRow("label of 64") << QString(64, QLatin1Char('a')) + ".de"
                                 << "";
    QTest::newRow("label of 63") << QString(63, QLatin1Char('a')) + ".de"
                                 << "http://www." + QString(63, QLatin1Char('a')) + ".de";
    // Each label of 62 with its dot takes 63 places, so 4 × 63 + 2 = 254. No label is too long by
    // itself; only the total refuses the name.
    QString longest; // 254 characters: four labels of 62, then "de"
    for (const char c : {'a', 'b', 'c', 'd'})
        longest += QString(62, QLatin1Char(c)) + ".";
    QTest::newRow("too long in all") << longest + "de"
                                     << "";
}

void TestDomainSearchTab::onlyHostNamesAreOpened() {
    // A crafted search file can hold any text as a name; only one that is a host name
    // is handed to the browser, by "&Launch Site..." and by "&Register..." alike.
    QFETCH(QString, name);
    QFETCH(QString, site);
    Tab t;
    // The rows are built directly, not parsed from bytes, so the name reaches the list just as the
    // table gives it. The second row is a copy that differs only in its result, which lets one
    // name go through both buttons.
    SearchRow taken;
    taken.text = name;
    taken.available = QStringLiteral("No");
    taken.hasSubItems = true;
    SearchRow free = taken;
    free.available = QStringLiteral("Yes");
    t.kit.search.List().ImportRows({taken, free});
    t.click(0);
    QVERIFY(t.Command4->isEnabled());
    QTest::mouseClick(t.Command4, Qt::LeftButton);
    t.click(1);
    QCOMPARE(t.Command2->text(), "&Register...");
    QTest::mouseClick(t.Command2, Qt::LeftButton);
    if (site.isEmpty()) {
        QVERIFY2(t.kit.shell.opened.isEmpty(), qPrintable(t.kit.shell.opened.join(' ')));
        // One message for each of the two buttons: each press makes its own check and tells the
        // user about it.
        QCOMPARE(t.kit.prompter.Messages().size(), 2);
        QCOMPARE(t.kit.prompter.Messages().at(0).text, RegisterSite::NotHostNameMessage(name));
    } else {
        // Two openings are expected, the site and then the registration page. Only the first
        // address is compared here; registerAndLaunch checks the addresses of the other kind.
        QCOMPARE(t.kit.shell.opened.size(), 2);
        QCOMPARE(QUrl(t.kit.shell.opened.at(0)), QUrl(site));
        QVERIFY(t.kit.prompter.Messages().isEmpty());
    }
    // A refused name is reported to the user through the prompter. It isn't an error, so the error
    // handler must hear nothing.
    QVERIFY(t.kit.errors.calls.isEmpty());
}

// Command1's caption, its cancel role and the count follow the search's phase: a
// run that judges its rows at once leaves them at rest.
void TestDomainSearchTab::captionFollowsThePhase() {
    Tab t;
    t.import("localhost");
    // The caption is emptied first, so finding "&Search" afterwards shows that the run set it and
    // that it wasn't merely left over.
    t.Command1->setText(QString());
    QTest::mouseClick(t.page->Command1, Qt::LeftButton);
    QCOMPARE(t.kit.LogTexts().last(), "Domain search completed.");
    QCOMPARE(t.Command1->text(), "&Search");
    QCOMPARE(t.cancel, nullptr);
    QVERIFY(t.lblProgress->text().isEmpty());
}

// A screen reader reads the name and the result of each row, not the hidden order
// column; every input has a name of its own.
void TestDomainSearchTab::listReadsShownColumnsOnly() {
    Tab t;
    t.import("first.de\r\nYes\r\n\r\nsecond.com\r\nNo");
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(t.ListView1);
    QVERIFY(list);
    QVERIFY(list->tableInterface());
    // The model also has the order column, which is hidden; the accessible table must count only
    // the name and the result.
    QCOMPARE(list->tableInterface()->columnCount(), 2);
    QTRY_COMPARE(list->tableInterface()->rowCount(), 2);
    // The pointers are of different widget types, so the list's element type has to be spelled out
    // for the loop to compile.
    for (QWidget *input : std::initializer_list<QWidget *>{t.Text1, t.Combo1, t.ListView1})
        QVERIFY(!input->accessibleName().isEmpty());
}

// What the search changes on its own, while the user has typed into the boxes and not
// yet pressed anything.
enum class SearchChange { SortByHeader, RowsImported, RunJudgesARow, ChoicesRefilled };

// The choice is 4 before each change. It is expected to be 4 afterwards too, except after a
// refill, which goes back to 1 and so makes the later Add give two names instead of one.
void TestDomainSearchTab::searchChangesLeaveTheBoxesAlone_data() {
    QTest::addColumn<SearchChange>("change");
    QTest::addColumn<int>("choiceAfter");
    QTest::addColumn<QStringList>("added");
    // The user's choice (".net") stays; only a refill of the choices chooses again.
    QTest::newRow("list sorted by its header") << SearchChange::SortByHeader << 4 << QStringList{"shop.net"};
    QTest::newRow("rows imported") << SearchChange::RowsImported << 4 << QStringList{"shop.net"};
    QTest::newRow("run judges a row") << SearchChange::RunJudgesARow << 4 << QStringList{"shop.net"};
    QTest::newRow("choices refilled from a reloaded table")
        << SearchChange::ChoicesRefilled << 1 << QStringList{"shop.com", "shop.net"};
}

// The boxes show what the user typed and chose until the search itself changes them:
// another change the search makes leaves them as they are, a refill of the choices
// chooses ".com and .net" again, and Add clears the name and puts it first in the
// history.
void TestDomainSearchTab::searchChangesLeaveTheBoxesAlone() {
    QFETCH(SearchChange, change);
    QFETCH(int, choiceAfter);
    QFETCH(QStringList, added);
    Tab t;
    // Setting the state doesn't touch the boxes by itself here; the notification that follows is
    // what the page answers by showing the history.
    t.kit.search.State().setAddHistory({QStringLiteral("earlier")});
    t.kit.search.NotifyChanged();
    QCOMPARE(t.Text1->itemText(0), "earlier");

    t.Text1->setEditText(QStringLiteral("shop"));
    // This differs from the choice made at the start, which is 1, so a page that wrongly chose
    // again would be noticed.
    t.Combo1->setCurrentIndex(4);
    t.Check1->setChecked(false);
    // Each case first checks that its change really took place. Without that, the checks on the
    // boxes below could pass although nothing had happened.
    switch (change) {
    case SearchChange::SortByHeader:
        t.import("b.de\r\n\r\n\r\na.de");
        t.clickHeader(0);
        QCOMPARE(t.kit.Names(), (QStringList{"a.de", "b.de"}));
        break;
    case SearchChange::RowsImported:
        t.import("b.de");
        QCOMPARE(t.kit.Names(), QStringList{"b.de"});
        break;
    case SearchChange::RunJudgesARow:
        // A row without "." is judged at once; the run's end shows the selection again.
        t.import("localhost");
        QVERIFY(selectionHidden(t.ListView1));
        // The run is started on the engine and not by a button, so that no click on the page has a
        // part in what the boxes show afterwards.
        t.kit.search.Engine().StartSearch();
        QCOMPARE(t.kit.Results(), QStringList{"Invalid"});
        QVERIFY(!selectionHidden(t.ListView1));
        break;
    case SearchChange::ChoicesRefilled:
        // The new table is the old one with a row for se added, so finding ".se" among the choices
        // proves that they were read again.
        QVERIFY(
            t.kit.table.LoadText(kTable + "se\twhois.iis.se\tnot found\thttps://reg.test/se?d=%{DOMAIN}\r\n")
                .fileRead);
        t.kit.search.FillExtensionChoices();
        QCOMPARE(itemsOf(t.Combo1), DomainSearch::ExtensionChoices(t.kit.table));
        QVERIFY(itemsOf(t.Combo1).contains(".se"));
        break;
    }
    QCOMPARE(t.Text1->currentText(), "shop");
    QCOMPARE(t.Text1->itemText(0), "earlier");
    QCOMPARE(t.Combo1->currentIndex(), choiceAfter);
    QVERIFY(!t.Check1->isChecked());

    // Rows from the import stand before the new ones, so the names are compared from here on. This
    // holds in the sorted case too, as "shop.net" comes after "a.de" and "b.de".
    const qint32 before = t.kit.search.Model().Count();
    QTest::mouseClick(t.Command3, Qt::LeftButton);
    QCOMPARE(t.kit.Names().mid(before), added);
    QCOMPARE(t.Text1->currentText(), QString());
    QCOMPARE(itemsOf(t.Text1), (QStringList{"shop", "earlier"}));
    // Adding clears the name only; the choice and Check1 stay for the next one.
    QCOMPARE(t.Combo1->currentIndex(), choiceAfter);
    QVERIFY(!t.Check1->isChecked());
}

QTEST_MAIN(TestDomainSearchTab)
#include "tst_domainsearchtab.moc"
