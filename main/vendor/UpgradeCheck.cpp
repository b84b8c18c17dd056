/*
 * Asks the vendor host for the latest revision and decides whether to raise a notice. Start()
 * connects, the connect handler sends the request, and arriving data gathers in one buffer until
 * the reply is complete. The revision is then weighed against the running program and the stored
 * switch before notifyWhenAllowed() holds the notice back or lets it through. A connection error
 * starts the retry timer, which calls Start() again. The menu switch shares the notified revision
 * with the notice, so it applies to the version last announced.
 */
#include "main/vendor/UpgradeCheck.h"

#include "main/common/ServerSettings.h"
#include "main/vendor/HttpRequest.h"
#include "main/vendor/UpgradeSettings.h"
#include "main/vendor/VersionReply.h"
#include "platform/Prompter.h"
#include "platform/Shell.h"

#include <QStringList>

using platform::Prompter;

const QString UpgradeCheck::Title = QStringLiteral("Check for Upgrade");
QString UpgradeCheck::VersionOfRevision(int revision) {
    // The third part is replaced: with a program version of 2.5.231, revision 240 gives "2.5.240".
    // value() yields an empty string for a part that is absent.
    const QStringList parts = QStringLiteral(TARNLOOK_VERSION).split(QLatin1Char('.'));
    return QStringList{parts.value(0), parts.value(1), QString::number(revision)}.join(QLatin1Char('.'));
}

QString UpgradeCheck::AvailableText(int revision) {
    return QStringLiteral("Tarnlook %1 is available (this is %2). Would you like to launch your browser and "
                          "download the upgrade?")
        .arg(VersionOfRevision(revision), QStringLiteral(TARNLOOK_VERSION));
}

QString UpgradeCheck::NoticeText(int revision) {
    return AvailableText(revision) +
           QStringLiteral(" (You can suppress this notification for this upgrade version by selecting "
                          "\"Disable Upgrade Notification\" in the Help menu.)");
}

QString DownloadPage(const QString &vendorHost) {
    return QStringLiteral("http://") + vendorHost + QStringLiteral("/tarnlook");
}

UpgradeCheck::UpgradeCheck(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services)) {
    TmrUpgrade.setInterval(m_services.retryIntervalMs);
    connect(&sckUpgrade, &platform::Winsock::Connected, this, &UpgradeCheck::sckUpgrade_Connect);
    connect(&sckUpgrade, &platform::Winsock::DataArrival, this, &UpgradeCheck::sckUpgrade_DataArrival);
    connect(&sckUpgrade, &platform::Winsock::Error, this, &UpgradeCheck::sckUpgrade_Error);
    connect(&TmrUpgrade, &QTimer::timeout, this, &UpgradeCheck::TmrUpgrade_Timer);
    m_noticeWait.setInterval(NoticeWaitMs);
    connect(&m_noticeWait, &QTimer::timeout, this, &UpgradeCheck::notifyWhenAllowed);
}

int UpgradeCheck::programRevision() const {
    // A positive number from the services stands in for the built-in revision.
    return m_services.programRevision > 0 ? m_services.programRevision : ProgramRevision();
}

void UpgradeCheck::Start() {
    ++m_attempts;
    sckUpgrade.Connect(m_services.vendorHost, ServerSettings::HttpPort);
}

void UpgradeCheck::TmrUpgrade_Timer() {
    Start();
}

void UpgradeCheck::sckUpgrade_Connect() {
    // The timer repeats, so left running it would connect again while the reply is still coming
    // in.
    TmrUpgrade.stop();
    // Bytes from a connection that broke midway must not be joined to the new reply.
    m_upgradeReply.clear();
    sckUpgrade.SendData(
        HttpRequest::Get(QString::fromLatin1(VersionReplyForm::RequestPath), m_services.vendorHost));
}

void UpgradeCheck::sckUpgrade_Error() {
    sckUpgrade.Close();
    TmrUpgrade.start();
}

void UpgradeCheck::sckUpgrade_DataArrival(qint64) {
    // Data still delivered after the decision must not raise a second notice.
    if (m_over)
        return;
    m_upgradeReply += sckUpgrade.GetData();
    if (m_upgradeReply.size() > VersionReplyForm::MaxSize) {
        // Not a version reply: dropped, like one that never ends, but without holding on.
        sckUpgrade.Close();
        m_over = true;
        return;
    }
    // A reply may come in several pieces; until the end mark is in place, the buffer is kept for
    // the next arrival.
    if (!VersionReplyForm::IsComplete(m_upgradeReply))
        return;
    sckUpgrade.Close();
    m_over = true;
    const std::optional<int> revision = VersionReplyForm::Revision(m_upgradeReply);
    if (!revision) {
        emit Finished();
        return;
    }
    m_announcedRevision = *revision;
    // An equal revision counts as up to date, so only a strictly newer one goes on to the switch.
    if (programRevision() >= m_announcedRevision) {
        emit Finished();
        return;
    }
    const int upgradeVer = UpgradeSettings::ReadUpgradeVer();
    const bool upgrade = UpgradeSettings::ReadUpgrade();
    // Silence needs both the switch and a stored revision that is not older. With 231 stored and
    // the switch on, 231 stays quiet but 232 is announced; with the switch off, both are.
    if (upgradeVer < m_announcedRevision || !upgrade) {
        notifyWhenAllowed();
        return;
    }
    emit Finished();
}

// A notice that came while the window was not shown yet, or over another dialog,
// waits for its turn.
void UpgradeCheck::notifyWhenAllowed() {
    if (m_services.mayNotify && !m_services.mayNotify()) {
        // The timer calls this method again at each interval until the owner allows the notice.
        m_noticeWait.start();
        return;
    }
    // Stopped before asking, so that no tick can ask again while the question is open.
    m_noticeWait.stop();
    notify();
}

void UpgradeCheck::notify() {
    const Prompter::Answer answer =
        m_services.prompter->Ask(NoticeText(m_announcedRevision), Prompter::Icon::Question,
                                 Prompter::Buttons::YesNo, Prompter::Answer::Yes, Title);
    // Written whatever the answer was: false leaves the notice on, so the same revision is
    // announced again at the next start unless the user disables it.
    UpgradeSettings::Write(false, m_announcedRevision);
    if (m_services.setDisableChecked)
        m_services.setDisableChecked(false);
    m_notifiedRevision = m_announcedRevision;
    if (answer == Prompter::Answer::Yes)
        m_services.shell->OpenAddress(DownloadPage(m_services.vendorHost), QStringLiteral("the download page"));
    emit Finished();
}

bool UpgradeCheck::ToggleNotices(bool checked) {
    // With no notice shown in this run, the switch is tied to the next revision: program 230
    // stores 231, so 231 is silenced and 232 still announced.
    if (m_notifiedRevision == 0)
        m_notifiedRevision = programRevision() + 1;
    UpgradeSettings::Write(!checked, m_notifiedRevision);
    const bool nowChecked = !checked;
    if (m_services.setDisableChecked)
        m_services.setDisableChecked(nowChecked);
    return nowChecked;
}
