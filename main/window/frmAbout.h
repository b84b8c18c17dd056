#pragma once

#include "main/common/ServerSettings.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace platform {
class Prompter;
class Shell;
} // namespace platform

// The About box: the program's name, version and notices, with buttons to the home
// page, the upgrade check and the support address.
class frmAbout final : public QDialog {
    Q_OBJECT
public:
    frmAbout(platform::Prompter &prompter, platform::Shell &shell, ServerSettings servers, QWidget *owner);

    // "Version 4.2 (" + the program's major.minor.revision + ")".
    static QString VersionLine();

    QFrame *const Shape1;
    QLabel *const Image1;
    QLabel *const lblTitle;
    QLabel *const lblVersion;
    QLabel *const lblRelease;
    QLabel *const lblCopyright;
    QLabel *const lblRights;
    QLabel *const lblDisclaimer;
    QPushButton *const cmdOK;
    QPushButton *const cmdHomepage;
    QPushButton *const cmdUpgrade;
    QPushButton *const cmdEmail;

    void cmdOK_Click();
    void cmdHomepage_Click();
    void cmdUpgrade_Click();
    void cmdEmail_Click();

private:
    void Form_Load();

    platform::Prompter &m_prompter;
    platform::Shell &m_shell;
    ServerSettings m_servers;
};
