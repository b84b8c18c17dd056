#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace platform {

// Opens addresses and documents with the desktop's handler and starts programs.
// Only http, https and mailto addresses (with no query but a subject and a body) and
// files inside the program's own folder are opened; programs are started from an
// argument list, never through a shell.
class Shell {
public:
    explicit Shell(QString programFolder);
    virtual ~Shell() = default;

    // Returns false, opening nothing, for anything the rules above refuse.
    bool OpenAddress(const QString &address);
    bool OpenDocument(const QString &path);
    bool StartProgram(const QString &program, const QStringList &arguments);

    bool IsAllowedAddress(const QUrl &url) const;
    bool IsInsideProgramFolder(const QString &path) const;
    // A mailto address with an addressee, no fragment, and no query but "subject" and
    // "body" fields.
    static bool IsPlainMailAddress(const QUrl &url);

protected:
    // The actual hand-off to the desktop: none here, Qt's desktop services in
    // DesktopShell; tests record it instead.
    virtual bool Launch(const QUrl &url);
    virtual bool Spawn(const QString &program, const QStringList &arguments);

private:
    QString m_programFolder;
};

} // namespace platform
