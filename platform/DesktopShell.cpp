/*
 * Returns openUrl's result: true means the opening was requested, not completed.
 */
#include "platform/DesktopShell.h"

#include <QDesktopServices>

namespace platform {

bool DesktopShell::Launch(const QUrl &url) {
    return QDesktopServices::openUrl(url);
}

} // namespace platform
