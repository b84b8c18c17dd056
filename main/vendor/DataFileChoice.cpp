/*
 * Picks between the shipped and the downloaded copy of a data file by the version on the first
 * line.
 */
#include "main/vendor/DataFileChoice.h"

#include "main/vendor/DataFileDownload.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>

namespace {

// The version on a data file's first line; a file without one counts as 0.
double versionOf(const QString &path) {
    QFile file(path);
    // A file that cannot be opened ranks below one without a version, so -1 loses to 0.
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray first = file.readLine(256).trimmed();
    if (!first.startsWith('#'))
        return 0;
    return DataFileDownload::AnnouncedVersion(first).value_or(0);
}

} // namespace

QString DataFileToRead(const platform::Paths &paths, const QString &name) {
    const QString shipped = QDir(paths.ProgramFolder()).filePath(name);
    const QString written = paths.WritableFile(name);
    return written == shipped ? shipped : HigherVersionFile(shipped, written);
}

QString HigherVersionFile(const QString &shipped, const QString &downloaded) {
    // On a tie, two unreadable files included, the shipped copy wins.
    return versionOf(downloaded) > versionOf(shipped) ? downloaded : shipped;
}
