/*
 * Moves the program's remembered state between StoredSettings and text values under one registry
 * key, and lays stored server names over the defaults. Reads go value by value through readText,
 * which gives empty text for anything not held as a string, so the parsers behind it must accept
 * empty input. Save gathers its values in one batch, commits it, and then writes the histories a
 * second time to the ini file, which Restore doesn't read. Writers and readers are pairs: a change
 * to the form of a rectangle, a history entry or NoExt has to be made on both sides.
 */
#include "main/common/Settings.h"

#include "main/common/IniFile.h"
#include "platform/Trim.h"
#include "registry/HiveStore.h"
#include "registry/Hivelode.h"

#include <QRegularExpression>

#include <cstdlib>

const char *const Settings::Key = "Software\\Tarnlook";
const QStringList Settings::PlacedWindows = {QStringLiteral("Status"), QStringLiteral("Registrars"),
                                             QStringLiteral("Addrscope")};

namespace {

using hivelode::hKey;
using hivelode::RegDataType;

// Callers can't tell a value of another type from a stored empty text. The conversion goes by the
// string's length, not up to the first NUL, so the NUL that closes a history entry reaches
// ReadHistory.
QString readText(const char *value) {
    const hivelode::Variant stored =
        hivelode::Registry.QueryValue(hKey::HKEY_CURRENT_USER, Settings::Key, value);
    if (!stored.IsString())
        return QString();
    return QString::fromStdString(stored.String());
}

// Adds to the caller's batch, which Save commits once at its end. The text is stored as UTF-8, the
// encoding readText expects, and a NUL inside it is kept.
void writeText(hivelode::HiveBatch &batch, const QString &value, const QString &text) {
    batch.WriteTypedValue(Settings::Key, value.toStdString(), hivelode::Variant(text.toStdString()),
                          RegDataType::REG_SZ);
}

} // namespace

// The first empty entry ends the list, even when later positions hold text. Save writes a lone NUL
// at each unused position, and that becomes empty once the NUL is off.
QStringList Settings::ReadHistory(const QString &prefix) {
    QStringList history;
    for (int i = 0;; ++i) {
        QString entry = TrimBlanks(readText((prefix + QString::number(i)).toUtf8().constData()));
        // The last character goes whatever it is, so a stored entry must end in the NUL: "abc" and
        // a NUL give "abc".
        if (!entry.isEmpty())
            entry.chop(1);
        if (entry.isEmpty())
            return history;
        history.append(entry);
    }
}

bool Settings::Check1FromNoExt(const QString &noExt) {
    // The number the text begins with, as a leading-number read gives it; no digits
    // read as 0, and 0 means the box is checked.
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch match = number.match(noExt);
    // "1" gives false and "0" gives true; empty text and "abc" don't match and give true. Text
    // after the number is ignored, so "0x" counts as 0.
    return !match.hasMatch() || match.captured(0).toDouble() == 0.0;
}

