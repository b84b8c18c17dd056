#include "finder/frmAddrscope.h"
#include "finder/frmFindOwner.h"
#include "main/batch/DomainSearch.h"
#include "main/batch/SearchFile.h"
#include "main/batch/SearchList.h"
#include "main/common/Twips.h"
#include "main/files/FileCommands.h"
#include "main/iplookup/IpLookup.h"
#include "main/lookup/AnswerTextView.h"
#include "main/lookup/DomainLookup.h"
#include "main/status/ReportingErrorHandler.h"
#include "main/status/frmStatus.h"
#include "main/vendor/frmRegistrars.h"
#include "main/vendor/frmUpgrade.h"
#include "main/window/frmNewWhois.h"
#include "platform/ScriptedPrompter.h"
#include "platform/Shell.h"
#include "tests/gui/MainWindowHarness.h"
#include "tests/support/FakeWhoisServer.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace {

using Harness = MainWindowHarness;
// The extension table for tests that must name it in order to pass server settings as the third
// argument. Its extensions show up in the choosers as .de, .co.uk and .uk, and its entry for de
// leads to the r.test registrar address that the Register tests expect.
const QByteArray kTable = MainWindowHarness::DefaultTable;

// Collects the entry texts in display order, so one QCOMPARE against a QStringList checks content,
// order and count together. An empty box gives an empty list.
QStringList items(const QComboBox *box) {
    QStringList result;
    for (int i = 0; i < box->count(); ++i)
        result.append(box->itemText(i));
    return result;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot ending in _data is not a test itself: it fills the table for the slot of the same name,
// which then runs once per row. A new test must be declared here or it will not run, and a _data
// name that does not match leaves its test without rows.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void captionAndFirstLogLine();
    void controlsAtTheirPlaces_data();
    void controlsAtTheirPlaces();
    void captionsAndFonts();
    void menuEntriesAndShortcuts();
    void choosersFilledFromTable();
    void tabRules_data();
    void tabRules();
    void lookupTabOffersSearchWhileBusy();
    void altSFollowsTheShownTab();
    void enterAddsRightAfterStartup();
    void focusRulesOnDomainSearchTab();
    void txtInFocusSelectsAll();
    void sizeForm();
    void placeAndSizeRestored();
    void missingDataFileSaysSoOnce();
    void malformedLinesAreLogged();
    void commandLineSelectsTabAndFillsBox_data();
    void commandLineSelectsTabAndFillsBox();
    void otherCopyQuestion_data();
    void otherCopyQuestion();
    void exitSavesNothingCloseSaves();
    void commandLineLoadsSearchFile();
    void listLookupFaceStartsDomainLookup();
    void statusLogWindow();
    void generalErrorAsksBeforeReporting();
    void commandLineStartsLookup_data();
    void commandLineStartsLookup();
    void captionsAreWhole();
    void menusOpenFromKeyboard();
    void tabsFromKeyboard();
    void escapeStopsTheShownTabsLookup();
    void listButtonsReadTheSelectionWhenTheyRun_data();
    void listButtonsReadTheSelectionWhenTheyRun();
    void disabledButtonKeyDoesNothing();
    void enterAddsAfterTabSwitch_data();
    void enterAddsAfterTabSwitch();
    void namesAreNotCompletedFromHistory_data();
    void namesAreNotCompletedFromHistory();
};

void TestMainWindow::captionAndFirstLogLine() {
    Harness h;
    QCOMPARE(h.window->windowTitle(), "Tarnlook Professional 4.2");
    QCOMPARE(h.LogLines().size(), 1);
    // Only the end of the line is compared, since what stands before the colon and tab differs
    // from run to run.
    QVERIFY(h.LogLines().first().endsWith(":\tStarted program."));
    QVERIFY(h.prompter.Messages().isEmpty());
    QCOMPARE(h.t().SSTab1->currentIndex(), 0);
    // isVisibleTo asks whether the chooser would show if the window were shown. This test doesn't
    // call show(), so isVisible() would be false whatever the state of Combo3 and would prove
    // nothing.
    QVERIFY(!h.t().Combo3->isVisibleTo(h.window.get()));
}

// Each row names a control, the tab it lies on, and the directions in which it must take up new
// room. Text1 is the mixed case: as wide as the window allows, but of fixed height.
void TestMainWindow::controlsAtTheirPlaces_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("growsWide");
    QTest::addColumn<bool>("growsHigh");
    QTest::newRow("ListView1") << "ListView1" << 0 << true << true;
    QTest::newRow("Text1") << "Text1" << 0 << true << false;
    QTest::newRow("Command1") << "Command1" << 0 << false << false;
    QTest::newRow("Command3") << "Command3" << 0 << false << false;
    QTest::newRow("txtResult") << "txtResult" << 1 << true << true;
    QTest::newRow("cmdSearch") << "cmdSearch" << 1 << false << false;
    QTest::newRow("txtIn") << "txtIn" << 1 << false << false;
    QTest::newRow("txtResult2") << "txtResult2" << 2 << true << true;
    QTest::newRow("cmdSearch2") << "cmdSearch2" << 2 << false << false;
}

// A window made larger gives the list and the answer boxes all the new room; the
// boxes and buttons of the first row keep their size. Every control lies whole
// inside its page, at the first size and the larger one.
void TestMainWindow::controlsAtTheirPlaces() {
    QFETCH(QString, control);
    QFETCH(int, tab);
    QFETCH(bool, growsWide);
    QFETCH(bool, growsHigh);
    Harness h;
    const PageControls t = h.t();
    // The rows can carry only names, because the data slot runs before a window exists. The names
    // are turned into this harness's widgets here; a name left out of the map would give a null
    // pointer at the first use of w.
    const QHash<QString, QWidget *> byName{
        {"Text1", t.Text1},         {"Command3", t.Command3},     {"Command1", t.Command1},
        {"ListView1", t.ListView1}, {"txtIn", t.txtIn},           {"cmdSearch", t.cmdSearch},
        {"txtResult", t.txtResult}, {"cmdSearch2", t.cmdSearch2}, {"txtResult2", t.txtResult2}};
    h.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    // The tab has to be in front before anything is measured: a page that has not been shown yet
    // may not have been laid out.
    t.SSTab1->setCurrentIndex(tab);
    QWidget *w = byName.value(control);
    QWidget *page = t.SSTab1->currentWidget();
    // The control's top left corner is translated into page coordinates, because its direct parent
    // need not be the page. The check is retried, since layout may settle only after some events
    // have been handled.
    QTRY_VERIFY(page->rect().contains(QRect(w->mapTo(page, QPoint(0, 0)), w->size())));
    const QSize before = w->size();

    // 3000 by 2000 twips are about 200 by 133 pixels at 96 dpi, where a pixel is 15 twips. The
    // growth is kept in pixels so that the comparisons below use the same rounded numbers as the
    // resize.
    const QSize grow(Twips::ToPixelsX(3000), Twips::ToPixelsY(2000));
    h.window->resize(h.window->size() + grow);
    QTRY_COMPARE(page->size(), t.SSTab1->currentWidget()->size());
    // Waits for the new layout to reach a control that should grow. For a control that should not
    // grow, the right-hand side is true at once, so the wait cannot time out on a size that
    // rightly stays the same.
    QTRY_VERIFY(w->size() != before || (!growsWide && !growsHigh));
    // A growing control must gain the full difference, not a share of it. For Text1 the width has
    // to be before.width() + grow.width() while the height stays as it was; for Command1 both
    // stay.
    QCOMPARE(w->width(), before.width() + (growsWide ? grow.width() : 0));
    QCOMPARE(w->height(), before.height() + (growsHigh ? grow.height() : 0));
    QVERIFY(page->rect().contains(QRect(w->mapTo(page, QPoint(0, 0)), w->size())));
}

