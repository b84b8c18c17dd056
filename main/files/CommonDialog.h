#pragma once

#include "platform/FileDialogs.h"

#include <QString>

// A file dialog of the main window with the settings it keeps between uses: title,
// filter, flags and the file name last chosen (or set) in it.
class CommonDialog {
public:
    explicit CommonDialog(platform::FileDialogs &dialogs) : m_dialogs(dialogs) {}

    QString DialogTitle;
    QString Filter;
    int Flags = 0;
    QString FileName;

    // Show the dialog. False when the user cancelled; FileName then stays as it was,
    // else it holds the chosen path.
    bool ShowSave() { return show(platform::FileDialogs::Mode::Save); }
    bool ShowOpen() { return show(platform::FileDialogs::Mode::Open); }

    static QString SearchFilter() { return QStringLiteral("Tarnlook Searches (*.tl)|*.tl"); }
    static QString TextFilter() { return QStringLiteral("Text Files (*.txt)|*.txt|All Files|*.*"); }

private:
    bool show(platform::FileDialogs::Mode mode);

    platform::FileDialogs &m_dialogs;
};
