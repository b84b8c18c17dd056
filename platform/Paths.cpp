#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

Paths::Paths(QString programFolder, QString userFolder)
    : m_programFolder(std::move(programFolder)), m_userFolder(std::move(userFolder)) {}

Paths Paths::ForRunningProgram() {
    return Paths(QCoreApplication::applicationDirPath(),
                 QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString Paths::WritableFolder() const {
    const QFileInfo program(m_programFolder);
    if (program.isDir() && program.isWritable())
        return m_programFolder;
    QDir().mkpath(m_userFolder);
    return m_userFolder;
}

QString Paths::WritableFile(const QString &name) const { return QDir(WritableFolder()).filePath(name); }

QString Paths::DataFile(const QString &name) const {
    if (WritableFolder() != m_programFolder) {
        const QString written = QDir(m_userFolder).filePath(name);
        if (QFileInfo::exists(written))
            return written;
    }
    return QDir(m_programFolder).filePath(name);
}

} // namespace platform
