/*
 * Runs one upgrade check over a socket inside a small dialog. Run starts the connection and then
 * enters the modal loop; from there the socket's signals drive the work: connecting sends the
 * request, arriving data gathers in VersionReply until it is complete, and the parsed revision is
 * compared with the program's own. An answer, a socket error or the Cancel button sets m_answered
 * and ends the dialog through done().
 */
#include "main/vendor/frmUpgrade.h"

#include "main/common/ServerSettings.h"
#include "main/common/Twips.h"
#include "main/vendor/HttpRequest.h"
#include "main/vendor/UpgradeCheck.h"
#include "main/vendor/VersionReply.h"
#include "platform/Prompter.h"
#include "platform/Shell.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using platform::Prompter;

// A positive programRevision replaces the built-in one; zero, the default, or a negative value
// falls back to ProgramRevision().
frmUpgrade::frmUpgrade(Prompter &prompter, platform::Shell &shell, QString vendorHost, QWidget *owner,
                       int programRevision)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Label1(new QLabel(this)), Command1(new QPushButton(this)), m_prompter(prompter), m_shell(shell),
      m_vendorHost(std::move(vendorHost)),
      m_programRevision(programRevision > 0 ? programRevision : ProgramRevision()) {
    setWindowTitle(UpgradeCheck::Title);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setText(QStringLiteral("Checking for upgrade..."));
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setText(QStringLiteral("&Cancel"));
    Command1->setMinimumSize(
        QSize(Twips::ToPixelsX(1335), Twips::ToPixelsY(375)).expandedTo(Command1->sizeHint()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Twips::ToPixelsX(120), Twips::ToPixelsY(120), Twips::ToPixelsX(120),
                               Twips::ToPixelsY(90));
    column->addWidget(Label1);
    column->addWidget(Command1, 0, Qt::AlignHCenter);
    // The design's size, or more where the caption needs it; the window does not grow.
    const QSize design(Twips::ToPixelsX(2160), Twips::ToPixelsY(945));
    // Needs the layout filled first, since sizeHint() comes from it. Width and height are compared
    // separately, so a long caption widens the window without making it taller.
    setFixedSize(design.expandedTo(sizeHint()));
    Command1->setDefault(true);
    Command1->setAutoDefault(true);
    connect(Command1, &QPushButton::clicked, this, &frmUpgrade::Command1_Click);
    connect(&sckUpgrade, &platform::Winsock::Connected, this, &frmUpgrade::sckUpgrade_Connect);
    connect(&sckUpgrade, &platform::Winsock::DataArrival, this, &frmUpgrade::sckUpgrade_DataArrival);
    connect(&sckUpgrade, &platform::Winsock::Error, this, &frmUpgrade::sckUpgrade_Error);
}

int frmUpgrade::Run() {
    Form_Load();
    // If the connection attempt already ended the check inside Form_Load, done() has run; calling
    // exec() now would show the window again with nothing left to close it but the user.
    if (m_answered)
        return result();
    return exec();
}

void frmUpgrade::Form_Load() {
    sckUpgrade.Connect(m_vendorHost, ServerSettings::HttpPort);
}

void frmUpgrade::sckUpgrade_Connect() {
    // Size limit, completeness test and parser all look at the whole buffer, so it has to start
    // empty for each connection.
    VersionReply.clear();
    sckUpgrade.SendData(HttpRequest::Get(QString::fromLatin1(VersionReplyForm::RequestPath), m_vendorHost));
}

void frmUpgrade::sckUpgrade_DataArrival(qint64) {
    if (m_answered)
        return;
    // A reply may come in several pieces, so each is appended and the whole is tested again.
    VersionReply += sckUpgrade.GetData();
    if (VersionReply.size() > VersionReplyForm::MaxSize) {
        // Not a version reply; the window keeps waiting for Cancel, as for one that never ends.
        sckUpgrade.Close();
        return;
    }
    if (!VersionReplyForm::IsComplete(VersionReply))
        return;
    sckUpgrade.Close();
    const std::optional<int> revision = VersionReplyForm::Revision(VersionReply);
    if (!revision)
        return; // too short to carry a revision: ignored, the window waits for Cancel
    // Set before the prompts, so that data delivered while one is open returns at the top instead
    // of answering twice.
    m_answered = true;
    m_latestRevision = *revision;
    // With program revision 12, a reply of 11 or 12 reports the latest version, while 13 offers
    // the download.
    if (m_programRevision >= m_latestRevision) {
        m_prompter.Tell(QStringLiteral("You have the latest version of Tarnlook."),
                        Prompter::Icon::Information, UpgradeCheck::Title);
    } else if (m_prompter.Ask(UpgradeCheck::AvailableText(m_latestRevision), Prompter::Icon::Question, Prompter::Buttons::YesNo, Prompter::Answer::Yes,
                   UpgradeCheck::Title) == Prompter::Answer::Yes) {
        m_shell.OpenAddress(DownloadPage(m_vendorHost), QStringLiteral("the download page"));
    }
    // Accepted means the check got an answer, even when the user declined the download; errors and
    // Cancel give Rejected.
    done(QDialog::Accepted);
}

void frmUpgrade::sckUpgrade_Error() {
    sckUpgrade.Close();
    m_answered = true;
    m_prompter.Tell(QStringLiteral("Could not connect to the server."), Prompter::Icon::Exclamation,
                    UpgradeCheck::Title);
    done(QDialog::Rejected);
}

void frmUpgrade::Command1_Click() {
    sckUpgrade.Close();
    m_answered = true;
    done(QDialog::Rejected);
}
