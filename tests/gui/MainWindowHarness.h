#pragma once

#include "main/common/Settings.h"
#include "main/window/frmNewWhois.h"
#include "platform/FileDialogs.h"
#include "platform/RecordingPrinter.h"
#include "platform/ScriptedPrompter.h"
#include "platform/Shell.h"
#include "tests/support/BatchTestKit.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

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
    RecordingShell shell{dir.path()}; // opens nothing, records what it was asked to open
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
    const MainTabs &t() const { return window->Tabs(); }
};
