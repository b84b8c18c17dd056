/*
 * Carries out the File menu's commands through services and callbacks handed in, without touching
 * a widget. Exports and printouts ask for their file or printer first, and then read the list or
 * the answer and write or draw it. Work run through guarded has its exceptions turned into
 * messages and the search's change notice sent afterwards. Scope objects restore ListBusy, the
 * Search button and an unfinished document on each way out, so early returns and exceptions need
 * no cleanup of their own.
 */
#include "main/files/FileCommands.h"

#include "main/common/ReplaceFileWhole.h"

#include "main/batch/DomainSearch.h"
#include "main/batch/ListErrors.h"
#include "main/batch/SearchFile.h"
#include "main/batch/SearchList.h"
#include "main/common/SharedState.h"
#include "main/files/PrintLayouts.h"
#include "main/lookup/AnswerText.h"
#include "main/status/GeneralError.h"
#include "main/status/StatusLog.h"
#include "platform/Printer.h"

#include <QFile>
#include <QScopeGuard>

namespace {

// Holds ListBusy set and gives it back as it was, so that a search run that set it
// keeps it.
class ListBusyHold {
public:
    explicit ListBusyHold(SharedState &shared) : m_shared(shared), m_was(shared.ListBusy) {
        m_shared.ListBusy = true;
    }
    ~ListBusyHold() { m_shared.ListBusy = m_was; }
    // A copy would put the old value back a second time, perhaps after another holder had set the
    // flag.
    ListBusyHold(const ListBusyHold &) = delete;
    ListBusyHold &operator=(const ListBusyHold &) = delete;

private:
    SharedState &m_shared;
    bool m_was;
};

// Keeps a document open until it is ended; a failure drops what was drawn.
class DocumentHold {
public:
    explicit DocumentHold(platform::Printer &printer) : m_printer(printer) {}
    // An early return or an exception gets here without Ended having been called, and the document
    // is aborted.
    ~DocumentHold() {
        if (!m_ended)
            m_printer.AbortDoc();
    }
    void Ended() { m_ended = true; }
    DocumentHold(const DocumentHold &) = delete;
    DocumentHold &operator=(const DocumentHold &) = delete;

private:
    platform::Printer &m_printer;
    bool m_ended = false;
};

QString sentence(const QString &text) {
    return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
}

QString rowsText(qint32 rows) {
    return rows == 1 ? QStringLiteral("1 name") : QStringLiteral("%1 names").arg(rows);
}

// Throws instead of returning a result, so it has to be called inside guarded, which reports error
// 75 with the path and the reason.
void writeWholeFile(const QString &path, const QByteArray &bytes) {
    QString reason;
    if (!ReplaceFileWhole(path, bytes, &reason))
        throw FileError({75, QStringLiteral("Path/File access error: %1 (%2)").arg(path, reason)});
}

} // namespace

// Member order matters: folderMemory reads m_services and gives the address of m_lastFolder, so
// both are declared ahead of the dialogs. The dialogs keep that address for later use.
FileCommands::FileCommands(FileServices services, FileSources sources)
    : m_services(std::move(services)), m_sources(std::move(sources)),
      m_commonDialog1(m_services.dialogs, folderMemory()), m_cdlWhois(m_services.dialogs, folderMemory()),
      m_cdlPdf(m_services.dialogs, folderMemory()) {
    const int saveFlags = platform::FileDialogs::OverwritePrompt | platform::FileDialogs::HideReadOnly;
    // Just the suffix is set here, because export and import share this dialog and set its title,
    // filter and flags at each use.
    m_commonDialog1.DefaultSuffix = QStringLiteral("tl");
    m_cdlWhois.DialogTitle = QStringLiteral("Export");
    m_cdlWhois.Filter = CommonDialog::TextFilter();
    m_cdlWhois.Flags = saveFlags;
    m_cdlWhois.DefaultSuffix = QStringLiteral("txt");
    m_cdlPdf.DialogTitle = QStringLiteral("Export as PDF");
    m_cdlPdf.Filter = CommonDialog::PdfFilter();
    m_cdlPdf.Flags = saveFlags;
    m_cdlPdf.DefaultSuffix = QStringLiteral("pdf");
}

QString FileCommands::UnreadableSearchFileText(const QString &path, const QString &reason) {
    return QStringLiteral("The search file %1 cannot be opened: %2").arg(path, sentence(reason));
}

QString FileCommands::NewSearchQuestion(qint32 rows) {
    return QStringLiteral("The search list holds %1. Remove them all for a new search?").arg(rowsText(rows));
}

QString FileCommands::ImportQuestion(qint32 rows) {
    return QStringLiteral("The search list holds %1. Remove them before the imported names are added? "
                          "No adds the imported names to them.")
        .arg(rowsText(rows));
}

