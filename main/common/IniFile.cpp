/*
 * Reads and rewrites one section of an ini file, with the whole file held in memory as lines. Both
 * directions go through readFile, which gives bytes, and decodeLines, which gives text without
 * line ends. WriteSection changes or inserts lines in that list and saves all of it, so whatever
 * it does not touch is written back from the decoded text. EscapeValue and UnescapeValue must stay
 * inverses, or values would change on a round trip.
 */
#include "main/common/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An ini file is a handful of lines; anything larger is not one and is left alone.
constexpr qint64 kMaxIniBytes = qint64(16) << 20;
const QByteArray kByteOrderMark = "\xEF\xBB\xBF";

bool isSectionLine(const QString &line) {
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'));
}

// Call this only for a line isSectionLine accepts: its two brackets make the length at least 2. "[
// Main ]" gives "Main".
QString sectionName(const QString &line) {
    const QString t = line.trimmed();
    return t.mid(1, t.size() - 2).trimmed();
}

// Without "=" the result is empty, so such a line matches no named key and stays untouched.
QString keyOf(const QString &line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.left(eq).trimmed();
}

enum class ReadOutcome { Read, Missing, Failed };

// The bytes of an existing file. Only a regular file is read, and it is opened without
// blocking, so a FIFO in its place cannot stop the program.
ReadOutcome readFile(const QString &path, QByteArray &bytes, QString &error) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return ReadOutcome::Missing;
        error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return ReadOutcome::Failed;
    }
    struct stat st {};
    // Checked on the open descriptor, not the path, so the file tested is the one that is read.
    // Exactly 16 MiB passes.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxIniBytes) {
        ::close(fd);
        error = S_ISREG(st.st_mode) ? QStringLiteral("%1 is larger than 16 MiB").arg(path)
                                    : QStringLiteral("%1 is not a regular file").arg(path);
        return ReadOutcome::Failed;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // The file can grow after fstat, so the limit is checked again before each piece is added.
        if (n < 0 || bytes.size() + n > kMaxIniBytes) {
            error = QStringLiteral("%1: %2").arg(path, n < 0 ? QString::fromLocal8Bit(std::strerror(errno))
                                                             : QStringLiteral("grew while read"));
            ::close(fd);
            return ReadOutcome::Failed;
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
    }
    ::close(fd);
    return ReadOutcome::Read;
}

// The lines of a file's text, each decoded as UTF-8 when it is valid UTF-8, else as
// Latin-1 (older files were written in an 8-bit code page).
// Only the blanks and tabs a hand-edited "key = value" puts around a value: a value
// that ends in another space character (an ideographic one) keeps it.
QString trimAsciiBlanks(const QString &text) {
    qsizetype from = 0, to = text.size();
    while (from < to && (text.at(from) == QLatin1Char(' ') || text.at(from) == QLatin1Char('\t')))
        ++from;
    while (to > from && (text.at(to - 1) == QLatin1Char(' ') || text.at(to - 1) == QLatin1Char('\t')))
        --to;
    return text.mid(from, to - from);
}

QStringList decodeLines(QByteArray bytes) {
    if (bytes.startsWith(kByteOrderMark))
        bytes.remove(0, kByteOrderMark.size());
    // A final line feed leaves an empty last piece. Dropping it keeps a rewrite from adding a
    // blank line each time, and makes an empty file yield no lines.
    QList<QByteArray> raw = bytes.split('\n');
    if (!raw.isEmpty() && raw.last().isEmpty())
        raw.removeLast();
    QStringList lines;
    for (QByteArray &line : raw) {
        if (line.endsWith('\r'))
            line.chop(1);
        // A new decoder for each line confines the Latin-1 fallback to the lines that need it.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8(line);
        if (utf8.hasError())
            text = QString::fromLatin1(line);
        lines.append(text);
    }
    return lines;
}

QString hexEscape(char16_t c) {
    return QLatin1String("\\x") + QString::number(uint(c), 16).rightJustified(2, QLatin1Char('0')).toUpper();
}

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

