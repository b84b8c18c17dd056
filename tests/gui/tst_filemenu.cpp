/*
 * Triggers the actions of the main window's File menu and checks what follows: the rows in the
 * list, the files on disk, the dialogs asked for, the messages, the log and the recorded
 * print-outs. Most tests build a fresh Window, fill the list or an engine's result, script the
 * answers and only then trigger the action, because the action asks for those answers while it
 * runs. The tab in front decides what Export and Print work on. The shared ListBusy flag stands
 * for a running search; tests set it to see what is refused meanwhile, and check that a finished
 * command leaves it clear. Real Qt printing, without the window, is tested separately.
 */
#include "main/batch/DomainSearch.h"
#include "main/files/FileCommands.h"
#include "main/iplookup/IpLookup.h"
#include "main/lookup/DomainLookup.h"
#include "main/files/LastFolder.h"
#include "main/files/PrintLayouts.h"
#include "platform/PaintPrinter.h"
#include "platform/QtFileDialogs.h"
#include "tests/gui/MainWindowHarness.h"
#include "tests/support/FakeWhoisServer.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTimer>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

using platform::FileDialogs;
using platform::Prompter;

namespace {

SearchRow row(const QString &text, const QString &available, bool hasSubItems = true) {
    SearchRow r;
    r.text = text;
    r.available = available;
    r.hasSubItems = hasSubItems;
    return r;
}

// A file that cannot be opened gives the text "<missing>", so a failed comparison tells a file
// that was never written from one that was written empty.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The bytes go out untranslated, so a test decides between LF and CR LF itself. The file is closed
// when this returns, before a menu action reads it. A failed QVERIFY here marks the test as failed
// but leaves only this helper; the calling test runs on.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The main window with the servers on loopback, the file dialogs scripted and the
// printer recording.
struct Window : MainWindowHarness {
    Window() : MainWindowHarness(DefaultTable, true, loopbackServers()) { window->show(); }
    // Static because its result is an argument to the base constructor, which runs before the
    // members of this object exist.
    static ServerSettings loopbackServers() {
        ServerSettings s;
        s.RegistryServer = QStringLiteral("127.0.0.1");
        s.ArinServer = QStringLiteral("127.0.0.1");
        return s;
    }
    SearchListModel &List() { return window->SearchPage().Search().Model(); }
    QStringList Rows() {
        QStringList rows;
        for (qint32 i = 0; i < List().Count(); ++i) {
            const SearchRow &r = List().Row(i);
            rows.append(r.text + QLatin1Char('|') + (r.hasSubItems ? r.available : QStringLiteral("<none>")));
        }
        return rows;
    }
    void ShowTab(int tab) { t().SSTab1->setCurrentIndex(tab); }
    // Triggering a disabled QAction does nothing, so without this check a test that expects no
    // change would pass without having run the command.
    void Trigger(QAction *action) {
        QVERIFY(action->isEnabled());
        action->trigger();
    }
    const MainMenu &Menu() { return window->Menu(); }
    QString File(const QString &name) { return dir.filePath(name); }
    // Drops the first tab-separated column of each log line and keeps the rest, later tabs
    // included, so that tests compare the text alone.
    QStringList LogTexts() {
        QStringList texts;
        for (const QString &line : LogLines())
            texts.append(line.section(QLatin1Char('\t'), 1));
        return texts;
    }
    // General error messages: the procedure names they give.
    QStringList ErrorProcedures() {
        // Takes what stands between "Procedure name: " and the next carriage return, for example
        // mnuFileExport_Click(). Messages under another title are passed over, so plain messages
        // and questions do not show up in this list.
        QStringList names;
        for (const auto &message : prompter.Messages())
            if (message.title == QLatin1String("General Program Error"))
                names.append(message.text.section(QStringLiteral("Procedure name: "), 1).section('\r', 0, 0));
        return names;
    }
};

} // namespace

