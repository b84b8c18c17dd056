/*
 * Builds the finder window for use as a program of its own and adds a Whois and a Help menu to its
 * menu bar. The window's owner lookup comes back through a callback to LookUpOwner, which, like
 * the Whois items, ends in StartMainProgram. The shell and the prompter come from Setup and are
 * used through pointers without a null check, so both must be given and must outlive this object.
 */
#include "finder/standalone/StandaloneFinder.h"

#include "finder/frmAddrscope.h"
#include "finder/standalone/frmAbout.h"
#include "platform/Prompter.h"
#include "platform/Shell.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

using platform::Prompter;

namespace addrscope {

namespace {

const QString kMainProgramName = QStringLiteral("tarnlook");

// Called while the StandaloneFinder is still being built: self may be stored in the callback here
// but not used yet. An empty localIP may be passed on, as frmAddrscope puts its own default in.
FinderProgram finderProgram(const StandaloneFinder::Setup &setup, StandaloneFinder *self) {
    FinderProgram program;
    program.prompter = setup.prompter;
    program.vendorServer = setup.servers.VendorServer;
    program.httpPort = setup.httpPort;
    program.localIP = setup.localIP;
    program.messageTitle = StandaloneFinder::Title();
    program.exitCaption = QStringLiteral("E&xit");
    program.iconPath = QStringLiteral(":/images/addrscope.png");
    program.lookUpOwner = [self](const QString &address) { self->LookUpOwner(address); };
    return program;
}

QAction *item(QMenu *menu, const char *caption, const char *name) {
    QAction *action = menu->addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

QString StandaloneFinder::CannotStartMessage() {
    return QStringLiteral(
        "The Tarnlook application could not be started.   The Tarnlook software is necessary "
        "for this feature.  You may need to reinstall Tarnlook to replace files that have been "
        "damaged or removed.");
}

QString StandaloneFinder::NoLicenseMessage() {
    return QStringLiteral(
        "Addrscope cannot open the license file.  The file has either been deleted or you do "
        "not have a program registered to read RTF files.");
}

// Members are initialized in the order of their declaration, so the class must declare m_setup
// before m_window, which is built from it, and m_window before the menus, which are added to its
// menu bar.
StandaloneFinder::StandaloneFinder(Setup setup)
    : m_setup(std::move(setup)), m_window(std::make_unique<frmAddrscope>(finderProgram(m_setup, this))),
      mnuWhois(m_window->menuBar()->addMenu(QStringLiteral("&Whois"))),
      mnuStartTarnlook0(item(mnuWhois, "Search for Domains", "mnuStartTarnlook0")),
      mnuStartTarnlook1(item(mnuWhois, "Lookup Domain Information", "mnuStartTarnlook1")),
      mnuHelp(m_window->menuBar()->addMenu(QStringLiteral("&Help"))),
      mnuHelpLicense(item(mnuHelp, "L&icense...", "mnuHelpLicense")), mnuHelpSB2(mnuHelp->addSeparator()),
      mnuHelpAbout(item(mnuHelp, "&About", "mnuHelpAbout")) {
    // Whatever the desktop cannot open is named in a message.
    m_setup.shell->TellFailuresWith(m_setup.prompter);
    mnuWhois->setObjectName(QStringLiteral("mnuWhois"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelpSB2->setObjectName(QStringLiteral("mnuHelpSB2"));
    connect(mnuStartTarnlook0, &QAction::triggered, this, &StandaloneFinder::mnuStartTarnlook_Click);
    connect(mnuStartTarnlook1, &QAction::triggered, this, &StandaloneFinder::mnuStartTarnlook_Click);
    connect(mnuHelpLicense, &QAction::triggered, this, &StandaloneFinder::mnuHelpLicense_Click);
    connect(mnuHelpAbout, &QAction::triggered, this, &StandaloneFinder::mnuHelpAbout_Click);
}

// Defined here, where frmAddrscope is a complete type, as the unique_ptr needs that to delete the
// window.
StandaloneFinder::~StandaloneFinder() = default;

// Prefers the exact name, then takes a file whose name differs only in letter case, such as
// "Tarnlook". With no match it still returns the exact path, so the start fails and
// StartMainProgram gives its message.
QString StandaloneFinder::MainProgram() const {
    const QDir folder(m_setup.programFolder);
    const QFileInfo exact(folder.filePath(kMainProgramName));
    if (exact.isFile())
        return exact.filePath();
    const QStringList files = folder.entryList(QDir::Files);
    for (const QString &name : files) {
        if (name.compare(kMainProgramName, Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    }
    return exact.filePath();
}

// An empty document folder means that the license lies beside the program.
QString StandaloneFinder::LicensePath() const {
    const QString folder = m_setup.documentFolder.isEmpty() ? m_setup.programFolder : m_setup.documentFolder;
    return QDir(folder).filePath(QStringLiteral("license.rtf"));
}

void StandaloneFinder::StartMainProgram(const QStringList &arguments) {
    // The main program that does not start has a message of its own, given once.
    m_setup.shell->TellFailuresWith(nullptr);
    const bool started = m_setup.shell->StartProgram(MainProgram(), arguments);
    // Put back before the result is looked at, so later failures are told again whether or not
    // this start worked.
    m_setup.shell->TellFailuresWith(m_setup.prompter);
    if (!started)
        m_setup.prompter->Tell(CannotStartMessage(), Prompter::Icon::Critical,
                               QStringLiteral("Addrscope Error"));
}

// Both Whois items arrive here and start the main program without arguments.
void StandaloneFinder::mnuStartTarnlook_Click() {
    StartMainProgram({});
}

// The trimmed address goes out as one argument with the prefix in front. The owner dialog passes
// it untrimmed, so spaces typed around it are removed here.
void StandaloneFinder::LookUpOwner(const QString &address) {
    StartMainProgram({QStringLiteral("http://") + address.trimmed()});
}

void StandaloneFinder::mnuHelpLicense_Click() {
    const QString path = LicensePath();
    // Checked first so that a missing file, or a folder of that name, gets the license message and
    // never reaches the shell.
    if (!QFileInfo(path).isFile()) {
        m_setup.prompter->Tell(NoLicenseMessage(), Prompter::Icon::Critical,
                               QStringLiteral("Addrscope Error"));
        return;
    }
    m_setup.shell->OpenDocument(path, QStringLiteral("the license"));
}

void StandaloneFinder::mnuHelpAbout_Click() {
    // The dialog is modal and lives on the stack; the shell it is given belongs to the setup and
    // outlasts it.
    frmAbout about(*m_setup.shell, m_setup.servers, m_window.get());
    about.exec();
}

} // namespace addrscope
