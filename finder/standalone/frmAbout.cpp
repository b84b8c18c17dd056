/*
 * Builds a fixed-size dialog by placing child labels and buttons at positions given in twips,
 * without a layout. The constructor creates the children through two local helpers, styles them,
 * connects the three buttons and fills in the version text last. After that only the click
 * handlers act: one closes the dialog, the other two pass an address from the stored server
 * settings to the shell.
 */
#include "finder/standalone/frmAbout.h"

#include "main/common/Twips.h"
#include "platform/Shell.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace addrscope {

namespace {

// The buttons share one column and size, so only the top varies: 120, 600 and 1080 with a height
// of 375 leave gaps of 105 twips.
QPushButton *button(QWidget *parent, const char *caption, const char *name, int top) {
    auto *b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(Twips::ToPixels(4200, top, 1095, 375));
    // Buttons in a QDialog are auto-default unless told otherwise, and the focused one would then
    // take the default role from cmdOK.
    b->setAutoDefault(false);
    return b;
}

QLabel *label(QWidget *parent, const QString &text, const char *name, int left, int top, int width,
              int height) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(Twips::ToPixels(left, top, width, height));
    return l;
}

} // namespace

// The child pointers are const, so they must be set in the initialiser list; the QDialog base is
// already built by then and can be their parent, which also deletes them. The shell is kept by
// reference and must outlive the dialog.
frmAbout::frmAbout(platform::Shell &shell, ServerSettings servers, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      picIcon(label(this, QString(), "picIcon", 0, -14, 765, 3000)),
      lblTitle(label(this, QStringLiteral("Tarnlook Addrscope"), "lblTitle", 840, 120, 3495, 375)),
      lblVersion(label(this, QString(), "lblVersion", 960, 720, 2655, 255)),
      lblRelease(label(this, QStringLiteral("Release: Jan-2002"), "lblRelease", 960, 960, 2655, 255)),
      lblDisclaimer(
          label(this,
                QStringLiteral("This program retrieves information from various Internet servers.  No "
                               "guarantees are made for accuracy or validity of any information "
                               "retrieved.  "),
                "lblDisclaimer", 960, 2280, 4215, 705)),
      cmdOK(button(this, "&OK", "cmdOK", 120)), cmdHomepage(button(this, "&Homepage", "cmdHomepage", 600)),
      cmdEmail(button(this, "E-mail", "cmdEmail", 1080)), m_shell(shell), m_servers(std::move(servers)) {
    setWindowTitle(QStringLiteral("About Tarnlook Addrscope"));
    setFixedSize(Twips::ToPixelsX(WidthTwips), Twips::ToPixelsY(HeightTwips));

    // The program's picture: its icon at the top of a white strip down the left side.
    picIcon->setAutoFillBackground(true);
    QPalette white = picIcon->palette();
    white.setColor(QPalette::Window, Qt::white);
    picIcon->setPalette(white);
    picIcon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    picIcon->setContentsMargins(0, Twips::ToPixelsY(140), 0, 0);
    picIcon->setPixmap(QPixmap(QStringLiteral(":/images/addrscope.png"))
                           .scaled(Twips::ToPixelsX(480), Twips::ToPixelsY(480), Qt::KeepAspectRatio,
                                   Qt::SmoothTransformation));

    QFont titleFont(QStringLiteral("Verdana"));
    titleFont.setPointSizeF(12.75);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    QFont disclaimerFont(QStringLiteral("Arial"));
    disclaimerFont.setPointSizeF(8.25);
    lblDisclaimer->setFont(disclaimerFont);
    lblDisclaimer->setWordWrap(true);
    QPalette black = lblDisclaimer->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    lblDisclaimer->setPalette(black);

    // An etched separator: a grey line with a white one of width 2 just below it.
    auto *grey = new QFrame(this);
    grey->setObjectName(QStringLiteral("Line1_1"));
    grey->setFrameShape(QFrame::HLine);
    grey->setFrameShadow(QFrame::Sunken);
    grey->setGeometry(Twips::ToPixels(810, 2205, 5280 - 810, 15));
    auto *whiteLine = new QFrame(this);
    whiteLine->setObjectName(QStringLiteral("Line1_0"));
    // Only the corner and width come from twips; the height is 2 pixels directly. Both lines end
    // at 5280 twips, as each width is 5280 minus its left edge.
    whiteLine->setGeometry(
        QRect(Twips::ToPixels(825, 2220, 5280 - 825, 15).topLeft(), QSize(Twips::ToPixelsX(5280 - 825), 2)));
    whiteLine->setAutoFillBackground(true);
    whiteLine->setPalette(white);

    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdHomepage, &QPushButton::clicked, this, &frmAbout::cmdHomepage_Click);
    connect(cmdEmail, &QPushButton::clicked, this, &frmAbout::cmdEmail_Click);
    Form_Load();
}

QString frmAbout::VersionLine(const QString &fourPartVersion) {
    const QStringList parts = fourPartVersion.split(QLatin1Char('.'));
    const auto part = [&](int i) { return i < parts.size() ? parts.at(i) : QStringLiteral("0"); };
    return QStringLiteral("Version 1 (%1.%2.%3)").arg(part(0), part(1), part(3));
}

void frmAbout::Form_Load() {
    lblVersion->setText(VersionLine(QStringLiteral(ADDRSCOPE_VERSION)));
}

// OK is both the default and the cancel button: Enter and Esc close the box.
void frmAbout::cmdOK_Click() {
    accept();
}

void frmAbout::cmdHomepage_Click() {
    m_shell.OpenAddress(m_servers.HomePage(false), QStringLiteral("the Tarnlook home page"));
}

void frmAbout::cmdEmail_Click() {
    // The mailbox goes into the address unescaped, so the setting must already be valid after
    // "mailto:".
    m_shell.OpenAddress(QStringLiteral("mailto:") + m_servers.SupportMailbox(),
                        QStringLiteral("a message to %1").arg(m_servers.SupportMailbox()));
}

} // namespace addrscope
