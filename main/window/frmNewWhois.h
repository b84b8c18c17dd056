#pragma once

#include "main/common/ServerSettings.h"
#include "main/common/Settings.h"
#include "main/common/SharedState.h"
#include "main/lookup/ExtensionTable.h"
#include "main/status/GeneralError.h"
#include "main/status/ReportingErrorHandler.h"
#include "main/status/StatusLog.h"
#include "main/window/CommandLine.h"
#include "main/window/MainMenu.h"
#include "platform/BusyCursor.h"
#include "platform/Paths.h"

#include <memory>

#include <QMainWindow>
#include <QPointer>

#include <functional>

namespace platform {
class FileDialogs;
class Printer;
class Prompter;
class Shell;
} // namespace platform

// The main window: the three tab pages, the menu bar, the tab and focus rules,
// startup, the command line and the way the program ends. Each page owns its
// controls and their binding to its subsystem's engine.
class DomainLookup;
class DomainSearch;
class DomainSearchPage;
class FileCommands;
class frmStatus;
class IpLookup;
class IpLookupPage;
class QTabWidget;
class WhoisLookupPage;
class VendorServices;
class HelpMenu;
class frmAddrscope;
class QAbstractButton;
class QPushButton;
class QKeyEvent;

class frmNewWhois final : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int DomainSearchTab = 0;
    static constexpr int WhoisLookupTab = 1;
    static constexpr int IpLookupTab = 2;
    // The client area the window is designed for, in twips: its first and smallest size.
    static constexpr int WidthTwips = 9000;
    static constexpr int HeightTwips = 5700;

    struct Setup {
        platform::Paths paths;
        platform::Prompter *prompter = nullptr;
        platform::Shell *shell = nullptr;
        ServerSettings servers;
        // Where settings and histories are kept; none: nothing is restored or saved.
        const Settings *settings = nullptr;
        // Whether another copy of the program runs for this user.
        std::function<bool()> anotherCopyRunning = [] { return false; };
        // Ends the program at once; no further window events run.
        std::function<void()> endProgram;
        // The File menu's dialogs and printer; none: the desktop's dialogs and printers.
        platform::FileDialogs *fileDialogs = nullptr;
        platform::Printer *printer = nullptr;
        // Whether the load step starts the fetches from the vendor web server.
        bool startVendorFetches = true;
    };

    // Runs the initialisation and load steps: the extension table, the choosers,
    // the status log's first line and the window's size.
    explicit frmNewWhois(Setup setup);
    ~frmNewWhois() override;

    // Acts on the command line and asks about another running copy. Returns false
    // when the program ended instead of showing its window.
    bool Start(const QString &commandLine);
    // A command line a later start of the program handed over: acted on as at start,
    // with the window brought to the front.
    void TakeCommandLine(const QString &commandLine);

    void AddLogEntry(const QString &text);
    // Tells the user of a failure nobody expected and offers to report it.
    void GeneralError(const ProgramError &error, const QString &procName, const QString &extraInfo);

    // What the window is made of: its tab control and pages, its menus and the
    // bindings behind them, and the windows it opens.
    QTabWidget *SSTab1() const { return m_tabControl; }
    DomainSearchPage &SearchPage() const { return *m_searchPage; }
    WhoisLookupPage &WhoisPage() const { return *m_whoisPage; }
    IpLookupPage &IpPage() const { return *m_ipPage; }
    const MainMenu &Menu() const { return m_menu; }
    FileCommands &Files() { return *m_files; }
    VendorServices &Vendor() { return *m_vendor; }
    HelpMenu &Help() { return *m_help; }
    frmStatus &StatusWindow() { return *m_status; }
    frmAddrscope *AddrscopeWindow() const; // the open finder window, or nullptr