void TestMainWindow::captionsAndFonts() {
    Harness h;
    const PageControls t = h.t();
    QCOMPARE(t.SSTab1->tabText(0), "&Domain Search");
    QCOMPARE(t.SSTab1->tabText(1), "&Whois Lookup");
    QCOMPARE(t.SSTab1->tabText(2), "IP &Lookup");
    QCOMPARE(t.Label1->text(), "Domain(s) to Search:");
    QCOMPARE(t.Label2->text(), "www.");
    QCOMPARE(t.lblDom->text(), "Domain: www.");
    QCOMPARE(t.lblDom2->text(), "Query:");
    QCOMPARE(t.Check1->text(), "Do not append extension to domain name if one is typed");
    QVERIFY(t.Check1->isChecked());
    QCOMPARE(t.Command3->text(), "&Add");
    QCOMPARE(t.Command2->text(), "&Register...");
    QCOMPARE(t.Command4->text(), "&Launch Site...");
    // No row of the list is selected in a fresh window, so there is no name to register and no
    // site to launch.
    QVERIFY(!t.Command2->isEnabled());
    QVERIFY(!t.Command4->isEnabled());
    QCOMPARE(t.Command1->toolTip(), "Starts the search for the domain names on the list.");
    QCOMPARE(t.Image1->toolTip(), "Tarnlook Homepage");
    QCOMPARE(t.Image1->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(!t.Image1->pixmap().isNull());
    for (AnswerTextView *box : {t.txtResult, t.txtResult2}) {
        QVERIFY(box->isReadOnly());
        QCOMPARE(box->font().family(), "Courier New");
        // The size is compared through pointSizeF because 8.25 has a fraction, which the integer
        // pointSize could not show.
        QCOMPARE(box->font().pointSizeF(), 8.25);
    }
    // The three boxes that take typed names must be editable, and other tests rely on it when they
    // call lineEdit(). The three choosers allow only a pick from their entries.
    QVERIFY(t.Text1->isEditable() && t.txtIn->isEditable() && t.txtIn2->isEditable());
    QVERIFY(!t.Combo1->isEditable() && !t.Combo2->isEditable() && !t.Combo3->isEditable());
}

void TestMainWindow::menuEntriesAndShortcuts() {
    Harness h;
    const MainMenu &m = h.window->Menu();
    // A row ties an action to its exact caption, ampersand included, and to its shortcut. An empty
    // QKeySequence is a real expectation too: the entry must have no shortcut, so a key added to
    // one of those entries by mistake fails the test.
    struct Row {
        QAction *action;
        const char *caption;
        QKeySequence shortcut;
    };
    const Row rows[] = {
        {m.mnuFileNew, "&New Search", QKeySequence("Ctrl+N")},
        {m.mnuFileExport, "&Export Search...", QKeySequence("Ctrl+S")},
        {m.mnuFileImport, "&Import Search...", QKeySequence("Ctrl+O")},
        {m.mnuFilePrint, "&Print...", QKeySequence("Ctrl+P")},
        {m.mnuFileExit, "E&xit", QKeySequence()},
        {m.mnuEditEdit, "&Rename Current", QKeySequence()},
        {m.mnuEditDelete, "&Delete Current", QKeySequence()},
        {m.mnuFileHistory, "Clear Search &History", QKeySequence()},
        {m.mnuEditSortByName, "By &Name", QKeySequence()},
        {m.mnuEditSortByAdd, "By Order &Added", QKeySequence()},
        {m.mnuEditSortAscending, "Ascending", QKeySequence()},
        {m.mnuEditSortDescending, "Descending", QKeySequence()},
        {m.mnuFileRegistrars, "&Registrars...", QKeySequence()},
        {m.mnuFileAddrscope, "&Addrscope...", QKeySequence()},
        {m.mnuToolsStatusLog, "Status &Log", QKeySequence("Ctrl+L")},
        {m.mnuHelpContents, "Product &Manual...", QKeySequence("F1")},
        {m.mnuHelpLicense, "&License Agreement...", QKeySequence()},
        {m.mnuHelpUpgrade, "Check For &Upgrade", QKeySequence()},
        {m.mnuHelpDisable, "Disable Upgrade Notification", QKeySequence()},
        {m.mnuHelpAbout, "&About Tarnlook...", QKeySequence()},
    };
    for (const Row &row : rows) {
        QCOMPARE(row.action->text(), QString::fromLatin1(row.caption));
        QCOMPARE(row.action->shortcut(), row.shortcut);
    }
    QCOMPARE(m.mnuFile->title(), "&File");
    QCOMPARE(m.mnuEdit->title(), "&Edit");
    QCOMPARE(m.mnuEditSort->title(), "Sort");
    QCOMPARE(m.mnuTools->title(), "&Tools");
    QCOMPARE(m.mnuServices->title(), "&Services");
    QCOMPARE(m.mnuHelp->title(), "&Help");
    // The two pairs, by name or by order added and ascending or descending, start with one choice
    // ticked in each. Both sides are checked so that a pair with two ticks is noticed.
    QVERIFY(m.mnuEditSortByAdd->isChecked() && m.mnuEditSortAscending->isChecked());
    QVERIFY(!m.mnuEditSortByName->isChecked() && !m.mnuEditSortDescending->isChecked());
    // Without a services file the Services menu holds a single entry with no text that cannot be
    // chosen.
    QCOMPARE(m.mnuServicesArray.size(), 1);
    QVERIFY(m.mnuServicesArray.first()->text().isEmpty());
    QVERIFY(!m.mnuServicesArray.first()->isEnabled());
}

void TestMainWindow::choosersFilledFromTable() {
    Harness h;
    // Five fixed entries come first, three of them groups of extensions or all of them, followed
    // by the table's own extensions in table order. With the default table that makes 5 + 3 = 8
    // entries.
    QCOMPARE(items(h.t().Combo1), QStringList({"All", ".com and .net", ".com, .net, and .org", ".com", ".net",
                                               ".de", ".co.uk", ".uk"}));
    // This starting choice is why adding one bare name elsewhere gives two rows, for example
    // example.com and example.net.
    QCOMPARE(h.t().Combo1->currentText(), ".com and .net");
    QCOMPARE(items(h.t().Combo2), QStringList({".com", ".net", ".de", ".co.uk", ".uk"}));
    QCOMPARE(h.t().Combo2->currentText(), ".com");
    QCOMPARE(items(h.t().Combo3), QStringList({"ARIN", "APNIC", "RIPE", "LACNIC", "AFRINIC"}));
    QCOMPARE(h.t().Combo3->currentText(), "ARIN");

    // A table that lists com itself still has the choosers start with .com and .net.
    Harness withCom("com\ta\tb\tc\r\nde\ta\tb\tc\r\n");
    QCOMPARE(items(withCom.t().Combo2), QStringList({".com", ".net", ".com", ".de"}));
}

// The expected values after a switch to each tab. Tab 0 appears twice, with the list's busy flag
// off and on, and both rows expect the same, which pins down that the flag alone changes neither
// captions nor menu entries.
void TestMainWindow::tabRules_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("listBusy");
    QTest::addColumn<QString>("defaultButton");
    QTest::addColumn<QString>("command1");
    QTest::addColumn<QString>("cmdSearch");
    QTest::addColumn<QString>("cmdSearch2");
    QTest::addColumn<bool>("fileEntries"); // New Search and Import Search enabled and visible
    QTest::addColumn<QString>("focus");
    // The captions follow the engines' phases on every tab (all idle here; the list's
    // busy flag alone is no run). On tab 0 the tab rules make "&Search" the default
    // button, then the focus rules of Text1, which gets the focus, make it "&Add".
    QTest::newRow("domain search") << 0 << false << "Command3"
                                   << "&Search"
                                   << "&Search"
                                   << "&Search" << true << "Text1";
    QTest::newRow("domain search while the list is busy") << 0 << true << "Command3"
                                                          << "&Search"
                                                          << "&Search"
                                                          << "&Search" << true << "Text1";
    QTest::newRow("whois lookup") << 1 << false << "cmdSearch"
                                  << "&Search"
                                  << "&Search"
                                  << "&Search" << false << "txtIn";
    QTest::newRow("ip lookup") << 2 << false << "cmdSearch2"
                               << "&Search"
                               << "&Search"
                               << "&Search" << false << "txtIn2";
}

