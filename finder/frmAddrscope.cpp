/*
 * Shows the local and the Internet address in two text boxes and keeps the menu items and buttons
 * in step with them. A lookup disables its commands, fills in the local address and starts the
 * fetch; IpReportEnded then takes the outcome, fills the Internet box or gives a message, and
 * enables the commands again. The text of the two boxes is the shared state: the summary, the copy
 * commands and the owner dialog read it from there, so an address typed by hand counts like one
 * looked up.
 */
#include "finder/frmAddrscope.h"

#include "finder/AddressRules.h"
#include "finder/IpReportReply.h"
#include "finder/frmFindOwner.h"
#include "main/common/Twips.h"
#include "platform/LocalIP.h"
#include "platform/Prompter.h"

#include <QAction>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using platform::Prompter;

namespace {

QAction *item(QMenu *menu, const QString &caption, const char *name) {
    QAction *action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// The design's size in twips is the smallest the control takes; a caption drawn
// wider by the font gets the room it needs.
template <typename W> W *named(W *widget, const char *name, int widthTwips, int heightTwips) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setMinimumSize(QSize(Twips::ToPixelsX(widthTwips), Twips::ToPixelsY(heightTwips))
                               .expandedTo(widget->minimumSizeHint()));
    return widget;
}

} // namespace

