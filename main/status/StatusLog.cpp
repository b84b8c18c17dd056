#include "main/status/StatusLog.h"

#include <QHash>

namespace {

// Letters that stand for a field (or the AM/PM marker) in a Qt date or time format.
bool isFieldLetter(QChar c) {
    return QStringView(u"dMyhHmszAaPptB").contains(c);
}

// Marks such as the right-to-left mark that some locales put around their separators.
bool isInvisible(QChar c) {
    return c.isSpace() || c.category() == QChar::Other_Format;
}

// The separator a locale writes between two fields of its short date or time format:
// the first visible character that follows a field directly (blanks and direction
// marks aside) and is neither a letter nor the start of quoted literal text. Words
// written beside the fields ("'Kl'. H.mm", "HH 'h' mm") are not separators; a format
// without one gives the fallback.
QString separatorIn(const QString &format, const QString &fallback) {
    bool afterField = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            const qsizetype close = format.indexOf(QLatin1Char('\''), i + 1);
            i = close < 0 ? format.size() : close;
            afterField = false;
        } else if (isFieldLetter(c)) {
            afterField = true;
        } else if (isInvisible(c)) {
            continue;
        } else if (afterField && !c.isLetter() && !c.isMark()) {
            return QString(c);
        } else {
            afterField = false;
        }
    }
    return fallback;
}

struct Separators {
    QString date;
    QString time;
};

// Reading a locale's formats is slow next to the rest of a log line, and a run of
// the batch search writes several lines per name: each locale is read once.
const Separators &separatorsOf(const QLocale &locale) {
    static QHash<QString, Separators> known;
    const QString key = locale.bcp47Name() + QLatin1Char('|') + locale.name();
    auto it = known.constFind(key);
    if (it == known.cend())
        it = known.insert(key, {separatorIn(locale.dateFormat(QLocale::ShortFormat), QStringLiteral("/")),
                                separatorIn(locale.timeFormat(QLocale::ShortFormat), QStringLiteral(":"))});
    return *it;
}

QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

StatusLog::StatusLog(QObject *parent)
    : QObject(parent), m_clock([] { return QDateTime::currentDateTime(); }) {}

void StatusLog::AddLogEntry(const QString &text) {
    const QString line = FormatLine(m_clock(), m_locale, text);
    m_lines.append(line);
    emit LineAdded(line);
}

QString StatusLog::FormatTimeStamp(const QDateTime &when, const QLocale &locale) {
    const Separators &separators = separatorsOf(locale);
    const QString &dateSep = separators.date;
    const QString &timeSep = separators.time;
    const QDate date = when.date();
    const QTime time = when.time();
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    // Built piece by piece: a separator is inserted as it is, never read as a placeholder.
    return QString::number(date.month()) + dateSep + QString::number(date.day()) + dateSep +
           QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')) + QLatin1Char(' ') +
           QString::number(hour12) + timeSep + twoDigits(time.minute()) + timeSep + twoDigits(time.second()) +
           QLatin1Char(' ') + (time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString StatusLog::FormatLine(const QDateTime &when, const QLocale &locale, const QString &text) {
    return FormatTimeStamp(when, locale) + QStringLiteral(":\t") + text;
}
