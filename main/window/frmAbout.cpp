/*
 * Builds the About dialog in code from a fixed layout measured in twips. The initialiser list
 * creates the controls, and the constructor body then places and styles them, connects the buttons
 * and calls Form_Load to fill in the version. The button handlers close the dialog, open an
 * address through the shell or run the upgrade window on top. Prompter and shell are kept as
 * references and must outlive the dialog, while the server settings are its own copy.
 */
#include "main/window/frmAbout.h"

#include "main/common/Twips.h"
#include "main/vendor/frmUpgrade.h"
#include "platform/Shell.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {

QPushButton *button(QWidget *parent, const char *caption, int left, int top) {
    auto *b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setGeometry(Twips::ToPixels(left, top, 1095, 375));
    // In a dialog, push buttons are auto-default unless told otherwise. With that off, Enter goes
    // to OK even while another button has the focus.
    b->setAutoDefault(false);
    return b;
}

// Labels get a fixed rectangle and no layout, so a longer text does not widen its label and needs
// new numbers here.
QLabel *label(QWidget *parent, const QString &text, int left, int top, int width, int height) {
    auto *l = new QLabel(text, parent);
    l->setGeometry(Twips::ToPixels(left, top, width, height));
    return l;
}

} // namespace

// Members are initialised in the order the header declares them. That order is also the order of
// the Tab key, so the buttons go OK, Homepage, Upgrade, E-mail.
frmAbout::frmAbout(platform::Prompter &prompter, platform::Shell &shell, ServerSettings servers,
                   QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Shape1(new QFrame(this)), Image1(new QLabel(this)),
      lblTitle(label(this, QStringLiteral("Tarnlook"), 960, 120, 2415, 375)),
      lblVersion(label(this, QString(), 960, 720, 2655, 255)),
      lblRelease(label(this, QStringLiteral("Release: Nov-2003"), 960, 960, 2655, 255)),
      lblCopyright(label(this, QStringLiteral("\u00a9 2026 The Tarnlook developers."), 960, 1320, 3375, 255)),
      lblRights(label(this, QStringLiteral("Released under the MIT License."), 960, 1560, 3255, 255)),
      lblDisclaimer(label(
          this,
          QStringLiteral("This program retrieves information from various Internet servers.  No "
                         "guarantees are made for accuracy or validity of any information retrieved.  "),
          960, 2760, 4215, 705)),
      cmdOK(button(this, "&OK", 4200, 120)), cmdHomepage(button(this, "&Homepage", 4200, 600)),
      cmdUpgrade(button(this, "&Upgrade", 4200, 1080)), cmdEmail(button(this, "E-mail", 4200, 1560)),
      m_prompter(prompter), m_shell(shell), m_servers(std::move(servers)) {
    setWindowTitle(QStringLiteral("About Tarnlook"));
    setFixedSize(Twips::ToPixelsX(5415), Twips::ToPixelsY(3465));

    // The strip is 30 twips taller than the dialog's 3465, so it reaches past the bottom edge.
    Shape1->setGeometry(Twips::ToPixels(0, 0, 810, 3495));
    // Without this the frame would not paint its palette's Window colour, and the strip would stay
    // grey.
    Shape1->setAutoFillBackground(true);
    QPalette white = Shape1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Shape1->setPalette(white);
    Shape1->lower();
    Image1->setGeometry(Twips::ToPixels(165, 130, 480, 480));
    // The picture is scaled to the label's size, so the geometry must be set before this.
    Image1->setPixmap(QPixmap(QStringLiteral(":/images/tarnlook.png"))
                          .scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));

    QFont titleFont(QStringLiteral("Verdana"));
    titleFont.setPointSizeF(15.75);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    QFont disclaimerFont(QStringLiteral("Arial"));
    disclaimerFont.setPointSizeF(8.25);
    lblDisclaimer->setFont(disclaimerFont);
    lblDisclaimer->setWordWrap(true);

    // Two lines under the notices: an etched grey one and a white one below it.
    auto *etched = new QFrame(this);
    etched->setFrameShape(QFrame::HLine);
    etched->setFrameShadow(QFrame::Sunken);
    // The line starts at 810, where the white strip ends, and runs to 5280, which makes it 4470
    // twips wide.
    etched->setGeometry(Twips::ToPixels(810, 2685, 5280 - 810, 15));
    auto *whiteLine = new QFrame(this);
    whiteLine->setGeometry(
        QRect(Twips::ToPixels(825, 2700, 5280 - 825, 15).topLeft(), QSize(Twips::ToPixelsX(5280 - 825), 2)));
    whiteLine->setAutoFillBackground(true);
    whiteLine->setPalette(white);

    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdHomepage->setObjectName(QStringLiteral("cmdHomepage"));
    cmdUpgrade->setObjectName(QStringLiteral("cmdUpgrade"));
    cmdEmail->setObjectName(QStringLiteral("cmdEmail"));

    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdHomepage, &QPushButton::clicked, this, &frmAbout::cmdHomepage_Click);
    connect(cmdUpgrade, &QPushButton::clicked, this, &frmAbout::cmdUpgrade_Click);
    connect(cmdEmail, &QPushButton::clicked, this, &frmAbout::cmdEmail_Click);
    Form_Load();
}

// TARNLOOK_VERSION must be a string literal, since QStringLiteral takes nothing else; "4.2.7"
// would give "Version 4.2 (4.2.7)". The 4.2 is written out here and again in the title set by
// frmNewWhois::Form_Load, so the two change together.
QString frmAbout::VersionLine() {
    return QStringLiteral("Version 4.2 (") + QStringLiteral(TARNLOOK_VERSION) + QLatin1Char(')');
}

void frmAbout::Form_Load() {
    lblVersion->setText(VersionLine());
}

void frmAbout::cmdOK_Click() {
    accept();
}

void frmAbout::cmdHomepage_Click() {
    m_shell.OpenAddress(m_servers.HomePage(false), QStringLiteral("the Tarnlook home page"));
}

void frmAbout::cmdUpgrade_Click() {
    frmUpgrade window(m_prompter, m_shell, m_servers.VendorServer, this);
    window.Run();
}

// The mailto: prefix makes the mailbox an address the shell can open; the second text is the
// wording that names it.
void frmAbout::cmdEmail_Click() {
    m_shell.OpenAddress(QStringLiteral("mailto:") + m_servers.SupportMailbox(),
                        QStringLiteral("a message to %1").arg(m_servers.SupportMailbox()));
}
