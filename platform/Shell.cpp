#include "platform/Shell.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace platform {

Shell::Shell(QString programFolder) : m_programFolder(std::move(programFolder)) {}

bool Shell::IsAllowedAddress(const QUrl &url) const {
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return IsPlainMailAddress(url);
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool Shell::IsPlainMailAddress(const QUrl &url) {
    if (url.path().isEmpty() || url.hasFragment())
        return false;
    if (!url.hasQuery())
        return true;
    // A mail handler takes more from a query than a subject and a text (attachments,
    // further recipients, headers): only those two are let through.
    for (const QString &pair : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'))) {
        const QString key = pair.section(QLatin1Char('='), 0, 0).toLower();
        if (!pair.contains(QLatin1Char('=')) || (key != QLatin1String("subject") && key != QLatin1String("body")))
            return false;
    }
    return true;
}

bool Shell::IsInsideProgramFolder(const QString &path) const {
    const QString folder = QFileInfo(m_programFolder).canonicalFilePath();
    const QString file = QFileInfo(path).canonicalFilePath();
    if (folder.isEmpty() || file.isEmpty())
        return false;
    return QFileInfo(file).isFile() && file.startsWith(folder + QLatin1Char('/'));
}

bool Shell::OpenAddress(const QString &address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!IsAllowedAddress(url))
        return false;
    return Launch(url);
}

bool Shell::OpenDocument(const QString &path) {
    if (!IsInsideProgramFolder(path))
        return false;
    return Launch(QUrl::fromLocalFile(QFileInfo(path).canonicalFilePath()));
}

bool Shell::StartProgram(const QString &program, const QStringList &arguments) {
    if (program.isEmpty())
        return false;
    return Spawn(program, arguments);
}

// A program without windows has no desktop session to hand an address to: nothing
// is opened (DesktopShell opens it in a program with windows).
bool Shell::Launch(const QUrl &) {
    return false;
}

bool Shell::Spawn(const QString &program, const QStringList &arguments) {
    return QProcess::startDetached(program, arguments);
}

} // namespace platform
