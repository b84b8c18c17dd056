/*
 * Shows the busy state as Qt's override cursor, and keeps the state alone when the application
 * object has no GUI.
 */
#include "platform/MousePointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform {

void MousePointer::SetBusy() {
    // Only the change to busy pushes a cursor, so repeated calls do not stack them.
    if (!m_busy && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    m_busy = true;
}

void MousePointer::SetDefault() {
    // Override cursors form a stack; the loop empties it.
    if (m_busy && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    m_busy = false;
}

} // namespace platform
