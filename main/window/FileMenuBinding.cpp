// The File menu of the main window: the commands of main/files bound to the menu
// entries, with the desktop's dialogs and printers unless the setup lends others.
#include "main/window/frmNewWhois.h"

#include "main/batch/DomainSearch.h"
#include "main/batch/DomainSearchPage.h"
#include "main/batch/DomainSearchTab.h"
#include "main/files/FileCommands.h"
#include "main/iplookup/IpLookup.h"
#include "main/lookup/DomainLookup.h"
#include "main/lookup/WhoisLookupPage.h"
#include "platform/PaintPrinter.h"
#include "platform/QtFileDialogs.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>

// Fills the gaps in m_setup before anything uses them: a lent dialog or printer service is kept, a
// null one is replaced by an object this window owns, with m_setup holding only a plain pointer to
// it. The prompter has no such fallback and must already be set.
void frmNewWhois::BindFileMenu() {
    if (!m_setup.fileDialogs) {
        m_ownFileDialogs = std::make_unique<platform::QtFileDialogs>(this);
        m_setup.fileDialogs = m_ownFileDialogs.get();
    }
    if (!m_setup.printer) {
        m_ownPrinter = std::make_unique<platform::QtPrinter>(this);
        m_setup.printer = m_ownPrinter.get();
    }
    // Dereferences the services and m_domainSearch, so it must follow the defaults above and the
    // creation of the search. The lambdas capture the window and read the shown tab, the results
    // and the button state when called, so a command sees the values of that moment and not those
    // at binding time.
    m_files = std::make_unique<FileCommands>(
        FileServices{m_shared, m_log, m_errorHandler, *m_setup.prompter, *m_setup.fileDialogs,
                     *m_setup.printer, [] { QApplication::beep(); },
                     [](const QString &path) -> std::unique_ptr<platform::Printer> {
                         // Each call makes a separate printer for the given path, with a null page
                         // size, and hands its ownership to the caller.
                         return std::make_unique<platform::PdfPrinter>(path, QPageSize());
                     },
                     true},
        FileSources{*m_domainSearch, [this] { return m_shownTab; },
                    [this] { return m_domainLookup->State().result; },
                    [this] { return m_ipLookup->State().result; },
                    [this] { return m_whoisPage->cmdSearch->isEnabled(); },
                    [this](bool enabled) { m_whoisPage->cmdSearch->setEnabled(enabled); }});

    connect(m_menu.mnuFileNew, &QAction::triggered, this, &frmNewWhois::mnuFileNew_Click);
    connect(m_menu.mnuFileExport, &QAction::triggered, this, &frmNewWhois::mnuFileExport_Click);
    connect(m_menu.mnuFileImport, &QAction::triggered, this, &frmNewWhois::mnuFileImport_Click);
    connect(m_menu.mnuFilePrint, &QAction::triggered, this, &frmNewWhois::mnuFilePrint_Click);
    connect(m_menu.mnuFileExportPdf, &QAction::triggered, this, &frmNewWhois::mnuFileExportPdf_Click);
}

// Shared path of the five menu handlers below, which differ only in the member function they pass.
// A new command should go through here too, or it would work on stale state and leave the widgets
// showing old values.
void frmNewWhois::RunFileCommand(void (FileCommands::*command)()) {
    // The list's selection and the tab's boxes are read before a command and shown
    // again after it, as for the tab's own buttons.
    m_searchPage->Binding().copyWidgetsToState();
    (m_files.get()->*command)();
    m_searchPage->Binding().updateWidgets();
}

void frmNewWhois::mnuFileNew_Click() {
    RunFileCommand(&FileCommands::NewSearch);
}

void frmNewWhois::mnuFileExport_Click() {
    RunFileCommand(&FileCommands::ExportShown);
}

void frmNewWhois::mnuFileImport_Click() {
    RunFileCommand(&FileCommands::ImportSearch);
}

void frmNewWhois::mnuFilePrint_Click() {
    RunFileCommand(&FileCommands::PrintShown);
}

void frmNewWhois::mnuFileExportPdf_Click() {
    RunFileCommand(&FileCommands::ExportShownAsPdf);
}
