/*
 * Checks what the File menu commands print, export and ask, by comparing recorded text, fonts,
 * positions and pages with expected values in twips. Some tests call PrintLayouts directly with a
 * RecordingPrinter; others go through the Files fixture, which wires FileCommands to scripted
 * dialogs, a prompter and a batch kit. Replies and failures are scripted before a command runs,
 * and the records are read after it. The expected positions are built from three line heights and
 * the paper size, so a change to a font or margin moves many of them together.
 */
#include "main/batch/SearchFile.h"
#include "main/files/FileCommands.h"
#include "main/files/PrintLayouts.h"
#include "platform/FileDialogs.h"
#include "platform/RecordingPrinter.h"
#include "tests/support/BatchTestKit.h"

#include <QTemporaryDir>
#include <QTest>

using platform::RecordingPrinter;

namespace {

// Fields are separated by tabs and lines end in CR LF. The BatchKit in each Files is built from
// this table.
const QByteArray kTable = "#1\r\nde\twhois.denic.de\tStatus: free\thttps://r.test/%{DOMAIN}\r\n";

// All three heights are 24 twips per point: 16 * 24 = 384, 12 * 24 = 288 and 10 * 24 = 240. A
// point is 20 twips, so a line is 1.2 times its font size.
constexpr int kTitleLine = 384;  // Tahoma 16 on the recording printer
constexpr int kListLine = 288;   // Tahoma 12
constexpr int kAnswerLine = 240; // Courier New 10

SearchRow row(const QString &text, const QString &available, bool hasSubItems = true) {
    SearchRow r;
    r.text = text;
    r.available = available;
    r.hasSubItems = hasSubItems;
    return r;
}

// Names are padded to three digits, from name000.com on; even rows say Yes and odd rows No. The
// same count gives the same rows again, so a test can call this a second time for its expected
// values.
QList<SearchRow> numberedRows(int count) {
    QList<SearchRow> rows;
    for (int i = 0; i < count; ++i)
        rows.append(row(QStringLiteral("name%1.com").arg(i, 3, 10, QLatin1Char('0')), i % 2 ? "No" : "Yes"));
    return rows;
}

// The File menu over a batch kit, a recording printer and scripted dialogs.
struct Files {
    explicit Files(RecordingPrinter::Paper paper = RecordingPrinter::Letter) : printer(paper) {}

    BatchKit kit{kTable};
    RecordingPrinter printer;
    platform::ScriptedFileDialogs dialogs;
    int tab = FileCommands::DomainSearchTab;
    QByteArray whois;
    bool searchEnabled = true;
    // Keeps the values FileCommands sets, in order. A button switched off and on again leaves
    // searchEnabled true, just like one that was never touched; only this list tells the two
    // apart.
    QList<bool> searchEnabledSeen;
    // Has to stay below kit, dialogs and printer, because members are built in order of
    // declaration and this initializer uses them. The lambdas read tab, whois and searchEnabled
    // when called, so a test may set these after construction. They hold this, so a Files must not
    // be copied or moved.
    FileCommands files{FileServices{kit.shared, kit.log, kit.errors, kit.prompter, dialogs, printer,
                                    [this] { ++kit.beeps; }, {}, false},
                       FileSources{kit.search, [this] { return tab; }, [this] { return whois; },
                                   [] { return QByteArray(); }, [this] { return searchEnabled; },
                                   [this](bool enabled) {
                                       searchEnabled = enabled;
                                       searchEnabledSeen.append(enabled);
                                   }}};
};

} // namespace

