#pragma once

#include "main/common/ServerSettings.h"

#include <QMap>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

// What the program keeps from one run to the next, under the current user's
// "Software\Tarnlook" key: the "Do not append extension" box, the upgrade
// notification switch, the three search histories, and the server names.
struct StoredSettings {
    bool check1Checked = true;    // NoExt 0 or absent
    bool upgradeDisabled = false; // Upgrade "True"
    QStringList domainHistory;    // the list of Text1
    QStringList whoisHistory;     // the list of txtIn
    QStringList ipHistory;        // the list of txtIn2
    // The main window's place and size when not maximized (invalid: never kept), and
    // whether it was maximized.
    QRect windowRect;
    bool windowMaximized = false;
    // The other windows' places and sizes by name ("Status", "Registrars",
    // "Addrscope"); a window never opened has none.
    QMap<QString, QRect> windowPlaces;
};

class Settings {
public:
    static constexpr int SavedHistoryEntries = 20;
    // The windows whose places are kept besides the main window's.
    static const QStringList PlacedWindows;

    // iniPath: tarnlook.ini, where the histories are also written on exit.
    explicit Settings(QString iniPath) : m_iniPath(std::move(iniPath)) {}

    StoredSettings Restore() const;
    // Writes NoExt and the three histories (positions 0 to 19 each, empty ones too)
    // to the registry in one store write, and to tarnlook.ini. The key is created in
    // the same write, so the very first save of a fresh install is kept.
    void Save(const StoredSettings &settings) const;

    // The server names, each replaced by its stored value when there is one.
    static ServerSettings ReadServers(ServerSettings defaults = {});
    // "UseRdap": 0, 1 or 2 (a DWORD, or text); anything else reads as absent.
    static std::optional<ServerSettings::RdapUse> ReadRdapUse();
    static std::optional<ServerSettings::RdapUse> RdapUseFrom(const QString &text);

    // A history as stored: read prefix0, prefix1, ... until an empty value; each
    // value ends in the NUL the program wrote, which is taken off.
    static QStringList ReadHistory(const QString &prefix);
    // The text of a stored NoExt read as a number, as the program always read it.
    static bool Check1FromNoExt(const QString &noExt);
    // "left top width height" and back; text that does not read so gives an invalid rect.
    static QString WindowRectText(const QRect &rect);
    static QRect WindowRectFrom(const QString &text);

    static const char *const Key; // "Software\Tarnlook"

private:
    QString m_iniPath;
};
