#pragma once

#include "platform/Shell.h"

namespace platform {

// The shell of a program with windows: addresses and documents go to the desktop's
// handler through Qt's desktop services.
class DesktopShell final : public Shell {
public:
    using Shell::Shell;

protected:
    bool Launch(const QUrl &url) override;
};

} // namespace platform
