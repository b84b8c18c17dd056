/*
 * Prints search lists and WHOIS answers to PDF, by calling the layouts directly and by running the
 * command line, and compares the words of each page with a second run of the same layout on a
 * recording printer. foreseeing() gives that recorder the paper's size and line heights measured
 * on the PDF printer, so both runs should break their pages at the same places. pdfPages() and
 * expectedPages() reduce the two to lists of words, because the blanks pdftotext writes depend on
 * positions and not on the printed text. The tests share one temporary folder, where each has its
 * own file names.
 */
#include "main/batch/SearchFile.h"
#include "main/files/PrintLayouts.h"
#include "main/lookup/AnswerText.h"
#include "platform/PaintPrinter.h"
#include "platform/RecordingPrinter.h"
#include "platform/ScriptedPrompter.h"
#include "tests/support/CliRun.h"
#include "tests/support/FakeWhoisServer.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using platform::PdfPrinter;
using platform::PrinterFont;
using platform::RecordingPrinter;

// Printouts written to PDF and read back with pdftotext: every text the layout
// places is there, in order, on the page the layout puts it on. The pages the layout
// should give come from the recording printer run with the PDF's own line heights.
namespace {

// A table with one server, which sends .de lookups to whois.denic.de. cliWhoisPdf() writes it into
// the data folder and plays that server.
const QByteArray kTable = "#1\r\nde\twhois.denic.de\tStatus: free\thttps://r.test/%{DOMAIN}\r\n";

// The height the PDF printer gives a line of each font.
int pdfLineHeight(const QPageSize &paper, const PrinterFont &font) {
    // Prints one empty line on a new document and takes the position reached as the height. The
    // document is then aborted, as the measurement is all that is wanted from it.
    QTemporaryDir dir;
    PdfPrinter printer(dir.filePath(QStringLiteral("probe.pdf")), paper);
    printer.SetFont(font);
    printer.Print(QString());
    const int height = printer.CurrentY();
    printer.AbortDoc();
    return height;
}

// The page size is given in twentieths of a point: Letter, 612 by 792 points, becomes 12240 by
// 15840.
RecordingPrinter foreseeing(const QPageSize &paper) {
    const QSizeF points = paper.size(QPageSize::Point);
    RecordingPrinter printer({int(std::lround(points.width() * 20)), int(std::lround(points.height() * 20))});
    // The heights are cached so that each font is probed once and not for each line printed. The
    // cache is shared because the callback holding it leaves this function together with the
    // returned printer.
    auto known = std::make_shared<QHash<QString, int>>();
    printer.SetLineHeights([paper, known](const PrinterFont &font) {
        // Two fonts equal in name, size and weight get the same height. Any further attribute that
        // changes the line height would have to join this key.
        const QString key = QStringLiteral("%1/%2/%3").arg(font.name).arg(font.size).arg(font.bold);
        if (!known->contains(key))
            known->insert(key, pdfLineHeight(paper, font));
        return known->value(key);
    });
    return printer;
}

// Runs of blanks, line ends and form feeds all count as one separator, so "  a \n b" gives {a, b}.
QStringList words(const QString &text) {
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// The words of each page the recording printer holds.
QList<QStringList> expectedPages(const RecordingPrinter &printer) {
    // Texts are joined with a blank so that neighbouring ones do not merge into one word. A page
    // without text still adds an empty list, which keeps the page numbers in step with the PDF.
    QList<QStringList> pages;
    for (int page = 1; page <= printer.Pages(); ++page)
        pages.append(words(printer.TextsOnPage(page).join(QLatin1Char(' '))));
    return pages;
}

// The words of each page of a PDF file.
QList<QStringList> pdfPages(const QString &path) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // The failure comes back as a page of its own, so the comparison in the test fails with a
    // readable reason.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {{QStringLiteral("<pdftotext failed>")}};
    // pdftotext ends each page with a form feed, so "A\fB\f" splits into A, B and an empty rest.
    // One such rest is dropped; blank pages before it stay and count as pages.
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && words(pages.last()).isEmpty())
        pages.removeLast();
    QList<QStringList> result;
    for (const QString &page : pages)
        result.append(words(page));
    return result;
}

