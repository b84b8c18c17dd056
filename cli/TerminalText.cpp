/*
 * Rewrites text one UTF-16 unit at a time so that a terminal only displays it, and asks isatty
 * whether a stream is one.
 */
#include "cli/TerminalText.h"

#include <unistd.h>

namespace cli {

namespace {

QString hex(char16_t c, int digits) {
    return QStringLiteral("%1").arg(uint(c), digits, 16, QLatin1Char('0'));
}

} // namespace

QString VisibleOnTerminal(const QString &text) {
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        // The bound check comes before at(i + 1), so a CR as the last unit is not kept and comes
        // out as \x0d.
        const bool keep = c == u'\t' || c == u'\n' || (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n');
        if (keep || (c >= 0x20 && c < 0x7F) || (c > 0x9F)) {
            out.append(QChar(c));
        } else if (c < 0x80) {
            out.append(QLatin1String("\\x") + hex(c, 2));
        } else {
            out.append(QLatin1String("\\u") + hex(c, 4));
        }
    }
    return out;
}

bool IsTerminal(std::FILE *stream) {
    return ::isatty(::fileno(stream)) == 1;
}

} // namespace cli