void TestMainWindow::tabRules() {
    QFETCH(int, tab);
    QFETCH(bool, listBusy);
    Harness h;
    const PageControls t = h.t();
    h.window->show();
    QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
    // Set after the window is up and before the tab switches, so the rules that run on a switch
    // see the flag.
    h.Shared().ListBusy = listBusy;
    // Pass through tab 1 first so the captions tab 2 leaves alone are known.
    t.SSTab1->setCurrentIndex(1);
    t.SSTab1->setCurrentIndex(tab);
    // For tab 1 the second setCurrentIndex above changes nothing, because QTabWidget reports only
    // real changes. Leaving for tab 0 and coming back makes the rules of tab 1 run on a true
    // arrival from another tab.
    if (tab == 1) {
        t.SSTab1->setCurrentIndex(0);
        t.SSTab1->setCurrentIndex(1);
    }
    const QHash<QString, QWidget *> byName{{"Command1", t.Command1},   {"Command3", t.Command3},
                                           {"cmdSearch", t.cmdSearch}, {"cmdSearch2", t.cmdSearch2},
                                           {"Text1", t.Text1},         {"txtIn", t.txtIn},
                                           {"txtIn2", t.txtIn2}};
    QFETCH(QString, defaultButton);
    QCOMPARE(h.DefaultButton(), byName.value(defaultButton));
    // QTEST compares with the column of that name in the current row, so no QFETCH is needed for
    // the three captions.
    QTEST(t.Command1->text(), "command1");
    QTEST(t.cmdSearch->text(), "cmdSearch");
    QTEST(t.cmdSearch2->text(), "cmdSearch2");
    QFETCH(bool, fileEntries);
    const MainMenu &m = h.window->Menu();
    // Both properties are checked because they are separate: an entry can be greyed out yet still
    // shown. Off the list tab the entries must be disabled and hidden, while the Sort submenu is
    // checked only for being disabled.
    QCOMPARE(m.mnuFileNew->isEnabled(), fileEntries);
    QCOMPARE(m.mnuFileNew->isVisible(), fileEntries);
    QCOMPARE(m.mnuFileImport->isEnabled(), fileEntries);
    QCOMPARE(m.mnuFileImport->isVisible(), fileEntries);
    QCOMPARE(m.mnuEditSort->menuAction()->isEnabled(), fileEntries);
    QFETCH(QString, focus);
    QWidget *focused = QApplication::focusWidget();
    // For an editable combo box the focus may be reported on the box or on the line edit inside
    // it, whose parent is the box. Either one counts as the expected control.
    QVERIFY(focused == byName.value(focus) || focused->parent() == byName.value(focus));
    // Tab stops: this tab's controls take the focus by Tab, the others only by click.
    QCOMPARE(byName.value(focus)->focusPolicy(), Qt::StrongFocus);
    for (const char *other : {"Text1", "txtIn", "txtIn2"})
        if (QString(other) != focus)
            QCOMPARE(byName.value(other)->focusPolicy(), Qt::ClickFocus);
}

// Switching tabs leaves the captions to the engines: an idle lookup offers
// "&Search" whichever tab is shown, and its Search is the default button of its tab.
void TestMainWindow::lookupTabOffersSearchWhileBusy() {
    Harness h;
    const PageControls t = h.t();
    // Going to tab 1 and then back to tab 0 checks the captions after a switch in each direction,
    // including that of the button on the tab just left.
    t.SSTab1->setCurrentIndex(1);
    QCOMPARE(t.cmdSearch->text(), "&Search");
    QCOMPARE(h.DefaultButton(), t.cmdSearch);
    t.SSTab1->setCurrentIndex(0);
    QCOMPARE(t.cmdSearch->text(), "&Search");
    QCOMPARE(t.Command1->text(), "&Search");
}

void TestMainWindow::altSFollowsTheShownTab() {
    Harness h;
    const PageControls t = h.t();
    h.window->show();
    QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
    // Both buttons carry the caption "&Search" and therefore the same Alt+S. The spies count
    // clicked() signals, so what matters is which button the key reached, not whether there was
    // anything to search for.
    QSignalSpy command1(t.Command1, &QPushButton::clicked);
    QSignalSpy cmdSearch(t.cmdSearch, &QPushButton::clicked);
    t.SSTab1->setCurrentIndex(1);
    QTest::keyClick(h.window.get(), Qt::Key_S, Qt::AltModifier);
    QCOMPARE(cmdSearch.count(), 1);
    QCOMPARE(command1.count(), 0);
    t.SSTab1->setCurrentIndex(0);
    QTest::keyClick(h.window.get(), Qt::Key_S, Qt::AltModifier);
    QCOMPARE(command1.count(), 1);
    // Still 1 from the press on tab 1: the second Alt+S must not reach the button of the hidden
    // page as well.
    QCOMPARE(cmdSearch.count(), 1);
    // The buttons' keys win over the menu bar's "&Services", as often as pressed.
    QTest::keyClick(h.window.get(), Qt::Key_S, Qt::AltModifier);
    QCOMPARE(command1.count(), 2);
    // Letters no button carries still open the menus.
    QTest::keyClick(h.window.get(), Qt::Key_F, Qt::AltModifier);
    QCOMPARE(command1.count(), 2);
}

void TestMainWindow::enterAddsRightAfterStartup() {
    Harness h;
    // Shown but not yet activated (as without a window manager): Enter in the name
    // box already adds.
    QVERIFY(h.window->Start(QString()));
    // Checked before the wait below, so the default button has to be right from Start itself and
    // not only once the window has been activated.
    QCOMPARE(h.DefaultButton(), h.t().Command3);
    QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
    // The spy is attached before typing, so its count covers just the one Enter. An Enter that
    // reached Search instead would leave it at 0.
    QSignalSpy add(h.t().Command3, &QPushButton::clicked);
    QTest::keyClicks(h.t().Text1, "example");
    QTest::keyClick(h.t().Text1, Qt::Key_Return);
    QCOMPARE(add.count(), 1);
    QVERIFY(h.prompter.Messages().isEmpty());
    QCOMPARE(h.t().ListView1->model()->rowCount(), 2); // example.com and example.net
}

void TestMainWindow::focusRulesOnDomainSearchTab() {
    Harness h;
    const PageControls t = h.t();
    h.window->show();
    QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
    QSignalSpy add(t.Command3, &QPushButton::clicked);
    QSignalSpy search(t.Command1, &QPushButton::clicked);

    t.Text1->setFocus();
    QCOMPARE(h.DefaultButton(), t.Command3);
    // The key goes to the line edit inside the box, where a user's key would land. The box is
    // empty here; the test counts the press of Add, not a row added.
    QTest::keyClick(t.Text1->lineEdit(), Qt::Key_Return);
    QCOMPARE(add.count(), 1);
    QCOMPARE(search.count(), 0);

    // The extension chooser belongs to the same step as the name box, so Add must stay the
    // default. Focus on the list moves the default to Search, and Enter there must raise only the
    // search count.
    t.Combo1->setFocus();
    QCOMPARE(h.DefaultButton(), t.Command3);
    t.ListView1->setFocus();
    QCOMPARE(h.DefaultButton(), t.Command1);
    QTest::keyClick(t.ListView1, Qt::Key_Return);
    QCOMPARE(search.count(), 1);
    QCOMPARE(add.count(), 1);

    // On another tab the boxes of tab 0 change nothing.
    t.SSTab1->setCurrentIndex(2);
    // Text1 now lies on a hidden page. Asking it to take the focus must not bring back Add as the
    // default button, because the rule applies only while tab 0 is shown.
    t.Text1->setFocus();
    QCOMPARE(h.DefaultButton(), t.cmdSearch2);
}

