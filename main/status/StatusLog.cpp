#include "main/status/StatusLog.h"

namespace {

// The first character of a locale's format that is not a format letter or blank:
// the separator the locale writes between date parts or time parts.
QString separatorIn(const QString &format, const QString &fallback) {
    for (const QChar c : format)
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\''))
            return QString(c);
    return fallback;
}

} // namespace

StatusLog::StatusLog(QObject *parent) : QObject(parent), m_clock([] { return QDateTime::currentDateTime(); }) {}

void StatusLog::AddLogEntry(const QString &text) {
    const QString line = FormatLine(m_clock(), m_locale, text);
    m_lines.append(line);
    emit LineAdded(line);
}

QString StatusLog::FormatTimeStamp(const QDateTime &when, const QLocale &locale) {
    const QString dateSep = separatorIn(locale.dateFormat(QLocale::ShortFormat), QStringLiteral("/"));
    const QString timeSep = separatorIn(locale.timeFormat(QLocale::ShortFormat), QStringLiteral(":"));
    const QDate date = when.date();
    const QTime time = when.time();
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1%2%3%2%4 %5%6%7%6%8 %9")
        .arg(date.month())
        .arg(dateSep)
        .arg(date.day())
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(hour12)
        .arg(timeSep)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString StatusLog::FormatLine(const QDateTime &when, const QLocale &locale, const QString &text) {
    return FormatTimeStamp(when, locale) + QStringLiteral(":\t") + text;
}
