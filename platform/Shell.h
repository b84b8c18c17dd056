#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace platform {

class Prompter;

// Opens addresses and documents with the desktop's handler and starts programs.
// Only http, https and mailto addresses (with no query but a subject and a body) and
// files inside the program's own folder are opened; programs are started from an
// argument list, never through a shell.
//
// A shell given a prompter says so when something cannot be opened: what it was
// (as the caller names it, "the product manual"), why, and the address or file
// itself to copy. Every caller gets the same message from here.
class Shell {
public:
    explicit Shell(QString programFolder);
    virtual ~Shell() = default;

    void TellFailuresWith(Prompter *prompter) { m_prompter = prompter; }

    // Returns false, opening nothing, for anything the rules above refuse, and when
    // the desktop could not open it. what names it in the message.
    bool OpenAddress(const QString &address, const QString &what = QString());
    bool OpenDocument(const QString &path, const QString &what = QString());
    bool StartProgram(const QString &program, const QStringList &arguments, const QString &what = QString());

    // The message for something that could not be opened.
    static QString FailureText(const QString &what, const QString &reason, const QString &target);
    static QString NoHandlerReason() { return QStringLiteral("the desktop has no program set up to open it."); }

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
    QString refusalOf(const QUrl &url) const;
    bool failed(const QString &what, const QString &reason, const QString &target);

    QString m_programFolder;
    Prompter *m_prompter = nullptr;
};

} // namespace platform
