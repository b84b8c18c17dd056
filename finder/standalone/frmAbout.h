#pragma once

#include "main/common/ServerSettings.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace platform {
class Shell;
} // namespace platform

namespace addrscope {

// The standalone finder's About box: its name, version, release and disclaimer, with
// buttons to the product's home page and the support address.
class frmAbout final : public QDialog {
    Q_OBJECT
public:
    frmAbout(platform::Shell &shell, ServerSettings servers, QWidget *owner);

    static constexpr int WidthTwips = 5415;
    static constexpr int HeightTwips = 2970;
    // "Version 1 (" + major.minor.revision + ")" of the program's four-part version.
    static QString VersionLine(const QString &fourPartVersion);

    QLabel *const picIcon;
    QLabel *const lblTitle;
    QLabel *const lblVersion;
    QLabel *const lblRelease;
    QLabel *const lblDisclaimer;
    QPushButton *const cmdOK;
    QPushButton *const cmdHomepage;
    QPushButton *const cmdEmail;

    void cmdOK_Click();
    void cmdHomepage_Click();
    void cmdEmail_Click();

private:
    void Form_Load();

    platform::Shell &m_shell;
    ServerSettings m_servers;
};

} // namespace addrscope
