/*
 * Judges a data file's text line by line and stops at the first fault, returned as a sentence; no
 * value means the text passed. The text is split at CR LF into views that point into the caller's
 * bytes, so nothing is copied and the text must outlive them. Each line is tested for control
 * characters before its fields are, which is also where a lone CR or LF is caught, since only the
 * pair splits lines.
 */
#include "main/vendor/DownloadChecks.h"

#include <QList>

namespace DownloadChecks {

namespace {

// The largest qint16, the same upper bound that DataFileDownload::AnnouncedVersion() keeps.
constexpr qint64 kMaxVersion = 32767;

// The file's lines without their CR LF; the empty piece after a final line break is
// not a line.
QList<QByteArrayView> linesOf(const QByteArray &text) {
    QList<QByteArrayView> lines;
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype end = text.indexOf("\r\n", from);
        // A last line without a line break still counts: it runs to the end of the text, and from
        // then lies past the end and stops the loop.
        if (end < 0)
            end = text.size();
        lines.append(QByteArrayView(text).sliced(from, end - from));
        from = end + 2;
    }
    return lines;
}

// The cast to uchar matters where char is signed: bytes from 0x80 up would be negative there and
// count as control characters. Tab is let through because it separates the fields.
bool hasControlCharacter(QByteArrayView text) {
    for (const char c : text)
        if ((uchar(c) < 0x20 && c != '\t') || uchar(c) == 0x7f)
            return true;
    return false;
}

// Looks at the characters alone, not at how labels and dots are arranged; "com" and "co.uk" both
// pass, so it serves for extensions as well as servers.
bool isHostName(QByteArrayView text) {
    if (text.isEmpty())
        return false;
    for (const char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '.'))
            return false;
    return true;
}

bool startsWithNoCase(QByteArrayView text, QByteArrayView lowerPrefix) {
    return text.size() > lowerPrefix.size() &&
           text.first(lowerPrefix.size()).toByteArray().toLower() == lowerPrefix;
}

bool isWebAddress(QByteArrayView text) {
    return startsWithNoCase(text, "http://") || startsWithNoCase(text, "https://");
}

QString lineProblem(qsizetype index, const char *what) {
    return QStringLiteral("line %1 %2").arg(index + 1).arg(QLatin1String(what));
}

std::optional<QString> entryProblem(QByteArrayView line, qsizetype index) {
    // Empty fields are kept, because position gives a field its meaning: three tabs make four
    // fields even with nothing between them.
    const QList<QByteArrayView> fields = [&] {
        QList<QByteArrayView> parts;
        for (qsizetype from = 0;;) {
            const qsizetype tab = line.indexOf('\t', from);
            parts.append(line.sliced(from, (tab < 0 ? line.size() : tab) - from));
            if (tab < 0)
                return parts;
            from = tab + 1;
        }
    }();
    if (fields.size() < 4 || fields.size() > 6)
        return lineProblem(index, "does not have four to six fields");
    const QByteArrayView server = fields.at(1), marker = fields.at(2), page = fields.at(3);
    const QByteArrayView rdap = fields.size() > 4 ? fields.at(4) : QByteArrayView();
    if (!isHostName(fields.at(0)))
        return lineProblem(index, "has no valid extension");
    // Without a server the RDAP field is required, so a line of only four fields fails here: its
    // rdap view is empty.
    if (server.isEmpty()) {
        if (!marker.isEmpty() || !startsWithNoCase(rdap, "https://"))
            return lineProblem(index, "has neither a WHOIS server nor an https RDAP service alone");
    } else {
        if (!isHostName(server))
            return lineProblem(index, "has no valid WHOIS server");
        // An empty marker says no free wording is known: such a name is never read
        // free by its answer. A bare "!" is no marker the table is written with.
        if (marker == "!")
            return lineProblem(index, "has an inverted marker without text");
        if (!rdap.isEmpty() && !startsWithNoCase(rdap, "https://"))
            return lineProblem(index, "has an RDAP service that is not https");
    }
    if (!page.isEmpty() && !isWebAddress(page))
        return lineProblem(index, "has a registration page that is not a web address");
    return std::nullopt;
}

} // namespace

std::optional<int> PlainTableVersion(QByteArrayView firstLine) {
    // The length limit allows at most five digits, so the sum below cannot overflow; "#99999" is
    // read in full and then fails the range test.
    if (firstLine.size() < 2 || firstLine.size() > 6 || firstLine.front() != '#')
        return std::nullopt;
    qint64 value = 0;
    for (const char c : firstLine.sliced(1)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > kMaxVersion)
        return std::nullopt;
    return int(value);
}

std::optional<QString> TableProblem(const QByteArray &fileText) {
    const QList<QByteArrayView> lines = linesOf(fileText);
    // The empty list is tested first because first() needs an element.
    if (lines.isEmpty() || !PlainTableVersion(lines.first()))
        return QStringLiteral("the first line is not \"#\" and a plain number from 1 to %1").arg(kMaxVersion);
    if (lines.size() < 2)
        return QStringLiteral("the table has no entries");
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (hasControlCharacter(lines.at(i)))
            return lineProblem(i, "holds a control character");
        if (const std::optional<QString> problem = entryProblem(lines.at(i), i))
            return problem;
    }
    return std::nullopt;
}

std::optional<QString> ServicesProblem(const QByteArray &fileText) {
    const QList<QByteArrayView> lines = linesOf(fileText);
    if (lines.isEmpty())
        return QStringLiteral("the file has no entries");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArrayView line = lines.at(i);
        if (hasControlCharacter(line))
            return lineProblem(i, "holds a control character");
        const qsizetype tab = line.indexOf('\t');
        // Covers both a line without a tab (-1) and one with an empty caption (0).
        if (tab <= 0)
            return lineProblem(i, "has no caption and target");
        const qsizetype targetEnd = line.indexOf('\t', tab + 1);
        const QByteArrayView target = line.sliced(tab + 1, (targetEnd < 0 ? line.size() : targetEnd) - tab - 1);
        if (!isWebAddress(target) && !startsWithNoCase(target, "mailto:"))
            return lineProblem(i, "has a target that is not an http, https or mailto address");
    }
    return std::nullopt;
}

} // namespace DownloadChecks