QString IniFile::EscapeValue(const QString &value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value.at(i).unicode();
        // A blank at either end becomes \x20, since ReadSection trims plain blanks around a value:
        // " a" is written as "\x20a".
        const bool atEnd = i == 0 || i == value.size() - 1;
        if (c == '\\')
            out += QLatin1String("\\\\");
        else if (c == '\n')
            out += QLatin1String("\\n");
        else if (c == '\r')
            out += QLatin1String("\\r");
        else if (c < 0x20 || c == 0x7F || (c == ' ' && atEnd))
            out += hexEscape(c);
        else
            out += QChar(c);
    }
    return out;
}

// One pass from left to right, so an escaped backslash is consumed before what follows it: the
// text \\n gives a backslash and "n", not a line feed.
QString IniFile::UnescapeValue(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\\') || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const QChar next = text.at(i + 1);
        if (next == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            ++i;
        } else if (next == QLatin1Char('n')) {
            out += QLatin1Char('\n');
            ++i;
        } else if (next == QLatin1Char('r')) {
            out += QLatin1Char('\r');
            ++i;
        } else if (next == QLatin1Char('x') && i + 3 < text.size() && hexDigit(text.at(i + 2)) >= 0 &&
                   hexDigit(text.at(i + 3)) >= 0) {
            // For \x1F this is 1 * 16 + 15 = 31. The index skips the three characters after the
            // backslash, and the loop steps past the backslash itself.
            out += QChar(char16_t(hexDigit(text.at(i + 2)) * 16 + hexDigit(text.at(i + 3))));
            i += 3;
        } else {
            out += c; // not an escape: the backslash stands for itself
        }
    }
    return out;
}

bool IniFile::WriteSection(const QString &section, const Values &values, QString *error) const {
    QByteArray bytes;
    QString reason;
    // Missing is no failure: bytes stays empty and the file is created. Failed must stop here, or
    // the save would replace contents that were never read.
    if (readFile(m_path, bytes, reason) == ReadOutcome::Failed) {
        if (error)
            *error = reason + QStringLiteral("; the file is left as it is");
        return false;
    }
    QStringList lines = decodeLines(bytes);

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
    // The new header is the last line, so its key range starts empty and the keys follow it.
    if (begin < 0) {
        lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        begin = lines.size() - 1;
        end = lines.size();
    }
    // Blank lines closing the section stay after the keys added to it.
    qsizetype insertAt = end;
    // The lines "[A]", "k=1", "", "[B]" give begin 0 and end 3; insertAt drops to 2, in front of
    // the blank line.
    while (insertAt - 1 > begin && lines.at(insertAt - 1).trimmed().isEmpty())
        --insertAt;

    for (const auto &[key, value] : values) {
        const QString line = key + QLatin1Char('=') + EscapeValue(value);
        bool replaced = false;
        for (qsizetype i = begin + 1; i < insertAt; ++i) {
            if (keyOf(lines.at(i)).compare(key, Qt::CaseInsensitive) == 0) {
                lines[i] = line;
                replaced = true;
                break;
            }
        }
        // Raising insertAt keeps new keys in their given order and brings the added line into the
        // search range, so a key repeated in values overwrites it.
        if (!replaced)
            lines.insert(insertAt++, line);
    }

    // QSaveFile writes to a temporary file and renames it in commit, which also reports an earlier
    // failed write. Returning without a commit leaves the old file in place.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(m_path, file.errorString());
        return false;
    }
    file.write(kByteOrderMark + lines.join(QLatin1String("\r\n")).toUtf8() + "\r\n");
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(m_path, file.errorString());
        return false;
    }
    return true;
}

IniFile::Values IniFile::ReadSection(const QString &section) const {
    QByteArray bytes;
    QString reason;
    if (readFile(m_path, bytes, reason) != ReadOutcome::Read)
        return {};
    Values values;
    bool inSection = false;
    for (const QString &line : decodeLines(bytes)) {
        if (isSectionLine(line)) {
            // Each header sets the flag anew, so sections that repeat the name all contribute
            // their keys.
            inSection = sectionName(line).compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inSection || eq < 0)
            continue;
        // The split is at the first "=", so "a=b=c" gives key "a" and value "b=c". Trimming comes
        // before unescaping, or a blank written as \x20 at either end would be lost.
        values.append({line.left(eq).trimmed(), UnescapeValue(trimAsciiBlanks(line.mid(eq + 1)))});
    }
    return values;
}
