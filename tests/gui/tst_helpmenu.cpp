/*
 * Drives the Help menu, the picture link, the about box and the registrar list, mostly through a
 * complete main window from the harness. The harness has a temporary program directory, a shell
 * that records what would be opened and a prompter that records messages. A test writes the
 * documents it needs into that directory, triggers the action and compares the recorded URLs and
 * texts. The registrar error cases build their window directly, so that a recording error handler
 * can be passed in.
 */
#include "main/vendor/frmRegistrars.h"
#include "main/window/HelpMenu.h"
#include "main/window/frmAbout.h"
#include "tests/gui/MainWindowHarness.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

namespace {

// The file is flushed and closed when the local QFile is destroyed, so it can be read on return. A
// failed QVERIFY marks the test as failed but leaves only this helper, not the calling test.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QString fileUrl(const QString &path) {
    // canonicalFilePath() gives an empty string for a file that doesn't exist, so call this while
    // the file is there. It also resolves symbolic links, which a temporary directory's path may
    // contain.
    return QUrl::fromLocalFile(QFileInfo(path).canonicalFilePath()).toString(QUrl::FullyEncoded);
}

// Joins the procedure name and the extra information with a bar, so a text that ends in the bar
// means that the extra information was empty.
struct RecordedErrors final : GeneralErrorHandler {
    void GeneralError(const ProgramError &error, const QString &procName, const QString &extraInfo) override {
        calls.append({error.number, procName + QLatin1Char('|') + extraInfo});
    }
    QList<QPair<int, QString>> calls;
};

// Reads the rows in the order shown, so a comparison checks the sorting as well as the three
// columns.
QStringList rowsOf(const QTreeWidget *list) {
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        rows.append(item->text(0) + QLatin1Char('|') + item->text(1) + QLatin1Char('|') + item->text(2));
    }
    return rows;
}

} // namespace

class TestHelpMenu : public QObject {
    Q_OBJECT
private slots:
    void f1OpensTheManualFromEveryTab();
    void licenseEntryOpensTheLicence();
    void image1_data();
    void image1();
    void aboutBox();
    void registrarList();
    void registrarListErrors_data();
    void registrarListErrors();
    void registrarMenuBringsTheOpenWindowForward();
};

void TestHelpMenu::f1OpensTheManualFromEveryTab() {
    MainWindowHarness h;
    writeFile(h.dir.filePath("manual.pdf"), "%PDF-1.4\n");
    h.window->show();
    // Active, not merely exposed: QApplication::focusWidget() is null while no window of the
    // program is active.
    QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
    // The tabs are taken in order from 0 because the index also gives the number of opened
    // documents: after tab 2 there must be 3.
    for (int tab : {0, 1, 2}) {
        h.t().SSTab1->setCurrentIndex(tab);
        QApplication::processEvents();
        // A tab may leave no widget focused; the key then goes to the window itself.
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : h.window.get();
        QTest::keyClick(focus, Qt::Key_F1);
        QCOMPARE(h.shell.opened.size(), tab + 1);
        QCOMPARE(h.shell.opened.last(), fileUrl(h.dir.filePath("manual.pdf")));
    }
}

void TestHelpMenu::licenseEntryOpensTheLicence() {
    MainWindowHarness h;
    writeFile(h.dir.filePath("license.pdf"), "%PDF-1.4\n");
    h.window->Menu().mnuHelpLicense->trigger();
    QCOMPARE(h.shell.opened, QStringList{fileUrl(h.dir.filePath("license.pdf"))});
    // A missing document opens nothing and is named in a message.
    QVERIFY(h.prompter.Messages().isEmpty());
    QFile::remove(h.dir.filePath("license.pdf"));
    // The same entry again, now without its file: the list of opened documents stays at one and
    // the message names the missing path.
    h.window->Menu().mnuHelpLicense->trigger();
    QCOMPARE(h.shell.opened.size(), 1);
    QCOMPARE(h.prompter.Texts(), QStringList{platform::Shell::FailureText(
                                     "the license agreement", "the file is missing.", h.dir.filePath("license.pdf"))});
}

void TestHelpMenu::image1_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("easterEgg");
    QTest::newRow("left click") << int(Qt::LeftButton) << int(Qt::NoModifier) << false;
    QTest::newRow("right click") << int(Qt::RightButton) << int(Qt::NoModifier) << false;
    // Ctrl or Shift makes the difference, not the button: this row and the next use different
    // buttons with the same result, while Alt counts as a plain click.
    QTest::newRow("ctrl click") << int(Qt::LeftButton) << int(Qt::ControlModifier) << true;
    QTest::newRow("shift right click") << int(Qt::RightButton) << int(Qt::ShiftModifier) << true;
    QTest::newRow("alt alone") << int(Qt::LeftButton) << int(Qt::AltModifier) << false;
}

void TestHelpMenu::image1() {
    QFETCH(int, button);
    QFETCH(int, modifiers);
    QFETCH(bool, easterEgg);
    MainWindowHarness h;
    h.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    QLabel *image = h.t().Image1;
    QStringList openedAtMessage;
    // The message must come before the game page opens.
    h.prompter.Script({});
    QTest::mouseClick(image, Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers),
                      image->rect().center());
    if (easterEgg) {
        // Comparing the whole list also shows that the message came once.
        QCOMPARE(h.prompter.Texts(), QStringList{HelpMenu::EasterEggText});
        QCOMPARE(h.prompter.Messages().first().title, QStringLiteral("Easter Egg"));
        QCOMPARE(h.prompter.Messages().first().icon, platform::Prompter::Icon::Information);
        QCOMPARE(h.shell.opened, QStringList{QStringLiteral("https://lichess.org/")});
    } else {
        QVERIFY(h.prompter.Messages().isEmpty());
        QCOMPARE(h.shell.opened, QStringList{QStringLiteral("http://localhost/tarnlook/")});
    }
}

