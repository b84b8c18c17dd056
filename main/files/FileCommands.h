#pragma once

#include "main/files/CommonDialog.h"
#include "main/files/LastFolder.h"
#include "main/status/GeneralError.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

class DomainSearch;
class GeneralErrorHandler;
class StatusLog;
struct SharedState;
namespace platform {
class FileDialogs;
class Printer;
class Prompter;
} // namespace platform

// A search or answer file that cannot be read or written, numbered as the program
// reports its file errors.
class FileError final : public std::runtime_error {
public:
    explicit FileError(ProgramError error)
        : std::runtime_error(error.description.toStdString()), m_error(std::move(error)) {}
    const ProgramError &Error() const { return m_error; }

private:
    ProgramError m_error;
};

// What the window lends the File menu.
struct FileServices {
    SharedState &shared;
    StatusLog &log;
    GeneralErrorHandler &errors;
    platform::Prompter &prompter;
    platform::FileDialogs &dialogs;
    platform::Printer &printer;
    std::function<void()> beep;
    // A printer that writes a PDF file at the path (Export as PDF).
    std::function<std::unique_ptr<platform::Printer>(const QString &path)> pdfPrinter;
    // The dialogs open at the folder last used, kept with the settings (LastFolder).
    bool rememberFolder = false;
};

// What the File menu reads and changes on the three tabs.
struct FileSources {
    DomainSearch &search;
    std::function<int()> shownTab;
    std::function<QByteArray()> whoisAnswer; // txtResult's bytes
    std::function<QByteArray()> ipAnswer;    // txtResult2's bytes
    std::function<bool()> whoisSearchEnabled;
    std::function<void(bool)> setWhoisSearchEnabled;
};

// The File menu without widgets: search files out and in, New Search, the answer
// text out, and the two printouts, on a printer or into a PDF file. Export and
// printing keep a running search going: they hold ListBusy while they read the list
// and give it back as they found it. Nothing is discarded unasked: New Search asks
// before it empties a list that holds rows, and Import reads its file before it runs
// New Search, so a file that cannot be read leaves the list as it was.
class FileCommands {
public:
    enum Tab { DomainSearchTab = 0, WhoisLookupTab = 1, IpLookupTab = 2 };

    FileCommands(FileServices services, FileSources sources);

    void ExportShown();      // the list on Domain Search, else the shown answer
    void ExportSearchList(); // the search list to a search file
    void ImportSearch();     // asks for a search file and adds its rows
    void NewSearch();        // empties the list, asking first when it holds rows
    void PrintShown();       // the answer on Whois Lookup, else the search list
    void ExportShownAsPdf(); // what Print prints, into a PDF file
    void PrintWhois();

    // Adds the rows of a search file to the list. A file that cannot be read is
    // named in a message with the reason, and the list stays as it was; false then.
    bool ImportSearchFile(const QString &path);

    // The message for a search file that cannot be read.
    static QString UnreadableSearchFileText(const QString &path, const QString &reason);
    static QString NewSearchQuestion(qint32 rows);
    static QString ImportQuestion(qint32 rows);

    // The answer box's text as a file holds it: each line end the box keeps as one
    // CR LF, the bytes otherwise as received, CR LF at the end.
    static QByteArray AnswerFileText(const QByteArray &box);

    CommonDialog &CommonDialog1() { return m_commonDialog1; }
    CommonDialog &cdlWhois() { return m_cdlWhois; }
    CommonDialog &cdlPdf() { return m_cdlPdf; }

private:
    // Shows the printer's dialog (or the PDF file's) and gives the printer to draw
    // on; null when the user cancelled.
    using PrinterChoice = std::function<platform::Printer *()>;

    void printSearchList(const PrinterChoice &choose);
    void printWhois(const PrinterChoice &choose);
    PrinterChoice systemPrinter();
    void exportAnswer();
    // Empties the list as New Search does, after asking when it holds rows; false
    // when the user kept them (or a search run holds the list).
    bool emptyListAfterAsking(const QString &question);
    void guarded(const QString &procName, const std::function<void()> &work);
    LastFolder *folderMemory() { return m_services.rememberFolder ? &m_lastFolder : nullptr; }

    FileServices m_services;
    FileSources m_sources;
    LastFolder m_lastFolder;
    CommonDialog m_commonDialog1;
    CommonDialog m_cdlWhois;
    CommonDialog m_cdlPdf;
    std::unique_ptr<platform::Printer> m_pdfPrinter; // while a PDF file is written
};
