#pragma once

#include "main/common/ServerSettings.h"

#include <QString>

#include <functional>

namespace platform {
class Prompter;
} // namespace platform

// What the finder window needs from the program it is built into, and the few ways in
// which the main program's copy and the standalone program's copy differ.
struct FinderProgram {
    platform::Prompter *prompter = nullptr;
    QString vendorServer = ServerSettings().VendorServer;
    quint16 httpPort = ServerSettings::HttpPort; // tests reach fake servers elsewhere
    // The machine's local address; platform::LocalIP unless a test gives another.
    std::function<QString()> localIP;
    // Title of the message shown when the connection cannot be started, and of the
    // socket layer's error messages.
    QString messageTitle = QStringLiteral("Tarnlook");
    QString exitCaption = QStringLiteral("Clos&e"); // File menu's last item
    QString iconPath = QStringLiteral(":/images/tarnlook.png");
    // Find Owner's lookup of the chosen address (never empty).
    std::function<void(const QString &address)> lookUpOwner;
};