// Qt Test runs the private slots as tests and calls a slot once for each row of the slot with the
// same name plus _data, so the two must be renamed together. A failed QCOMPARE or QVERIFY returns
// from the function it stands in, and the checks after it do not run.
class TestFileCommands : public QObject {
    Q_OBJECT
private slots:
    void tableColumnsAndRules();
    void tableBreaksPageBeforeTheReserve();
    void emptyListPrintsTitleAndHeads_data();
    void emptyListPrintsTitleAndHeads();
    void narrowPaperPrintsLinesWithoutOwnBreaks();
    void rowWithoutAvailabilityPrintsEmpty();
    void answerLinesAndPageBreaks();
    void narrowPaperQuestion_data();
    void narrowPaperQuestion();
    void blankAnswerOnWidePaperIsRefused();
    void printCommandEnds_data();
    void printCommandEnds();
    void whoisPrintRefusedWhileBusy();
    void printerLinesFollowLineEnds_data();
    void printerLinesFollowLineEnds();
    void exportOfTheList_data();
    void exportOfTheList();
    void answerFileText_data();
    void answerFileText();
};

void TestFileCommands::tableColumnsAndRules() {
    RecordingPrinter printer(RecordingPrinter::Letter);
    SearchListModel list;
    list.AddRows({row("example.com", "Yes"), row("example.net", "No"), row("example.de", "Invalid")}, true);
    PrintLayouts::PrintSearchList(printer, list);
    // PrintSearchList leaves the document open, so the caller has to end it. The single
    // DocumentsEnded at the bottom of this test comes from here.
    printer.EndDoc();

    const auto &texts = printer.Texts();
    // The title and two column heads come first, then a name and an availability for each of the
    // three rows.
    QCOMPARE(texts.size(), 3 + 6);
    QCOMPARE(texts.at(0).text, "Domain Search Results");
    QCOMPARE(texts.at(0).font, PrintLayouts::TitleFont);
    QCOMPARE(texts.at(0).y, 0);
    // The title stands at 0 and an empty line of the same height follows it, which puts the heads
    // at 2 * 384 = 768.
    const int head = 2 * kTitleLine;
    // Column heads in bold on one line, the second at x = 8000.
    QCOMPARE(texts.at(1).text, "Domain");
    QCOMPARE(texts.at(1).font.bold, true);
    QCOMPARE((QList<int>{texts.at(1).x, texts.at(1).y}), (QList<int>{0, head}));
    QCOMPARE(texts.at(2).text, "Available");
    QCOMPARE((QList<int>{texts.at(2).x, texts.at(2).y}), (QList<int>{8000, head}));
    QVERIFY(texts.at(2).font.bold);
    // Rows below an empty line, name and availability side by side in the list font.
    const QStringList expected{"example.com", "Yes", "example.net", "No", "example.de", "Invalid"};
    for (int i = 0; i < 6; ++i) {
        const auto &text = texts.at(3 + i);
        // Two texts share a row, so i / 2 is the row number: the rows start at 1344, 1632 and
        // 1920.
        const int y = head + 2 * kListLine + (i / 2) * kListLine;
        QCOMPARE(text.text, expected.at(i));
        QCOMPARE(text.x, i % 2 ? 8000 : 0);
        QCOMPARE(text.y, y);
        QCOMPARE(text.font, PrintLayouts::ListFont);
        QCOMPARE(text.page, 1);
    }
    // One rule per row, 15 above the next line, to 50 before the paper's edge.
    QCOMPARE(printer.Rules().size(), 3);
    for (int i = 0; i < 3; ++i) {
        const auto &rule = printer.Rules().at(i);
        // The first rule lies at 768 + 576 + 288 - 15 = 1617, just above the second row at 1632.
        // It ends at x = 12190.
        const int y = head + 2 * kListLine + (i + 1) * kListLine - 15;
        QCOMPARE((QList<int>{rule.x1, rule.y1, rule.x2, rule.y2}), (QList<int>{0, y, 12240 - 50, y}));
    }
    QCOMPARE(printer.Pages(), 1);
    QCOMPARE(printer.DocumentsEnded(), 1);
}