// Qt Test runs the private slots in the order declared here. A slot whose name ends in _data is
// not a test: it fills the table for the slot of the same name without that ending, which then
// runs once per table row. The class holds no state, so tests can be added or moved freely.
class TestFileMenu : public QObject {
    Q_OBJECT
private slots:
    void exportDialogSettingsAndRememberedName();
    void emptyListExportWritesNothing();
    void roundTripOfJudgedRows();
    void rowWithoutAvailability();
    void importEmptiesTheNameAndReplacesTheList();
    void importDuringARunAppends();
    void newSearchClearsListAndButtons();
    void newSearchRefusedDuringARun();
    void cancelledDialogsChangeNothing();
    void answerExportPerTab();
    void failuresGoToTheGeneralErrorHandler();
    void printPerTab();
    void whoisPrintWithEmptyAnswer();
    void whoisPrintDuringARunOnlyBeeps();
    void dialogFilters_data();
    void dialogFilters();
    void newSearchAsksFirst_data();
    void newSearchAsksFirst();
    void importAddsToKeptRows();
    void suffixAddedAndLastFolderKept_data();
    void suffixAddedAndLastFolderKept();
    void exportAsPdfWritesPages();
    void printDialogPrintsToAPdfFile();
    void printingWithoutAPrinterSaysWhy();
};

namespace {

// Pages of a PDF file as its page objects count them.
int pdfPages(const QString &path) {
    // The look-ahead keeps "/Type /Pages", the node that groups the pages, from being counted as a
    // page. Latin-1 turns each byte into one character, so binary parts of the file do no harm to
    // the search. A missing file counts as 0 pages.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return int(QString::fromLatin1(readAll(path)).count(page));
}

// Even positions are "Yes" and odd ones "No": name000.com Yes, name001.com No, name002.com Yes.
// The three-digit padding keeps name order equal to number order up to 1000 rows.
QList<SearchRow> manyRows(int count) {
    QList<SearchRow> rows;
    for (int i = 0; i < count; ++i)
        rows.append(row(QStringLiteral("name%1.com").arg(i, 3, 10, QLatin1Char('0')), i % 2 ? "No" : "Yes"));
    return rows;
}

} // namespace

void TestFileMenu::newSearchAsksFirst_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<Prompter::Answer>>("answers");
    QTest::addColumn<int>("rowsAfter");
    QTest::addColumn<bool>("asked");
    QTest::newRow("Yes empties") << 2 << QList<Prompter::Answer>{Prompter::Answer::Yes} << 0 << true;
    QTest::newRow("No keeps the rows") << 2 << QList<Prompter::Answer>{Prompter::Answer::No} << 2 << true;
    // No scripted answer stands for a question closed without a choice. It has to count as No,
    // since a Yes would throw rows away.
    QTest::newRow("closed question keeps them") << 2 << QList<Prompter::Answer>{} << 2 << true;
    QTest::newRow("empty list: nothing to ask") << 0 << QList<Prompter::Answer>{} << 0 << false;
}

void TestFileMenu::newSearchAsksFirst() {
    QFETCH(int, rows);
    QFETCH(QList<Prompter::Answer>, answers);
    QFETCH(int, rowsAfter);
    QFETCH(bool, asked);
    Window w;
    w.List().AddRows(manyRows(rows), true);
    w.prompter.Script(answers);
    w.Trigger(w.Menu().mnuFileNew);
    QCOMPARE(w.List().Count(), rowsAfter);
    // The expected question is built from the row count, so for two rows it must be the text for
    // 2. An empty list must lead to no message at all.
    QCOMPARE(w.prompter.Texts(), asked ? QStringList{FileCommands::NewSearchQuestion(rows)} : QStringList{});
    if (asked) {
        const auto &question = w.prompter.Messages().first();
        QCOMPARE(question.buttons, Prompter::Buttons::YesNo);
        QCOMPARE(question.defaultAnswer, Prompter::Answer::No); // Enter keeps the rows
    }
    // The log line goes with the emptying, not with the question: the empty-list case asks nothing
    // and still logs "New search.", while a refused question logs nothing.
    QCOMPARE(w.LogTexts().contains("New search."), rowsAfter == 0);
}

// No to the import question does not cancel the import. It keeps the present rows, and those from
// the file are added behind them, so this is not logged as a new search.
void TestFileMenu::importAddsToKeptRows() {
    Window w;
    w.List().AddRows({row("old.com", "No")}, true);
    const QString path = w.File("more.tl");
    writeFile(path, "new.com\r\nYes\r\n");
    w.dialogs.Script({path});
    w.prompter.Script({Prompter::Answer::No});
    w.Trigger(w.Menu().mnuFileImport);
    QCOMPARE(w.prompter.Texts(), QStringList{FileCommands::ImportQuestion(1)});
    QCOMPARE(w.Rows(), (QStringList{"old.com|No", "new.com|Yes"}));
    QVERIFY(!w.LogTexts().contains("New search."));
}