// Members are built in the order the header declares them, so mnuFileExit reads its caption from
// program before m_program, declared later, takes the contents over. The body must use m_program,
// since program has been moved from.
frmAddrscope::frmAddrscope(FinderProgram program, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      mnuFile(menuBar()->addMenu(QStringLiteral("&File"))),
      mnuFileExit(item(mnuFile, program.exitCaption, "mnuFileExit")),
      mnuIP(menuBar()->addMenu(QStringLiteral("I&P"))),
      mnuIPRefresh(item(mnuIP, QStringLiteral("&Lookup IP Information"), "mnuIPRefresh")),
      mnuIPOwner(item(mnuIP, QStringLiteral("Lookup &Owner"), "mnuIPOwner")), mnuIPSB1(mnuIP->addSeparator()),
      mnuIPCopyLocal(item(mnuIP, QStringLiteral("Copy &Local IP"), "mnuIPCopyLocal")),
      mnuIPCopyInternet(item(mnuIP, QStringLiteral("Copy &Internet IP"), "mnuIPCopyInternet")),
      famInformation(new QGroupBox(QStringLiteral("IP Address Information"))),
      Label1(new QLabel(QStringLiteral("Local IP Address:"), famInformation)),
      txtLocalIP(new QLineEdit(famInformation)),
      Label2(new QLabel(QStringLiteral("Internet IP Address:"), famInformation)),
      txtRemoteIP(new QLineEdit(famInformation)), famResults(new QGroupBox(QStringLiteral("Lookup Results"))),
      lstResults(new QListWidget(famResults)), cmdLookupIP(new QPushButton(QStringLiteral("&Lookup IP"))),
      cmdLookupOwner(new QPushButton(QStringLiteral("Lookup &Owner"))), m_program(std::move(program)) {
    // A lookup calls localIP without a check, and calling an empty std::function throws, so the
    // default is put in here.
    if (!m_program.localIP)
        m_program.localIP = [] { return platform::LocalIP(); };
    m_fetch.SetPort(m_program.httpPort);

    setWindowTitle(QStringLiteral("Addrscope"));
    setObjectName(QStringLiteral("frmAddrscope"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuIP->setObjectName(QStringLiteral("mnuIP"));
    mnuIPSB1->setObjectName(QStringLiteral("mnuIPSB1"));
    mnuIPRefresh->setShortcut(QKeySequence(Qt::Key_F5));

    auto *area = new QWidget(this);
    setCentralWidget(area);
    named(Label1, "Label1", 1335, 255);
    named(txtLocalIP, "txtLocalIP", 3015, 285);
    named(Label2, "Label2", 1455, 255);
    named(txtRemoteIP, "txtRemoteIP", 3015, 285);
    named(lstResults, "lstResults", 4455, 840);
    named(cmdLookupIP, "cmdLookupIP", 1215, 375);
    named(cmdLookupOwner, "cmdLookupOwner", 1215, 375);
    famInformation->setObjectName(QStringLiteral("famInformation"));
    famResults->setObjectName(QStringLiteral("famResults"));
    Label1->setBuddy(txtLocalIP);
    Label2->setBuddy(txtRemoteIP);
    txtLocalIP->setAccessibleName(Label1->text());
    txtRemoteIP->setAccessibleName(Label2->text());
    lstResults->setAccessibleName(famResults->title());

    auto *information = new QGridLayout(famInformation);
    information->addWidget(Label1, 0, 0);
    information->addWidget(txtLocalIP, 0, 1);
    information->addWidget(Label2, 1, 0);
    information->addWidget(txtRemoteIP, 1, 1);
    information->setColumnStretch(1, 1);
    auto *results = new QVBoxLayout(famResults);
    results->addWidget(lstResults);

    // The results list takes the room the window grows by.
    auto *grid = new QGridLayout(area);
    grid->setContentsMargins(Twips::ToPixelsX(120), Twips::ToPixelsY(120), Twips::ToPixelsX(90),
                             Twips::ToPixelsY(75));
    grid->addWidget(famInformation, 0, 0);
    grid->addWidget(famResults, 1, 0);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdLookupIP);
    buttons->addWidget(cmdLookupOwner);
    buttons->addStretch(1);
    // The button column spans both grid rows, beside the two group boxes; its stretch keeps the
    // buttons at the top.
    grid->addLayout(buttons, 0, 1, 2, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
    // The minimum is set on the central area and not on the window, so the menu bar's height comes
    // on top of the design's size.
    area->setMinimumSize(QSize(Twips::ToPixelsX(WidthTwips), Twips::ToPixelsY(HeightTwips))
                             .expandedTo(area->minimumSizeHint()));
    resize(minimumSizeHint());

    connect(mnuFileExit, &QAction::triggered, this, &frmAddrscope::mnuFileExit_Click);
    connect(mnuIPRefresh, &QAction::triggered, this, &frmAddrscope::mnuIPRefresh_Click);
    connect(mnuIPOwner, &QAction::triggered, this, &frmAddrscope::mnuIPOwner_Click);
    connect(mnuIPCopyLocal, &QAction::triggered, this, &frmAddrscope::mnuIPCopyLocal_Click);
    connect(mnuIPCopyInternet, &QAction::triggered, this, &frmAddrscope::mnuIPCopyInternet_Click);
    connect(cmdLookupIP, &QPushButton::clicked, this, &frmAddrscope::cmdLookupIP_Click);
    connect(cmdLookupOwner, &QPushButton::clicked, this, &frmAddrscope::cmdLookupOwner_Click);
    // textChanged is emitted for setText as well as for typing, so an address filled in by a
    // lookup updates the commands too.
    connect(txtLocalIP, &QLineEdit::textChanged, this, &frmAddrscope::txtLocalIP_Change);
    connect(txtRemoteIP, &QLineEdit::textChanged, this, &frmAddrscope::txtRemoteIP_Change);
    connect(&m_fetch, &IpReportFetch::Finished, this, &frmAddrscope::IpReportEnded);
    Form_Load();
}

// Both boxes are still empty here, so the owner and copy commands start out disabled, while the
// Lookup IP commands stay enabled.
void frmAddrscope::Form_Load() {
    EnableIPFunctions();
}

void frmAddrscope::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    // Show events come again when the window is hidden and shown later; the flag leaves it then at
    // the size and place the user gave it.
    if (m_centred)
        return;
    m_centred = true;
    // Laid out with the style and fonts it is shown in, then centred at that size
    // unless it was given the place it had before.
    resize(size().expandedTo(minimumSizeHint()));
    if (testAttribute(Qt::WA_Moved))
        return;
    if (const QScreen *shown = screen()) {
        // frameGeometry includes the title bar and borders, and move places the frame's corner, so
        // the window is centred as a whole. The available geometry leaves out panels and task
        // bars.
        QRect frame = frameGeometry();
        frame.moveCenter(shown->availableGeometry().center());
        move(frame.topLeft());
    }
}

void frmAddrscope::EnableLookupButtons(bool bState) {
    mnuIPRefresh->setEnabled(bState);
    cmdLookupIP->setEnabled(bState);
}

// Works out the state afresh each time: everything off, then on again for each box that holds more
// than spaces. Each copy command depends on its own box, the owner lookup on either. With only the
// local box filled, Copy Local and both owner commands are on and Copy Internet is off.
void frmAddrscope::EnableIPFunctions() {
    cmdLookupOwner->setEnabled(false);
    mnuIPOwner->setEnabled(false);
    mnuIPCopyLocal->setEnabled(false);
    mnuIPCopyInternet->setEnabled(false);
    if (!txtLocalIP->text().trimmed().isEmpty()) {
        mnuIPCopyLocal->setEnabled(true);
        mnuIPOwner->setEnabled(true);
        cmdLookupOwner->setEnabled(true);
    }
    if (!txtRemoteIP->text().trimmed().isEmpty()) {
        mnuIPCopyInternet->setEnabled(true);
        mnuIPOwner->setEnabled(true);
        cmdLookupOwner->setEnabled(true);
    }
}

bool frmAddrscope::IsLocalNetworkIP(const QString &sIP) {
    return AddressRules::IsLocalNetworkIP(sIP);
}

void frmAddrscope::SummarizeResults() {
    lstResults->clear();
    // The message and the remarks come from this one Summary, so they describe the same pair of
    // texts even if a box is edited while the message is shown.
    const AddressRules::Summary summary = AddressRules::Summarize(txtLocalIP->text(), txtRemoteIP->text());
    if (summary.differ)
        m_program.prompter->Tell(AddressRules::DifferentAddressesMessage(), Prompter::Icon::Information,
                                 QStringLiteral("Addrscope"));
    lstResults->addItems(summary.remarks);
}

QString frmAddrscope::ConnectFailureMessage() const {
    // Server and path are joined without a separator; the slash that begins Path divides them.
    return QStringLiteral("Addrscope could not connect to the Tarnlook server at ") + m_program.vendorServer +
           QString::fromLatin1(IpReportReply::Path) +
           QStringLiteral(".  Unable to determine your Internet IP address at this time.");
}

// The commands are disabled before Start because a fetch can fail inside that call: IpReportEnded
// has then already enabled them, and disabling them afterwards would leave them off with no fetch
// running. The Internet box keeps its earlier text until a report line is read.
void frmAddrscope::mnuIPRefresh_Click() {
    EnableLookupButtons(false);
    txtLocalIP->setText(m_program.localIP());
    m_fetch.Start(m_program.vendorServer);
}

// The end of a lookup: the address read (or an empty box when the report's line held
// none), or a message on a failed connection. The Lookup IP commands are enabled again
// in every case, so the user can try again.
void frmAddrscope::IpReportEnded() {
    switch (m_fetch.Result()) {
    case IpReportFetch::Outcome::Read:
        // An empty address clears the box, so an address from an earlier lookup does not stay
        // beside a report that gave none.
        txtRemoteIP->setText(m_fetch.Address());
        // Enabled before SummarizeResults, which may show a message; the other cases keep the same
        // order.
        EnableLookupButtons(true);
        SummarizeResults();
        EnableIPFunctions();
        break;
    case IpReportFetch::Outcome::CannotConnect:
        EnableLookupButtons(true);
        m_program.prompter->Tell(ConnectFailureMessage(), Prompter::Icon::Information,
                                 m_program.messageTitle);
        break;
    case IpReportFetch::Outcome::Failed:
        EnableLookupButtons(true);
        m_program.prompter->Tell(m_fetch.ErrorDescription(), Prompter::Icon::Critical,
                                 m_program.messageTitle);
        break;
    // A reply without the line ends quietly: no message, and the Internet box is left as it was.
    // Idle and Running do not come with Finished; they are listed so that the switch names each
    // outcome and needs no default.
    case IpReportFetch::Outcome::NoAddressLine:
    case IpReportFetch::Outcome::Idle:
    case IpReportFetch::Outcome::Running:
        EnableLookupButtons(true);
        break;
    }
    // Emitted after the calls to the prompter, so a listener finds the boxes, the list and the
    // commands in their final state.
    emit LookupEnded();
}

void frmAddrscope::mnuIPOwner_Click() {
    // With nothing but local network addresses the user gets an explanation in place of the
    // dialog.
    if (AddressRules::OnlyLocalNetworkAddress(txtLocalIP->text(), txtRemoteIP->text())) {
        m_program.prompter->Tell(AddressRules::OnlyLocalNetworkMessage(), Prompter::Icon::Information,
                                 QStringLiteral("Addrscope Owner Lookup"));
        return;
    }
    // The dialog lives on the stack and keeps a reference to m_program. exec returns when it is
    // closed, and m_findOwner must be cleared then, or FindOwnerDialog would hand out a pointer to
    // a destroyed object.
    frmFindOwner dialog(m_program, txtLocalIP->text(), txtRemoteIP->text(), this);
    m_findOwner = &dialog;
    dialog.exec();
    m_findOwner = nullptr;
}

void frmAddrscope::mnuIPCopyLocal_Click() {
    QGuiApplication::clipboard()->setText(txtLocalIP->text());
}

void frmAddrscope::mnuIPCopyInternet_Click() {
    QGuiApplication::clipboard()->setText(txtRemoteIP->text());
}

// Closes this window only, through the same close event as the title bar's button, which suits
// both programs that use it.
void frmAddrscope::mnuFileExit_Click() {
    close();
}

void frmAddrscope::cmdLookupIP_Click() {
    mnuIPRefresh_Click();
}

void frmAddrscope::cmdLookupOwner_Click() {
    mnuIPOwner_Click();
}

void frmAddrscope::txtLocalIP_Change() {
    EnableIPFunctions();
}

void frmAddrscope::txtRemoteIP_Change() {
    EnableIPFunctions();
}
