/*
 * Turns text into the value part of a URL query. EscapeQueryValue trims blanks, joins surrogate
 * pairs into code points and asks Windows1252Code for a single byte; a code point without one is
 * written as its UTF-8 bytes instead. Letters and digits pass, and every other byte goes through
 * appendEscaped.
 */
#include "main/status/EscapeQueryValue.h"
#include "platform/Trim.h"

#include <array>

namespace {

// Code points of the bytes 80 to 9F in Windows-1252.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool keptAsIs(int code) {
    return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
}

void appendEscaped(QString &out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out.append(QLatin1Char('%'));
    out.append(QLatin1Char(kHex[byte >> 4]));
    out.append(QLatin1Char(kHex[byte & 0x0F]));
}

} // namespace

// Outside 80 to 9F the code equals the code point; the table covers the rest by position, so
// U+2122 at index 25 gives 0x99. A code point without a byte gives -1.
int Windows1252Code(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return int(codePoint);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == codePoint)
            return 0x80 + int(i);
    return -1;
}

QString EscapeQueryValue(const QString &text) {
    // Only blanks are trimmed: a leading tab or line break is part of the value.
    const QString value = TrimBlanks(text);
    const qsizetype end = value.size();

    QString out;
    out.reserve(end * 3);
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = value.at(i);
        char32_t codePoint = c.unicode();
        if (c.isHighSurrogate() && i + 1 < end && value.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(c, value.at(i + 1));
            ++i;
        } else if (c.isSurrogate()) {
            // Half a pair is no character: it becomes U+FFFD, which has no Windows-1252 byte and
            // comes out as %EF%BF%BD.
            codePoint = 0xFFFD;
        }
        const int code = Windows1252Code(codePoint);
        if (keptAsIs(code)) {
            out.append(QLatin1Char(char(code)));
        } else if (code >= 0) {
            appendEscaped(out, static_cast<unsigned char>(code));
        } else {
            // U+0416, for one, ends here and gives %D0%96.
            const char32_t single[] = {codePoint};
            for (const char byte : QString::fromUcs4(single, 1).toUtf8())
                appendEscaped(out, static_cast<unsigned char>(byte));
        }
    }
    return out;
}
