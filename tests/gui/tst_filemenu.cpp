#include "main/batch/DomainSearch.h"
#include "main/files/FileCommands.h"
#include "main/iplookup/IpLookup.h"
#include "main/lookup/DomainLookup.h"
#include "platform/QtFileDialogs.h"
#include "tests/gui/MainWindowHarness.h"
#include "tests/support/FakeWhoisServer.h"

#include <QAction>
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

QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The main window with the servers on loopback, the file dialogs scripted and the
// printer recording.
struct Window : MainWindowHarness {
    Window() : MainWindowHarness(DefaultTable, true, loopbackServers()) { window->show(); }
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
    void Trigger(QAction *action) {
        QVERIFY(action->isEnabled());
        action->trigger();
    }
    const MainMenu &Menu() { return window->Menu(); }
    QString File(const QString &name) { return dir.filePath(name); }
    QStringList LogTexts() {
        QStringList texts;
        for (const QString &line : window->Log().Lines())
            texts.append(line.section(QLatin1Char('\t'), 1));
        return texts;
    }
    // General error messages: the procedure names they give.
    QStringList ErrorProcedures() {
        QStringList names;
        for (const auto &message : prompter.Messages())
            if (message.title == QLatin1String("General Program Error"))
                names.append(message.text.section(QStringLiteral("Procedure name: "), 1).section('\r', 0, 0));
        return names;
    }
};

} // namespace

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
};

void TestFileMenu::exportDialogSettingsAndRememberedName() {
    Window w;
    w.List().AddRows({row("a.com", "Yes")}, true);
    const QString first = w.File("first.tl");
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
    w.List().SetSort(SearchListModel::SortByName, SearchListModel::Ascending);
    const QStringList shown = w.Rows();
    const QString path = w.File("judged.tl");
    w.dialogs.Script({path, path});
    w.Trigger(w.Menu().mnuFileExport);
    QCOMPARE(readAll(path),
             QByteArray("a.com\r\nYes\r\n\r\nb.net\r\nNo\r\n\r\nc.de\r\nNo\r\n\r\nd.pt\r\nYes\r\n"));
    w.Trigger(w.Menu().mnuFileNew);
    QVERIFY(w.Rows().isEmpty());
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
    w.Trigger(w.Menu().mnuFileImport);
    QCOMPARE(w.Rows(), (QStringList{"unsearched.com|<none>", "after.com|Yes"}));
    // A row loaded without availability offers neither Register nor Launch Site.
    QTreeView *list = w.t().ListView1;
    list->setCurrentIndex(list->model()->index(0, 0));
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
    w.window->Files().CommonDialog1().FileName = w.File("left-over.tl");
    w.dialogs.Script({path});
    w.Trigger(w.Menu().mnuFileImport);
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
    w.window->Shared().ListBusy = true; // as a search run holds it
    w.dialogs.Script({path});
    w.Trigger(w.Menu().mnuFileImport);
    // Appended behind the rows the run addresses by position, whatever the sort.
    QCOMPARE(w.Rows(), (QStringList{"z.com|", "a.com|", "b.com|Yes", "c.com|No"}));
    QVERIFY(!w.LogTexts().contains("New search."));
    QVERIFY(w.window->Shared().ListBusy);
    w.window->Shared().ListBusy = false;
}

void TestFileMenu::newSearchClearsListAndButtons() {
    Window w;
    w.List().AddRows({row("a.com", "No")}, true);
    QTreeView *list = w.t().ListView1;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    QVERIFY(w.t().Command2->isEnabled());
    QVERIFY(w.t().Command4->isEnabled());
    w.Trigger(w.Menu().mnuFileNew);
    QCOMPARE(w.List().Count(), 0);
    QVERIFY(!w.t().Command2->isEnabled());
    QVERIFY(!w.t().Command4->isEnabled());
    QCOMPARE(w.LogTexts().last(), "New search.");
}

void TestFileMenu::newSearchRefusedDuringARun() {
    Window w;
    w.List().AddRows({row("a.com", "")}, true);
    const int lines = int(w.LogTexts().size());
    w.window->Shared().ListBusy = true;
    w.Trigger(w.Menu().mnuFileNew);
    QCOMPARE(w.List().Count(), 1);
    QCOMPARE(w.LogTexts().size(), lines);
    w.window->Shared().ListBusy = false;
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

    QCOMPARE(w.dialogs.Requests().size(), 3);
    QCOMPARE(w.Rows(), QStringList{"a.com|Yes"});
    QVERIFY(!w.LogTexts().contains("New search."));
    QVERIFY(w.prompter.Messages().isEmpty());
    QCOMPARE(QDir(w.dir.path()).entryList({"*.tl", "*.txt"}), QStringList{});
    QCOMPARE(w.printer.DocumentsEnded(), 0);
    QVERIFY(w.t().cmdSearch->isEnabled());
    QVERIFY(!w.window->Shared().ListBusy);
    // Import empties the name before showing; a cancel leaves it empty.
    QCOMPARE(w.window->Files().CommonDialog1().FileName, QString());
}

