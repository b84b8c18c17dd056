/*
 * Keeps the notice switch and its revision as two text values in the registry, under the current
 * user. The readers turn absent or non-string data into empty text first, so they need no error
 * path, and Write() stores both values together because the switch has meaning only for that
 * revision.
 */
#include "main/vendor/UpgradeSettings.h"

#include "main/common/Settings.h"
#include "main/vendor/ReplyReader.h"
#include "registry/Hivelode.h"

#include <QString>

#include <limits>

namespace {

using hivelode::hKey;
using hivelode::RegDataType;

QByteArray readText(const char *value) {
    const hivelode::Variant stored =
        hivelode::Registry.QueryValue(hKey::HKEY_CURRENT_USER, Settings::Key, value);
    return stored.IsString() ? QByteArray::fromStdString(stored.String()) : QByteArray();
}

void writeText(const char *value, const QString &text) {
    hivelode::Registry.SetKeyValue(hKey::HKEY_CURRENT_USER, Settings::Key, value,
                                   hivelode::Variant(text.toStdString()), RegDataType::REG_SZ);
}

} // namespace

namespace UpgradeSettings {

bool ReadUpgrade() {
    // Case and surrounding blanks do not matter; other text, empty included, reads as false.
    return QString::fromUtf8(readText("Upgrade")).trimmed().compare(u"True", Qt::CaseInsensitive) == 0;
}

int ReadUpgradeVer() {
    QByteArray text = readText("UpgradeVer").trimmed();
    const bool negative = text.startsWith('-');
    // The sign is taken off before the digits are read and put back after the cap: "-12" gives
    // -12, "40000" gives 32767.
    if (negative)
        text.remove(0, 1);
    const qint64 value = qMin<qint64>(LeadingNumber(text), std::numeric_limits<qint16>::max());
    return int(negative ? -value : value);
}

void Write(bool upgrade, int upgradeVer) {
    // The key is created first so that the values have a place to go.
    hivelode::Registry.CreateNewKey(hKey::HKEY_CURRENT_USER, Settings::Key);
    writeText("Upgrade", upgrade ? QStringLiteral("True") : QStringLiteral("False"));
    writeText("UpgradeVer", QString::number(upgradeVer));
}

} // namespace UpgradeSettings
