/*
 * Fills a platform dialog request from the public fields, shows it and keeps the chosen path in
 * FileName, which the next request offers again. Opening and saving share one path, but the
 * default suffix applies to saving alone.
 */
#include "main/files/CommonDialog.h"

#include "main/files/LastFolder.h"

#include <QFileInfo>

QString CommonDialog::WithSuffix(const QString &path, const QString &suffix) {
    if (suffix.isEmpty() || path.isEmpty())
        return path;
    // Just the last part is examined, so a dot in a folder's name doesn't count as a suffix.
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty() || !QFileInfo(name).suffix().isEmpty())
        return path;
    // A name ending in a dot has an empty suffix and gets no second dot: "big." becomes "big.tl".
    return path.endsWith(QLatin1Char('.')) ? path + suffix : path + QLatin1Char('.') + suffix;
}

bool CommonDialog::show(platform::FileDialogs::Mode mode) {
    const bool save = mode == platform::FileDialogs::Mode::Save;
    platform::FileDialogs::Request request;
    request.mode = mode;
    request.title = DialogTitle;
    request.filter = Filter;
    request.flags = Flags;
    request.fileName = FileName;
    request.folder = m_folder ? m_folder->Folder() : QString();
    request.defaultSuffix = save ? DefaultSuffix : QString();
    const auto chosen = m_dialogs.Show(request);
    if (!chosen)
        return false;
    FileName = save ? WithSuffix(*chosen, DefaultSuffix) : *chosen;
    if (m_folder)
        m_folder->Remember(FileName);
    return true;
}