QString Settings::WindowRectText(const QRect &rect) {
    // Without a positive width and height the text is empty, which WindowRectFrom turns back into
    // an invalid rectangle.
    if (!rect.isValid())
        return QString();
    return QStringLiteral("%1 %2 %3 %4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Takes all four numbers or nothing: a missing, extra or unreadable part gives an invalid
// rectangle, never a partly filled one.
QRect Settings::WindowRectFrom(const QString &text) {
    const QStringList parts = TrimBlanks(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return {};
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts.at(i).toInt(&ok);
        if (!ok)
            return {};
    }
    // Width and height must lie in 1 to 100000, left and top in -100000 to 100000. A negative
    // position is accepted, as a screen left of or above the primary one has such coordinates:
    // "-800 0 640 480" passes, "0 0 0 480" doesn't.
    constexpr int kLargest = 100000;
    if (values[2] <= 0 || values[3] <= 0 || values[2] > kLargest || values[3] > kLargest ||
        std::abs(values[0]) > kLargest || std::abs(values[1]) > kLargest)
        return {};
    return QRect(values[0], values[1], values[2], values[3]);
}

StoredSettings Settings::Restore() const {
    StoredSettings settings;
    settings.check1Checked = Check1FromNoExt(readText("NoExt"));
    settings.domainHistory = ReadHistory(QStringLiteral("Domain"));
    settings.whoisHistory = ReadHistory(QStringLiteral("Whois"));
    settings.ipHistory = ReadHistory(QStringLiteral("IP"));
    settings.windowRect = WindowRectFrom(readText("WindowPlacement"));
    // Just the exact text "1" means maximized; an absent value reads as not maximized.
    settings.windowMaximized = readText("WindowMaximized") == QLatin1String("1");
    // A window without a usable rectangle gets no map entry, so a name found in the map has a
    // valid place.
    for (const QString &name : PlacedWindows) {
        const QRect place = WindowRectFrom(readText(("WindowPlacement" + name).toUtf8().constData()));
        if (place.isValid())
            settings.windowPlaces.insert(name, place);
    }
    settings.upgradeDisabled = readText("Upgrade").compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    return settings;
}

void Settings::Save(const StoredSettings &settings) const {
    // One write under one lock: another window saving at the same moment comes wholly
    // before or after this one, never between its values.
    hivelode::HiveBatch batch(hKey::HKEY_CURRENT_USER);
    batch.CreateKey(Key);
    // Stored the wrong way round on purpose of the name: a checked box is "0", which
    // Check1FromNoExt reads as checked.
    writeText(batch, QStringLiteral("NoExt"),
              settings.check1Checked ? QStringLiteral("0") : QStringLiteral("1"));
    // Without a valid rectangle neither value is written, so an earlier place and its maximized
    // mark stay together in the registry.
    if (settings.windowRect.isValid()) {
        writeText(batch, QStringLiteral("WindowPlacement"), WindowRectText(settings.windowRect));
        writeText(batch, QStringLiteral("WindowMaximized"),
                  settings.windowMaximized ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // Names outside PlacedWindows are passed over, since Restore asks for those names alone.
    for (auto place = settings.windowPlaces.cbegin(); place != settings.windowPlaces.cend(); ++place)
        if (PlacedWindows.contains(place.key()) && place.value().isValid())
            writeText(batch, QStringLiteral("WindowPlacement") + place.key(), WindowRectText(place.value()));

    IniFile::Values ini;
    // The pointers refer to the caller's lists, which outlive this call, so no history is copied.
    const QList<QPair<QString, const QStringList *>> histories = {
        {QStringLiteral("Domain"), &settings.domainHistory},
        {QStringLiteral("Whois"), &settings.whoisHistory},
        {QStringLiteral("IP"), &settings.ipHistory},
    };
    for (const auto &[prefix, list] : histories) {
        // Every position is written, so a list that has become shorter leaves no old entries
        // behind. With 3 names, Domain0 to Domain2 hold them and Domain3 to Domain19 a lone NUL;
        // entries past the twentieth are not kept.
        for (int i = 0; i < SavedHistoryEntries; ++i) {
            const QString name = prefix + QString::number(i);
            const QString entry = i < list->size() ? list->at(i) : QString();
            // The ini file gets the entry without the closing NUL that the registry value carries.
            ini.append({name, entry});
            writeText(batch, name, entry + QChar(u'\0'));
        }
    }
    batch.Commit();
    IniFile(m_iniPath).WriteSection(QStringLiteral("Tarnlook"), ini);
}

// The range is checked before the cast, so it has to follow the enum when a value is added. " 2 "
// gives Always; "3", "-1" and empty text give nothing.
std::optional<ServerSettings::RdapUse> Settings::RdapUseFrom(const QString &text) {
    bool ok = false;
    const int value = TrimBlanks(text).toInt(&ok);
    if (!ok || value < 0 || value > 2)
        return std::nullopt;
    return ServerSettings::RdapUse(value);
}

std::optional<ServerSettings::RdapUse> Settings::ReadRdapUse() {
    // Stored as a DWORD, or as text by hand.
    const hivelode::Variant stored =
        hivelode::Registry.QueryValue(hKey::HKEY_CURRENT_USER, Settings::Key, "UseRdap");
    if (stored.IsString())
        return RdapUseFrom(QString::fromStdString(stored.String()));
    if (!stored.IsLong())
        return std::nullopt;
    // The number goes through its text form so that both kinds of stored value pass the same range
    // check.
    return RdapUseFrom(QString::number(stored.Long()));
}

// Works on its own copy of the defaults and returns it. A value that is blank after trimming
// counts as absent and leaves the default standing.
ServerSettings Settings::ReadServers(ServerSettings defaults) {
    const QString registry = TrimBlanks(readText("RegistryServer"));
    const QString vendor = TrimBlanks(readText("VendorServer"));
    const QString partner = TrimBlanks(readText("PartnerRegistrar"));
    if (!registry.isEmpty())
        defaults.RegistryServer = registry;
    if (!vendor.isEmpty())
        defaults.VendorServer = vendor;
    if (!partner.isEmpty())
        defaults.PartnerRegistrar = partner;
    if (const QString support = TrimBlanks(readText("SupportAddress")); !support.isEmpty())
        defaults.SupportAddress = support;
    if (const QString game = TrimBlanks(readText("GamePage")); !game.isEmpty())
        defaults.GamePage = game;
    if (const QString key = TrimBlanks(readText("VendorKey")); !key.isEmpty())
        defaults.VendorKey = key;
    // The regional registries' WHOIS servers, port 43.
    const QList<QPair<const char *, QString *>> registries = {
        {"ArinServer", &defaults.ArinServer},       {"ApnicServer", &defaults.ApnicServer},
        {"RipeServer", &defaults.RipeServer},       {"LacnicServer", &defaults.LacnicServer},
        {"AfrinicServer", &defaults.AfrinicServer},
    };
    // The pointers lead into the local defaults, so each host found lands in the struct that is
    // returned.
    for (const auto &[name, value] : registries)
        if (const QString host = TrimBlanks(readText(name)); !host.isEmpty())
            *value = host;
    if (const std::optional<ServerSettings::RdapUse> use = ReadRdapUse(); use)
        defaults.UseRdap = *use;
    return defaults;
}
