/*
 * Turns the registrar file into rows and reports failure through the list's error field, with
 * Read() fetching the bytes and Parse() splitting them.
 */
#include "main/vendor/RegistrarFile.h"

#include "platform/Trim.h"

#include <QFile>

namespace RegistrarFile {

RegistrarList Parse(const QByteArray &bytes) {
    RegistrarList list;
    const QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString &line = lines.at(n);
        // Also ends a normal file: splitting leaves an empty piece after the last CR LF, which
        // would otherwise be reported as a short line.
        if (TrimBlanks(line).isEmpty())
            break;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() < 3) {
            // The third field of a short line does not exist.
            list.error = {
                9, QStringLiteral("Subscript out of range (line %1 has fewer than three fields)").arg(n + 1)};
            break;
        }
        // Reached only with three fields present, so these indexes exist; the texts are stored
        // untrimmed.
        list.rows.append({fields.at(0), fields.at(1), fields.at(2)});
    }
    return list;
}

RegistrarList Read(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        RegistrarList list;
        list.error = {53, QStringLiteral("File not found: %1 (%2)").arg(path, file.errorString())};
        return list;
    }
    return Parse(file.readAll());
}

QString SiteAddress(const QString &address) {
    return QStringLiteral("http://") + address + QStringLiteral("/");
}

} // namespace RegistrarFile