// The suffix is added only where the typed name has none: "big" becomes big.tl, while big.tl and
// list.old stay as typed. A final dot counts as no suffix and is not doubled, so "notes." becomes
// notes.txt.
void TestFileMenu::suffixAddedAndLastFolderKept_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("search file") << int(frmNewWhois::DomainSearchTab) << "big" << "big.tl";
    QTest::newRow("search file with its suffix") << int(frmNewWhois::DomainSearchTab) << "big.tl" << "big.tl";
    QTest::newRow("search file, other suffix") << int(frmNewWhois::DomainSearchTab) << "list.old" << "list.old";
    QTest::newRow("answer") << int(frmNewWhois::WhoisLookupTab) << "notes" << "notes.txt";
    QTest::newRow("answer, name ending in a dot") << int(frmNewWhois::IpLookupTab) << "notes." << "notes.txt";
}

void TestFileMenu::suffixAddedAndLastFolderKept() {
    QFETCH(int, tab);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    Window w;
    w.List().AddRows({row("a.com", "Yes")}, true);
    const QString folder = w.File("exports");
    QVERIFY(QDir().mkpath(folder));
    w.ShowTab(tab);
    w.dialogs.Script({folder + "/" + typed});
    w.Trigger(w.Menu().mnuFileExport);
    const auto &first = w.dialogs.Requests().first();
    QCOMPARE(first.folder, LastFolder::DocumentsFolder()); // nothing chosen yet
    QCOMPARE(first.defaultSuffix, tab == frmNewWhois::DomainSearchTab ? "tl" : "txt");
    // Compares the whole content of the folder, so a second file left under the name as typed,
    // "big" beside big.tl, would fail the test too.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{written});
    // The next dialog, of any command, opens where the file went; so does the
    // first one after a restart.
    w.ShowTab(frmNewWhois::DomainSearchTab);
    // No path is scripted for this dialog or for the one after the restart. Only the folder in the
    // recorded request matters, and that is filled in before an answer is needed.
    w.Trigger(w.Menu().mnuFileImport);
    QCOMPARE(w.dialogs.Requests().last().folder, folder);
    // The harness constructor showed only the first window, so the one after the restart needs its
    // own show(). The folder can still be right only if it was stored outside the window.
    w.Restart();
    w.window->show();
    w.Trigger(w.Menu().mnuFileExportPdf);
    QCOMPARE(w.dialogs.Requests().last().folder, folder);
    QCOMPARE(w.dialogs.Requests().last().title, "Export as PDF");
}

void TestFileMenu::exportAsPdfWritesPages() {
    Window w;
    // 150 rows are more than one page holds, so the file must show that the layout breaks pages.
    // The name scripted below has no suffix, and the file is expected as list.pdf.
    w.List().AddRows(manyRows(150), true);
    w.dialogs.Script({w.File("list")});
    w.Trigger(w.Menu().mnuFileExportPdf);
    QVERIFY(w.prompter.Messages().isEmpty());
    QVERIFY(pdfPages(w.File("list.pdf")) >= 2);
    QVERIFY(!w.Shared().ListBusy);
    // An empty answer on the Whois tab is refused as Print refuses it; no file.
    w.ShowTab(frmNewWhois::WhoisLookupTab);
    // A usable path is scripted although the export must be refused. If the refusal came too late,
    // answer.pdf would exist and the check below would catch it.
    w.dialogs.Script({w.File("answer.pdf")});
    w.Trigger(w.Menu().mnuFileExportPdf);
    QCOMPARE(w.prompter.Texts(), QStringList{PrintLayouts::NothingToPrint()});
    QVERIFY(!QFile::exists(w.File("answer.pdf")));
    QVERIFY(w.t().cmdSearch->isEnabled());
    // A file that cannot be written says so, under the printing title.
    w.prompter.Clear();
    w.ShowTab(frmNewWhois::DomainSearchTab);
    w.dialogs.Script({w.File("no/such/folder/list.pdf")});
    w.Trigger(w.Menu().mnuFileExportPdf);
    QCOMPARE(w.prompter.Messages().size(), 1);
    QCOMPARE(w.prompter.Messages().first().title, "Printing");
    QVERIFY(w.prompter.Texts().first().contains(w.File("no/such/folder/list.pdf")));
}