void TestFileCommands::tableBreaksPageBeforeTheReserve() {
    RecordingPrinter printer(RecordingPrinter::Letter);
    SearchListModel list;
    list.AddRows(numberedRows(120), true);
    PrintLayouts::PrintSearchList(printer, list);
    printer.EndDoc();

    // Rows start at 768 + 2 * 288 = 1344; a row that would start above 14840 (less than
    // 1000 left on a 15840 page) goes to the next page, at its top.
    QList<int> pageOfRow;
    // Only the name cells start with "name", so the title, the heads and the Yes and No cells are
    // passed over and pageOfRow gets one entry per row, in row order.
    for (const auto &text : printer.Texts()) {
        if (!text.text.startsWith(QLatin1String("name")))
            continue;
        pageOfRow.append(text.page);
        QVERIFY2(15840 - text.y >= 1000, qPrintable(text.text));
    }
    QCOMPARE(pageOfRow.size(), 120);
    // Row 46 starts at 1344 + 46 * 288 = 14592 and still fits. Row 47 would start at 14880, past
    // 14840, so it is the first one on page 2.
    QCOMPARE(pageOfRow.count(1), 47); // (14840 - 1344) / 288 + 1
    QCOMPARE(pageOfRow.at(47), 2);
    const auto firstOnPage2 = std::find_if(printer.Texts().begin(), printer.Texts().end(), [](const auto &t) {
        return t.text == QLatin1String("name047.com");
    });
    // A y of 0 also shows that the title and column heads are not repeated on later pages.
    QCOMPARE(firstOnPage2->y, 0);
    // 15840 / 288 rows a page after the first: 52 on page 2, the rest on page 3.
    QCOMPARE(pageOfRow.count(2), 52);
    // On page 2 the rows start from 0, so row 51 of that page, at 51 * 288 = 14688, is the last
    // within 14840; the next would start at 14976. That leaves 21 rows for page 3.
    QCOMPARE(pageOfRow.count(3), 120 - 47 - 52);
    QCOMPARE(printer.Pages(), 3);
    // Each row's availability stands on its name's line and page.
    const auto &texts = printer.Texts();
    // Texts 0 to 2 are the title and heads; from 3 on, name and availability alternate. The step
    // of two works because numberedRows gives each row an availability: an empty one would leave
    // no entry and shift the pairs.
    for (int i = 3; i + 1 < texts.size(); i += 2) {
        QCOMPARE(texts.at(i + 1).y, texts.at(i).y);
        QCOMPARE(texts.at(i + 1).page, texts.at(i).page);
    }
}

void TestFileCommands::emptyListPrintsTitleAndHeads_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("texts");
    // The height is the same for these rows, so the width alone picks the layout: 12200 still gets
    // the table and 11906 gets plain lines. The plain layout has no column heads, so an empty list
    // leaves just the title.
    QTest::newRow("letter: table") << 12240 << QStringList{"Domain Search Results", "Domain", "Available"};
    QTest::newRow("at the threshold") << 12200 << QStringList{"Domain Search Results", "Domain", "Available"};
    QTest::newRow("A4: lines") << 11906 << QStringList{"Domain Search Results"};
}

void TestFileCommands::emptyListPrintsTitleAndHeads() {
    QFETCH(int, width);
    RecordingPrinter printer({width, 15840});
    SearchListModel list;
    PrintLayouts::PrintSearchList(printer, list);
    printer.EndDoc();
    QTEST(printer.TextsOnPage(1), "texts");
    // Rules are drawn per row, so an empty list has none, even in the table layout.
    QVERIFY(printer.Rules().isEmpty());
}

void TestFileCommands::narrowPaperPrintsLinesWithoutOwnBreaks() {
    RecordingPrinter printer(RecordingPrinter::A4);
    SearchListModel list;
    list.AddRows(numberedRows(30), true);
    PrintLayouts::PrintSearchList(printer, list);
    printer.EndDoc();

    QStringList expected{"Domain Search Results"};
    // Each row becomes two labelled lines. The empty line after them leaves no entry among the
    // recorded texts, so it is not expected here and shows only in the positions checked at the
    // end.
    for (const SearchRow &r : numberedRows(30))
        expected << "Domain: " + r.text << "Available: " + r.available;
    QStringList got;
    for (const auto &text : printer.Texts()) {
        got.append(text.text);
        QCOMPARE(text.x, 0);
        // Only the printer's own break: no line runs past the printable area.
        QVERIFY(text.y + kListLine <= 16838 - 2 * RecordingPrinter::DefaultMargin || text.font.size != 12);
    }
    QCOMPARE(got, expected);
    QVERIFY(printer.Rules().isEmpty());
    // 768 + 30 rows of three lines less the last empty one: 26400 twips on 16118 a page.
    QCOMPARE(printer.Pages(), 2);
    // The empty line between rows: row 2 starts three lines below row 1.
    QCOMPARE(printer.Texts().at(3).y - printer.Texts().at(1).y, 3 * kListLine);
}

