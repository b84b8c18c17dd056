/*
 * Checks an address or a document path before handing it to the virtual Launch, and starts
 * programs through the virtual Spawn. A refusal or a failed hand-off goes through failed, which
 * tells the prompter, if one is set, and returns false so that callers can return its result
 * directly. A subclass replaces the hand-off and keeps the checks.
 */
#include "platform/Shell.h"

#include "platform/Prompter.h"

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
        // The query is split while still percent-encoded, so an encoded ampersand stays inside its
        // field: subject=Hi&body=a%26b gives just the keys subject and body.
        const QString key = pair.section(QLatin1Char('='), 0, 0).toLower();
        // A piece without an equals sign is refused, and so is the empty piece a trailing
        // ampersand leaves.
        if (!pair.contains(QLatin1Char('=')) || (key != QLatin1String("subject") && key != QLatin1String("body")))
            return false;
    }
    return true;
}

bool Shell::IsInsideProgramFolder(const QString &path) const {
    // Canonical paths have links and dot segments resolved, so a link in the folder that leads
    // outside fails the prefix test. They are empty for a path that does not exist.
    const QString folder = QFileInfo(m_programFolder).canonicalFilePath();
    const QString file = QFileInfo(path).canonicalFilePath();
    if (folder.isEmpty() || file.isEmpty())
        return false;
    // The added slash keeps siblings out: with the folder /opt/app, the file /opt/app2/x does not
    // match.
    return QFileInfo(file).isFile() && file.startsWith(folder + QLatin1Char('/'));
}

QString Shell::FailureText(const QString &what, const QString &reason, const QString &target) {
    const QString named = what.isEmpty() ? QStringLiteral("this") : what;
    // One arg call fills all three places in a single pass, so a %1 or %20 inside the address is
    // not taken for a place marker.
    return QStringLiteral("Tarnlook could not open %1: %2\n\n%3").arg(named, reason, target);
}

bool Shell::failed(const QString &what, const QString &reason, const QString &target) {
    if (m_prompter)
        m_prompter->Tell(FailureText(what, reason, target), Prompter::Icon::Exclamation);
    return false;
}

// Expects an address IsAllowedAddress has refused: it picks the reason by scheme and does not
// repeat the test.
QString Shell::refusalOf(const QUrl &url) const {
    if (!url.isValid() || url.scheme().isEmpty())
        return QStringLiteral("it is not a valid web or mail address.");
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return QStringLiteral("a mail address is handed on with no more than an addressee, a subject and a "
                              "text, and this one asks for more.");
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return QStringLiteral("the web address names no host.");
    return QStringLiteral("Tarnlook opens only web (http, https) and mail addresses.");
}

bool Shell::OpenAddress(const QString &address, const QString &what) {
    // Strict parsing makes a malformed address invalid, where the default mode would try to
    // correct it.
    const QUrl url(address, QUrl::StrictMode);
    if (!IsAllowedAddress(url))
        return failed(what, refusalOf(url), address);
    return Launch(url) || failed(what, NoHandlerReason(), address);
}

bool Shell::OpenDocument(const QString &path, const QString &what) {
    if (!IsInsideProgramFolder(path)) {
        const QString reason = !QFileInfo(path).isFile()
                                   ? QStringLiteral("the file is missing.")
                                   : QStringLiteral("Tarnlook opens only documents of its own folder.");
        return failed(what, reason, path);
    }
    return Launch(QUrl::fromLocalFile(QFileInfo(path).canonicalFilePath())) ||
           failed(what, NoHandlerReason(), path);
}

bool Shell::StartProgram(const QString &program, const QStringList &arguments, const QString &what) {
    // An empty program name returns false without a message.
    if (program.isEmpty())
        return false;
    return Spawn(program, arguments) ||
           failed(what, QStringLiteral("the program could not be started."), program);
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
