#pragma once

#include "platform/Winsock.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace platform {
class Prompter;
class Shell;
} // namespace platform

// The download page: "http://" + the vendor web server + "/tarnlook".
QString DownloadPage(const QString &vendorHost);

// The background check at every start: asks the vendor web server for the latest
// revision and offers the download page when it is newer than the running program,
// unless the notice is switched off for that revision. The notice names the new
// version and waits until the owner may show it (its window shown, no other dialog
// open). A failed connection is tried again every minute until one connects. Also
// keeps the "Disable Upgrade Notification" switch.
class UpgradeCheck final : public QObject {
    Q_OBJECT
public:
    static constexpr int RetryIntervalMs = 60000;
    static const QString Title;
    // How often a notice that may not be shown yet asks again.
    static constexpr int NoticeWaitMs = 250;
    // The notice for the announced revision, naming its version.
    static QString NoticeText(int revision);
    // The question of the notice and of Help -> Check for Upgrade: which version is out.
    static QString AvailableText(int revision);
    // The version a revision belongs to: the running program's first two numbers and it.
    static QString VersionOfRevision(int revision);

    struct Services {
        platform::Prompter *prompter = nullptr;
        platform::Shell *shell = nullptr;
        QString vendorHost;
        // Sets the check mark of "Disable Upgrade Notification".
        std::function<void(bool)> setDisableChecked;
        int retryIntervalMs = RetryIntervalMs;
        int programRevision = 0; // 0: the running program's
        // Whether the notice may be shown now; none: at once.
        std::function<bool()> mayNotify = nullptr;
    };

    explicit UpgradeCheck(Services services, QObject *parent = nullptr);

    void Start();
    // The menu entry was chosen while its check mark was as given; returns the new mark.
    bool ToggleNotices(bool checked);

    int AnnouncedRevision() const { return m_announcedRevision; }
    int NotifiedRevision() const { return m_notifiedRevision; }
    bool IsOver() const { return m_over; }
    int Attempts() const { return m_attempts; }

signals:
    // The reply was handled (shown or not); the check is over for the run.
    void Finished();

private:
    void sckUpgrade_Connect();
    void sckUpgrade_DataArrival(qint64 bytesTotal);
    void sckUpgrade_Error();
    void TmrUpgrade_Timer();
    int programRevision() const;
    void notifyWhenAllowed();
    void notify();

    Services m_services;
    platform::Winsock sckUpgrade;
    QTimer TmrUpgrade;
    QTimer m_noticeWait;
    QByteArray m_upgradeReply;
    int m_announcedRevision = 0;
    int m_notifiedRevision = 0;
    int m_attempts = 0;
    bool m_over = false;
};
