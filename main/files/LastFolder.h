#pragma once

#include <QString>

// The folder the file dialogs of the main window open at: the folder of the file last
// chosen in any of them, kept with the settings ("LastFolder") so the next start
// opens there too; before the first choice (or when that folder is gone) the user's
// documents folder.
class LastFolder {
public:
    QString Folder() const;
    // Remembers the folder of a chosen file and stores it at once.
    void Remember(const QString &chosenFile);

    static QString DocumentsFolder();
};
