/*
 * Builds the extension table's path, from a given folder without checking that the file exists,
 * otherwise by asking DataFileToRead.
 */
#include "cli/DataFiles.h"

#include "main/vendor/DataFileChoice.h"
#include "platform/Paths.h"

#include <QDir>

QString ExtensionTablePath(const QString &dataDir) {
    const QString name = QStringLiteral("domains42.tlr");
    if (!dataDir.isEmpty())
        return QDir(dataDir).filePath(name);
    return DataFileToRead(platform::Paths::ForRunningProgram(), name);
}