void TestMainWindow::txtInFocusSelectsAll() {
    Harness h;
    const PageControls t = h.t();
    h.window->show();
    QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
    // The texts are filled in while tab 0 is in front, because the selection is made when the box
    // gets the focus on the tab switch. Text set afterwards would not have been there to select.
    t.txtIn->setEditText("example");
    t.txtIn2->setEditText("192.0.2.7");
    t.SSTab1->setCurrentIndex(1);
    QCOMPARE(t.txtIn->lineEdit()->selectedText(), "example");
    QCOMPARE(h.DefaultButton(), t.cmdSearch);
    // The address box of the third tab follows the same rule, so typing straight after the switch
    // replaces the old text in both boxes.
    t.SSTab1->setCurrentIndex(2);
    QCOMPARE(t.txtIn2->lineEdit()->selectedText(), "192.0.2.7");
}

// The first size is the design's client area with the menu bar; it is also the
// smallest, and the window can be made larger or maximized.
void TestMainWindow::sizeForm() {
    Harness h;
    // 9000 by 5700 twips come to 600 by 380 pixels at 96 dpi. The menu bar's height is added
    // because the design size covers only the area below it.
    const QSize design(Twips::ToPixelsX(9000),
                       Twips::ToPixelsY(5700) + h.window->menuBar()->sizeHint().height());
    QCOMPARE(h.window->size(), design);
    QCOMPARE(h.window->minimumSize(), design);
    QVERIFY(h.window->maximumWidth() > design.width() && h.window->maximumHeight() > design.height());
    QVERIFY(h.window->windowFlags() & Qt::WindowMaximizeButtonHint);
    // Half the design size is below the minimum, so the resize must be held at the minimum and
    // leave the window as it was.
    h.window->resize(design / 2);
    QCOMPARE(h.window->size(), design);
}

// The window opens where it was and as large as it was when it last closed.
void TestMainWindow::placeAndSizeRestored() {
    Harness h;
    h.window->Start(QString());
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    // The place is made different from the first size on purpose. If the saved size equalled the
    // default one, a restore that did nothing would pass as well.
    const QRect place(QPoint(40, 30), h.window->size() + QSize(120, 90));
    h.window->setGeometry(place);
    // A window system may apply a new geometry late, so the test waits until it has arrived before
    // closing. Closing earlier could save the old place.
    QTRY_COMPARE(h.window->geometry(), place);
    h.window->close();
    QVERIFY(h.SettingsSaved());

    h.Restart();
    QCOMPARE(h.window->geometry(), place);
    QVERIFY(!h.window->isMaximized());
    // The text form written to the settings must give back the same rectangle when read, which is
    // checked here without going through a window.
    QCOMPARE(Settings::WindowRectFrom(Settings::WindowRectText(place)), place);

    // The Status Log, closed before the main window, and Addrscope, open when it
    // closes, come back where they were.
    h.window->Menu().mnuToolsStatusLog->trigger();
    frmStatus &status = h.window->StatusWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&status));
    const QRect statusPlace(QPoint(70, 60), status.minimumSize() + QSize(50, 40));
    status.setGeometry(statusPlace);
    QTRY_COMPARE(status.geometry(), statusPlace);
    // Esc sent to the log's list hides the log window. From here on its place has to be remembered
    // although it is no longer open when the main window closes.
    QTest::keyClick(status.lstStatus, Qt::Key_Escape);
    QVERIFY(!status.isVisible());
    h.window->Menu().mnuFileAddrscope->trigger();
    frmAddrscope *finder = h.window->AddrscopeWindow();
    QVERIFY(QTest::qWaitForWindowExposed(finder));
    const QRect finderPlace(QPoint(90, 80), finder->size() + QSize(30, 20));
    finder->setGeometry(finderPlace);
    QTRY_COMPARE(finder->geometry(), finderPlace);
    h.window->close();

    h.Restart();
    // Both windows are fetched again through h.window, since the reference and the pointer used
    // above were taken before the restart.
    QCOMPARE(h.window->StatusWindow().geometry(), statusPlace);
    h.window->Menu().mnuFileAddrscope->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(h.window->AddrscopeWindow()));
    QCOMPARE(h.window->AddrscopeWindow()->geometry(), finderPlace);
    // Texts that must not become a window place: nothing at all, three numbers instead of four,
    // letters, a negative width and a width far too large. Each has to give an invalid rectangle,
    // which callers can tell apart from a stored one. The text itself is the failure message, so a
    // failing case names itself.
    for (const char *bad : {"", "1 2 3", "a b c d", "0 0 -5 10", "0 0 999999 10"})
        QVERIFY2(!Settings::WindowRectFrom(QString::fromLatin1(bad)).isValid(), bad);
}

void TestMainWindow::missingDataFileSaysSoOnce() {
    // With false as the second argument the harness starts without a readable data file. The
    // program must still come up: one message, one log line after the usual first one, and
    // choosers reduced to the built-in extensions.
    Harness h(QByteArray(), false);
    QCOMPARE(h.prompter.Messages().size(), 1);
    QVERIFY(h.prompter.Messages().first().text.contains("domains42.tlr"));
    QCOMPARE(h.prompter.Messages().first().title, "Tarnlook");
    QCOMPARE(items(h.t().Combo2), QStringList({".com", ".net"}));
    const QStringList lines = h.LogLines();
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).endsWith("Started program."));
    QVERIFY(lines.at(1).contains("Could not read the extension data file"));
}

void TestMainWindow::malformedLinesAreLogged() {
    Harness h("#1\r\nde\ta\tb\tc\r\nfr\tshort\r\nDE\tx\ty\tz\r\n");
    QVERIFY(h.prompter.Messages().isEmpty());
    const QStringList lines = h.LogLines();
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(1).contains("Line 3 has fewer than four fields"));
    QVERIFY(lines.at(2).contains("Line 4 repeats the extension DE"));
    // The first line for an extension is the one kept.
    QCOMPARE(items(h.t().Combo2), QStringList({".com", ".net", ".de"}));
}

void TestMainWindow::commandLineSelectsTabAndFillsBox_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("started");
    QTest::newRow("page address") << "https://www.example.com/page" << 1 << "example"
                                  << ".com"
                                  << "domain";
    QTest::newRow("second-level extension") << "www.example.co.uk" << 1 << "example"
                                            << ".co.uk"
                                            << "domain";
    QTest::newRow("address") << "http://192.0.2.7/" << 2 << "192.0.2.7"
                             << ".com"
                             << "ip";
    QTest::newRow("host with port") << "http://www.example.com:8080/" << 0 << ""
                                    << ".com"
                                    << "";
    QTest::newRow("search file") << "file:\\\\/tmp/list.tl" << 0 << ""
                                 << ".com"
                                 << "import:/tmp/list.tl";
}

