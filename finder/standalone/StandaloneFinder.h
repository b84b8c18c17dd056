#pragma once

#include "main/common/ServerSettings.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class frmAddrscope;

namespace platform {
class Prompter;
class Shell;
} // namespace platform

namespace addrscope {

// The standalone finder program: the finder window as its main window, with the
// Whois and Help menus, its About box and licence document, and an owner lookup that
// starts the main program from the same folder.
class StandaloneFinder final : public QObject {
    Q_OBJECT
public:
    struct Setup {
        QString programFolder;
        platform::Prompter *prompter = nullptr;
        platform::Shell *shell = nullptr;
        ServerSettings servers;
        quint16 httpPort = ServerSettings::HttpPort;
        std::function<QString()> localIP; // none: the machine's own
        // Where license.rtf is (the data files' folder once installed); none: programFolder.
        QString documentFolder;
    };

private:
    // First, so the menus below can be built on the window.
    Setup m_setup;
    std::unique_ptr<frmAddrscope> m_window;

public:
    explicit StandaloneFinder(Setup setup);
    ~StandaloneFinder() override;

    frmAddrscope &Window() const { return *m_window; }

    QMenu *const mnuWhois;
    QAction *const mnuStartTarnlook0; // "Search for Domains"
    QAction *const mnuStartTarnlook1; // "Lookup Domain Information"
    QMenu *const mnuHelp;
    QAction *const mnuHelpLicense;
    QAction *const mnuHelpSB2;
    QAction *const mnuHelpAbout;

    static QString Title() { return QStringLiteral("Tarnlook's Addrscope"); }
    static QString CannotStartMessage();
    static QString NoLicenseMessage();

    // The main program in the program folder, its file name matched without regard to
    // letter case; "tarnlook" in that folder when no file matches.
    QString MainProgram() const;
    QString LicensePath() const;

    // Both Whois items share this handler: the main program with no arguments.
    void mnuStartTarnlook_Click();
    void mnuHelpLicense_Click();
    void mnuHelpAbout_Click();
    // The owner lookup: the main program with "http://" and the address as its one
    // argument, never through a shell.
    void LookUpOwner(const QString &address);

private:
    void StartMainProgram(const QStringList &arguments);
};

} // namespace addrscope
