#pragma once

#include <string>

namespace tarnpane {

// The "InstallPath" value under HKEY_LOCAL_MACHINE "Software\Tarnlook" as text: a text
// value as stored, a number in decimal, "" when there is no such value. Hivelode is
// loaded from the folder of this library for the call and released after it; throws
// LookuyError (TARNPANE_ERROR_NO_REGISTRY) when it cannot be loaded.
std::string ReadInstallPath();

} // namespace tarnpane