void TestMainWindow::commandLineSelectsTabAndFillsBox() {
    QFETCH(QString, commandLine);
    QFETCH(int, tab);
    QFETCH(QString, box);
    // Every server is on this machine, where nothing listens on port 43; each lookup
    // is stopped before it could hear so.
    ServerSettings servers;
    servers.RegistryServer = servers.ArinServer = QStringLiteral("127.0.0.1");
    // The table needs its own co.uk line, both to offer ".co.uk" in the chooser and to give that
    // lookup a server on this machine. The .com and address lookups use the two servers set just
    // above.
    Harness h("#3\r\nco.uk\t127.0.0.1\tNo match\thttps://r.test/\r\n", true, servers);
    const PageControls t = h.t();
    QVERIFY(h.window->Start(commandLine));
    QString started;
    // The phases are read directly after Start, before the test hands control back to the event
    // loop, so a lookup that was begun still counts as Running. Waiting first would let the
    // refused connection end it and leave nothing to see.
    if (t.whois.Engine().Phase() == EnginePhase::Running)
        started = QStringLiteral("domain");
    else if (t.ip.Engine().Phase() == EnginePhase::Running)
        started = QStringLiteral("ip");
    else if (!h.prompter.Texts().isEmpty() &&
             h.prompter.Texts().first().contains(QStringLiteral("/tmp/list.tl")))
        started = QStringLiteral("import:/tmp/list.tl"); // the file is not there: a message names it
    // Both engines are stopped before the first comparison, because a failed QCOMPARE returns from
    // the test at once and would skip anything placed after it.
    t.whois.Engine().Stop();
    t.ip.Engine().Stop();
    QCOMPARE(h.t().SSTab1->currentIndex(), tab);
    if (tab == 1)
        QCOMPARE(h.t().txtIn->currentText(), box);
    if (tab == 2)
        QCOMPARE(h.t().txtIn2->currentText(), box);
    QTEST(h.t().Combo2->currentText(), "extension");
    QTEST(started, "started");
}

// The question appears only when another copy runs and the command line asks for no lookup. In
// rows with asked false the scripted answer goes unused: the lookup row has No scripted, yet the
// window must be shown. A search file on the command line does not count as a lookup.
void TestMainWindow::otherCopyQuestion_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<bool>("otherCopy");
    QTest::addColumn<int>("answer"); // Prompter::Answer
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("shown");
    using A = platform::Prompter::Answer;
    QTest::newRow("alone") << "" << false << int(A::No) << false << true;
    QTest::newRow("other copy, No") << "" << true << int(A::No) << true << false;
    QTest::newRow("other copy, Yes") << "" << true << int(A::Yes) << true << true;
    QTest::newRow("lookup asks nothing") << "http://192.0.2.7/" << true << int(A::No) << false << true;
    QTest::newRow("search file still asks")
        << "file:\\\\%DIR%/list.tl" << true << int(A::No) << true << false;
}

