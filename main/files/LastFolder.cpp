/*
 * Reads and writes one string value under HKEY_CURRENT_USER that names a folder. Folder() checks
 * the stored path against the disk on every call and falls back to DocumentsFolder(), so its
 * result can differ from what is stored. Remember() compares with that result first and opens a
 * batch only for a different folder.
 */
#include "main/files/LastFolder.h"

#include "main/common/Settings.h"
#include "registry/HiveStore.h"
#include "registry/Hivelode.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

constexpr const char *kValue = "LastFolder";

} // namespace

QString LastFolder::DocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString LastFolder::Folder() const {
    const hivelode::Variant stored =
        hivelode::Registry.QueryValue(hivelode::hKey::HKEY_CURRENT_USER, Settings::Key, kValue);
    if (stored.IsString()) {
        const QString folder = QString::fromStdString(stored.String());
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return DocumentsFolder();
}

void LastFolder::Remember(const QString &chosenFile) {
    const QString folder = QFileInfo(chosenFile).absolutePath();
    // Choosing a file in the folder that Folder() already gives writes nothing, which includes the
    // documents folder while no value is stored.
    if (folder.isEmpty() || folder == Folder())
        return;
    // A settings store that cannot be written only means the next start opens at the
    // documents folder again.
    hivelode::HiveBatch batch(hivelode::hKey::HKEY_CURRENT_USER);
    batch.CreateKey(Settings::Key);
    batch.WriteTypedValue(Settings::Key, kValue, hivelode::Variant(folder.toStdString()),
                          hivelode::RegDataType::REG_SZ);
    batch.Commit();
}