void TestFileMenu::printDialogPrintsToAPdfFile() {
    // The print dialog itself, driven as a user would: its file choice picked, a
    // file named, OK pressed.
    QTemporaryDir dir;
    const QString path = dir.filePath("printed.pdf");
    platform::QtPrinter printer;
    bool offered = false;
    // ShowPrinterDialog() blocks in its own event loop until the dialog closes. The timer must
    // therefore be set before that call; it fires inside the loop, once the dialog is up.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            // Some other modal window would keep the call below from returning, so it is closed
            // before the failure is reported. QFAIL leaves only this lambda, not the test.
            if (QWidget *other = QApplication::activeModalWidget())
                other->close();
            QFAIL("the print dialog is not shown");
        }
        // These are the object names inside Qt's own print dialog on Unix-like systems. Where Qt
        // shows another dialog or renames these children, the lookup gives null and the check
        // below fails.
        auto *printers = dialog->findChild<QComboBox *>("printers");
        auto *fileName = dialog->findChild<QLineEdit *>("filename");
        QVERIFY(printers && fileName);
        for (int i = 0; i < printers->count(); ++i)
            if (printers->itemText(i).contains("PDF")) {
                printers->setCurrentIndex(i);
                offered = true;
            }
        // Set after the printer entry is picked, so that nothing the change of entry does to this
        // field can replace the path.
        fileName->setText(path);
        dialog->accept();
    });
    QVERIFY(printer.ShowPrinterDialog());
    QVERIFY(offered);
    SearchListModel list;
    list.AddRows(manyRows(150), true);
    PrintLayouts::PrintSearchList(printer, list);
    // The file is complete only once the document has ended, so the pages are counted after this
    // call.
    printer.EndDoc();
    QVERIFY(pdfPages(path) >= 2);
}

void TestFileMenu::printingWithoutAPrinterSaysWhy() {
    // The error under test arises only where the system knows no printer. With one installed, the
    // code below would start a real print job.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        QSKIP("this machine has a printer");
    platform::QtPrinter printer;
    SearchListModel list;
    // The printer as File -> Print had it, before its dialog offered the file.
    try {
        // The list is empty on purpose: the failure has to come from beginning the document, not
        // from its rows. If neither call throws, QFAIL ends the test.
        PrintLayouts::PrintSearchList(printer, list);
        printer.EndDoc();
        QFAIL("a document began without a printer");
    } catch (const platform::PrinterError &failure) {
        QVERIFY2(failure.Description().startsWith("There is no printer to print on."),
                 qPrintable(failure.Description()));
    }
    // Callers may abort after a failed start. With no document under way this must not throw, or
    // the test would end with an uncaught exception.
    printer.AbortDoc();
}

void TestFileMenu::exportDialogSettingsAndRememberedName() {
    Window w;
    w.List().AddRows({row("a.com", "Yes")}, true);
    const QString first = w.File("first.tl");
    // The first export gets a path and the second is cancelled. The cancelled one still records
    // its request, which is how the remembered name can be checked, and it must leave the first
    // file as it was.
    w.dialogs.Script({first, std::nullopt});
    w.Trigger(w.Menu().mnuFileExport);
    w.Trigger(w.Menu().mnuFileExport);
    QCOMPARE(w.dialogs.Requests().size(), 2);
    const auto &request = w.dialogs.Requests().first();
    QCOMPARE(request.mode, FileDialogs::Mode::Save);
    QCOMPARE(request.title, "Export Search");
    QCOMPARE(request.filter, "Tarnlook Searches (*.tl)|*.tl");
    QCOMPARE(request.flags, 6);
    QCOMPARE(request.fileName, QString());
    // The second showing offers the name chosen in the first.
    QCOMPARE(w.dialogs.Requests().at(1).fileName, first);
    QCOMPARE(readAll(first), QByteArray("a.com\r\nYes\r\n"));
}