void TestFileCommands::rowWithoutAvailabilityPrintsEmpty() {
    RecordingPrinter printer(RecordingPrinter::Letter);
    SearchListModel list;
    // The first row has no availability, and nothing is recorded between its name and the next
    // one. The next row still prints both of its cells.
    list.AddRows({row("loaded.com", "", false), row("after.com", "Yes")}, true);
    PrintLayouts::PrintSearchList(printer, list);
    printer.EndDoc();
    QCOMPARE(printer.TextsOnPage(1),
             (QStringList{"Domain Search Results", "Domain", "Available", "loaded.com", "after.com", "Yes"}));
}

void TestFileCommands::answerLinesAndPageBreaks() {
    RecordingPrinter printer(RecordingPrinter::Letter);
    platform::ScriptedPrompter prompter;
    QString answer;
    for (int i = 0; i < 100; ++i)
        answer += QStringLiteral("line %1\n").arg(i);
    // Unlike PrintSearchList, PrintWhoisAnswer ends the document itself, so no EndDoc follows.
    QCOMPARE(PrintLayouts::PrintWhoisAnswer(printer, prompter, answer), PrintLayouts::AnswerOutcome::Printed);
    QVERIFY(prompter.Messages().isEmpty());
    QCOMPARE(printer.DocumentsEnded(), 1);

    const auto &texts = printer.Texts();
    // The title plus 100 lines. The answer ends in a line feed, and the empty piece after it adds
    // no entry.
    QCOMPARE(texts.size(), 101);
    QCOMPARE(texts.at(0).text, "Domain Search Results");
    QVERIFY(texts.at(0).font.bold);
    // Lines from 768 down in Courier New 10; the first that would pass the printable
    // bottom (15840 - 720) starts page 2 at its top.
    for (int i = 0; i < 100; ++i) {
        const auto &text = texts.at(1 + i);
        QCOMPARE(text.text, QStringLiteral("line %1").arg(i));
        QCOMPARE(text.font, PrintLayouts::AnswerFont);
        const int onPage1 = (15120 - 768) / kAnswerLine; // 59
        if (i < onPage1) {
            QCOMPARE(text.page, 1);
            QCOMPARE(text.y, 768 + i * kAnswerLine);
        } else {
            QCOMPARE(text.page, 2);
            QCOMPARE(text.y, (i - onPage1) * kAnswerLine);
        }
    }
}

void TestFileCommands::narrowPaperQuestion_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("reply");
    QTest::addColumn<bool>("asked");
    // An empty list stands for nothing printed and no document ended.
    QTest::addColumn<QStringList>("printed");
    const int yes = int(platform::Prompter::Answer::Yes);
    const int no = int(platform::Prompter::Answer::No);
    QTest::newRow("A5, yes") << 8391 << "Domain: x.com" << yes << true
                             << QStringList{"Domain Search Results", "Domain: x.com"};
    QTest::newRow("A5, no") << 8391 << "Domain: x.com" << no << true << QStringList{};
    // A yes prints even an answer of blanks, and no second message follows the question. On wide
    // paper the same answer is refused, as blankAnswerOnWidePaperIsRefused checks.
    QTest::newRow("A5, yes, empty answer")
        << 8391 << "   " << yes << true << QStringList{"Domain Search Results", "   "};
    QTest::newRow("just below 7 inches") << 10899 << "a" << no << true << QStringList{};
    // The scripted reply is no, yet the answer is printed: at a width of 10900 the question is not
    // asked, so the reply stays unused. One twip less and it is asked.
    QTest::newRow("7 inches") << 10900 << "a" << no << false << QStringList{"Domain Search Results", "a"};
}