// stderr without the note Qt writes where no XDG runtime folder is set.
QByteArray ownMessages(const QByteArray &err) {
    QByteArray kept;
    for (const QByteArray &line : err.split('\n'))
        if (!line.isEmpty() && !line.startsWith("QStandardPaths: "))
            kept += line + '\n';
    return kept;
}

// On paper narrower than the answer's lines the printable area cuts them: each page
// holds at least the first word of each of its lines, in order.
bool holdsLineStarts(const QList<QStringList> &pdf, const RecordingPrinter &printer) {
    // With equal page counts, pdf.at(page - 1) below is within range; the printer counts pages
    // from 1, the list from 0.
    if (pdf.size() != printer.Pages())
        return false;
    for (int page = 1; page <= printer.Pages(); ++page) {
        // The search goes on behind the last match. Two lines that both begin with "Domain:"
        // therefore need two such words on the page, and lines in the wrong order are found out.
        qsizetype at = 0;
        for (const QString &line : printer.TextsOnPage(page)) {
            const QStringList lineWords = words(line);
            if (lineWords.isEmpty())
                continue;
            at = pdf.at(page - 1).indexOf(lineWords.first(), at);
            if (at < 0)
                return false;
            ++at;
        }
    }
    return true;
}

// Availability goes round in fours: rows 0 to 3 are Yes, No, Invalid and empty, and row 4 is Yes
// again. A row without availability counts as unsearched and gets no sub-items.
QList<SearchRow> rows(int count) {
    QList<SearchRow> list;
    const QStringList results{"Yes", "No", "Invalid", ""};
    for (int i = 0; i < count; ++i) {
        SearchRow r;
        r.text = QStringLiteral("name%1.com").arg(i, 3, 10, QLatin1Char('0'));
        r.available = results.at(i % results.size());
        r.hasSubItems = !r.available.isEmpty();
        list.append(r);
    }
    return list;
}

// Goes through the model and SearchFile, so the file has the format the program itself writes.
QByteArray searchFileOf(const QList<SearchRow> &list) {
    SearchListModel model;
    model.AddRows(list, true);
    return SearchFile::Text(model);
}

bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    // The file closes when the function returns, so the bytes are on disk before the caller starts
    // a program that reads them.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readAll(const QString &path) {
    QFile file(path);
    // A missing file gives an empty array, just as an empty one does.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The list as the window prints it, foreseen on the recording printer.
QList<QStringList> foreseenList(const QPageSize &paper, const QList<SearchRow> &list) {
    // Must make the same layout calls as the printing it foresees, down to AddRows() and its flag,
    // or the pages drift apart.
    RecordingPrinter printer = foreseeing(paper);
    SearchListModel model;
    model.AddRows(list, true);
    PrintLayouts::PrintSearchList(printer, model);
    printer.EndDoc();
    return expectedPages(printer);
}

QList<QStringList> foreseenAnswer(const QPageSize &paper, const QString &answer) {
    RecordingPrinter printer = foreseeing(paper);
    platform::ScriptedPrompter prompter;
    // PrintWhoisAnswer() finishes the document itself, so no EndDoc() follows here or in
    // answerInProcess(), unlike with PrintSearchList().
    PrintLayouts::PrintWhoisAnswer(printer, prompter, answer);
    return expectedPages(printer);
}

} // namespace

class TestPrintPdf : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void listInProcess_data();
    void listInProcess();
    void answerInProcess();
    void cliPrint_data();
    void cliPrint();
    void cliPrintFailures_data();
    void cliPrintFailures();
    void cliWhoisPdf_data();
    void cliWhoisPdf();

private:
    QTemporaryDir m_dir;
};

void TestPrintPdf::initTestCase() {
    QVERIFY(m_dir.isValid());
    // Checked once up front: when this fails, QtTest skips the remaining tests, and one clear
    // message takes the place of many failed comparisons.
    QVERIFY2(QProcess::execute(QStringLiteral("pdftotext"), {QStringLiteral("-v")}) == 0,
             "pdftotext (poppler-utils) is needed");
}