void TestMainWindow::otherCopyQuestion() {
    QFETCH(QString, commandLine);
    QFETCH(bool, otherCopy);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, shown);
    Harness h;
    QFile list(h.dir.filePath("list.tl"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("example.com\r\nYes\r\n");
    list.close();
    // The harness's directory is unknown when the rows are built, so they carry the mark %DIR% and
    // the real path is put in here.
    commandLine.replace("%DIR%", h.dir.path());
    h.otherCopy = otherCopy;
    h.prompter.Script({platform::Prompter::Answer(answer)});
    // Start returns whether the window came up. In the row where another copy runs and the answer
    // is No it must return false, and the window must be hidden as well.
    QCOMPARE(h.window->Start(commandLine), shown);
    QCOMPARE(h.window->isVisible(), shown);
    QCOMPARE(h.prompter.Messages().size(), asked ? 1 : 0);
    if (asked) {
        const auto &m = h.prompter.Messages().first();
        QCOMPARE(m.text, "This program is already opened. Do you want to open it again?");
        QCOMPARE(m.title, "Tarnlook");
        QCOMPARE(m.icon, platform::Prompter::Icon::Information);
        QCOMPARE(m.buttons, platform::Prompter::Buttons::YesNo);
        // With No as the default answer, a quick Enter on the question does not open a second
        // copy.
        QCOMPARE(m.defaultAnswer, platform::Prompter::Answer::No);
    }
    // Answering No closes the window, which saves the settings just read and ends.
    QCOMPARE(h.ended, shown ? 0 : 1);
    QCOMPARE(h.SettingsSaved(), !shown);
}

// File -> Exit keeps what closing the window keeps, the histories included.
void TestMainWindow::exitSavesNothingCloseSaves() {
    // The same checks for both ways out. A fresh harness per round is needed, because the window
    // has ended after the first one.
    for (const bool viaExit : {true, false}) {
        Harness h;
        h.window->Start(QString());
        QSignalSpy closingSockets(h.window.get(), &frmNewWhois::ClosingSockets);
        // An entry put into the box's list stands in for a past lookup. It must come back as
        // whoisHistory from the saved settings, which shows that the histories are written on
        // either way out.
        h.t().txtIn->addItem(QStringLiteral("kept.example"));
        if (viaExit)
            h.window->Menu().mnuFileExit->trigger();
        else
            h.window->close();
        QVERIFY(h.SettingsSaved());
        QCOMPARE(h.ended, 1);
        // The signal must come exactly once on either path; a second close running behind Exit
        // would raise it to 2.
        QCOMPARE(closingSockets.count(), 1);
        QCOMPARE(h.settings.Restore().whoisHistory, QStringList{QStringLiteral("kept.example")});
    }
}

void TestMainWindow::commandLineLoadsSearchFile() {
    Harness h;
    // The space in the file name is deliberate: the part after "file:" has to be taken as one path
    // and not cut at the space.
    QFile list(h.dir.filePath("saved search.tl"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    // A search file holds pairs of lines, the name and then its verdict, with a blank line between
    // pairs. The two pairs become two rows, names in column 0 and verdicts in column 1.
    list.write("example.com\r\nYes\r\n\r\nexample.net\r\nNo\r\n");
    list.close();
    QVERIFY(h.window->Start("file:\\\\" + h.dir.filePath("saved search.tl")));
    QCOMPARE(h.t().SSTab1->currentIndex(), 0);
    QAbstractItemModel *model = h.t().ListView1->model();
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->index(0, 0).data().toString(), "example.com");
    QCOMPARE(model->index(0, 1).data().toString(), "Yes");
    QCOMPARE(model->index(1, 0).data().toString(), "example.net");
    QVERIFY(h.prompter.Messages().isEmpty());

    // A file that cannot be read is named with the reason in a plain message, not
    // the general error message with its offer of a report.
    Harness missing;
    // Start still returns true: a search file that cannot be read costs a message but does not
    // keep the window from opening.
    QVERIFY(missing.window->Start("file:\\\\" + missing.dir.filePath("gone.tl")));
    QCOMPARE(missing.prompter.Messages().size(), 1);
    QCOMPARE(missing.prompter.Messages().first().title, "Tarnlook");
    QCOMPARE(
        missing.prompter.Texts().first(),
        FileCommands::UnreadableSearchFileText(missing.dir.filePath("gone.tl"), "No such file or directory"));
    QCOMPARE(missing.t().ListView1->model()->rowCount(), 0);
}

void TestMainWindow::listLookupFaceStartsDomainLookup() {
    ServerSettings servers;
    servers.RegistryServer = "127.0.0.1"; // nothing listens: the lookup ends at once
    Harness h(kTable, true, servers);
    h.window->Start(QString());
    // The chooser is set to ".de" first so that ".net" further down can only have come from the
    // lookUp call.
    h.t().Combo2->setCurrentIndex(2); // ".de"
    h.window->SearchPage().Search().Services().lookUp("example", ".net");
    QCOMPARE(h.t().SSTab1->currentIndex(), 1);
    QCOMPARE(h.t().Combo2->currentText(), ".net");
    // The refusal arrives through the event loop, so the message is waited for. A count of exactly
    // 1 also shows that the failed lookup does not report itself twice.
    QTRY_COMPARE(h.prompter.Messages().size(), 1);
    QVERIFY(h.prompter.Messages().first().text.startsWith("The following Winsock error occurred: "));
    // The full name, with the extension joined on, becomes the first history entry even though the
    // lookup failed.
    QCOMPARE(h.t().txtIn->itemText(0), "example.net");
    // Nothing listened, so no connection is logged as made.
    QVERIFY(!h.LogLines().join('\n').contains("Connected TLD socket"));
}

void TestMainWindow::statusLogWindow() {
    Harness h;
    frmStatus &status = h.window->StatusWindow();
    QVERIFY(!status.isVisible()); // loaded hidden at startup
    QCOMPARE(status.lstStatus->count(), 1);
    QVERIFY(status.lstStatus->item(0)->text().endsWith(":\tStarted program."));
    // Logged while the log window is still hidden. The line has to be in the list when the window
    // is opened, so the window collects entries whether or not it is visible.
    h.window->AddLogEntry("Second line.");
    h.window->Menu().mnuToolsStatusLog->trigger();
    QVERIFY(status.isVisible());
    QCOMPARE(status.windowTitle(), "Tarnlook Status");
    QCOMPARE(status.lstStatus->count(), 2);
    QVERIFY(status.lstStatus->item(1)->text().endsWith(":\tSecond line."));
}

void TestMainWindow::generalErrorAsksBeforeReporting() {
    Harness h;
    h.prompter.Script({platform::Prompter::Answer::No});
    // An error number of 0 means that no error happened, so nothing may be shown. It also must not
    // use up the one scripted answer, which is meant for the real error below.
    h.window->GeneralError({0, "nothing"}, "SSTab1_Click()", "");
    QVERIFY(h.prompter.Messages().isEmpty());
    h.window->GeneralError({5, "Invalid procedure call or argument"}, "SSTab1_Click()", "");
    QCOMPARE(h.prompter.Messages().size(), 1);
    QCOMPARE(h.prompter.Messages().first().title, "General Program Error");
    // The procedure name passed in has to reach the message text, as that is what tells the reader
    // where the error arose.
    QVERIFY(h.prompter.Messages().first().text.contains("Procedure name: SSTab1_Click()"));
}

void TestMainWindow::commandLineStartsLookup_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("history"); // what the tab's history took
    QTest::newRow("domain") << "https://www.example.com/page" << 1 << "example.com";
    QTest::newRow("address") << "http://192.0.2.7/" << 2 << "192.0.2.7";
}

void TestMainWindow::commandLineStartsLookup() {
    // Nothing listens on the loopback WHOIS port here, so the lookup ends at once
    // through its error path; what counts is that the command line started it.
    QFETCH(QString, commandLine);
    QFETCH(int, tab);
    QFETCH(QString, history);
    ServerSettings servers;
    servers.ArinServer = "127.0.0.1";
    servers.RegistryServer = "127.0.0.1";
    Harness h(kTable, true, servers);
    h.otherCopy = true; // a lookup on the command line asks nothing
    QVERIFY(h.window->Start(commandLine));
    QCOMPARE(h.t().SSTab1->currentIndex(), tab);
    QComboBox *box = tab == 1 ? h.t().txtIn : h.t().txtIn2;
    QTRY_COMPARE(h.prompter.Messages().size(), 1);
    QVERIFY(h.prompter.Messages().first().text.startsWith("The following Winsock error occurred: "));
    // After a failed lookup the box must accept input, so that the user can correct the name and
    // try again.
    QVERIFY(box->isEnabled());
    QCOMPARE(box->itemText(0), history);
}

namespace {

// Each label, button and check box of a window whose text its size cuts.
QStringList cutTexts(QWidget *window) {
    QStringList cut;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        QString text;
        QSize needed = w->sizeHint();
        if (auto *label = qobject_cast<QLabel *>(w)) {
            text = label->text();
            // A wrapping label may be narrower than its hint, since the text continues on the next
            // line. The needed width is therefore set to 0 and only the height at the present
            // width counts: a label of 100x20 whose text wraps to a height of 30 is reported as
            // "100x20, needs 0x30".
            if (label->wordWrap())
                needed = QSize(0, label->heightForWidth(label->width()));
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            text = button->text();
        } else {
            continue;
        }
        // A label that shows only a picture has no text to cut, so its size is of no interest
        // here.
        if (text.isEmpty())
            continue;
        if (w->width() < needed.width() || w->height() < needed.height())
            cut.append(QStringLiteral("%1 (%2x%3, needs %4x%5)")
                           .arg(text)
                           .arg(w->width())
                           .arg(w->height())
                           .arg(needed.width())
                           .arg(needed.height()));
    }
    return cut;
}

// Shows the window, lets the pending layout work finish, and fails with the window title and the
// list of cut texts. A failing QVERIFY returns only from this helper and not from the test that
// called it, so a caller that must stop has to ask for the failure itself.
void verifyWhole(QWidget *window) {
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCoreApplication::processEvents();
    const QStringList cut = cutTexts(window);
    QVERIFY2(cut.isEmpty(), qPrintable(window->windowTitle() + QStringLiteral(": ") + cut.join(", ")));
}

} // namespace

void TestMainWindow::captionsAreWhole() {
    // Run at the default scale and again by ctest with QT_SCALE_FACTOR=2: every
    // caption of every window gets the size its text needs.
    Harness h;
    const PageControls t = h.t();
    for (int tab = 0; tab < 3; ++tab) {
        // Each page is brought to the front in turn, because the check passes over controls that
        // are not visible.
        t.SSTab1->setCurrentIndex(tab);
        verifyWhole(h.window.get());
        // Without this the loop would go on to the next tab after a failure inside verifyWhole and
        // report the same fault in the window again.
        if (QTest::currentTestFailed())
            return;
    }
    verifyWhole(&h.window->StatusWindow());
    QTemporaryDir program;
    // The handler and the directory are declared before the windows that are given them. Locals
    // are destroyed in reverse order, so the windows go first and cannot outlive what they were
    // built with.
    ReportingErrorHandler errors(h.prompter, {});
    frmRegistrars registrars(program.path(), h.shell, errors, h.window.get());
    verifyWhole(&registrars);
    frmUpgrade upgrade(h.prompter, h.shell, QStringLiteral("127.0.0.1"), h.window.get());
    verifyWhole(&upgrade);
    h.window->Menu().mnuFileAddrscope->trigger();
    QVERIFY(h.window->AddrscopeWindow());
    verifyWhole(h.window->AddrscopeWindow());
    FinderProgram finder;
    frmFindOwner owner(finder, QStringLiteral("192.168.1.4"), QStringLiteral("203.0.113.9"), nullptr);
    verifyWhole(&owner);
}