void TestFileCommands::narrowPaperQuestion() {
    QFETCH(int, width);
    QFETCH(QString, answer);
    QFETCH(int, reply);
    QFETCH(bool, asked);
    RecordingPrinter printer({width, 11906});
    platform::ScriptedPrompter prompter;
    prompter.Script({platform::Prompter::Answer(reply)});
    PrintLayouts::PrintWhoisAnswer(printer, prompter, answer);
    // The exact count also catches an extra message after the question, for instance one about a
    // blank answer.
    QCOMPARE(prompter.Messages().size(), asked ? 1 : 0);
    if (asked) {
        const auto &message = prompter.Messages().first();
        QCOMPARE(message.text, "Printing on paper smaller than 7 inches wide may produce incorrect printer "
                               "results. Do you wish to continue?");
        QCOMPARE(message.title, "Printing");
        QCOMPARE(message.icon, platform::Prompter::Icon::Question);
        QCOMPARE(message.buttons, platform::Prompter::Buttons::YesNo);
    }
    QFETCH(QStringList, printed);
    QCOMPARE(printer.DocumentsEnded(), printed.isEmpty() ? 0 : 1);
    if (!printed.isEmpty())
        QCOMPARE(printer.TextsOnPage(1), printed);
}

void TestFileCommands::blankAnswerOnWidePaperIsRefused() {
    RecordingPrinter printer(RecordingPrinter::Letter);
    platform::ScriptedPrompter prompter;
    QCOMPARE(PrintLayouts::PrintWhoisAnswer(printer, prompter, QStringLiteral("   ")),
             PrintLayouts::AnswerOutcome::NothingToPrint);
    QCOMPARE(prompter.Texts(), QStringList{"There is nothing to print!"});
    QCOMPARE(prompter.Messages().first().title, "Printing");
    QCOMPARE(prompter.Messages().first().icon, platform::Prompter::Icon::Information);
    // The refusal comes before anything reaches the printer: no title is recorded and no document
    // is ended.
    QCOMPARE(printer.DocumentsEnded(), 0);
    QVERIFY(printer.Texts().isEmpty());
}

void TestFileCommands::printCommandEnds_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("dialogAccepted");
    // With -1 no text fails. Any other value makes the printer stop partway, which must end in an
    // aborted document and not an ended one.
    QTest::addColumn<int>("failAtText");
    QTest::addColumn<bool>("busyBefore");
    QTest::addColumn<int>("ended");
    QTest::addColumn<int>("aborted");
    const int list = FileCommands::DomainSearchTab;
    const int whois = FileCommands::WhoisLookupTab;
    QTest::newRow("list printed") << list << true << -1 << false << 1 << 0;
    // A run that holds the list does not stop it from being printed. The whois answer is treated
    // differently: whoisPrintRefusedWhileBusy expects a beep for it.
    QTest::newRow("list printed during a run") << list << true << -1 << true << 1 << 0;
    QTest::newRow("list, IP tab") << int(FileCommands::IpLookupTab) << true << -1 << false << 1 << 0;
    // A cancelled dialog leaves both counts at 0, since no document was started that would need
    // ending or aborting.
    QTest::newRow("list, dialog cancelled") << list << false << -1 << false << 0 << 0;
    QTest::newRow("list, printer fails") << list << true << 3 << false << 0 << 1;
    QTest::newRow("list, printer fails during a run") << list << true << 3 << true << 0 << 1;
    QTest::newRow("whois printed") << whois << true << -1 << false << 1 << 0;
    QTest::newRow("whois, dialog cancelled") << whois << false << -1 << false << 0 << 0;
    QTest::newRow("whois, printer fails") << whois << true << 1 << false << 0 << 1;
}