void TestPrintPdf::listInProcess_data() {
    QTest::addColumn<QPageSize>("paper");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("minPages");
    QTest::newRow("letter: table over three pages") << QPageSize(QPageSize::Letter) << 120 << 3;
    QTest::newRow("A4: lines over several pages") << QPageSize(QPageSize::A4) << 60 << 3;
    QTest::newRow("letter: empty list") << QPageSize(QPageSize::Letter) << 0 << 1;
}

void TestPrintPdf::listInProcess() {
    QFETCH(QPageSize, paper);
    QFETCH(int, count);
    const QString path = m_dir.filePath(QStringLiteral("list.pdf"));
    PdfPrinter printer(path, paper);
    SearchListModel model;
    model.AddRows(rows(count), true);
    PrintLayouts::PrintSearchList(printer, model);
    // The document has to be ended before pdftotext can read the finished file.
    printer.EndDoc();

    const QList<QStringList> expected = foreseenList(paper, rows(count));
    QFETCH(int, minPages);
    // Without a minimum, the comparison would still pass if the rows no longer filled several
    // pages, and page breaks would go untested.
    QVERIFY(expected.size() >= minPages);
    QCOMPARE(pdfPages(path), expected);
    // Nothing is left beside the file.
    QCOMPARE(QDir(m_dir.path()).entryList({"*.part"}, QDir::Files), QStringList{});
}

void TestPrintPdf::answerInProcess() {
    // Four copies of the answer make it long enough to break across pages, which the check for at
    // least two pages below confirms.
    const QString answer =
        ResultBoxText(FakeWhoisServer::ReadFixture("lookup/denic-registered.txt").repeated(4));
    const QString path = m_dir.filePath(QStringLiteral("answer.pdf"));
    PdfPrinter printer(path, QPageSize(QPageSize::Letter));
    platform::ScriptedPrompter prompter;
    QCOMPARE(PrintLayouts::PrintWhoisAnswer(printer, prompter, answer), PrintLayouts::AnswerOutcome::Printed);
    const QList<QStringList> expected = foreseenAnswer(QPageSize(QPageSize::Letter), answer);
    QVERIFY(expected.size() >= 2);
    QCOMPARE(pdfPages(path), expected);
}

void TestPrintPdf::cliPrint_data() {
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QPageSize>("size");
    QTest::newRow("letter") << "letter" << QPageSize(QPageSize::Letter);
    QTest::newRow("a4") << "A4" << QPageSize(QPageSize::A4);
}

void TestPrintPdf::cliPrint() {
    QFETCH(QString, paper);
    QFETCH(QPageSize, size);
    const QString in = m_dir.filePath(QStringLiteral("cli.tl"));
    const QString out = m_dir.filePath(QStringLiteral("cli-%1.pdf").arg(paper));
    QVERIFY(writeFile(in, searchFileOf(rows(70))));
    const CliRun run = RunCli({"print", "--in", in, "--pdf", out, "--paper", paper});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(ownMessages(run.err), QByteArray());
    // The file's rows as a search file gives them back: unsearched rows without
    // availability.
    QList<SearchRow> back = SearchFile::Parse(searchFileOf(rows(70)));
    QCOMPARE(pdfPages(out), foreseenList(size, back));
}

// Arguments that start with @ stand for paths which cliPrintFailures() fills in. The rows expect
// status 2 for wrong arguments and 1 for files that cannot be read or written.
void TestPrintPdf::cliPrintFailures_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("no --in") << QStringList{"print", "--pdf", "@out"} << 2
                             << "--in and --pdf are both needed";
    QTest::newRow("no --pdf") << QStringList{"print", "--in", "@in"} << 2 << "--in and --pdf are both needed";
    QTest::newRow("unknown paper") << QStringList{"print", "--in",    "@in",   "--pdf",
                                                  "@out",  "--paper", "napkin"}
                                   << 2 << "unknown paper 'napkin'";
    QTest::newRow("missing search file")
        << QStringList{"print", "--in", "@missing", "--pdf", "@out"} << 1 << "cannot read";
    QTest::newRow("unwritable PDF") << QStringList{"print", "--in", "@in", "--pdf", "@nofolder"} << 1
                                    << "Cannot write";
}

