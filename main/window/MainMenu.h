/*
 * Holds plain pointers to the menus and actions that Build creates; Qt's parent chain under the
 * menu bar owns the objects, so the pointers are null before Build and dangle once the bar is
 * destroyed.
 */
#pragma once

#include <QList>

class QAction;
class QMenu;
class QMenuBar;
class QObject;

// The main window's menu bar, each entry under its own name.
struct MainMenu {
    QMenu *mnuFile = nullptr;
    QAction *mnuFileNew = nullptr;
    QAction *mnuFileExport = nullptr;
    QAction *mnuFileImport = nullptr;
    QAction *mnuFilePrint = nullptr;
    QAction *mnuFileExportPdf = nullptr;
    QAction *mnuFileExit = nullptr;

    QMenu *mnuEdit = nullptr;
    QAction *mnuEditEdit = nullptr;
    QAction *mnuEditDelete = nullptr;
    QAction *mnuFileHistory = nullptr;
    QMenu *mnuEditSort = nullptr;
    QAction *mnuEditSortByName = nullptr;
    QAction *mnuEditSortByAdd = nullptr;
    QAction *mnuEditSortAscending = nullptr;
    QAction *mnuEditSortDescending = nullptr;

    QMenu *mnuTools = nullptr;
    QAction *mnuFileRegistrars = nullptr;
    QAction *mnuFileAddrscope = nullptr;
    QAction *mnuToolsStatusLog = nullptr;

    QMenu *mnuServices = nullptr;
    // A list because entries here are reached by index rather than by name; Build puts one
    // disabled entry in it.
    QList<QAction *> mnuServicesArray;

    QMenu *mnuHelp = nullptr;
    QAction *mnuHelpContents = nullptr;
    QAction *mnuHelpLicense = nullptr;
    QAction *mnuHelpUpgrade = nullptr;
    QAction *mnuHelpDisable = nullptr;
    QAction *mnuHelpAbout = nullptr;

    // Requires a non-null bar. Call it once: a second call would add every menu again and lengthen
    // mnuServicesArray.
    void Build(QMenuBar *bar);
};
