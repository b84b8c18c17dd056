/*
 * Mirrors the busy state in Qt's override cursor when a GUI application exists.
 */
#include "platform/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform {

void BusyCursor::SetBusy() {
    if (!IsBusy() && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    MousePointer::SetBusy();
}

void BusyCursor::SetDefault() {
    // Empties Qt's whole override stack, including cursors pushed by other code.
    if (IsBusy() && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    MousePointer::SetDefault();
}

} // namespace platform