// The specific handlers must stay ahead of std::exception: FileError derives from it, and the
// general handler would lose the error number it carries. The procedure name goes into the reports
// of GeneralError but not into the printer message.
void FileCommands::guarded(const QString &procName, const std::function<void()> &work) {
    try {
        work();
    } catch (const FileError &failure) {
        m_services.errors.GeneralError(failure.Error(), procName, QString());
    } catch (const platform::PrinterError &failure) {
        // The printer gave up (no printer, a file that cannot be written): what was
        // drawn is dropped and the user is told why.
        m_services.prompter.Tell(failure.Description(), platform::Prompter::Icon::Exclamation,
                                 PrintLayouts::MessageTitle());
    } catch (const std::exception &failure) {
        m_services.errors.GeneralError(ProgramErrorFrom(failure), procName, QString());
    }
    // Reached after success, a cancelled dialog and a reported failure alike, so listeners must
    // expect a notice when nothing has changed.
    m_sources.search.NotifyChanged();
}

// Works in two steps: the box's line ends become "\n", and then each "\n" becomes CR LF. Text that
// is "a\nb" after the first step ends as "a\r\nb\r\n"; the closing CR LF is added even when the
// text already ends in one.
QByteArray FileCommands::AnswerFileText(const QByteArray &box) {
    QByteArray text = NewlinesFromBoxLineEnds(box);
    text.replace('\n', "\r\n");
    return text + "\r\n";
}

void FileCommands::ExportShown() {
    // ExportSearchList brings its own guard; calling it inside another would send the change
    // notice twice.
    if (m_sources.shownTab() == DomainSearchTab) {
        ExportSearchList();
        return;
    }
    guarded(QStringLiteral("mnuFileExport_Click()"), [this] { exportAnswer(); });
}

void FileCommands::exportAnswer() {
    if (!m_cdlWhois.ShowSave())
        return;
    // The tab and its text are read after the dialog closes, so the file gets the answer as it
    // stands then.
    const QByteArray box =
        m_sources.shownTab() == WhoisLookupTab ? m_sources.whoisAnswer() : m_sources.ipAnswer();
    writeWholeFile(m_cdlWhois.FileName, AnswerFileText(box));
}

void FileCommands::ExportSearchList() {
    guarded(QStringLiteral("mnuFileExport1_Click()"), [this] {
        CommonDialog &dialog = m_commonDialog1;
        dialog.DialogTitle = QStringLiteral("Export Search");
        dialog.Filter = CommonDialog::SearchFilter();
        dialog.Flags = platform::FileDialogs::OverwritePrompt | platform::FileDialogs::HideReadOnly;
        if (!dialog.ShowSave())
            return;
        // An empty list is noticed after a name was chosen; it beeps and returns before the file
        // is touched.
        if (m_sources.search.Model().Count() == 0) {
            if (m_services.beep)
                m_services.beep();
            return;
        }
        QByteArray text;
        {
            // The flag is held just while the rows are turned into text and is given back before
            // the file is written.
            const ListBusyHold busy(m_services.shared);
            text = SearchFile::Text(m_sources.search.Model());
        }
        writeWholeFile(dialog.FileName, text);
    });
}

void FileCommands::ImportSearch() {
    guarded(QStringLiteral("mnuFileImport_Click()"), [this] {
        CommonDialog &dialog = m_commonDialog1;
        // The name left by an export would otherwise be offered for import. After a cancelled
        // import the name stays empty.
        dialog.FileName.clear();
        dialog.DialogTitle = QStringLiteral("Import Search");
        dialog.Filter = CommonDialog::SearchFilter();
        dialog.Flags = platform::FileDialogs::HideReadOnly;
        if (!dialog.ShowOpen())
            return;
        QList<SearchRow> rows;
        QString reason;
        if (!SearchFile::Read(dialog.FileName, &rows, &reason)) {
            m_services.prompter.Tell(UnreadableSearchFileText(dialog.FileName, reason),
                                     platform::Prompter::Icon::Exclamation);
            return;
        }
        // As New Search: while a search run holds the list, or when the user keeps
        // its rows, the file's rows are added to them.
        emptyListAfterAsking(ImportQuestion(m_sources.search.Model().Count()));
        m_sources.search.List().ImportRows(std::move(rows));
    });
}

// Unlike ImportSearch this doesn't offer to empty the list first. It also runs outside guarded, so
// it sends the change notice itself, and an exception from reading or adding rows goes on to the
// caller.
bool FileCommands::ImportSearchFile(const QString &path) {
    QList<SearchRow> rows;
    QString reason;
    if (!SearchFile::Read(path, &rows, &reason)) {
        m_services.prompter.Tell(UnreadableSearchFileText(path, reason), platform::Prompter::Icon::Exclamation);
        return false;
    }
    m_sources.search.List().ImportRows(std::move(rows));
    m_sources.search.NotifyChanged();
    return true;
}

