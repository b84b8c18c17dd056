#pragma once

#include "platform/FileDialogs.h"

#include <QString>

class LastFolder;

// A file dialog of the main window with the settings it keeps between uses: title,
// filter, flags and the file name last chosen (or set) in it. A dialog given the
// folder memory opens where a file was last chosen; one given a default suffix adds
// it to a chosen name that has none.
class CommonDialog {
public:
    explicit CommonDialog(platform::FileDialogs &dialogs, LastFolder *folder = nullptr)
        : m_dialogs(dialogs), m_folder(folder) {}

    QString DialogTitle;
    QString Filter;
    int Flags = 0;
    QString FileName;
    QString DefaultSuffix; // without the dot: "tl", "txt"

    // Show the dialog. False when the user cancelled; FileName then stays as it was,
    // else it holds the chosen path.
    bool ShowSave() { return show(platform::FileDialogs::Mode::Save); }
    bool ShowOpen() { return show(platform::FileDialogs::Mode::Open); }

    // The name with the suffix added when its last part has none ("big" becomes
    // "big.tl"; "big.tl", "notes.text" and "archive/big.old" stay as they are).
    static QString WithSuffix(const QString &path, const QString &suffix);

    static QString SearchFilter() { return QStringLiteral("Tarnlook Searches (*.tl)|*.tl"); }
    static QString TextFilter() { return QStringLiteral("Text Files (*.txt)|*.txt|All Files|*.*"); }
    static QString PdfFilter() { return QStringLiteral("PDF Files (*.pdf)|*.pdf"); }

private:
    bool show(platform::FileDialogs::Mode mode);

    platform::FileDialogs &m_dialogs;
    LastFolder *m_folder;
};