void TestFileCommands::printCommandEnds() {
    QFETCH(int, tab);
    QFETCH(bool, dialogAccepted);
    QFETCH(int, failAtText);
    QFETCH(bool, busyBefore);
    Files f;
    f.kit.search.Model().AddRows({row("a.com", "Yes"), row("b.com", "No")}, true);
    f.tab = tab;
    // The lines end in CR CR LF. Each such group has to count as one line end, or empty lines
    // would spread the printed answer out.
    f.whois = "Domain Name: A.COM\r\r\nRegistrar: X\r\r\n";
    f.printer.ScriptDialog({dialogAccepted});
    f.printer.FailAtText(failAtText);
    // Set just before the command, so the later comparison shows whether PrintShown restores the
    // earlier value or simply clears it. The rows with true would fail if it were cleared.
    f.kit.shared.ListBusy = busyBefore;
    f.files.PrintShown();

    QCOMPARE(f.printer.DialogsShown(), 1);
    QTEST(f.printer.DocumentsEnded(), "ended");
    QTEST(f.printer.DocumentsAborted(), "aborted");
    // The list is given back as it was found; a printer that fails says why, under
    // the printing title, and is no program error.
    QCOMPARE(f.kit.shared.ListBusy, busyBefore);
    QVERIFY(f.kit.errors.calls.isEmpty());
    const bool failed = f.printer.DocumentsAborted() > 0;
    QCOMPARE(f.kit.prompter.Texts(), failed ? QStringList{"The printer stopped."} : QStringList{});
    if (failed)
        QCOMPARE(f.kit.prompter.Messages().first().title, "Printing");
    if (tab == FileCommands::WhoisLookupTab) {
        // The button goes off and comes back on in all three whois rows: printed, cancelled and
        // failed. A way out that skipped the second step would leave the search disabled.
        QCOMPARE(f.searchEnabledSeen, (QList<bool>{false, true}));
        if (f.printer.DocumentsEnded())
            QCOMPARE(f.printer.TextsOnPage(1),
                     (QStringList{"Domain Search Results", "Domain Name: A.COM", "Registrar: X"}));
    } else {
        QVERIFY(f.searchEnabledSeen.isEmpty());
        // mid(3) skips the title and the two column heads, which the table layout puts before the
        // rows on Letter paper.
        if (f.printer.DocumentsEnded())
            QCOMPARE(f.printer.TextsOnPage(1).mid(3), (QStringList{"a.com", "Yes", "b.com", "No"}));
    }
}

void TestFileCommands::whoisPrintRefusedWhileBusy() {
    // Each pass blocks the command in one way only: first a busy list with the button on, then a
    // free list with the button off. A new Files per pass starts the beep count at 0 again.
    for (const bool busy : {true, false}) {
        Files f;
        f.tab = FileCommands::WhoisLookupTab;
        f.whois = "answer";
        f.kit.shared.ListBusy = busy;
        f.searchEnabled = busy; // busy list, or the button is off: both only beep
        f.files.PrintShown();
        QCOMPARE(f.kit.beeps, 1);
        QCOMPARE(f.printer.DialogsShown(), 0);
        QCOMPARE(f.kit.shared.ListBusy, busy);
        QVERIFY(f.searchEnabledSeen.isEmpty());
    }
}

void TestFileCommands::printerLinesFollowLineEnds_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("CR LF") << "a\r\nb" << QStringList{"a", "b"};
    // CR CR LF is one line end, not two or three. The text after the last line end counts as a
    // line even when empty, which gives the third entry.
    QTest::newRow("CR CR LF of a lookup") << "a\r\r\nb\r\r\n" << QStringList{"a", "b", ""};
    QTest::newRow("LF") << "a\n\nb" << QStringList{"a", "", "b"};
    QTest::newRow("lone CR") << "a\rb" << QStringList{"a", "b"};
    // Empty text is still one line, so printing it moves down by one line height.
    QTest::newRow("nothing") << "" << QStringList{""};
}