// Esc stops the lookup of the tab shown and no other: with lookups running on the
// Whois Lookup and IP Lookup tabs, each tab's Search/Stop has the cancel role only
// while its tab is shown.
void TestMainWindow::escapeStopsTheShownTabsLookup() {
    FakeWhoisServer server;
    // Port 0 lets the system pick a free port, so the test needs no right to the real WHOIS port
    // and does not collide with other programs. The chosen number is read back through Port() and
    // given to both engines.
    QVERIFY(server.Listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    // A server that accepts the query but does not answer keeps both lookups in the Running phase
    // for as long as the test needs them.
    server.SetDefaultAnswer(FakeWhoisServer::Silent());
    ServerSettings loopback;
    loopback.RegistryServer = QStringLiteral("127.0.0.1");
    loopback.ArinServer = QStringLiteral("127.0.0.1");
    Harness h(kTable, true, loopback);
    const PageControls t = h.t();
    // The options are read, changed in one field and written back, so that the other settings of
    // the engine stay as they were.
    DomainLookup::Options options = t.whois.Engine().GetOptions();
    options.port = server.Port();
    t.whois.Engine().SetOptions(options);
    t.ip.Engine().SetWhoisPort(server.Port());
    h.window->show();
    QVERIFY(QTest::qWaitForWindowActive(h.window.get()));

    t.SSTab1->setCurrentIndex(frmNewWhois::WhoisLookupTab);
    t.txtIn->setEditText(QStringLiteral("example"));
    t.cmdSearch->click();
    t.SSTab1->setCurrentIndex(frmNewWhois::IpLookupTab);
    t.txtIn2->setEditText(QStringLiteral("192.0.2.1"));
    t.cmdSearch2->click();
    // Waits until both queries have reached the server. Only then are two lookups truly under way
    // at the same time, which the rest of the test depends on.
    QTRY_COMPARE(server.Queries().size(), 2);
    QCOMPARE(t.cmdSearch->text(), "&Stop");
    QCOMPARE(t.cmdSearch2->text(), "&Stop");

    // Tab 1 is visited before tab 0 so that its button has just held the cancel role. If that role
    // were not taken away on leaving, Esc on tab 0 would stop the domain lookup.
    t.SSTab1->setCurrentIndex(frmNewWhois::WhoisLookupTab);
    t.SSTab1->setCurrentIndex(frmNewWhois::DomainSearchTab);
    QTest::keyClick(h.window.get(), Qt::Key_Escape);
    QVERIFY(t.whois.Engine().Phase() == EnginePhase::Running);
    QVERIFY(t.ip.Engine().Phase() == EnginePhase::Running);

    // On the third tab Esc may end only the address lookup. The domain lookup must go on running
    // until its own tab is shown again further down.
    t.SSTab1->setCurrentIndex(frmNewWhois::IpLookupTab);
    QTest::keyClick(h.window.get(), Qt::Key_Escape);
    QVERIFY(t.ip.Engine().Phase() == EnginePhase::Idle);
    QVERIFY(t.whois.Engine().Phase() == EnginePhase::Running);
    QCOMPARE(t.cmdSearch2->text(), "&Search");
    t.SSTab1->setCurrentIndex(frmNewWhois::WhoisLookupTab);
    QTest::keyClick(h.window.get(), Qt::Key_Escape);
    QVERIFY(t.whois.Engine().Phase() == EnginePhase::Idle);
    // With nothing running, Esc presses no button.
    QSignalSpy clicks(t.cmdSearch, &QPushButton::clicked);
    QTest::keyClick(h.window.get(), Qt::Key_Escape);
    QCOMPARE(clicks.count(), 0);
}

// Alt+L on Domain Search stays the design's "&Launch Site..." (doing nothing while it
// is disabled); the tabs are also reached by Ctrl+Tab and Ctrl+Shift+Tab.
void TestMainWindow::tabsFromKeyboard() {
    Harness h;
    const PageControls t = h.t();
    h.window->show();
    QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
    QVERIFY(!t.Command4->isEnabled());
    // The keys are sent to whichever widget has the focus, as the keyboard would do. That widget
    // changes with each tab switch, so it is asked for anew before each key.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::AltModifier);
    QCOMPARE(t.SSTab1->currentIndex(), int(frmNewWhois::DomainSearchTab));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(t.SSTab1->currentIndex(), int(frmNewWhois::WhoisLookupTab));
    // Launch Site is not on this tab: Alt+L shows "IP &Lookup".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::AltModifier);
    QCOMPARE(t.SSTab1->currentIndex(), int(frmNewWhois::IpLookupTab));
    // Shift+Tab arrives in Qt as Key_Backtab, so that is the key to send along with Ctrl and
    // Shift. The whole walk through the tabs is 0, 0, 1, 2, 1, 0.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(t.SSTab1->currentIndex(), int(frmNewWhois::WhoisLookupTab));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
    QCOMPARE(t.SSTab1->currentIndex(), int(frmNewWhois::DomainSearchTab));
}

// Every menu of the menu bar opens from the keyboard: by its letter where no button
// of the shown tab takes that letter ("&Services" shares S with "&Search"), and all
// of them by F10 and the arrow keys.
void TestMainWindow::menusOpenFromKeyboard() {
    Harness h;
    h.window->show();
    QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
    const QList<QAction *> menus = h.window->menuBar()->actions();
    for (QAction *menu : menus) {
        // The letter is taken from the menu's own title: "&File" gives Alt+F. A renamed menu is
        // therefore still tested with its new letter.
        const QKeySequence key = QKeySequence::mnemonic(menu->text());
        if (menu->menu() == h.window->Menu().mnuServices)
            continue; // Alt+S presses Search on every tab
        QTest::keyClick(h.window.get(), Qt::Key(key[0].key()), Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), menu->menu());
        // One Esc closes the menu. The second goes to a popup that may still be open, or else to
        // the window, so that the next letter starts with the menu bar out of use.
        QTest::keyClick(menu->menu(), Qt::Key_Escape);
        QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                          : h.window.get(),
                        Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }
    // Left goes round the bar from File to Help, Services, Tools and Edit (Right
    // would open the Sort submenu on the way). Services is enabled as a services
    // file with entries leaves it.
    h.window->Menu().mnuServices->menuAction()->setEnabled(true);
    QTest::keyClick(h.window.get(), Qt::Key_F10);
    QTRY_COMPARE(QApplication::activePopupWidget(), h.window->Menu().mnuFile);
    // Left from the first menu wraps round to the last. With five menus, i runs 4, 3, 2, 1, which
    // stands for Help, Services, Tools and Edit; File at index 0 is already open from F10.
    for (int i = int(menus.size()) - 1; i > 0; --i) {
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Left);
        QTRY_VERIFY2(
            QApplication::activePopupWidget() == menus.at(i)->menu(),
            qPrintable(QStringLiteral("%1 open, %2 expected")
                           .arg(QApplication::activePopupWidget()
                                    ? QApplication::activePopupWidget()->windowTitle() +
                                          qobject_cast<QMenu *>(QApplication::activePopupWidget())->title()
                                    : QStringLiteral("nothing"),
                                menus.at(i)->text())));
    }
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
}

namespace {

// A shown and active main window whose list holds the rows of a search file.
struct ListWindow {
    // The rows are parsed as a search file and put into the list directly, so no file on disk is
    // needed. The constructor then waits for an active window, since the Alt keys below depend on
    // the focus.
    explicit ListWindow(const QByteArray &rows) {
        h.window->SearchPage().Search().List().ImportRows(SearchFile::Parse(rows));
        h.window->show();
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
    }
    // The centre of the row's first column, in coordinates of the list's viewport. That is why
    // clicks are sent to the viewport and not to the list itself, whose header and frame would
    // shift them.
    QPoint rowPoint(int row) const {
        QTreeView *list = h.t().ListView1;
        return list->visualRect(list->model()->index(row, 0)).center();
    }
    void click(int row) { QTest::mouseClick(h.t().ListView1->viewport(), Qt::LeftButton, {}, rowPoint(row)); }
    // Looks up the focus widget at the moment of the call, so it must follow the click that gives
    // the list the focus.
    void alt(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier); }
    Harness h;
};

} // namespace

