/*
 * Shows a Prompter message as a modal QMessageBox. Icon, buttons and default answer are mapped to
 * Qt's values on the way in, and the button pressed is mapped back on the way out. The set of
 * buttons offered is needed again at the end, to give closing the box a meaning.
 */
#include "platform/QtPrompter.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {
namespace {

// The switches over Prompter's enums have no default case, so a compiler can warn when an
// enumerator is added but not mapped; the return after each covers values outside the enum.
QMessageBox::Icon toIcon(Prompter::Icon icon) {
    switch (icon) {
    case Prompter::Icon::Critical:
        return QMessageBox::Critical;
    case Prompter::Icon::Question:
        return QMessageBox::Question;
    case Prompter::Icon::Exclamation:
        return QMessageBox::Warning;
    case Prompter::Icon::Information:
        return QMessageBox::Information;
    case Prompter::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toButtons(Prompter::Buttons buttons) {
    switch (buttons) {
    case Prompter::Buttons::OK:
        return QMessageBox::Ok;
    case Prompter::Buttons::OKCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Prompter::Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Prompter::Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Prompter::Buttons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButton toButton(Prompter::Answer answer) {
    switch (answer) {
    case Prompter::Answer::OK:
        return QMessageBox::Ok;
    case Prompter::Answer::Cancel:
        return QMessageBox::Cancel;
    case Prompter::Answer::Yes:
        return QMessageBox::Yes;
    case Prompter::Answer::No:
        return QMessageBox::No;
    case Prompter::Answer::Retry:
        return QMessageBox::Retry;
    }
    return QMessageBox::Ok;
}

// Takes an int because exec() returns one. The Cancel button has no case of its own: it reaches
// the default branch, which gives Cancel for the sets that contain it. Closing a YesNo box gives
// No, and closing an OK box gives OK.
Prompter::Answer fromButton(int button, Prompter::Buttons offered) {
    switch (button) {
    case QMessageBox::Ok:
        return Prompter::Answer::OK;
    case QMessageBox::Yes:
        return Prompter::Answer::Yes;
    case QMessageBox::No:
        return Prompter::Answer::No;
    case QMessageBox::Retry:
        return Prompter::Answer::Retry;
    default:
        // Escape or the close box: the most cautious answer offered.
        return offered == Prompter::Buttons::OK ? Prompter::Answer::OK
               : offered == Prompter::Buttons::YesNo ? Prompter::Answer::No
                                                     : Prompter::Answer::Cancel;
    }
}

} // namespace

Prompter::Answer QtPrompter::Show(const Message &message) {
    // Without a fixed parent the box belongs to the window in use at that moment; if no window is
    // active the parent is null and the box stands alone.
    QWidget *parent = m_parent ? m_parent : QApplication::activeWindow();
    QMessageBox box(toIcon(message.icon), message.title, message.text, toButtons(message.buttons), parent);
    box.setDefaultButton(toButton(message.defaultAnswer));
    // A file name or an address in the message can be selected and copied.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    // exec() blocks until the user answers, running its own event loop meanwhile, so timers and
    // other events are still handled during the call.
    return fromButton(box.exec(), message.buttons);
}

} // namespace platform
