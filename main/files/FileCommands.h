#pragma once

#include "main/files/CommonDialog.h"
#include "main/status/GeneralError.h"

#include <QByteArray>
#include <QString>

#include <functional>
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
// text out, and the two printouts. Export and printing keep a running search going:
// they hold ListBusy while they read the list and give it back as they found it.
class FileCommands {
public:
    enum Tab { DomainSearchTab = 0, WhoisLookupTab = 1, IpLookupTab = 2 };

    FileCommands(FileServices services, FileSources sources);

    void mnuFileExport_Click();  // the list on Domain Search, else the shown answer
    void mnuFileExport1_Click(); // the search list to a search file
    void mnuFileImport_Click();
    void mnuFileNew_Click();
    void mnuFilePrint_Click(); // the answer on Whois Lookup, else the search list
    void PrintWhois();

    // Adds the rows of a search file to the list; throws FileError when it cannot
    // be read.
    void ImportSearchFile(const QString &path);

    // The answer box's text as a file holds it: each line end the box keeps as one
    // CR LF, the bytes otherwise as received, CR LF at the end.
    static QByteArray AnswerFileText(const QByteArray &box);

    CommonDialog &CommonDialog1() { return m_commonDialog1; }
    CommonDialog &cdlWhois() { return m_cdlWhois; }

private:
    void printSearchList();
    void exportAnswer();
    void guarded(const QString &procName, const std::function<void()> &work);

    FileServices m_services;
    FileSources m_sources;
    CommonDialog m_commonDialog1;
    CommonDialog m_cdlWhois;
};