void TestFileMenu::emptyListExportWritesNothing() {
    Window w;
    const QString path = w.File("empty.tl");
    w.dialogs.Script({path});
    w.Trigger(w.Menu().mnuFileExport);
    // The dialog came first; then nothing was written and nothing said.
    QCOMPARE(w.dialogs.Requests().size(), 1);
    QVERIFY(!QFile::exists(path));
    QVERIFY(w.prompter.Messages().isEmpty());
}

void TestFileMenu::roundTripOfJudgedRows() {
    Window w;
    w.List().AddRows({row("b.net", "No"), row("a.com", "Yes"), row("c.de", "No"), row("d.pt", "Yes")}, true);
    // The rows were added as b, a, c, d. Sorting before the export shows that the file follows the
    // order on screen, a, b, c, d, and not the order of adding.
    w.List().SetSort(SearchListModel::SortByName, SearchListModel::Ascending);
    const QStringList shown = w.Rows();
    const QString path = w.File("judged.tl");
    w.dialogs.Script({path, path});
    w.Trigger(w.Menu().mnuFileExport);
    // A record is the name on one line and the availability on the next, with an empty line
    // between records and none after the last.
    QCOMPARE(readAll(path),
             QByteArray("a.com\r\nYes\r\n\r\nb.net\r\nNo\r\n\r\nc.de\r\nNo\r\n\r\nd.pt\r\nYes\r\n"));
    w.prompter.Script({Prompter::Answer::Yes});
    w.Trigger(w.Menu().mnuFileNew);
    QVERIFY(w.Rows().isEmpty());
    // The list is already empty here, so the import asks nothing and the single Yes scripted
    // above, used up by New, is enough.
    w.Trigger(w.Menu().mnuFileImport);
    QCOMPARE(w.Rows(), shown);
    // Loaded rows carry no add index and no tag: the next run searches them again.
    for (qint32 i = 0; i < w.List().Count(); ++i) {
        QVERIFY(w.List().Row(i).addIndex.isEmpty());
        QVERIFY(!w.List().Row(i).Searched());
    }
}

void TestFileMenu::rowWithoutAvailability() {
    Window w;
    w.List().AddRows({row("unsearched.com", ""), row("after.com", "Yes")}, true);
    const QString path = w.File("partly.tl");
    w.dialogs.Script({path, path});
    w.Trigger(w.Menu().mnuFileExport);
    QCOMPARE(readAll(path), QByteArray("unsearched.com\r\n\r\nafter.com\r\nYes\r\n"));
    w.prompter.Script({Prompter::Answer::Yes}); // the list is emptied first
    w.Trigger(w.Menu().mnuFileImport);
    QCOMPARE(w.Rows(), (QStringList{"unsearched.com|<none>", "after.com|Yes"}));
    // A row loaded without availability offers neither Register nor Launch Site.
    QTreeView *list = w.t().ListView1;
    list->setCurrentIndex(list->model()->index(0, 0));
    // Item views take mouse events on their viewport, and visualRect() is given in viewport
    // coordinates, so the click goes there and not to the view itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    QVERIFY(!w.t().Command2->isEnabled());
    QVERIFY(!w.t().Command4->isEnabled());
}

void TestFileMenu::importEmptiesTheNameAndReplacesTheList() {
    Window w;
    w.List().AddRows({row("old.com", "No")}, true);
    const QString path = w.File("in.tl");
    writeFile(path, "new.com\nYes\n\nnewer.net\nNo\n"); // bare LF line ends
    // Puts a name in the dialog beforehand, so that the empty fileName checked below proves that
    // Import clears it and not merely that it was never set.
    w.window->Files().CommonDialog1().FileName = w.File("left-over.tl");
    w.dialogs.Script({path});
    w.prompter.Script({Prompter::Answer::Yes}); // empty the list first
    w.Trigger(w.Menu().mnuFileImport);
    QCOMPARE(w.prompter.Texts(), QStringList{FileCommands::ImportQuestion(1)});
    const auto &request = w.dialogs.Requests().first();
    QCOMPARE(request.mode, FileDialogs::Mode::Open);
    QCOMPARE(request.title, "Import Search");
    QCOMPARE(request.filter, "Tarnlook Searches (*.tl)|*.tl");
    QCOMPARE(request.flags, 4);
    QCOMPARE(request.fileName, QString());
    QCOMPARE(w.Rows(), (QStringList{"new.com|Yes", "newer.net|No"}));
    QVERIFY(w.LogTexts().contains("New search."));
}

