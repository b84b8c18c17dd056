#include "main/common/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace {

bool isSectionLine(const QString &line) {
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'));
}

QString sectionName(const QString &line) {
    const QString t = line.trimmed();
    return t.mid(1, t.size() - 2).trimmed();
}

QString keyOf(const QString &line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.left(eq).trimmed();
}

} // namespace

bool IniFile::WriteSection(const QString &section, const QList<QPair<QString, QString>> &values) const {
    QStringList lines;
    QFile existing(m_path);
    if (existing.open(QIODevice::ReadOnly)) {
        QString text = QString::fromLatin1(existing.readAll());
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        lines = text.split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
    }

    // Find the section's lines: from its header to the next header.
    qsizetype begin = -1, end = lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!isSectionLine(lines.at(i)))
            continue;
        if (begin >= 0) {
            end = i;
            break;
        }
        if (sectionName(lines.at(i)).compare(section, Qt::CaseInsensitive) == 0)
            begin = i;
    }
    if (begin < 0) {
        lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        begin = lines.size() - 1;
        end = lines.size();
    }
    // Blank lines closing the section stay after the keys added to it.
    qsizetype insertAt = end;
    while (insertAt - 1 > begin && lines.at(insertAt - 1).trimmed().isEmpty())
        --insertAt;

    for (const auto &[key, value] : values) {
        const QString line = key + QLatin1Char('=') + value;
        bool replaced = false;
        for (qsizetype i = begin + 1; i < insertAt; ++i) {
            if (keyOf(lines.at(i)).compare(key, Qt::CaseInsensitive) == 0) {
                lines[i] = line;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            lines.insert(insertAt++, line);
    }

    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(lines.join(QLatin1String("\r\n")).toLatin1() + "\r\n");
    return file.commit();
}
