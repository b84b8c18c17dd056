#pragma once

// The upgrade notice switch kept under the current user's "Software\Tarnlook" key:
// "Upgrade" ("True": the notice is off for the revision in "UpgradeVer").
namespace UpgradeSettings {
bool ReadUpgrade();   // missing reads as false
int ReadUpgradeVer(); // missing or not a number reads as 0
void Write(bool upgrade, int upgradeVer);
} // namespace UpgradeSettings
