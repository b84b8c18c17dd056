#pragma once

#include "main/batch/DomainSearch.h"
#include "main/batch/DomainSearchPage.h"
#include "main/common/Settings.h"
#include "main/iplookup/IpLookupPage.h"
#include "main/lookup/AnswerTextView.h"
#include "main/lookup/WhoisLookupPage.h"
#include "main/status/frmStatus.h"
#include "main/window/frmNewWhois.h"
#include "platform/FileDialogs.h"
#include "platform/RecordingPrinter.h"
#include "platform/ScriptedPrompter.h"
#include "platform/Shell.h"
#include "tests/support/BatchTestKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>

#include <memory>

// The controls of the three pages under their design names, as the tests reach them.
struct PageControls {
    QTabWidget *SSTab1;
    DomainSearchPage &search;
    WhoisLookupPage &whois;
    IpLookupPage &ip;

    QLabel *Label1 = search.Label1;
    QLabel *Label2 = search.Label2;
    QComboBox *Text1 = search.Text1;
    QComboBox *Combo1 = search.Combo1;
    QCheckBox *Check1 = search.Check1;
    QPushButton *Command3 = search.Command3;
    QPushButton *Command1 = search.Command1;
    QPushButton *Command2 = search.Command2;
    QPushButton *Command4 = search.Command4;
    QTreeView *ListView1 = search.ListView1;
    QLabel *Image1 = search.Image1;
    QLabel *lblDom = whois.lblDom;
    QComboBox *txtIn = whois.txtIn;
    QComboBox *Combo2 = whois.Combo2;
    QPushButton *cmdSearch = whois.cmdSearch;
    AnswerTextView *txtResult = whois.txtResult;
    QLabel *lblDom2 = ip.lblDom2;
    QComboBox *txtIn2 = ip.txtIn2;
    QPushButton *cmdSearch2 = ip.cmdSearch2;
    QComboBox *Combo3 = ip.Combo3;
    AnswerTextView *txtResult2 = ip.txtResult2;
};

// A main window over a temporary program folder and a temporary settings store
// (HIVELODE_HOME), with a scripted prompter, scripted file dialogs, a recording printer,
// a shell that records the addresses it is asked to open, and a record of how the
// program ended.
// Windows made one after another on the same harness see the same stored settings,
// as a restart would.
struct MainWindowHarness {
    inline static const QByteArray DefaultTable =
        "#3\r\nde\twhois.denic.de\tStatus: free\thttps://r.test/%{DOMAIN}\r\n"
        "co.uk\twhois.nic.uk\tNo match\thttps://r.test/\r\n"
        "uk\twhois.nic.uk\tNo match\thttps://r.test/\r\n";

    QTemporaryDir dir;
    platform::ScriptedPrompter prompter;
    platform::ScriptedFileDialogs dialogs;
    platform::RecordingPrinter printer;
    RecordingShell shell{dir.path()};      // opens nothing, records what it was asked to open
    platform::Shell *otherShell = nullptr; // used instead of the recording shell when set
    Settings settings{dir.filePath("tarnlook.ini")};
    ServerSettings servers;
    int ended = 0;
    bool otherCopy = false;
    bool vendorFetches = false; // the load step's fetches from the vendor web server
    std::unique_ptr<frmNewWhois> window;

    explicit MainWindowHarness(const QByteArray &table = DefaultTable, bool writeTable = true,
                               ServerSettings serverSettings = {})
        : servers(std::move(serverSettings)) {
        qputenv("HIVELODE_HOME", dir.filePath("hive").toLocal8Bit());
        if (writeTable) {
            QFile file(dir.filePath("domains42.tlr"));
            file.open(QIODevice::WriteOnly);
            file.write(table);
        }
        Restart();
    }

    // Makes a new window, as the next start of the program would.
    void Restart() {
        window.reset();
        frmNewWhois::Setup setup{platform::Paths(dir.path(), dir.filePath("user")),
                                 &prompter,
                                 otherShell ? otherShell : &shell,
                                 servers,
                                 &settings,
                                 [this] { return otherCopy; },
                                 [this] { ++ended; },
                                 &dialogs,
                                 &printer};
        setup.startVendorFetches = vendorFetches;
        window = std::make_unique<frmNewWhois>(std::move(setup));
    }

    bool SettingsSaved() const { return QFile::exists(dir.filePath("hive/HKEY_CURRENT_USER.reg")); }
    // The status log's lines, as its window lists them.
    QStringList LogLines() const {
        QStringList lines;
        const QListWidget *list = window->StatusWindow().lstStatus;
        for (int i = 0; i < list->count(); ++i)
            lines.append(list->item(i)->text());
        return lines;
    }
    // The button Enter presses: the one shown as the default.
    QPushButton *DefaultButton() const {
        QPushButton *found = nullptr;
        for (QPushButton *button : window->findChildren<QPushButton *>())
            if (button->isDefault()) {
                if (found)
                    return nullptr; // two defaults: neither is the one
                found = button;
            }
        return found;
    }
    // The state every engine of the window shares (the busy list, a running IP lookup).
    SharedState &Shared() const { return window->SearchPage().Search().Services().shared; }
    PageControls t() const {
        return PageControls{window->SSTab1(), window->SearchPage(), window->WhoisPage(), window->IpPage()};
    }
};
