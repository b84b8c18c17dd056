/*
 * Connects menu entries and a clickable picture to documents, windows and web pages. The
 * constructor wires the actions and installs an event filter on the picture; each handler then
 * reaches the shell, prompter or server settings through the shared Context. Those are plain
 * pointers that this object does not own, so they must outlive it.
 */
#include "main/window/HelpMenu.h"

#include "main/vendor/frmRegistrars.h"
#include "main/window/MainMenu.h"
#include "main/window/frmAbout.h"
#include "platform/Prompter.h"
#include "platform/Shell.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>

using platform::Prompter;

const QString HelpMenu::EasterEggText =
    QStringLiteral("Congratulations! You've found the one and only easter egg in this program. Enjoy a "
                   "little game in between "
                   "your searching!");

// The menu must be built already, because its actions are dereferenced here; image1 and
// placeWindow are the members that may be empty.
HelpMenu::HelpMenu(Context context, QObject *parent) : QObject(parent), m_context(std::move(context)) {
    MainMenu &menu = *m_context.menu;
    connect(menu.mnuHelpContents, &QAction::triggered, this, &HelpMenu::mnuHelpContents_Click);
    connect(menu.mnuHelpLicense, &QAction::triggered, this, &HelpMenu::mnuHelpLicense_Click);
    connect(menu.mnuHelpAbout, &QAction::triggered, this, &HelpMenu::mnuHelpAbout_Click);
    connect(menu.mnuFileRegistrars, &QAction::triggered, this, &HelpMenu::mnuFileRegistrars_Click);
    // F1 works wherever the focus is in the main window, also while a menu is closed.
    menu.mnuHelpContents->setShortcutContext(Qt::WindowShortcut);
    // QLabel has no clicked signal, so mouse releases are caught by filtering its events.
    if (m_context.image1)
        m_context.image1->installEventFilter(this);
}

// Null before the first opening and again once the window is destroyed, as QPointer clears itself.
frmRegistrars *HelpMenu::RegistrarWindow() const {
    return m_registrars.data();
}

void HelpMenu::mnuHelpContents_Click() {
    m_context.shell->OpenDocument(QDir(m_context.programFolder).filePath(QStringLiteral("manual.pdf")),
                                  QStringLiteral("the product manual"));
}

void HelpMenu::mnuHelpLicense_Click() {
    m_context.shell->OpenDocument(QDir(m_context.programFolder).filePath(QStringLiteral("license.pdf")),
                                  QStringLiteral("the license agreement"));
}

void HelpMenu::mnuHelpAbout_Click() {
    // Lives on the stack: exec() blocks until the box is closed, and each opening starts with a
    // fresh one.
    frmAbout about(*m_context.prompter, *m_context.shell, *m_context.servers, m_context.owner);
    about.exec();
}

void HelpMenu::mnuFileRegistrars_Click() {
    // While the window is open the menu only brings it forward.
    if (!m_registrars) {
        m_registrars =
            new frmRegistrars(m_context.programFolder, *m_context.shell, *m_context.errors, m_context.owner);
        if (m_context.placeWindow)
            m_context.placeWindow(m_registrars, QStringLiteral("Registrars"));
    }
    m_registrars->show();
    m_registrars->raise();
    m_registrars->activateWindow();
}

void HelpMenu::Image1_MouseUp(Qt::MouseButton, Qt::KeyboardModifiers shift) {
    // Shift, Ctrl or both together take this branch; Alt alone does not. The mouse button is
    // ignored, so a right click acts like a left one.
    if (shift & (Qt::ShiftModifier | Qt::ControlModifier)) {
        m_context.prompter->Tell(EasterEggText, Prompter::Icon::Information, QStringLiteral("Easter Egg"));
        m_context.shell->OpenAddress(m_context.servers->GamePage, QStringLiteral("the game page"));
        return;
    }
    m_context.shell->OpenAddress(m_context.servers->HomePage(true), QStringLiteral("the Tarnlook home page"));
}

bool HelpMenu::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_context.image1 && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The label still receives the release after a press that was dragged off it, so the
        // position is checked: letting go outside cancels the click.
        if (m_context.image1->rect().contains(mouse->position().toPoint()))
            Image1_MouseUp(mouse->button(), mouse->modifiers());
    }
    // The event is passed on even after a click was handled, so the label's own processing still
    // takes place.
    return QObject::eventFilter(watched, event);
}
