#pragma once

#include "platform/Winsock.h"

#include <QByteArray>
#include <QDialog>

class QLabel;
class QPushButton;

namespace platform {
class Prompter;
class Shell;
} // namespace platform

// The manual upgrade check: asks the vendor web server for the latest revision while
// "Checking for upgrade..." shows, answers current or upgrade available, and closes.
class frmUpgrade final : public QDialog {
    Q_OBJECT
public:
    frmUpgrade(platform::Prompter &prompter, platform::Shell &shell, QString vendorHost, QWidget *owner,
               int programRevision = 0);

    // Connects and shows the window modal until the check has ended.
    int Run();

    QLabel *const Label1;
    QPushButton *const Command1;
    int LatestRevision() const { return m_latestRevision; }

private:
    void Form_Load();
    void sckUpgrade_Connect();
    void sckUpgrade_DataArrival(qint64 bytesTotal);
    void sckUpgrade_Error();
    void Command1_Click();

    platform::Prompter &m_prompter;
    platform::Shell &m_shell;
    QString m_vendorHost;
    int m_programRevision;
    platform::Winsock sckUpgrade;
    QByteArray VersionReply;
    int m_latestRevision = 0;
    bool m_answered = false;
};
