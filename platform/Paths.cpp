/*
 * Decides between the program's folder and the user's folder for reading and writing. The marker
 * file locates the shipped data, and write access to that folder decides where new files go.
 * DataFile() asks WritableFolder() as well, so files written in an earlier run are found again.
 */
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

Paths::Paths(QString programFolder, QString userFolder)
    : m_programFolder(std::move(programFolder)), m_userFolder(std::move(userFolder)) {}

namespace {

// The table every program reads; where it lies marks the folder of the data files.
const QString kMarkerFile = QStringLiteral("domains42.tlr");

} // namespace

QString Paths::ProgramFolderFor(const QString &executableFolder, const QString &installedDataFolder) {
    const QDir beside(executableFolder);
    // An empty relative folder would resolve to the executable's own folder, so there is nothing
    // further to search.
    if (QFileInfo(beside.filePath(kMarkerFile)).isFile() || installedDataFolder.isEmpty())
        return executableFolder;
    // For /opt/app/bin and "../share/tarnlook" this gives /opt/app/share/tarnlook.
    const QString installed = QDir::cleanPath(beside.filePath(installedDataFolder));
    if (QFileInfo(QDir(installed).filePath(kMarkerFile)).isFile())
        return installed;
    return executableFolder;
}

Paths Paths::ForRunningProgram() {
    // applicationDirPath() needs the application object, so the first call must come after it is
    // made.
    static const QString programFolder = ProgramFolderFor(QCoreApplication::applicationDirPath(),
                                                          QStringLiteral(TARNLOOK_INSTALLED_DATA_FOLDER));
    return Paths(programFolder, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString Paths::WritableFolder() const {
    const QFileInfo program(m_programFolder);
    if (program.isDir() && program.isWritable())
        return m_programFolder;
    // Creates the folder on demand, so even a lookup through DataFile() can create it.
    QDir().mkpath(m_userFolder);
    return m_userFolder;
}

QString Paths::WritableFile(const QString &name) const {
    return QDir(WritableFolder()).filePath(name);
}

QString Paths::DataFile(const QString &name) const {
    if (WritableFolder() != m_programFolder) {
        const QString written = QDir(m_userFolder).filePath(name);
        if (QFileInfo::exists(written))
            return written;
    }
    return QDir(m_programFolder).filePath(name);
}

} // namespace platform
