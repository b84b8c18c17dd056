/*
 * Translates a dialog request into QFileDialog settings, runs the dialog modally and returns the
 * chosen path, or nothing when the user cancels.
 */
#include "platform/QtFileDialogs.h"

#include <QFileDialog>

namespace platform {

QStringList QtFileDialogs::NameFilters(const QString &filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts go in pairs, description then patterns: "Text|*.txt;*.log|All|*.*" becomes "Text
    // (*.txt *.log)" and "All (*)". A last part without a partner is ignored.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // As a wildcard "*.*" needs a dot in the name and would hide files such as "README"; "*"
        // matches them too.
        for (QString &pattern : patterns)
            if (pattern.trimmed() == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        const QString joined = patterns.join(QLatin1Char(' '));
        // A description that already shows its patterns keeps its own words.
        if (description.endsWith(QLatin1Char(')')) && description.contains(QLatin1Char('(')))
            filters.append(description.left(description.lastIndexOf(QLatin1Char('('))) + QLatin1Char('(') +
                           joined + QLatin1Char(')'));
        else
            filters.append(description + QStringLiteral(" (") + joined + QLatin1Char(')'));
    }
    return filters;
}

std::optional<QString> QtFileDialogs::Show(const Request &request) {
    QFileDialog dialog(m_parent, request.title);
    const bool save = request.mode == Mode::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(NameFilters(request.filter));
    // The option is the reverse of the flag: Qt asks before overwriting unless told not to.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.flags & OverwritePrompt));
    if (!request.folder.isEmpty())
        dialog.setDirectory(request.folder);
    // Given to the dialog as well, so that its question before overwriting a file is
    // asked about the name that will be written.
    if (save && !request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    // Selected after the folder is set, so that a bare name is taken to lie in that folder.
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // An accepted dialog with no file counts as cancelled, which also keeps first() from running
    // on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

} // namespace platform
