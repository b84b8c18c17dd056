/*
 * Parses tab-separated lines into an ordered entry list and a hash from lower-case extension to
 * list index, and answers lookups from these two. LoadFile hands the bytes to LoadText, which
 * empties the table, offers the first line to readVersionLine and passes the other non-empty lines
 * to addLine. Find goes through the hash, LongestSuffixMatch repeats Find on ever shorter
 * suffixes, and LastLabelMatch walks the list. The entry pointers they return point into the list,
 * so they must not be kept across another load.
 */
#include "main/lookup/ExtensionTable.h"

#include "main/lookup/AnswerJudge.h"
#include "platform/Trim.h"

#include <QFile>
#include <QHash>

#include <cstring>

namespace {

// The accessors for fields 0 to 3 index without a size check, so no shorter entry may enter the
// table.
constexpr int kFieldCount = 4;

void unescapeTabs(QString &field) {
    if (field.contains(QLatin1Char('\\')))
        field.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
}

} // namespace

// The hash holds indexes into the list, so the two must be emptied together.
void ExtensionTable::clear() {
    m_entries.clear();
    m_byKey.clear();
    m_version.clear();
}

ExtensionTable::LoadResult ExtensionTable::LoadFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A failed open empties the table too, so entries of an earlier load do not survive it.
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
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    while (begin < end && *begin == ' ')
        ++begin;
    while (end > begin && end[-1] == ' ')
        --end;

    // Every command reads the whole table before it does anything, so the lines are
    // read in place from the file's bytes: each byte is one Latin-1 character, and a
    // field becomes a string only once it is kept.
    RuleCopies rules;
    const char *from = begin;
    // Empty lines and the version line are counted as well, so n + 1 is the line's number in the
    // file. After a final newline the last turn sees an empty line and ends the loop.
    for (qsizetype n = 0;; ++n) {
        const auto *newline = static_cast<const char *>(std::memchr(from, '\n', size_t(end - from)));
        QByteArrayView line(from, (newline ? newline : end) - from);
        if (line.endsWith('\r'))
            line.chop(1);
        // Just the first line can be the version line; without a "#" it is read as an entry like
        // the others.
        const bool versionLine = n == 0 && readVersionLine(line);
        if (!versionLine && !line.isEmpty())
            addLine(line, n + 1, rules, result);
        if (!newline)
            break;
        from = newline + 1;
    }
    return result;
}

bool ExtensionTable::readVersionLine(QByteArrayView line) {
    qsizetype i = 0;
    while (i < line.size() && line.at(i) == ' ')
        ++i;
    if (i >= line.size() || line.at(i) != '#')
        return false;
    m_version = ReadVersion(QString::fromLatin1(line.sliced(i + 1)));
    return true;
}

void ExtensionTable::addLine(QByteArrayView line, qsizetype number, RuleCopies &rules, LoadResult &result) {
    ExtensionEntry entry;
    entry.fields.reserve(6);
    for (qsizetype field = 0;; ++field) {
        // Two adjacent tabs give an empty field, which still counts towards the four.
        const qsizetype tab = line.indexOf('\t');
        const QByteArrayView text = tab < 0 ? line : line.first(tab);
        if (field == 5) {
            // Most entries carry the same rule: they share one copy of it.
            const QByteArray key = QByteArray::fromRawData(text.data(), text.size());
            // The key for this search borrows the line's bytes without copying them; a stored key
            // needs its own copy, as the table outlives no promise about the caller's buffer.
            auto shared = rules.constFind(key);
            if (shared == rules.cend()) {
                QString rule = QString::fromLatin1(text);
                unescapeTabs(rule);
                shared = rules.insert(QByteArray(text.data(), text.size()), rule);
            }
            entry.fields.append(*shared);
        } else {
            entry.fields.append(QString::fromLatin1(text));
        }
        if (tab < 0)
            break;
        line = line.sliced(tab + 1);
    }
    // Must precede the marker's unescaping and the key below, which read fields 2 and 0.
    if (entry.fields.size() < kFieldCount) {
        result.problems.append(
            QStringLiteral("Line %1 has fewer than four fields and was skipped.").arg(number));
        return;
    }
    // A field cannot hold a TAB, so a marker or a registered rule writes each TAB of a
    // server's answer as backslash-t ("Status:\t\t\tavailable"); it is matched with
    // real TABs.
    unescapeTabs(entry.fields[2]);
    // Keys are lower case, so "COM" after "com" is a repeat; the first line wins.
    const QString key = entry.Extension().toLower();
    if (m_byKey.contains(key)) {
        result.problems.append(QStringLiteral("Line %1 repeats the extension %2 and was skipped.")
                                   .arg(number)
                                   .arg(entry.Extension()));
        return;
    }
    // The size before the append is the index the entry is about to get.
    m_byKey.insert(key, m_entries.size());
    m_entries.append(std::move(entry));
}

const ExtensionEntry *ExtensionTable::Find(const QString &extension) const {
    const auto it = m_byKey.constFind(extension.toLower());
    return it == m_byKey.cend() ? nullptr : &m_entries.at(*it);
}

const ExtensionEntry *ExtensionTable::LastLabelMatch(const QString &label) const {
    for (const ExtensionEntry &entry : m_entries) {
        const QString &extension = entry.Extension();
        const qsizetype dot = extension.lastIndexOf(QLatin1Char('.'));
        // For the label "uk" both "uk" and "co.uk" match, and the one earlier in the table is
        // returned.
        if (dot < 0 ? extension == label : extension.mid(dot + 1) == label)
            return &entry;
    }
    return nullptr;
}

const ExtensionEntry *ExtensionTable::LongestSuffixMatch(const QString &name) const {
    // Try the name's suffixes from the longest: "a.org.za", "org.za", "za".
    qsizetype from = 0;
    while (from < name.size()) {
        // The whole name is never its own suffix: "org.za" skips the entry "org.za" and can only
        // find "za".
        if (const ExtensionEntry *entry = Find(name.mid(from)); entry && from > 0)
            return entry;
        const qsizetype dot = name.indexOf(QLatin1Char('.'), from);
        if (dot < 0)
            break;
        from = dot + 1;
    }
    return nullptr;
}

// Collects an optional sign, digits and at most one "." and stops at anything else: " 1.20b"
// collects "1.20" and returns "1.2", while "1.2.3" stops at the second "." and also returns "1.2".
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
    // Covers an empty rest as well as a lone sign or ".".
    if (!seenDigit)
        return QStringLiteral("0");
    const double value = number.toDouble();
    return QString::number(value, 'g', 15);
}

QString ExtensionEntry::RegisteredRule() const {
    // A field of blanks alone counts as absent and gets the shared rule.
    const QString rule = fields.size() > 5 ? fields.at(5).trimmed() : QString();
    return rule.isEmpty() ? SharedRegisteredRule() : rule;
}
