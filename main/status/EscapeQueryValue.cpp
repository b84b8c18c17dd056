#include "main/status/EscapeQueryValue.h"

QString EscapeQueryValue(const QString &text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    static const char kHex[] = "0123456789ABCDEF";
    QString escaped;
    for (const char byte : text.mid(begin, end - begin).toLocal8Bit()) {
        const auto code = static_cast<unsigned char>(byte);
        if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z')) {
            escaped += QLatin1Char(char(code));
        } else {
            escaped += QLatin1Char('%');
            escaped += QLatin1Char(kHex[code >> 4]);
            escaped += QLatin1Char(kHex[code & 0xF]);
        }
    }
    return escaped;
}
