/*
 * Creates the menu bar's entries in display order and stores a pointer to each, leaving the
 * connecting of handlers to other code. Build must therefore run before anything binds to the
 * actions. Sort order and the Services placeholder get their starting state here as well.
 */
#include "main/window/MainMenu.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace {

// Without a shortcut argument the key sequence is empty, which leaves the action with no shortcut.
// An ampersand in the caption marks the next letter as its mnemonic.
QAction *entry(QMenu *menu, const char *caption, const QKeySequence &shortcut = {}) {
    QAction *action = menu->addAction(QString::fromLatin1(caption));
    action->setShortcut(shortcut);
    return action;
}

} // namespace

void MainMenu::Build(QMenuBar *bar) {
    mnuFile = bar->addMenu(QStringLiteral("&File"));
    mnuFileNew = entry(mnuFile, "&New Search", QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuFileExport = entry(mnuFile, "&Export Search...", QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuFileImport = entry(mnuFile, "&Import Search...", QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuFile->addSeparator();
    mnuFilePrint = entry(mnuFile, "&Print...", QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuFileExportPdf = entry(mnuFile, "Export as P&DF...");
    mnuFile->addSeparator();
    mnuFileExit = entry(mnuFile, "E&xit");

    mnuEdit = bar->addMenu(QStringLiteral("&Edit"));
    mnuEditEdit = entry(mnuEdit, "&Rename Current");
    mnuEditDelete = entry(mnuEdit, "&Delete Current");
    // Sits in the Edit menu despite its mnuFile prefix, as do two entries under Tools; go by the
    // parent passed here, not by the name.
    mnuFileHistory = entry(mnuEdit, "Clear Search &History");
    mnuEditSort = mnuEdit->addMenu(QStringLiteral("Sort"));
    mnuEditSortByName = entry(mnuEditSort, "By &Name");
    mnuEditSortByAdd = entry(mnuEditSort, "By Order &Added");
    mnuEditSort->addSeparator();
    mnuEditSortAscending = entry(mnuEditSort, "Ascending");
    mnuEditSortDescending = entry(mnuEditSort, "Descending");
    // Being checkable does not make the entries exclusive: checking one leaves the others as they
    // are.
    for (QAction *action : {mnuEditSortByName, mnuEditSortByAdd, mnuEditSortAscending, mnuEditSortDescending})
        action->setCheckable(true);
    // The starting order is by time added, ascending, one mark from each pair.
    mnuEditSortByAdd->setChecked(true);
    mnuEditSortAscending->setChecked(true);

    mnuTools = bar->addMenu(QStringLiteral("&Tools"));
    mnuFileRegistrars = entry(mnuTools, "&Registrars...");
    mnuFileAddrscope = entry(mnuTools, "&Addrscope...");
    mnuTools->addSeparator();
    mnuToolsStatusLog = entry(mnuTools, "Status &Log", QKeySequence(Qt::CTRL | Qt::Key_L));

    mnuServices = bar->addMenu(QStringLiteral("&Services"));
    // A blank, disabled entry keeps the menu from being empty and takes index 0 of the array.
    QAction *first = mnuServices->addAction(QString());
    first->setEnabled(false);
    mnuServicesArray.append(first);

    mnuHelp = bar->addMenu(QStringLiteral("&Help"));
    mnuHelpContents = entry(mnuHelp, "Product &Manual...", QKeySequence(Qt::Key_F1));
    mnuHelpLicense = entry(mnuHelp, "&License Agreement...");
    mnuHelp->addSeparator();
    mnuHelpUpgrade = entry(mnuHelp, "Check For &Upgrade");
    mnuHelpDisable = entry(mnuHelp, "Disable Upgrade Notification");
    // Starts unchecked; triggering it toggles the mark.
    mnuHelpDisable->setCheckable(true);
    mnuHelpAbout = entry(mnuHelp, "&About Tarnlook...");
}