void TestFileMenu::answerExportPerTab() {
    FakeWhoisServer server;
    QVERIFY(server.Listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    server.SetAnswer("=example.com", {"No match for \"EXAMPLE.COM\".\r\n"});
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
            return !w.window->Shared().IPLookupRunning &&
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
    QCOMPARE(readAll(whoisFile), QByteArray("The domain is not registered.\r\n"));
    // Each line of the IP answer once, with CR LF, as the box shows it, and the
    // CR LF that ends the file.
    QByteArray expected = FakeWhoisServer::ReadFixture("ip/arin-noreferral.txt");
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
    // The import had emptied the list before the file failed to open.
    QCOMPARE(w.List().Count(), 0);
    w.ShowTab(frmNewWhois::IpLookupTab);
    w.dialogs.Script({w.File("no/such/folder/answer.txt")});
    w.Trigger(w.Menu().mnuFileExport);
    QCOMPARE(w.ErrorProcedures(),
             (QStringList{"mnuFileExport1_Click()", "mnuFileImport_Click()", "mnuFileExport_Click()"}));
    QVERIFY(w.prompter.Messages().at(1).text.contains("Error number: 53"));
    QVERIFY(!w.window->Shared().ListBusy);
}

void TestFileMenu::printPerTab() {
    Window w;
    w.List().AddRows({row("a.com", "Yes"), row("b.com", "No")}, true);
    w.window->WhoisPage().Engine().State().result = "Domain Name: A.COM\r\r\n";
    for (const int tab : {int(frmNewWhois::DomainSearchTab), int(frmNewWhois::IpLookupTab)}) {
        w.ShowTab(tab);
        w.Trigger(w.Menu().mnuFilePrint);
        QCOMPARE(w.printer.TextsOnPage(1), (QStringList{"Domain Search Results", "Domain", "Available",
                                                        "a.com", "Yes", "b.com", "No"}));
    }
    w.ShowTab(frmNewWhois::WhoisLookupTab);
    w.Trigger(w.Menu().mnuFilePrint);
    QCOMPARE(w.printer.TextsOnPage(1), (QStringList{"Domain Search Results", "Domain Name: A.COM"}));
    QCOMPARE(w.printer.DocumentsEnded(), 3);
    QCOMPARE(w.printer.DialogsShown(), 3);
    QVERIFY(!w.window->Shared().ListBusy);
    QVERIFY(w.t().cmdSearch->isEnabled());
}

void TestFileMenu::whoisPrintWithEmptyAnswer() {
    Window w;
    w.ShowTab(frmNewWhois::WhoisLookupTab);
    w.Trigger(w.Menu().mnuFilePrint);
    QCOMPARE(w.prompter.Texts(), QStringList{"There is nothing to print!"});
    QCOMPARE(w.printer.DocumentsEnded(), 0);
    QVERIFY(w.t().cmdSearch->isEnabled());
    QVERIFY(!w.window->Shared().ListBusy);
}

void TestFileMenu::whoisPrintDuringARunOnlyBeeps() {
    Window w;
    w.window->WhoisPage().Engine().State().result = "answer";
    w.ShowTab(frmNewWhois::WhoisLookupTab);
    w.window->Shared().ListBusy = true;
    w.Trigger(w.Menu().mnuFilePrint);
    QCOMPARE(w.printer.DialogsShown(), 0);
    QVERIFY(w.window->Shared().ListBusy);
    QVERIFY(w.t().cmdSearch->isEnabled());
    w.window->Shared().ListBusy = false;
}

void TestFileMenu::dialogFilters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("nameFilters");
    QTest::newRow("searches") << "Tarnlook Searches (*.tl)|*.tl" << QStringList{"Tarnlook Searches (*.tl)"};
    QTest::newRow("text, all files") << "Text Files (*.txt)|*.txt|All Files|*.*"
                                     << QStringList{"Text Files (*.txt)", "All Files (*)"};
    QTest::newRow("several patterns") << "Lists|*.tl;*.txt" << QStringList{"Lists (*.tl *.txt)"};
    QTest::newRow("dangling description") << "Odd|" << QStringList{"Odd ()"};
}

void TestFileMenu::dialogFilters() {
    QFETCH(QString, filter);
    QTEST(platform::QtFileDialogs::NameFilters(filter), "nameFilters");
}

QTEST_MAIN(TestFileMenu)
#include "tst_filemenu.moc"