void FileCommands::NewSearch() {
    emptyListAfterAsking(NewSearchQuestion(m_sources.search.Model().Count()));
}

// An empty list is cleared without a question, yet the log entry and the reset of the search's
// state still happen and the result is true.
bool FileCommands::emptyListAfterAsking(const QString &question) {
    // Rows that a running search or another list action is using must not vanish under it, so the
    // request ends here without a question.
    if (m_services.shared.ListBusy)
        return false;
    if (m_sources.search.Model().Count() > 0) {
        using platform::Prompter;
        if (m_services.prompter.Ask(question, Prompter::Icon::Question, Prompter::Buttons::YesNo,
                                    Prompter::Answer::No) != Prompter::Answer::Yes)
            return false;
    }
    m_services.log.AddLogEntry(QStringLiteral("New search."));
    DomainSearch &search = m_sources.search;
    search.Model().Clear();
    // An old row index would point into a list that no longer has rows, so the selection is
    // dropped before the actions are worked out from it.
    search.State().selectedRow = -1;
    search.List().ShowActionsForSelectedRow();
    search.State().command4Enabled = false;
    search.State().command2Enabled = false;
    search.NotifyChanged();
    return true;
}

void FileCommands::PrintShown() {
    if (m_sources.shownTab() == WhoisLookupTab) {
        PrintWhois();
        return;
    }
    // PrintWhois guards itself, while printSearchList relies on this guard to report printer
    // failures.
    guarded(QStringLiteral("mnuFilePrint_Click()"), [this] { printSearchList(systemPrinter()); });
}

void FileCommands::PrintWhois() {
    printWhois(systemPrinter());
}

// Returns a function and not a printer, so that the dialog appears when the print routine calls
// it: after that routine's own checks and inside guarded.
FileCommands::PrinterChoice FileCommands::systemPrinter() {
    return [this]() -> platform::Printer * {
        return m_services.printer.ShowPrinterDialog() ? &m_services.printer : nullptr;
    };
}

void FileCommands::ExportShownAsPdf() {
    // The file is chosen where Print shows the printer dialog; the document is laid
    // out as Print lays it out.
    const PrinterChoice pdfFile = [this]() -> platform::Printer * {
        // Null stands for a cancelled dialog and for a missing PDF service alike, and the print
        // routines then return without drawing. The choice hands out a plain pointer, so
        // m_pdfPrinter owns the object.
        if (!m_services.pdfPrinter || !m_cdlPdf.ShowSave())
            return nullptr;
        m_pdfPrinter = m_services.pdfPrinter(m_cdlPdf.FileName);
        return m_pdfPrinter.get();
    };
    // The printer must outlive the print routine, whose DocumentHold may still abort on it, so it
    // is released when this function ends.
    const auto release = qScopeGuard([this] { m_pdfPrinter.reset(); });
    if (m_sources.shownTab() == WhoisLookupTab)
        printWhois(pdfFile);
    else
        guarded(QStringLiteral("mnuFileExportPdf_Click()"), [&] { printSearchList(pdfFile); });
}

// The list is marked busy after the printer has been chosen, so a dialog left open doesn't hold
// it.
void FileCommands::printSearchList(const PrinterChoice &choose) {
    platform::Printer *printer = choose();
    if (!printer)
        return;
    const ListBusyHold busy(m_services.shared);
    DocumentHold document(*printer);
    PrintLayouts::PrintSearchList(*printer, m_sources.search.Model());
    // Ended follows EndDoc, so a failure while the document is being finished still aborts it.
    printer->EndDoc();
    document.Ended();
}

void FileCommands::printWhois(const PrinterChoice &choose) {
    // Refuses with a beep before any dialog is shown. As printing goes on just when the button was
    // enabled, setting it to true at the end restores what was there.
    if (!m_sources.whoisSearchEnabled() || m_services.shared.ListBusy) {
        if (m_services.beep)
            m_services.beep();
        return;
    }
    guarded(QStringLiteral("mnuFilePrint_Click()"), [this, &choose] {
        // However it ends, the list and the Search button are given back before a
        // failure is reported.
        const ListBusyHold busy(m_services.shared);
        m_sources.setWhoisSearchEnabled(false);
        const auto enableAgain = qScopeGuard([this] { m_sources.setWhoisSearchEnabled(true); });
        platform::Printer *printer = choose();
        if (!printer)
            return;
        DocumentHold document(*printer);
        const auto outcome = PrintLayouts::PrintWhoisAnswer(*printer, m_services.prompter,
                                                            ResultBoxText(m_sources.whoisAnswer()));
        // No EndDoc is called here, unlike for the list: Printed is taken to mean that the layout
        // has finished the document. With another outcome the hold aborts it.
        if (outcome == PrintLayouts::AnswerOutcome::Printed)
            document.Ended();
    });
}