signals:
    // The window is going: every lookup closes its sockets.
    void ClosingSockets();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetDefaultButton(QPushButton *button);
    void SetCancelButton(QPushButton *button);
    // Fills Combo1 and Combo2 from the table and selects their first choices; Combo3
    // receives its items once and has "ARIN" selected at every fill.
    void FillChoosers();
    // Reads the data file again after a newer one was downloaded: the table, both
    // choosers and the list's click-to-rename memory start over.
    void ReloadExtensionTable();
    // Gives the window its first size (the design's, or the one it had when it last
    // closed) and its smallest (the design's, or more when the captions need it).
    void SizeForm();
    void RenderForm();
    // Tools -> Addrscope...: opens the finder window without blocking this one.
    void mnuFileAddrscope_Click();
    // The finder's owner lookup, run on the IP Lookup page.
    void AddrscopeLookup(const QString &IP);
    void StartDomainLookup(); // the Whois Lookup page's lookup of its boxes
    void StartIpLookup();     // the IP Lookup page's lookup of its query
    // The shown button whose mnemonic an Alt key is, an enabled one before a disabled
    // one; nullptr when no shown button carries it.
    QAbstractButton *ButtonForMnemonic(const QKeyEvent *event) const;
    void BindSubsystems();
    void BindFileMenu(); // FileMenuBinding.cpp, with the File menu's handlers
    void RunFileCommand(void (FileCommands::*command)());
    void mnuFileNew_Click();
    void mnuFileExport_Click();
    void mnuFileImport_Click();
    void mnuFilePrint_Click();
    void mnuFileExportPdf_Click();
    void BindAddrscope(); // AddrscopeBinding.cpp
    void LookUpFromList(const QString &name, const QString &extension);
    // Makes the page of a tab the active one, after the others let go.
    void ActivatePage(int tab);
    void Form_Load();
    void LoadExtensionTable();
    CommandLineAction ReadCommandLine(const QString &commandLine) const;
    void DispatchCommandLine(const CommandLineAction &action);
    void SSTab1_Click(int previousTab);
    void ApplyTabStops(int tab);
    void Form_QueryUnload();
    void SaveSettings();
    void mnuFileExit_Click();
    void mnuFileHistory_Click();
    void RestoreSettings();
    void Text1_GotFocus();
    void Text1_LostFocus();
    void Combo1_GotFocus();
    void Combo1_LostFocus();
    void txtIn_GotFocus();
    void txtIn2_GotFocus();
    // Runs the got-focus rule of the box that holds the focus now. Qt moves the focus
    // without an event when the window is hidden or a tab page gives it back to the
    // box it had before, so the rules are applied again after startup and every tab
    // switch, after the tab rules.
    void ApplyFocusRules();
    // Gives a window the place it had when it last closed, where that is still on a
    // screen, and keeps its place whenever it is hidden or closed.
    void PlaceWindow(QWidget *window, const QString &name);
    static bool PlaceKeptWindow(QWidget *window, const QRect &kept);

    Setup m_setup;
    QTabWidget *m_tabControl = nullptr;
    DomainSearchPage *m_searchPage = nullptr;
    WhoisLookupPage *m_whoisPage = nullptr;
    IpLookupPage *m_ipPage = nullptr;
    MainMenu m_menu;
    ExtensionTable m_table;
    ExtensionTable::LoadResult m_tableLoad;
    StoredSettings m_restored;
    QMap<QString, QRect> m_windowPlaces; // the other windows' places, kept as they hide
    StatusLog m_log;
    platform::BusyCursor m_pointer;
    SharedState m_shared;
    QPushButton *m_defaultButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    ReportingErrorHandler m_errorHandler;
    std::unique_ptr<frmStatus> m_status;
    std::unique_ptr<DomainSearch> m_domainSearch;
    std::unique_ptr<DomainLookup> m_domainLookup;
    std::unique_ptr<IpLookup> m_ipLookup;
    std::unique_ptr<platform::FileDialogs> m_ownFileDialogs;
    std::unique_ptr<platform::Printer> m_ownPrinter;
    std::unique_ptr<FileCommands> m_files;
    std::unique_ptr<VendorServices> m_vendor;
    std::unique_ptr<HelpMenu> m_help;
    QPointer<frmAddrscope> m_addrscope;
    int m_shownTab = 0;
    bool m_ending = false;
};