void TestHelpMenu::aboutBox() {
    MainWindowHarness h;
    ServerSettings servers;
    // A name of its own shows that both the homepage and the mail address are built from this
    // setting and not from a fixed host.
    servers.VendorServer = QStringLiteral("vendor.test");
    frmAbout about(h.prompter, h.shell, servers, h.window.get());
    QCOMPARE(about.windowTitle(), QStringLiteral("About Tarnlook"));
    // The macro has to be a string literal, as it is joined to its neighbours by the compiler. The
    // next check pins its value, so a new version number has to be entered there too.
    QCOMPARE(about.lblVersion->text(), QStringLiteral("Version 4.2 (" TARNLOOK_VERSION ")"));
    QVERIFY(about.lblVersion->text().endsWith(QStringLiteral("(5.0.230)")));
    QCOMPARE(
        about.lblDisclaimer->text(),
        QStringLiteral("This program retrieves information from various Internet servers.  No guarantees are "
                       "made for accuracy or validity of any information retrieved.  "));
    QVERIFY(about.cmdOK->isDefault());
    // Equal minimum and maximum sizes mean that the box can't be resized.
    QCOMPARE(about.minimumSize(), about.maximumSize());
    about.cmdHomepage->click();
    about.cmdEmail->click();
    QCOMPARE(h.shell.opened, (QStringList{QStringLiteral("http://vendor.test/tarnlook"),
                                          QStringLiteral("mailto:support@vendor.test")}));
    about.show();
    QTest::keyClick(&about, Qt::Key_Escape);
    QVERIFY(!about.isVisible());
}

void TestHelpMenu::registrarList() {
    MainWindowHarness h;
    // Fields are separated by tabs. The rows are out of order to test sorting by name, the second
    // has a fourth field that is not shown, and the line of blanks ends the list, so the row after
    // it never appears.
    writeFile(h.dir.filePath("registrars2.tlx"),
              "Zeta Names\twww.zeta.test\tsee site\r\nAlpha Reg\talpha.test/\t$9.99\textra\r\n"
              "Mid Names\tmid.test\tsee site\r\n  \r\nHidden\thidden.test\tx\r\n");
    writeFile(h.dir.filePath("whatisaregistrar.html"), "<html></html>");
    h.window->Menu().mnuFileRegistrars->trigger();
    frmRegistrars *window = h.window->Help().RegistrarWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("ICANN-Accredited Domain Name Registrars"));
    QCOMPARE(rowsOf(window->ListView1),
             (QStringList{"Alpha Reg|alpha.test/|$9.99", "Mid Names|mid.test|see site",
                          "Zeta Names|www.zeta.test|see site"}));
    // No row selected: nothing opens.
    window->ListView1_DblClick();
    QVERIFY(h.shell.opened.isEmpty());
    window->ListView1->setCurrentItem(window->ListView1->topLevelItem(0));
    window->ListView1_DblClick();
    window->ListView1->setCurrentItem(window->ListView1->topLevelItem(2));
    window->ListView1_DblClick();
    window->Command2->click();
    QCOMPARE(h.shell.opened,
             (QStringList{QStringLiteral("http://alpha.test//"), QStringLiteral("http://www.zeta.test/"),
                          fileUrl(h.dir.filePath("whatisaregistrar.html"))}));
    QVERIFY(h.prompter.Messages().isEmpty());
    window->Command1->click();
    // Closing the window must also make the menu forget it. The deletion may come only when the
    // event loop runs, hence the polling.
    QTRY_VERIFY(!h.window->Help().RegistrarWindow());
}

void TestHelpMenu::registrarListErrors_data() {
    QTest::addColumn<QByteArray>("file"); // empty: no file
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("rows");
    QTest::newRow("missing file") << QByteArray() << 53 << 0;
    // Reading stops at the second line, which has two fields instead of three. The row for B
    // stays, and the line for C is not reached, so one row remains and not two.
    QTest::newRow("short line") << QByteArray("B\tb.test\tx\r\nA\ta.test\r\nC\tc.test\tx\r\n") << 9 << 1;
}

void TestHelpMenu::registrarListErrors() {
    QFETCH(QByteArray, file);
    QFETCH(int, number);
    QFETCH(int, rows);
    QTemporaryDir program;
    if (!file.isEmpty())
        writeFile(program.filePath("registrars2.tlx"), file);
    RecordedErrors errors;
    RecordingShell shell(program.path());
    // The list is read during construction, so the error is recorded without the window being
    // shown.
    frmRegistrars window(program.path(), shell, errors, nullptr);
    QCOMPARE(errors.calls.size(), 1);
    QCOMPARE(errors.calls.first().first, number);
    QCOMPARE(errors.calls.first().second, QStringLiteral("frmRegistrars Form_Load()|"));
    QCOMPARE(window.ListView1->topLevelItemCount(), rows);
}

void TestHelpMenu::registrarMenuBringsTheOpenWindowForward() {
    MainWindowHarness h;
    writeFile(h.dir.filePath("registrars2.tlx"), "A\ta.test\tx\r\n");
    h.window->Menu().mnuFileRegistrars->trigger();
    frmRegistrars *first = h.window->Help().RegistrarWindow();
    h.window->Menu().mnuFileRegistrars->trigger();
    // The same pointer shows that the second trigger reused the open window instead of making
    // another.
    QCOMPARE(h.window->Help().RegistrarWindow(), first);
}

QTEST_MAIN(TestHelpMenu)
#include "tst_helpmenu.moc"