// The buttons must act on the row selected when the key arrives, not on one remembered from
// earlier. A verdict of Yes is a free name to register with Alt+R, and No is a taken one whose
// site opens with Alt+L. In the second row site.de (3) is selected first and taken.de (1)
// afterwards, so the address opened has to be that of taken.de.
void TestMainWindow::listButtonsReadTheSelectionWhenTheyRun_data() {
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<int>("before"); // a row selected and left (the list lost the focus), or -1
    QTest::addColumn<int>("row");    // the row clicked just before the key
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("opened");
    const QByteArray rows =
        "free.de\r\nYes\r\n\r\ntaken.de\r\nNo\r\n\r\nother.de\r\nYes\r\n\r\nsite.de\r\nNo";
    QTest::newRow("Alt+L on a fresh start") << rows << -1 << 1 << int(Qt::Key_L) << "http://www.taken.de";
    QTest::newRow("Alt+L after another row") << rows << 3 << 1 << int(Qt::Key_L) << "http://www.taken.de";
    QTest::newRow("Alt+R after another row")
        << rows << 0 << 2 << int(Qt::Key_R) << "https://r.test/other%2Ede";
    QTest::newRow("Alt+R on a fresh start")
        << rows << -1 << 0 << int(Qt::Key_R) << "https://r.test/free%2Ede";
}

void TestMainWindow::listButtonsReadTheSelectionWhenTheyRun() {
    QFETCH(QByteArray, rows);
    QFETCH(int, before);
    QFETCH(int, row);
    QFETCH(int, key);
    QFETCH(QString, opened);
    ListWindow w(rows);
    const PageControls t = w.h.t();
    // A value of -1 skips this step, leaving the case in which the list has not been used since
    // startup. In the other rows an old selection exists that could wrongly be used.
    if (before >= 0) {
        w.click(before);
        t.Text1->setFocus(); // the list loses the focus with that row selected
    }
    w.click(row);
    QVERIFY(t.ListView1->hasFocus());
    w.alt(Qt::Key(key));
    // Exactly one address must be opened. A key that acted for both the old and the new selection
    // would give 2.
    QCOMPARE(w.h.shell.opened.size(), 1);
    QCOMPARE(QUrl(w.h.shell.opened.first()), QUrl(opened));
    // For Alt+L this also shows that the key went to the button and did not switch to "IP &Lookup"
    // as well.
    QCOMPARE(t.SSTab1->currentIndex(), 0);
}

void TestMainWindow::disabledButtonKeyDoesNothing() {
    // Three rows: a taken name, a free one and one with no verdict after it. They leave enabled
    // only Launch, only Register, or neither button.
    ListWindow w("taken.de\r\nNo\r\n\r\nfree.de\r\nYes\r\n\r\nnew.de\r\n");
    const PageControls t = w.h.t();
    QSignalSpy tabs(t.SSTab1, &QTabWidget::currentChanged);
    // A free name: "&Launch Site..." is disabled, Alt+L neither opens a site nor
    // reaches "IP &Lookup".
    w.click(1);
    QVERIFY(!t.Command4->isEnabled());
    w.alt(Qt::Key_L);
    // A row without a verdict: both buttons are disabled.
    w.click(2);
    QVERIFY(!t.Command2->isEnabled());
    w.alt(Qt::Key_L);
    w.alt(Qt::Key_R);
    w.alt(Qt::Key_O);
    QVERIFY(w.h.shell.opened.isEmpty());
    QCOMPARE(t.SSTab1->currentIndex(), 0);
    // The spy has watched since before the first click, so 0 also rules out a switch to another
    // tab and back, which the index alone would not show.
    QCOMPARE(tabs.count(), 0);
    QVERIFY(w.h.prompter.Messages().isEmpty());
    // On another tab the letter belongs to the tab again.
    t.SSTab1->setCurrentIndex(1);
    w.alt(Qt::Key_L);
    QCOMPARE(t.SSTab1->currentIndex(), 2);
}

// Covers both ways of leaving tab 0, through the tab widget directly and through Alt keys, and
// both tabs to come back from.
void TestMainWindow::enterAddsAfterTabSwitch_data() {
    QTest::addColumn<bool>("byKeys");
    QTest::addColumn<int>("via");
    QTest::newRow("tab bar, Whois Lookup") << false << 1;
    QTest::newRow("tab bar, IP Lookup") << false << 2;
    QTest::newRow("Alt keys, Whois Lookup") << true << 1;
    QTest::newRow("Alt keys, IP Lookup") << true << 2;
}

void TestMainWindow::enterAddsAfterTabSwitch() {
    QFETCH(bool, byKeys);
    QFETCH(int, via);
    Harness h;
    const PageControls t = h.t();
    QVERIFY(h.window->Start(QString()));
    QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
    QSignalSpy add(t.Command3, &QPushButton::clicked);
    // The trip is made twice, because a rule that worked only on the first return to the tab would
    // pass a single round.
    for (int round = 0; round < 2; ++round) {
        if (byKeys) {
            // Alt+L on tab 0 belongs to the disabled "&Launch Site...": IP Lookup is
            // reached from Whois Lookup.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::AltModifier);
            if (via == 2)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::AltModifier);
            QCOMPARE(t.SSTab1->currentIndex(), via);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
        } else {
            t.SSTab1->setCurrentIndex(via);
            t.SSTab1->setCurrentIndex(0);
        }
        QCOMPARE(t.SSTab1->currentIndex(), 0);
        // Nothing here sets the focus by hand: coming back to tab 0 must put it into the name box.
        // The typing below goes to the focused widget, so it would end up elsewhere if that
        // failed.
        QVERIFY(t.Text1->hasFocus() || t.Text1->lineEdit()->hasFocus());
        QCOMPARE(h.DefaultButton(), t.Command3);
        QTest::keyClicks(QApplication::focusWidget(), "example");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(add.count(), round + 1);
        QVERIFY(h.prompter.Messages().isEmpty());
        // Add puts in the name with .com and with .net, so the list must hold 2 rows after the
        // first round and 4 after the second.
        QCOMPARE(t.ListView1->model()->rowCount(), 2 * (round + 1));
    }
}

// Each row pairs a history entry with a shorter text that it begins with, the case in which
// completion would step in. The second row differs in letter case: typing "exa" must not turn into
// "Example" or take over its capital.
void TestMainWindow::namesAreNotCompletedFromHistory_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("history");
    QTest::addColumn<QString>("typed");
    QTest::newRow("Text1") << 0 << "example.de"
                           << "exa";
    QTest::newRow("Text1, letter case") << 0 << "Example"
                                        << "exa";
    QTest::newRow("txtIn") << 1 << "example.de"
                           << "example";
    QTest::newRow("txtIn2") << 2 << "192.0.2.77"
                            << "192.0.2.7";
}

void TestMainWindow::namesAreNotCompletedFromHistory() {
    QFETCH(int, tab);
    QFETCH(QString, history);
    QFETCH(QString, typed);
    Harness h;
    const PageControls t = h.t();
    // The list is in tab order, so the tab number picks the box that lies on that tab.
    QComboBox *box = QList<QComboBox *>{t.Text1, t.txtIn, t.txtIn2}.at(tab);
    box->addItem(history);
    // Adding the first item to an empty combo box makes it the current one and puts its text into
    // the edit field. The field is cleared so that the typing starts from nothing.
    box->setEditText(QString());
    h.window->show();
    QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
    t.SSTab1->setCurrentIndex(tab);
    QTest::keyClicks(box->lineEdit(), typed);
    QCOMPARE(box->currentText(), typed);
    // An editable QComboBox completes inline by default, and the part it adds is shown selected.
    // An empty selection therefore shows, together with the text check above, that nothing was
    // filled in.
    QCOMPARE(box->lineEdit()->selectedText(), QString());
    QCOMPARE(box->count(), 1); // the history stays in the list
    QCOMPARE(box->itemText(0), history);
}

// Supplies a main() with a QApplication, which the widgets need. The test class has Q_OBJECT and
// is defined in a source file, so the moc output has to be included after it, or its meta-object
// would be undefined when linking.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
