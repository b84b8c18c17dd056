/*
 * Runs the main window: three tabs, each a page over its own engine, together with the menus, the
 * stored settings and the command line. The constructor loads the extension table, builds engines
 * and pages, installs the event filters and lets Form_Load restore the last state; Start or
 * TakeCommandLine then acts on a command line. Tab and focus changes choose the button Enter
 * presses, and the pages name the one for Escape. Closing the window and the Exit entry both lead
 * to SaveSettings, which also ends the program, with m_ending keeping it from running twice.
 */
#include "main/window/frmNewWhois.h"

#include "main/batch/DomainSearch.h"
#include "main/batch/DomainSearchPage.h"
#include "main/batch/SearchList.h"
#include "main/common/Settings.h"
#include "main/common/Twips.h"
#include "main/files/FileCommands.h"
#include "main/iplookup/IpLookup.h"
#include "main/iplookup/IpLookupPage.h"
#include "main/lookup/AnswerTextView.h"
#include "main/lookup/DomainLookup.h"
#include "main/lookup/ExtensionChoosers.h"
#include "main/lookup/ExtensionTable.h"
#include "main/lookup/WhoisLookupPage.h"
#include "main/status/frmBug.h"
#include "main/status/frmStatus.h"
#include "main/vendor/DataFileChoice.h"
#include "main/window/HelpMenu.h"
#include "main/window/VendorServices.h"
#include "platform/FileDialogs.h"
#include "platform/Printer.h"
#include "platform/Prompter.h"
#include "platform/Shell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTreeView>

#include <cmath>

namespace {

// A selection past the end becomes -1, which shows no item: with two items, index 1 is selected
// and index 2 gives -1.
void setItems(QComboBox *box, const QStringList &items, int selected) {
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(selected < box->count() ? selected : -1);
}

} // namespace

