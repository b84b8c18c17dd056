#include "main/batch/DomainSearch.h"
#include "main/files/FileCommands.h"
#include "platform/DesktopShell.h"
#include "tests/gui/MainWindowHarness.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using platform::Prompter;

// What the user is told when something cannot be opened: the desktop's own refusal
// (the offscreen platform has no handler for any address, as a desktop without a
// browser or PDF viewer), the program's rules, and search files that cannot be read.
class TestOpenFailures : public QObject {
    Q_OBJECT
private slots:
    void desktopFailureIsNamed();
    void refusedAddressesSayWhy_data();
    void refusedAddressesSayWhy();
    void unreadableSearchFileIsAPlainMessage();
};

namespace {

struct Window : MainWindowHarness {
    Window() : MainWindowHarness(DefaultTable, true) {}
    platform::DesktopShell desktop{dir.path()};
    void UseDesktop() {
        otherShell = &desktop;
        Restart();
        window->show();
    }
};

} // namespace

void TestOpenFailures::desktopFailureIsNamed() {
    Window w;
    QFile manual(w.dir.filePath("manual.pdf"));
    QVERIFY(manual.open(QIODevice::WriteOnly));
    manual.write("%PDF-1.4\n");
    manual.close();
    w.UseDesktop();
    w.prompter.Clear();

    w.window->Menu().mnuHelpContents->trigger();
    QCOMPARE(w.prompter.Texts(),
             QStringList{platform::Shell::FailureText("the product manual", platform::Shell::NoHandlerReason(),
                                                      QFileInfo(manual).absoluteFilePath())});
    QCOMPARE(w.prompter.Messages().first().icon, Prompter::Icon::Exclamation);

    // Register... on a free row: the page it could not open, and its address.
    w.prompter.Clear();
    SearchRow row;
    row.text = QStringLiteral("free.de");
    row.available = QStringLiteral("Yes");
    row.hasSubItems = true;
    w.window->SearchPage().Search().Model().AddRows({row}, true);
    QTreeView *list = w.t().ListView1;
    const QModelIndex first = list->model()->index(0, 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(first).center());
    QVERIFY(w.t().Command2->isEnabled());
    w.t().Command2->click();
    QCOMPARE(w.prompter.Texts(),
             QStringList{platform::Shell::FailureText("the registration page for free.de",
                                                      platform::Shell::NoHandlerReason(), "https://r.test/free%2Ede")});
}

void TestOpenFailures::refusedAddressesSayWhy_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("reason");
    QTest::newRow("another scheme") << "ftp://files.example/" << "Tarnlook opens only web (http, https) and mail addresses.";
    QTest::newRow("mail with an attachment")
        << "mailto:support@example.com?attach=/etc/passwd"
        << "a mail address is handed on with no more than an addressee, a subject and a text, and this one asks for "
           "more.";
    QTest::newRow("no address at all") << "" << "it is not a valid web or mail address.";
}

void TestOpenFailures::refusedAddressesSayWhy() {
    QFETCH(QString, address);
    QFETCH(QString, reason);
    Window w;
    platform::DesktopShell shell(w.dir.path());
    shell.TellFailuresWith(&w.prompter);
    QVERIFY(!shell.OpenAddress(address, "the service \"Files\""));
    QCOMPARE(w.prompter.Texts(), QStringList{platform::Shell::FailureText("the service \"Files\"", reason, address)});
    // A document outside the program's folder, or one that is missing, is named too.
    w.prompter.Clear();
    QVERIFY(!shell.OpenDocument(w.dir.filePath("license.pdf"), "the license agreement"));
    QCOMPARE(w.prompter.Texts(), QStringList{platform::Shell::FailureText("the license agreement", "the file is missing.",
                                                                          w.dir.filePath("license.pdf"))});
}

void TestOpenFailures::unreadableSearchFileIsAPlainMessage() {
    Window w;
    w.window->show();
    SearchRow kept;
    kept.text = QStringLiteral("kept.com");
    kept.hasSubItems = false;
    w.window->SearchPage().Search().Model().AddRows({kept}, true);
    const QString missing = w.dir.filePath("gone.tl");
    const QString expected =
        FileCommands::UnreadableSearchFileText(missing, QStringLiteral("No such file or directory"));
    // From the command line (a second start, a double-clicked file) and from Import.
    w.window->TakeCommandLine("file:\\\\" + missing);
    w.dialogs.Script({missing});
    w.window->Menu().mnuFileImport->trigger();
    QCOMPARE(w.prompter.Texts(), (QStringList{expected, expected}));
    QCOMPARE(expected, "The search file " + missing + " cannot be opened: No such file or directory.");
    for (const auto &message : w.prompter.Messages()) {
        QCOMPARE(message.title, "Tarnlook");
        QCOMPARE(message.buttons, Prompter::Buttons::OK);
    }
    // Nothing was lost on the way.
    QCOMPARE(w.window->SearchPage().Search().Model().Count(), 1);
}

QTEST_MAIN(TestOpenFailures)
#include "tst_openfailures.moc"
