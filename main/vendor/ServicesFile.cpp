/*
 * Turns tab-separated text into menu entries, stopping at the first blank or malformed line and
 * keeping what came before it.
 */
#include "main/vendor/ServicesFile.h"

#include "platform/Trim.h"

#include <QFile>

namespace ServicesFile {

ServicesList Parse(const QByteArray &bytes) {
    ServicesList list;
    list.readable = true;
    const QString text = QString::fromLatin1(bytes);
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // A single piece means the text holds no CR LF.
    if (lines.size() == 1)
        lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // A final line break leaves an empty last piece, which ends here without counting as a bad
        // line.
        if (TrimBlanks(line).isEmpty())
            break;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() < 2) {
            list.stoppedAtBadLine = true;
            break;
        }
        list.entries.append({fields.at(0), fields.at(1)});
    }
    return list;
}

ServicesList Read(const QString &path) {
    QFile file(path);
    // An unopened file leaves readable false; an empty one parses as readable with no entries.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Parse(file.readAll());
}

} // namespace ServicesFile
