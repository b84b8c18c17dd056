#include "main/lookup/ExtensionTable.h"

#include "main/lookup/AnswerJudge.h"
#include "platform/Trim.h"

#include <QFile>
#include <QHash>

namespace {

constexpr int kFieldCount = 4;

void unescapeTabs(QString &field) {
    if (field.contains(QLatin1Char('\\')))
        field.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
}

} // namespace

void ExtensionTable::clear() {
    m_entries.clear();
    m_byKey.clear();
    m_version.clear();
}

ExtensionTable::LoadResult ExtensionTable::LoadFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        clear();
        LoadResult result;
        result.error = file.errorString();
        return result;
    }
    return LoadText(file.readAll());
}

ExtensionTable::LoadResult ExtensionTable::LoadText(const QByteArray &bytes) {
    clear();
    LoadResult result;
    result.fileRead = true;

    // Only blanks around the whole file are dropped, as the format says.
    const QString text = TrimBlanks(QString::fromLatin1(bytes));

    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);

    if (!lines.isEmpty()) {
        const QString first = lines.first();
        qsizetype i = 0;
        while (i < first.size() && first.at(i) == QLatin1Char(' '))
            ++i;
        if (i < first.size() && first.at(i) == QLatin1Char('#')) {
            m_version = ReadVersion(first.mid(i + 1));
            lines.first().clear();
        }
    }

    QHash<QString, QString> rules;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString &line = lines.at(n);
        if (line.isEmpty())
            continue;
        ExtensionEntry entry{line.split(QLatin1Char('\t'))};
        if (entry.fields.size() < kFieldCount) {
            result.problems.append(QStringLiteral("Line %1 has fewer than four fields and was skipped.").arg(n + 1));
            continue;
        }
        // A field cannot hold a TAB, so a marker or a registered rule writes each TAB
        // of a server's answer as backslash-t ("Status:\t\t\tavailable"); it is
        // matched with real TABs.
        unescapeTabs(entry.fields[2]);
        if (entry.fields.size() > 5) {
            unescapeTabs(entry.fields[5]);
            // Most entries carry the same rule: they share one copy of it.
            QString &rule = entry.fields[5];
            const auto shared = rules.constFind(rule);
            if (shared != rules.cend())
                rule = *shared;
            else
                rules.insert(rule, rule);
        }
        const QString key = entry.Extension().toLower();
        if (m_byKey.contains(key)) {
            result.problems.append(
                QStringLiteral("Line %1 repeats the extension %2 and was skipped.").arg(n + 1).arg(entry.Extension()));
            continue;
        }
        m_byKey.insert(key, m_entries.size());
        m_entries.append(std::move(entry));
    }
    return result;
}

const ExtensionEntry *ExtensionTable::Find(const QString &extension) const {
    const auto it = m_byKey.constFind(extension.toLower());
    return it == m_byKey.cend() ? nullptr : &m_entries.at(*it);
}

const ExtensionEntry *ExtensionTable::LastLabelMatch(const QString &label) const {
    for (const ExtensionEntry &entry : m_entries) {
        const QString &extension = entry.Extension();
        const qsizetype dot = extension.lastIndexOf(QLatin1Char('.'));
        if (dot < 0 ? extension == label : extension.mid(dot + 1) == label)
            return &entry;
    }
    return nullptr;
}

const ExtensionEntry *ExtensionTable::LongestSuffixMatch(const QString &name) const {
    // Try the name's suffixes from the longest: "a.org.za", "org.za", "za".
    qsizetype from = 0;
    while (from < name.size()) {
        if (const ExtensionEntry *entry = Find(name.mid(from)); entry && from > 0)
            return entry;
        const qsizetype dot = name.indexOf(QLatin1Char('.'), from);
        if (dot < 0)
            break;
        from = dot + 1;
    }
    return nullptr;
}

QString ExtensionTable::ReadVersion(const QString &rest) {
    qsizetype i = 0;
    while (i < rest.size() && rest.at(i) == QLatin1Char(' '))
        ++i;
    QString number;
    if (i < rest.size() && (rest.at(i) == QLatin1Char('-') || rest.at(i) == QLatin1Char('+')))
        number += rest.at(i++);
    bool seenDot = false, seenDigit = false;
    for (; i < rest.size(); ++i) {
        const QChar c = rest.at(i);
        if (c.isDigit() && c.unicode() < 128) {
            seenDigit = true;
            number += c;
        } else if (c == QLatin1Char('.') && !seenDot) {
            seenDot = true;
            number += c;
        } else {
            break;
        }
    }
    if (!seenDigit)
        return QStringLiteral("0");
    const double value = number.toDouble();
    return QString::number(value, 'g', 15);
}

QString ExtensionEntry::RegisteredRule() const {
    const QString rule = fields.size() > 5 ? fields.at(5).trimmed() : QString();
    return rule.isEmpty() ? SharedRegisteredRule() : rule;
}
