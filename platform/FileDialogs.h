#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace platform {

// The open and save file dialogs. The filter is given as description and pattern
// pairs separated by "|" ("Text Files (*.txt)|*.txt|All Files|*.*").
class FileDialogs {
public:
    enum class Mode { Open, Save };
    enum Flag { OverwritePrompt = 2, HideReadOnly = 4 };

    struct Request {
        Mode mode = Mode::Open;
        QString title;
        QString filter;
        int flags = 0;
        QString fileName; // shown in the name box; the folder it names is opened
        QString folder;   // opened when the name names none
        QString defaultSuffix; // added by a save dialog to a typed name without one
    };

    virtual ~FileDialogs() = default;

    // The chosen file's path, or nothing when the user cancelled.
    virtual std::optional<QString> Show(const Request &request) = 0;
};

// File dialogs for tests: records every request and answers from a script, a path or
// nothing (cancel). With the script used up the dialog is cancelled.
class ScriptedFileDialogs final : public FileDialogs {
public:
    std::optional<QString> Show(const Request &request) override;

    void Script(QList<std::optional<QString>> answers) { m_script = std::move(answers); }
    const QList<Request> &Requests() const { return m_requests; }

private:
    QList<std::optional<QString>> m_script;
    QList<Request> m_requests;
};

} // namespace platform