void TestFileCommands::printerLinesFollowLineEnds() {
    QFETCH(QString, text);
    QTEST(platform::TwipsPrinter::Lines(text), "lines");
    RecordingPrinter printer;
    printer.Print(text);
    QFETCH(QStringList, lines);
    // Print moves down once per line, the last one included: "a\r\nb" ends two line heights down,
    // back at x = 0.
    QCOMPARE(printer.CurrentY(), int(lines.size()) * RecordingPrinter::LineHeightOf(printer.Font()));
    QCOMPARE(printer.CurrentX(), 0);
}

void TestFileCommands::exportOfTheList_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("busyBefore");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("beeps");
    // The procedure name expected in the error record, or empty when no error may be recorded.
    QTest::addColumn<QString>("error");
    QTest::newRow("written") << 2 << false << "out.tl" << 0 << "";
    QTest::newRow("written during a run") << 2 << true << "out.tl" << 0 << "";
    QTest::newRow("empty list beeps") << 0 << false << "out.tl" << 1 << "";
    QTest::newRow("empty list during a run beeps") << 0 << true << "out.tl" << 1 << "";
    // The folder does not exist inside the fresh temporary directory, so the file cannot be
    // created. This is recorded as an error and does not beep; the beep is kept for an empty list.
    QTest::newRow("folder missing") << 2 << false << "no/such/out.tl" << 0 << "mnuFileExport1_Click()";
    QTest::newRow("folder missing during a run")
        << 2 << true << "no/such/out.tl" << 0 << "mnuFileExport1_Click()";
}

void TestFileCommands::exportOfTheList() {
    QFETCH(int, rows);
    QFETCH(bool, busyBefore);
    QFETCH(QString, file);
    QTemporaryDir dir;
    Files f;
    f.kit.search.Model().AddRows(numberedRows(rows), true);
    f.kit.shared.ListBusy = busyBefore;
    const QString path = dir.filePath(file);
    f.dialogs.Script({path});
    f.files.ExportShown();

    QCOMPARE(f.kit.shared.ListBusy, busyBefore);
    QTEST(f.kit.beeps, "beeps");
    QFETCH(QString, error);
    QCOMPARE(f.kit.errors.calls.size(), error.isEmpty() ? 0 : 1);
    if (!error.isEmpty()) {
        QCOMPARE(f.kit.errors.calls.first().procName, error);
        QCOMPARE(f.kit.errors.calls.first().extraInfo, QString());
    }
    QFile written(path);
    // A file may exist only if there were rows and no error, so an empty list must not leave an
    // empty file behind.
    QCOMPARE(written.exists(), rows > 0 && error.isEmpty());
    // Where no file is expected the open fails and the content check is skipped; the check above
    // covers those rows. The file is read without text mode, so its line ends are compared byte
    // for byte.
    if (written.open(QIODevice::ReadOnly))
        QCOMPARE(written.readAll(), SearchFile::Text(f.kit.search.Model()));
}

void TestFileCommands::answerFileText_data() {
    QTest::addColumn<QByteArray>("box");
    QTest::addColumn<QByteArray>("file");
    // Each line, as in the printer's line test, is written with CR LF after it. The box splits
    // into "a", "b" and an empty last line, hence the two line ends at the bottom.
    QTest::newRow("CR CR LF of a lookup") << QByteArray("a\r\r\nb\r\r\n") << QByteArray("a\r\nb\r\n\r\n");
    QTest::newRow("CR LF") << QByteArray("a\r\nb") << QByteArray("a\r\nb\r\n");
    QTest::newRow("empty box") << QByteArray() << QByteArray("\r\n");
    // The byte FC must come out as it went in; a pass through UTF-8 would turn it into two bytes.
    QTest::newRow("8-bit bytes kept") << QByteArray("M\xFCnchen") << QByteArray("M\xFCnchen\r\n");
}

void TestFileCommands::answerFileText() {
    QFETCH(QByteArray, box);
    QTEST(FileCommands::AnswerFileText(box), "file");
}

// Runs without a GUI application. The class with Q_OBJECT is defined in this .cpp, so the moc file
// has to be included after it.
QTEST_GUILESS_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