void TestFileMenu::importDuringARunAppends() {
    Window w;
    w.List().AddRows({row("z.com", ""), row("a.com", "")}, true);
    const QString path = w.File("more.tl");
    writeFile(path, "b.com\r\nYes\r\n\r\nc.com\r\nNo\r\n");
    w.Shared().ListBusy = true; // as a search run holds it
    w.dialogs.Script({path});
    // No answer is scripted although the list has rows: during a run the import does not offer to
    // empty the list, since the run still needs those rows.
    w.Trigger(w.Menu().mnuFileImport);
    // Appended behind the rows the run addresses by position, whatever the sort.
    QCOMPARE(w.Rows(), (QStringList{"z.com|", "a.com|", "b.com|Yes", "c.com|No"}));
    QVERIFY(!w.LogTexts().contains("New search."));
    // The flag belongs to the run, so the import must not clear it when it finishes. The test set
    // it and takes it back itself.
    QVERIFY(w.Shared().ListBusy);
    w.Shared().ListBusy = false;
}

void TestFileMenu::newSearchClearsListAndButtons() {
    Window w;
    w.List().AddRows({row("a.com", "No")}, true);
    QTreeView *list = w.t().ListView1;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    // A row with an availability, even "No", enables both buttons on a click. This must be seen
    // first, or finding them disabled after New would prove nothing.
    QVERIFY(w.t().Command2->isEnabled());
    QVERIFY(w.t().Command4->isEnabled());
    w.prompter.Script({Prompter::Answer::Yes});
    w.Trigger(w.Menu().mnuFileNew);
    QCOMPARE(w.List().Count(), 0);
    QVERIFY(!w.t().Command2->isEnabled());
    QVERIFY(!w.t().Command4->isEnabled());
    QCOMPARE(w.LogTexts().last(), "New search.");
}

void TestFileMenu::newSearchRefusedDuringARun() {
    Window w;
    w.List().AddRows({row("a.com", "")}, true);
    // Counting the lines catches any new log entry, whatever its text, when New is refused.
    const int lines = int(w.LogTexts().size());
    w.Shared().ListBusy = true;
    w.Trigger(w.Menu().mnuFileNew);
    QCOMPARE(w.List().Count(), 1);
    QCOMPARE(w.LogTexts().size(), lines);
    w.Shared().ListBusy = false;
}

void TestFileMenu::cancelledDialogsChangeNothing() {
    Window w;
    w.List().AddRows({row("a.com", "Yes")}, true);
    const QString kept = w.File("kept.tl");
    w.window->Files().CommonDialog1().FileName = kept;
    w.dialogs.Script({std::nullopt, std::nullopt});
    w.Trigger(w.Menu().mnuFileExport);
    w.Trigger(w.Menu().mnuFileImport);
    w.ShowTab(frmNewWhois::WhoisLookupTab);
    w.dialogs.Script({std::nullopt});
    w.Trigger(w.Menu().mnuFileExport);
    w.printer.ScriptDialog({false});
    w.Trigger(w.Menu().mnuFilePrint);

    // Export and Import on the search tab and Export on the Whois tab make three. Print asks
    // through the printer's own dialog, which is not counted here.
    QCOMPARE(w.dialogs.Requests().size(), 3);
    QCOMPARE(w.Rows(), QStringList{"a.com|Yes"});
    QVERIFY(!w.LogTexts().contains("New search."));
    // The Whois answer is empty too, yet no message appears: the print dialog comes before the
    // check for something to print, and cancelling it ends the command there.
    QVERIFY(w.prompter.Messages().isEmpty());
    QCOMPARE(QDir(w.dir.path()).entryList({"*.tl", "*.txt"}), QStringList{});
    QCOMPARE(w.printer.DocumentsEnded(), 0);
    QVERIFY(w.t().cmdSearch->isEnabled());
    QVERIFY(!w.Shared().ListBusy);
    // Import empties the name before showing; a cancel leaves it empty.
    QCOMPARE(w.window->Files().CommonDialog1().FileName, QString());
}

