#pragma once

#include <QString>

namespace platform {

// Where the program reads its shipped data files and where it writes its own files.
class Paths {
public:
    // programFolder: the folder of the shipped data files (or a test's data folder).
    // userFolder: the user's data folder used when the program folder is read-only.
    Paths(QString programFolder, QString userFolder);

    // The paths of the running program: its program folder as ProgramFolderFor finds
    // it for the executable's folder (looked up once per run), with the user folder
    // from the platform's standard location for application data.
    static Paths ForRunningProgram();

    // The folder of the shipped data files for a program in executableFolder: that
    // folder itself when the extension table sits beside the program (the build tree,
    // a folder copied whole), else the installed layout's data folder, found relative
    // to the executable (installedDataFolder, "../share/tarnlook" for bin/), when it
    // holds the table. Neither: the executable's folder, where a missing file is then
    // reported.
    static QString ProgramFolderFor(const QString &executableFolder, const QString &installedDataFolder);

    QString ProgramFolder() const { return m_programFolder; }
    // Downloads, tarnlook.ini and other written files go here.
    QString WritableFolder() const;
    // A data file as read at startup: the writable copy when the program folder is
    // read-only and a written copy exists, else the shipped one.
    QString DataFile(const QString &name) const;
    QString WritableFile(const QString &name) const;

private:
    QString m_programFolder;
    QString m_userFolder;
};

} // namespace platform