// m_setup is filled first because the error handler takes its prompter from it, so it must stay
// declared ahead of m_errorHandler. The report callback reads the vendor server when an error is
// reported, not here.
frmNewWhois::frmNewWhois(Setup setup)
    : m_setup(std::move(setup)),
      m_errorHandler(*m_setup.prompter,
                     [this](const ProgramError &error, const QString &procName, const QString &extraInfo) {
                         frmBug::SendReport(this, *m_setup.prompter, m_setup.servers.VendorServer, error,
                                            procName, extraInfo);
                     }) {
    m_shared.pointer = &m_pointer;
    // The default only leaves a running event loop; before the loop starts, exit has no effect.
    if (!m_setup.endProgram)
        m_setup.endProgram = [] { QCoreApplication::exit(0); };

    setWindowIcon(QIcon(QStringLiteral(":/images/tarnlook.png")));
    // Captions are set in the small dialog font the layout was designed for.
    QFont::insertSubstitutions(
        QStringLiteral("MS Sans Serif"),
        {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    QFont dialogFont(QStringLiteral("MS Sans Serif"));
    dialogFont.setPointSizeF(8.25);
    setFont(dialogFont);
    m_tabControl = new QTabWidget(this);
    m_tabControl->setObjectName(QStringLiteral("SSTab1"));
    setCentralWidget(m_tabControl);
    m_menu.Build(menuBar());
    // Alt+S belongs to the shown tab's Search button, so "&Services" (and every other
    // menu) is also reached by F10, which opens the first menu, and the arrow keys.
    auto *menuKey = new QAction(this);
    menuKey->setShortcut(QKeySequence(Qt::Key_F10));
    addAction(menuKey);
    connect(menuKey, &QAction::triggered, this,
            [this] { menuBar()->setActiveAction(m_menu.mnuFile->menuAction()); });

    connect(m_menu.mnuFileExit, &QAction::triggered, this, &frmNewWhois::mnuFileExit_Click);
    connect(m_menu.mnuFileHistory, &QAction::triggered, this, &frmNewWhois::mnuFileHistory_Click);
    connect(m_menu.mnuToolsStatusLog, &QAction::triggered, this, [this] {
        // m_status is created later, in Form_Load, which is soon enough because the entry cannot
        // be triggered before the constructor ends. raise and activateWindow matter when the log
        // is already open behind another window.
        m_status->show();
        m_status->raise();
        m_status->activateWindow();
    });

    // Initialisation: the extension table first, then the load step.
    LoadExtensionTable();
    BindSubsystems();

    for (QWidget *watched :
         {static_cast<QWidget *>(m_searchPage->Text1), static_cast<QWidget *>(m_searchPage->Combo1),
          static_cast<QWidget *>(m_whoisPage->txtIn), static_cast<QWidget *>(m_ipPage->txtIn2)})
        watched->installEventFilter(this);
    // An editable box hands the focus to its line edit, so the line edits need watching as well as
    // the boxes.
    for (QComboBox *box : {m_searchPage->Text1, m_whoisPage->txtIn, m_ipPage->txtIn2})
        box->lineEdit()->installEventFilter(this);
    // The filter on the application also sees events of the boxes watched above, so one focus
    // event can pass through eventFilter twice. The focus rules must therefore give the same
    // result when repeated.
    qApp->installEventFilter(this);
    // Connected only now because adding the first tab already changes the current index, and
    // SSTab1_Click needs all three pages. m_shownTab still holds the tab being left when the
    // signal arrives.
    connect(m_tabControl, &QTabWidget::currentChanged, this, [this] { SSTab1_Click(m_shownTab); });

    Form_Load();
    // The first tab is already current, so no change signal will come and its rules are applied by
    // hand.
    SSTab1_Click(0);
}

frmNewWhois::~frmNewWhois() {
    // The pages and their bindings go before the engines they are bound to, and no
    // focus rule runs on a page that is going.
    qApp->removeEventFilter(this);
    // A box that loses the focus while its page goes still reaches the filter, which
    // then finds the pages gone and leaves the event alone.
    QTabWidget *const tabControl = m_tabControl;
    // A null m_tabControl is what eventFilter tests to know that the pages are going.
    m_tabControl = nullptr;
    m_searchPage = nullptr;
    m_whoisPage = nullptr;
    m_ipPage = nullptr;
    // The tab widget owns the three pages and deletes them with it, while the engines they refer
    // to, held by members, are still alive.
    delete tabControl;
}

// Each engine is built before the page that takes a reference to it. The vendor and help parts
// come after the pages because they use the finished menu and the search page's Image1.
void frmNewWhois::BindSubsystems() {
    // Whatever the desktop cannot open is named in a message, for every caller alike.
    m_setup.shell->TellFailuresWith(m_setup.prompter);
    auto setCancel = [this](QPushButton *button) { SetCancelButton(button); };
    auto beep = [] { QApplication::beep(); };

    // The last callback uses m_whoisPage, which is set further down, so the engine must not call
    // it while the window is still being built.
    m_domainSearch = std::make_unique<DomainSearch>(DomainSearchServices{
        m_shared, m_log, m_errorHandler, *m_setup.prompter, *m_setup.shell, m_table, m_setup.servers, beep,
        [this](const QString &name, const QString &extension) { LookUpFromList(name, extension); }});
    m_searchPage = new DomainSearchPage(
        *m_domainSearch,
        DomainSearchPage::EditMenu{m_menu.mnuEdit, m_menu.mnuEditEdit, m_menu.mnuEditDelete,
                                   m_menu.mnuEditSortByName, m_menu.mnuEditSortByAdd,
                                   m_menu.mnuEditSortAscending, m_menu.mnuEditSortDescending},
        setCancel);

    m_domainLookup =
        std::make_unique<DomainLookup>(m_table, m_setup.servers, m_shared, m_log, *m_setup.prompter, beep);
    m_whoisPage = new WhoisLookupPage(*m_domainLookup, setCancel);

    m_ipLookup = std::make_unique<IpLookup>(*m_setup.prompter, m_shared, m_setup.servers, beep);
    m_ipLookup->SetStatusLog(&m_log);
    m_ipPage = new IpLookupPage(*m_ipLookup, setCancel);
    // The order of these calls gives the tab indexes, so it must agree with DomainSearchTab,
    // WhoisLookupTab and IpLookupTab and with the rows in ApplyTabStops.
    m_tabControl->addTab(m_searchPage, QStringLiteral("&Domain Search"));
    m_tabControl->addTab(m_whoisPage, QStringLiteral("&Whois Lookup"));
    m_tabControl->addTab(m_ipPage, QStringLiteral("IP &Lookup"));
    // The context is filled by position, so its values must follow the order of the struct's
    // fields. The version is asked for through a callback, which gives that of the table loaded at
    // that moment.
    m_vendor = std::make_unique<VendorServices>(VendorServices::Context{
        this, &m_menu, &m_setup.paths, &m_setup.servers, m_setup.prompter, m_setup.shell,
        [this] { return m_table.DataFileVersion(); }, [this] { ReloadExtensionTable(); },
        [this](const QString &text) { AddLogEntry(text); }});
    m_help = std::make_unique<HelpMenu>(
        HelpMenu::Context{this, &m_menu, m_searchPage->Image1, m_setup.paths.ProgramFolder(),
                          &m_setup.servers, m_setup.prompter, m_setup.shell, &m_errorHandler,
                          [this](QWidget *window, const QString &name) { PlaceWindow(window, name); }});
    m_ipLookup->SetTabSelector([this] { m_tabControl->setCurrentIndex(IpLookupTab); });
    BindFileMenu();
    BindAddrscope();
}

// The extension is matched as a whole but without regard to case, so ".COM" finds ".com". One that
// is not in the list leaves the chooser as it was, and the lookup still starts.
void frmNewWhois::LookUpFromList(const QString &name, const QString &extension) {
    const int item = m_whoisPage->Combo2->findText(extension, Qt::MatchFixedString);
    if (item >= 0)
        m_whoisPage->Combo2->setCurrentIndex(item);
    m_tabControl->setCurrentIndex(WhoisLookupTab);
    m_whoisPage->txtIn->setEditText(name);
    m_whoisPage->StartLookup();
}

void frmNewWhois::StartDomainLookup() {
    m_whoisPage->StartLookup();
}

void frmNewWhois::StartIpLookup() {
    m_ipPage->StartLookup();
}

void frmNewWhois::ActivatePage(int tab) {
    // The pages left give up the cancel role before the shown one takes it.
    if (tab != DomainSearchTab)
        m_searchPage->setActive(false);
    if (tab != WhoisLookupTab)
        m_whoisPage->setActive(false);
    if (tab != IpLookupTab)
        m_ipPage->setActive(false);
    if (tab == DomainSearchTab)
        m_searchPage->setActive(true);
    else if (tab == WhoisLookupTab)
        m_whoisPage->setActive(true);
    else if (tab == IpLookupTab)
        m_ipPage->setActive(true);
}

// A table that cannot be read does not stop the start: the user is told, and the result stays in
// m_tableLoad for Form_Load to write to the log.
void frmNewWhois::LoadExtensionTable() {
    const QString path = DataFileToRead(m_setup.paths, ExtensionTableFile);
    m_tableLoad = m_table.LoadFile(path);
    if (!m_tableLoad.fileRead) {
        m_setup.prompter->Tell(
            QStringLiteral(
                "The extension data file %1 could not be read (%2). Only .com and .net names can be "
                "looked up until it is replaced.")
                .arg(path, m_tableLoad.error),
            platform::Prompter::Icon::Exclamation);
    }
}

// Settings come first because the later steps use them: the upgrade mark, the places of the other
// windows and the size set by RenderForm.
void frmNewWhois::Form_Load() {
    RestoreSettings();
    FillChoosers();
    m_searchPage->Image1->setPixmap(QPixmap(QStringLiteral(":/images/frame101.png")));
    setWindowTitle(QStringLiteral("Tarnlook Professional ") + QStringLiteral("4.2"));

    // The menu is filled from the file already on disk before any fetch starts; a finished
    // services fetch can rebuild it.
    m_vendor->LoadServicesMenu();
    // setChecked does not emit triggered, so restoring the mark does not run
    // VendorServices::mnuHelpDisable_Click and toggle the switch.
    m_menu.mnuHelpDisable->setChecked(m_restored.upgradeDisabled);
    if (m_setup.startVendorFetches)
        m_vendor->StartFetches();
    m_status = std::make_unique<frmStatus>(m_log, windowIcon());
    PlaceWindow(m_status.get(), QStringLiteral("Status"));
    AddLogEntry(QStringLiteral("Started program."));
    const QString path = DataFileToRead(m_setup.paths, ExtensionTableFile);
    if (!m_tableLoad.fileRead)
        AddLogEntry(
            QStringLiteral("Could not read the extension data file %1: %2").arg(path, m_tableLoad.error));
    // A file that was read can still have problems to report, so these are logged apart from a
    // failed read.
    for (const QString &problem : m_tableLoad.problems)
        AddLogEntry(QStringLiteral("Extension data file %1: %2").arg(path, problem));
    RenderForm();
}

// The path is worked out again, since a newer file may have been written after the start. The
// table is loaded before the choosers because their items come from it, and refilling them puts
// Combo2 and Combo3 back on their default choices.
void frmNewWhois::ReloadExtensionTable() {
    m_table.LoadFile(DataFileToRead(m_setup.paths, ExtensionTableFile));
    FillChoosers();
    m_domainSearch->List().DataFileReloaded();
}

// Without a settings store the boxes stay empty and m_restored keeps its initial values, which
// SizeForm and Form_Load then use.
void frmNewWhois::RestoreSettings() {
    if (!m_setup.settings)
        return;
    m_restored = m_setup.settings->Restore();
    m_windowPlaces = m_restored.windowPlaces;
    m_searchPage->Check1->setChecked(m_restored.check1Checked);
    m_searchPage->Text1->addItems(m_restored.domainHistory);
    m_whoisPage->txtIn->addItems(m_restored.whoisHistory);
    m_ipPage->txtIn2->addItems(m_restored.ipHistory);
    // Adding items to an empty editable box selects the first one and shows its text, so the edit
    // fields are emptied to start blank.
    for (QComboBox *box : {m_searchPage->Text1, m_whoisPage->txtIn, m_ipPage->txtIn2})
        box->setEditText(QString());
}

void frmNewWhois::FillChoosers() {
    m_domainSearch->FillExtensionChoices(); // the Domain Search tab shows them in Combo1
    setItems(m_whoisPage->Combo2, ExtensionChoosers::Combo2Items(m_table), ExtensionChoosers::Combo2Selected);
    // Combo3's items do not depend on the table, so they are added once, and a reload only resets
    // the selection.
    if (m_ipPage->Combo3->count() == 0)
        m_ipPage->Combo3->addItems(ExtensionChoosers::Combo3Items());
    m_ipPage->Combo3->setCurrentIndex(ExtensionChoosers::Combo3Selected);
}

void frmNewWhois::AddLogEntry(const QString &text) {
    m_log.AddLogEntry(text);
}

void frmNewWhois::GeneralError(const ProgramError &error, const QString &procName, const QString &extraInfo) {
    m_errorHandler.GeneralError(error, procName, extraInfo);
}

void frmNewWhois::RenderForm() {
    SizeForm();
}

void frmNewWhois::SizeForm() {
    // The design's client area is the first and the smallest size; captions drawn
    // larger than the design's font may ask for more.
    const QSize design(Twips::ToPixelsX(WidthTwips),
                       Twips::ToPixelsY(HeightTwips) + menuBar()->sizeHint().height());
    // The larger value is taken for width and height separately: a design of 600 by 400 and a hint
    // of 640 by 380 give 640 by 400. This comes before PlaceKeptWindow, which reads the minimum
    // size.
    setMinimumSize(design.expandedTo(minimumSizeHint()));
    if (!PlaceKeptWindow(this, m_restored.windowRect)) {
        // The size is set before the move because rect().center() is half of it.
        resize(minimumSize());
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    // Maximising comes after the normal place is set, so un-maximising returns to that place.
    if (m_restored.windowMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

// Only the centre has to be on a screen. On a single screen 1920 wide, a rectangle of 400 by 300
// at 1900, 100 has its centre at x 2099 and is refused; at 1600 the centre is 1799 and it is used,
// though part hangs over the edge. False leaves the window untouched for the caller to place.
bool frmNewWhois::PlaceKeptWindow(QWidget *window, const QRect &kept) {
    // Where the window was when it last closed, while that place is still on a screen.
    if (!kept.isValid() || !QGuiApplication::screenAt(kept.center()))
        return false;
    // The kept rectangle is the inside of the window, without the frame.
    window->setGeometry(QRect(kept.topLeft(), kept.size().expandedTo(window->minimumSize())));
    return true;
}

// A name with no kept place yields an empty rectangle, which PlaceKeptWindow refuses. The property
// set here is how eventFilter and SaveSettings recognise the window; SaveSettings looks for open
// windows only under the names in Settings::PlacedWindows.
void frmNewWhois::PlaceWindow(QWidget *window, const QString &name) {
    PlaceKeptWindow(window, m_windowPlaces.value(name));
    window->installEventFilter(this);
    window->setProperty("tarnlookPlace", name);
}

// Only reads the command line and starts nothing, so callers can look at the action before
// dispatching it. Combo2 must be filled by then, because its items are passed to the parser.
CommandLineAction frmNewWhois::ReadCommandLine(const QString &commandLine) const {
    QStringList items;
    for (int i = 0; i < m_whoisPage->Combo2->count(); ++i)
        items.append(m_whoisPage->Combo2->itemText(i));
    return ParseCommandLine(commandLine, m_table, items);
}

// Unlike Start, this shows the window before acting and asks nothing, so a command line with
// nothing to do still brings the window forward.
void frmNewWhois::TakeCommandLine(const QString &commandLine) {
    show();
    raise();
    activateWindow();
    const CommandLineAction action = ReadCommandLine(commandLine);
    // A search file opened from the desktop is shown where its rows go.
    if (action.kind == CommandLineAction::Kind::ImportSearch)
        m_tabControl->setCurrentIndex(DomainSearchTab);
    DispatchCommandLine(action);
}

// The command line is acted on before the question about another copy, and that copy is looked for
// only when no lookup was started. anotherCopyRunning is called without a test, so it must be set.
bool frmNewWhois::Start(const QString &commandLine) {
    const CommandLineAction action = ReadCommandLine(commandLine);
    DispatchCommandLine(action);
    if (!action.StartsLookup() && m_setup.anotherCopyRunning()) {
        const auto answer = m_setup.prompter->Ask(
            QStringLiteral("This program is already opened. Do you want to open it again?"),
            platform::Prompter::Icon::Information, platform::Prompter::Buttons::YesNo,
            platform::Prompter::Answer::No);
        if (answer != platform::Prompter::Answer::Yes) {
            // close() sends a close event even though the window was never shown, so settings are
            // saved and endProgram is called. The false result tells the caller that the window
            // was not shown.
            close();
            return false;
        }
    }
    show();
    return true;
}

void frmNewWhois::DispatchCommandLine(const CommandLineAction &action) {
    switch (action.kind) {
    case CommandLineAction::Kind::None:
        return;
    case CommandLineAction::Kind::ImportSearch:
        m_files->ImportSearchFile(action.path);
        return;
    case CommandLineAction::Kind::IpLookup:
        m_tabControl->setCurrentIndex(IpLookupTab);
        m_ipPage->txtIn2->setEditText(action.text);
        StartIpLookup();
        return;
    case CommandLineAction::Kind::DomainLookup:
        // With no extension, or one Combo2 does not list, the lookup uses the extension already
        // chosen.
        if (!action.extension.isEmpty()) {
            const int item = m_whoisPage->Combo2->findText(action.extension, Qt::MatchFixedString);
            if (item >= 0)
                m_whoisPage->Combo2->setCurrentIndex(item);
        }
        m_tabControl->setCurrentIndex(WhoisLookupTab);
        m_whoisPage->txtIn->setEditText(action.text);
        StartDomainLookup();
        return;
    }
}

// The main window has no default button handling of its own as a dialog has: keyPressEvent clicks
// m_defaultButton, and setDefault here marks the button. The old one is unmarked first so that two
// are not marked at once.
void frmNewWhois::SetDefaultButton(QPushButton *button) {
    if (m_defaultButton == button)
        return;
    if (m_defaultButton)
        m_defaultButton->setDefault(false);
    m_defaultButton = button;
    if (button)
        button->setDefault(true);
}

// The last call wins, which is why ActivatePage turns the other pages off before it turns the
// shown one on. Null leaves Escape without a button.
void frmNewWhois::SetCancelButton(QPushButton *button) {
    m_cancelButton = button;
}

void frmNewWhois::SSTab1_Click(int previousTab) {
    Q_UNUSED(previousTab);
    const int tab = m_tabControl->currentIndex();
    // Set before the focus moves below, because the focus handlers compare against m_shownTab.
    m_shownTab = tab;
    DomainSearchPage &search = *m_searchPage;
    WhoisLookupPage &whois = *m_whoisPage;
    IpLookupPage &ip = *m_ipPage;
    const bool domainSearch = tab == DomainSearchTab;

    // The pages' captions follow their engines' phases; the tab decides which
    // button Enter presses.
    switch (tab) {
    case DomainSearchTab:
        SetDefaultButton(search.Command1);
        break;
    case WhoisLookupTab:
        SetDefaultButton(whois.cmdSearch);
        break;
    case IpLookupTab:
        SetDefaultButton(ip.cmdSearch2);
        break;
    default:
        return;
    }

    ApplyTabStops(tab);
    m_menu.mnuFileNew->setEnabled(domainSearch);
    m_menu.mnuFileNew->setVisible(domainSearch);
    m_menu.mnuFileImport->setEnabled(domainSearch);
    m_menu.mnuFileImport->setVisible(domainSearch);
    m_menu.mnuEditSort->menuAction()->setEnabled(domainSearch);
    ActivatePage(tab);

    // This follows the choice of default button because focus can change it: on the Domain Search
    // tab Command1 is set first, then focus in Text1 makes it Command3.
    if (tab == DomainSearchTab)
        search.Text1->setFocus();
    else if (tab == WhoisLookupTab && whois.txtIn->isEnabled())
        whois.txtIn->setFocus();
    else if (tab == IpLookupTab && ip.txtIn2->isEnabled())
        ip.txtIn2->setFocus();
    // No focus event comes if the box already had the focus or the window is hidden, so the rules
    // are applied directly as well.
    ApplyFocusRules();
    update();
}

// Controls of the other tabs drop to click focus, which takes them out of the Tab key's round. The
// row number in the list is the tab index.
void frmNewWhois::ApplyTabStops(int tab) {
    const DomainSearchPage &search = *m_searchPage;
    const WhoisLookupPage &whois = *m_whoisPage;
    const IpLookupPage &ip = *m_ipPage;
    const QList<QList<QWidget *>> stops = {
        {search.Text1, search.Combo1, search.Command1, search.Command2, search.Command3, search.Command4,
         search.ListView1, search.Check1},
        {whois.txtIn, whois.Combo2, whois.cmdSearch, whois.txtResult},
        {ip.txtIn2, ip.Combo3, ip.cmdSearch2, ip.txtResult2},
    };
    for (int i = 0; i < stops.size(); ++i)
        for (QWidget *w : stops.at(i))
            w->setFocusPolicy(i == tab ? Qt::StrongFocus : Qt::ClickFocus);
}

// Finds the button whose caption carries the pressed letter: "&Search" answers to Alt+S but not to
// Alt+Shift+S. Buttons on hidden tabs are skipped. An enabled match wins over a disabled one found
// earlier; if there are only disabled matches, the first is returned so that the caller can still
// claim the key.
QAbstractButton *frmNewWhois::ButtonForMnemonic(const QKeyEvent *event) const {
    if (event->modifiers() != Qt::AltModifier)
        return nullptr;
    const QKeySequence pressed(Qt::ALT | event->key());
    QAbstractButton *disabled = nullptr;
    for (QAbstractButton *button : findChildren<QAbstractButton *>()) {
        if (!button->isVisible() || QKeySequence::mnemonic(button->text()) != pressed)
            continue;
        if (button->isEnabled())
            return button;
        disabled = disabled ? disabled : button;
    }
    return disabled;
}

bool frmNewWhois::eventFilter(QObject *watched, QEvent *event) {
    if (!m_tabControl)
        return QMainWindow::eventFilter(watched, event);
    // The keys of the buttons on the shown tab come before the menu bar's, so Alt+S
    // presses "&Search" rather than opening "&Services".
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        // The application filter also sees objects that are not widgets, for which this is null.
        // The window test below leaves the keys of other windows alone.
        auto *widget = qobject_cast<QWidget *>(watched);
        auto *key = static_cast<QKeyEvent *>(event);
        if (widget && widget->window() == this) {
            // A disabled button keeps its key: pressing it does nothing, rather than
            // reaching another control that happens to share the letter.
            if (QAbstractButton *button = ButtonForMnemonic(key)) {
                // Accepting the override makes Qt deliver the key as a normal press instead of a
                // shortcut. For Alt+S the first event is only claimed, and the KeyPress that
                // follows does the click, so the button is pressed once.
                if (event->type() == QEvent::ShortcutOverride)
                    event->accept();
                else if (button->isEnabled())
                    button->click();
                return true;
            }
        }
        return false;
    }
    if (event->type() == QEvent::Hide && watched->isWidgetType()) {
        auto *window = static_cast<QWidget *>(watched);
        // A window that PlaceWindow never saw has no such property, so the name is empty and
        // nothing is kept for it.
        const QString place = window->property("tarnlookPlace").toString();
        if (window->isWindow() && !place.isEmpty())
            m_windowPlaces.insert(place, window->normalGeometry());
        return QMainWindow::eventFilter(watched, event);
    }
    const bool in = event->type() == QEvent::FocusIn;
    const bool out = event->type() == QEvent::FocusOut;
    if (in || out) {
        // Editable boxes pass the focus on to their line edits; both count as the box.
        auto owner = [&](QComboBox *box) { return watched == box || watched == box->lineEdit(); };
        // By the time of a FocusOut, Qt already reports the widget that gains the focus. A move
        // between a box and its own line edit is therefore seen here and does not count as leaving
        // the box.
        const bool boxKeepsFocus =
            out && QApplication::focusWidget() &&
            (QApplication::focusWidget() == watched || QApplication::focusWidget()->parent() == watched ||
             watched->parent() == QApplication::focusWidget());
        // Only Text1 and Combo1 have a rule for losing the focus, because they alone change the
        // default button for as long as they hold it.
        if (owner(m_searchPage->Text1) && !boxKeepsFocus)
            in ? Text1_GotFocus() : Text1_LostFocus();
        else if (watched == m_searchPage->Combo1)
            in ? Combo1_GotFocus() : Combo1_LostFocus();
        else if (owner(m_whoisPage->txtIn) && in)
            txtIn_GotFocus();
        else if (owner(m_ipPage->txtIn2) && in)
            txtIn2_GotFocus();
    }
    // Focus events are only observed: they go on to the control, which still has to handle them
    // itself.
    return QMainWindow::eventFilter(watched, event);
}

void frmNewWhois::Text1_GotFocus() {
    if (m_shownTab == DomainSearchTab)
        SetDefaultButton(m_searchPage->Command3);
}

// The tab test keeps a focus change in Text1 from replacing the default button of another tab that
// is already shown.
void frmNewWhois::Text1_LostFocus() {
    if (m_shownTab == DomainSearchTab)
        SetDefaultButton(m_searchPage->Command1);
}

void frmNewWhois::Combo1_GotFocus() {
    Text1_GotFocus();
}

void frmNewWhois::Combo1_LostFocus() {
    Text1_LostFocus();
}

void frmNewWhois::txtIn_GotFocus() {
    m_whoisPage->txtIn->lineEdit()->selectAll();
    SetDefaultButton(m_whoisPage->cmdSearch);
}

// The default button is left alone because SSTab1_Click has already made it cmdSearch2 for this
// tab.
void frmNewWhois::txtIn2_GotFocus() {
    m_ipPage->txtIn2->lineEdit()->selectAll();
}

// Keys arrive here after the focused control has let them pass. If the button is missing or
// disabled, the key goes on to the base class.
void frmNewWhois::keyPressEvent(QKeyEvent *event) {
    // Enter presses the default button and Escape the cancel button, as in a dialog.
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (m_defaultButton && m_defaultButton->isEnabled()) {
            m_defaultButton->click();
            return;
        }
    } else if (key == Qt::Key_Escape && m_cancelButton && m_cancelButton->isEnabled()) {
        m_cancelButton->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void frmNewWhois::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    // The tab rules gave Text1 the focus while the window was hidden, when no focus
    // event could tell the default button; Enter in the name box adds from the start.
    ApplyFocusRules();
}

// Asks the window which of its children holds or would get the focus, which works even while it is
// hidden, and then runs the handler a real focus event would have run.
void frmNewWhois::ApplyFocusRules() {
    QWidget *focused = focusWidget();
    if (!focused)
        return;
    auto holds = [focused](QComboBox *box) { return focused == box || focused == box->lineEdit(); };
    if (holds(m_searchPage->Text1))
        Text1_GotFocus();
    else if (focused == m_searchPage->Combo1)
        Combo1_GotFocus();
    else if (holds(m_whoisPage->txtIn) && m_shownTab == WhoisLookupTab)
        txtIn_GotFocus();
    else if (holds(m_ipPage->txtIn2) && m_shownTab == IpLookupTab)
        txtIn2_GotFocus();
}

// m_ending is already set when Exit has saved, so a close that follows does not save again. The
// close itself is never refused.
void frmNewWhois::closeEvent(QCloseEvent *event) {
    if (!m_ending)
        Form_QueryUnload();
    event->accept();
}

void frmNewWhois::Form_QueryUnload() {
    SaveSettings();
}

void frmNewWhois::SaveSettings() {
    // Set before anything else, so that a close caused by the steps below does not start a second
    // save.
    m_ending = true;
    if (m_setup.settings) {
        auto items = [](const QComboBox *box) {
            QStringList list;
            for (int i = 0; i < box->count(); ++i)
                list.append(box->itemText(i));
            return list;
        };
        StoredSettings current;
        current.check1Checked = m_searchPage->Check1->isChecked();
        current.domainHistory = items(m_searchPage->Text1);
        current.whoisHistory = items(m_whoisPage->txtIn);
        current.ipHistory = items(m_ipPage->txtIn2);
        // The normal geometry is the place the window has when not maximised. It is saved beside
        // the maximised flag so that SizeForm can restore both.
        current.windowRect = normalGeometry();
        current.windowMaximized = isMaximized();
        for (const QString &name : Settings::PlacedWindows) {
            // A window open now is kept where it is; a closed one where it was closed.
            for (QWidget *window : QApplication::topLevelWidgets())
                if (window->isVisible() && window->property("tarnlookPlace").toString() == name)
                    m_windowPlaces.insert(name, window->normalGeometry());
        }
        current.windowPlaces = m_windowPlaces;
        m_setup.settings->Save(current);
    }
    m_shared.RestorePointer();
    // Announced before endProgram, so directly connected receivers have closed their sockets by
    // the time the program is told to end. Without a settings store, this and the steps around it
    // still run.
    emit ClosingSockets();
    m_setup.endProgram();
}

// Clears the drop-down lists of the three name boxes. The stored history is replaced when
// SaveSettings next writes the lists as they then stand.
void frmNewWhois::mnuFileHistory_Click() {
    const auto answer = m_setup.prompter->Ask(
        QStringLiteral("Are you sure you want to clear your search history? This will not erase any current "
                       "entries in the Domain search list."),
        platform::Prompter::Icon::Question, platform::Prompter::Buttons::YesNo,
        platform::Prompter::Answer::Yes, QStringLiteral("Clear History"));
    if (answer != platform::Prompter::Answer::Yes)
        return;
    for (QComboBox *box : {m_searchPage->Text1, m_whoisPage->txtIn, m_ipPage->txtIn2}) {
        box->clear();
        box->setEditText(QString());
    }
}

// The window is not closed here: Form_QueryUnload saves and then calls endProgram. A second Exit
// while the program is ending does nothing.
void frmNewWhois::mnuFileExit_Click() {
    // Exit keeps what closing the window keeps.
    if (!m_ending)
        Form_QueryUnload();
}