void TestFileMenu::answerExportPerTab() {
    FakeWhoisServer server;
    // Port 0 lets the system choose a free port. Both engines are given the chosen port below, so
    // the lookups reach this server and not a public one.
    QVERIFY(server.Listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    server.SetAnswer("=example.com", {"No match for \"EXAMPLE.COM\".\r\n"});
    // Answers queries that have no entry of their own, which here is the one for the IP address.
    server.SetDefaultAnswer({FakeWhoisServer::ReadFixture("ip/arin-noreferral.txt")});
    Window w;
    DomainLookup::Options options = w.window->WhoisPage().Engine().GetOptions();
    options.port = server.Port();
    w.window->WhoisPage().Engine().SetOptions(options);
    w.window->IpPage().Engine().SetWhoisPort(server.Port());

    w.ShowTab(frmNewWhois::WhoisLookupTab);
    w.t().txtIn->setEditText(QStringLiteral("example"));
    w.t().cmdSearch->click();
    QVERIFY(QTest::qWaitFor([&] { return !w.window->WhoisPage().Engine().LookupInProgress(); }, 10000));
    w.ShowTab(frmNewWhois::IpLookupTab);
    w.t().txtIn2->setEditText(QStringLiteral("192.0.2.1"));
    w.t().cmdSearch2->click();
    QVERIFY(QTest::qWaitFor(
        [&] {
            // Both conditions are needed. The running flag alone could be false before the lookup
            // has begun, and a result alone could be there while the lookup is still going on.
            return !w.Shared().IPLookupRunning &&
                   !w.window->IpPage().Engine().State().result.isEmpty();
        },
        10000));

    const QString whoisFile = w.File("whois.txt");
    const QString ipFile = w.File("ip.txt");
    w.ShowTab(frmNewWhois::WhoisLookupTab);
    w.dialogs.Script({whoisFile});
    w.Trigger(w.Menu().mnuFileExport);
    w.ShowTab(frmNewWhois::IpLookupTab);
    w.dialogs.Script({ipFile});
    w.Trigger(w.Menu().mnuFileExport);

    for (const auto &request : w.dialogs.Requests()) {
        QCOMPARE(request.mode, FileDialogs::Mode::Save);
        QCOMPARE(request.title, "Export");
        QCOMPARE(request.filter, "Text Files (*.txt)|*.txt|All Files|*.*");
        QCOMPARE(request.flags, 6);
    }
    // The box's own dialog remembers its name between the two tabs.
    QCOMPARE(w.dialogs.Requests().at(1).fileName, whoisFile);
    // The export holds the sentence shown in the box, not the server's raw "No match" reply.
    QCOMPARE(readAll(whoisFile), QByteArray("The domain is not registered.\r\n"));
    // Each line of the IP answer once, with CR LF, as the box shows it, and the
    // CR LF that ends the file.
    QByteArray expected = FakeWhoisServer::ReadFixture("ip/arin-noreferral.txt");
    // The fixture has bare LF line ends. An export that converted text already holding CR LF would
    // give CR CR LF, which the check for a doubled CR below reports.
    expected.replace('\n', "\r\n");
    expected += "\r\n";
    const QByteArray written = readAll(ipFile);
    QVERIFY(!written.contains("\r\r"));
    QCOMPARE(written, expected);
}

void TestFileMenu::failuresGoToTheGeneralErrorHandler() {
    Window w;
    w.List().AddRows({row("a.com", "Yes")}, true);
    const QString unwritable = w.File("no/such/folder/list.tl");
    const QString missing = w.File("missing.tl");
    w.dialogs.Script({unwritable, missing});
    // No report goes out.
    w.prompter.Script({Prompter::Answer::No, Prompter::Answer::No, Prompter::Answer::No});
    w.Trigger(w.Menu().mnuFileExport);
    w.Trigger(w.Menu().mnuFileImport);
    // The file is read before the list is touched: a missing one is named in a plain
    // message, and the list keeps its rows.
    QCOMPARE(w.List().Count(), 1);
    w.ShowTab(frmNewWhois::IpLookupTab);
    w.dialogs.Script({w.File("no/such/folder/answer.txt")});
    w.Trigger(w.Menu().mnuFileExport);
    // The two exports report under different names: the search list under mnuFileExport1_Click(),
    // the answer of a lookup tab under mnuFileExport_Click(). The failed import is absent because
    // its message has another title.
    QCOMPARE(w.ErrorProcedures(), (QStringList{"mnuFileExport1_Click()", "mnuFileExport_Click()"}));
    // Message 1 lies between the two export errors. Its reason is the system's own error text, in
    // the wording of Unix-like systems.
    QCOMPARE(w.prompter.Messages().at(1).text,
             FileCommands::UnreadableSearchFileText(missing, QStringLiteral("No such file or directory")));
    QVERIFY(!w.Shared().ListBusy);
}

void TestFileMenu::printPerTab() {
    Window w;
    w.List().AddRows({row("a.com", "Yes"), row("b.com", "No")}, true);
    // The result is set directly, so no server is needed. Its odd line end, CR CR LF, must leave
    // neither stray characters nor an empty text on the page.
    w.window->WhoisPage().Engine().State().result = "Domain Name: A.COM\r\r\n";
    // The IP tab has no print-out of its own: printing there gives the search list, just as on the
    // search tab.
    for (const int tab : {int(frmNewWhois::DomainSearchTab), int(frmNewWhois::IpLookupTab)}) {
        w.ShowTab(tab);
        // No dialog answer is scripted, and the recording printer takes that as accepted.
        // TextsOnPage() shows the latest document only, while the counts of documents and dialogs
        // add up over all three prints.
        w.Trigger(w.Menu().mnuFilePrint);
        QCOMPARE(w.printer.TextsOnPage(1), (QStringList{"Domain Search Results", "Domain", "Available",
                                                        "a.com", "Yes", "b.com", "No"}));
    }
    w.ShowTab(frmNewWhois::WhoisLookupTab);
    w.Trigger(w.Menu().mnuFilePrint);
    QCOMPARE(w.printer.TextsOnPage(1), (QStringList{"Domain Search Results", "Domain Name: A.COM"}));
    QCOMPARE(w.printer.DocumentsEnded(), 3);
    QCOMPARE(w.printer.DialogsShown(), 3);
    QVERIFY(!w.Shared().ListBusy);
    QVERIFY(w.t().cmdSearch->isEnabled());
}

void TestFileMenu::whoisPrintWithEmptyAnswer() {
    Window w;
    w.ShowTab(frmNewWhois::WhoisLookupTab);
    w.Trigger(w.Menu().mnuFilePrint);
    QCOMPARE(w.prompter.Texts(), QStringList{"There is nothing to print!"});
    QCOMPARE(w.printer.DocumentsEnded(), 0);
    QVERIFY(w.t().cmdSearch->isEnabled());
    QVERIFY(!w.Shared().ListBusy);
}

void TestFileMenu::whoisPrintDuringARunOnlyBeeps() {
    Window w;
    // With an answer present there is something to print, so only the busy flag can be what stops
    // the command.
    w.window->WhoisPage().Engine().State().result = "answer";
    w.ShowTab(frmNewWhois::WhoisLookupTab);
    w.Shared().ListBusy = true;
    w.Trigger(w.Menu().mnuFilePrint);
    QCOMPARE(w.printer.DialogsShown(), 0);
    QVERIFY(w.Shared().ListBusy);
    QVERIFY(w.t().cmdSearch->isEnabled());
    w.Shared().ListBusy = false;
}

void TestFileMenu::dialogFilters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("nameFilters");
    QTest::newRow("searches") << "Tarnlook Searches (*.tl)|*.tl" << QStringList{"Tarnlook Searches (*.tl)"};
    // The input is pairs of description and patterns, split by bars. "All Files|*.*" becomes "All
    // Files (*)", because Qt would take *.* literally and hide names without a dot. A pattern list
    // already in the description, as in "Text Files (*.txt)", is not repeated.
    QTest::newRow("text, all files") << "Text Files (*.txt)|*.txt|All Files|*.*"
                                     << QStringList{"Text Files (*.txt)", "All Files (*)"};
    QTest::newRow("several patterns") << "Lists|*.tl;*.txt" << QStringList{"Lists (*.tl *.txt)"};
    // A description with no patterns after its bar still gives an entry, with empty brackets, and
    // is not dropped.
    QTest::newRow("dangling description") << "Odd|" << QStringList{"Odd ()"};
}

void TestFileMenu::dialogFilters() {
    QFETCH(QString, filter);
    QTEST(platform::QtFileDialogs::NameFilters(filter), "nameFilters");
}

// Creates the QApplication that the widgets need, then runs the tests. The moc include after it is
// required because a class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestFileMenu)
#include "tst_filemenu.moc"