void TestPrintPdf::cliPrintFailures() {
    QFETCH(QStringList, arguments);
    const QString in = m_dir.filePath(QStringLiteral("fail.tl"));
    const QString out = m_dir.filePath(QStringLiteral("fail.pdf"));
    // The search file is valid, so a row fails for the reason it names and not because of its
    // input.
    QVERIFY(writeFile(in, "a.com\r\nYes\r\n"));
    QVERIFY(writeFile(out, "an older printout"));
    // Changes the fetched copy in place; arguments without a placeholder, such as the options,
    // pass through as they are.
    for (QString &argument : arguments) {
        if (argument == QLatin1String("@in"))
            argument = in;
        else if (argument == QLatin1String("@out"))
            argument = out;
        else if (argument == QLatin1String("@missing"))
            argument = m_dir.filePath(QStringLiteral("missing.tl"));
        else if (argument == QLatin1String("@nofolder"))
            argument = m_dir.filePath(QStringLiteral("no/such/folder/out.pdf"));
    }
    const CliRun run = RunCli(arguments);
    QTEST(run.exitCode, "status");
    QFETCH(QString, message);
    QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
    // A failed printout leaves the file that was there whole.
    QCOMPARE(readAll(out), QByteArray("an older printout"));
}

// The tool should remark on paper less than 7 inches wide: Letter measures 8.5 inches, A5 about
// 5.8.
void TestPrintPdf::cliWhoisPdf_data() {
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QPageSize>("size");
    QTest::addColumn<bool>("asked");
    QTest::newRow("letter") << "letter" << QPageSize(QPageSize::Letter) << false;
    QTest::newRow("a5 asks and prints") << "a5" << QPageSize(QPageSize::A5) << true;
}

void TestPrintPdf::cliWhoisPdf() {
    FakeWhoisServer denic;
    QVERIFY(denic.Listen(QHostAddress(QStringLiteral("127.0.0.10")), 43));
    const QByteArray answer = FakeWhoisServer::ReadFixture("lookup/denic-registered.txt");
    // A default answer serves any query, which is why a lookup of example.de shows google.de
    // below.
    denic.SetDefaultAnswer({answer});
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("domains42.tlr")), kTable));

    QFETCH(QString, paper);
    QFETCH(QPageSize, size);
    const QString out = m_dir.filePath(QStringLiteral("whois-%1.pdf").arg(paper));
    const CliRun run =
        RunCli({"whois", "--data-dir", m_dir.path(), "--pdf", out, "--paper", paper, "example", ".de"});
    QCOMPARE(run.exitCode, 0);
    // The answer still goes to stdout, as the box shows it; the PDF holds the same.
    QVERIFY(run.out.contains("Domain: google.de"));
    QFETCH(bool, asked);
    QCOMPARE(run.err.contains("Printing on paper smaller than 7 inches wide"), asked);
    // The expected pages are laid out from what the tool wrote to stdout, so the test also ties
    // the two outputs to each other.
    RecordingPrinter foreseen = foreseeing(size);
    platform::ScriptedPrompter prompter;
    PrintLayouts::PrintWhoisAnswer(foreseen, prompter, QString::fromUtf8(run.out));
    // On A5 the long lines are cut at the edge and words are lost, so just the line starts can be
    // compared; Letter allows the full comparison.
    if (asked)
        QVERIFY(holdsLineStarts(pdfPages(out), foreseen));
    else
        QCOMPARE(pdfPages(out), expectedPages(foreseen));
}

// Unlike the guiless main, this one creates a GUI application object, which Qt's fonts need.
QTEST_MAIN(TestPrintPdf)
#include "tst_print_pdf.moc"
