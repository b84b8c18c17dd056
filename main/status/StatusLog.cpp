#include "main/status/StatusLog.h"

#include <QHash>
#include <QMetaMethod>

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

StatusLog::StatusLog(QObject *parent) : QObject(parent) {}

void StatusLog::SetLocale(const QLocale &locale) {
    m_locale = locale;
    m_stampSecond = 0; // the next line builds its stamp afresh
}

// Reading the local time costs a look at the time zone; reading the system clock
// does not. The local time is read only when the second changes.
qint32 StatusLog::currentStamp() {
    if (m_clock) {
        m_stamps.append(FormatTimeStamp(m_clock(), m_locale));
        return qint32(m_stamps.size() - 1);
    }
    const qint64 second = QDateTime::currentSecsSinceEpoch();
    if (second != m_stampSecond || m_stamps.isEmpty()) {
        m_stamps.append(FormatTimeStamp(QDateTime::fromSecsSinceEpoch(second), m_locale));
        m_stampSecond = second;
    }
    return qint32(m_stamps.size() - 1);
}

// Messages repeat (one socket's lines differ only by name and number): a message
// seen lately is stored as a second reference to the same text. The set is emptied
// now and then so that a long run of distinct names does not keep it growing.
QString StatusLog::sharedText(const QString &text) {
    constexpr qsizetype kRecentTexts = 1024;
    if (m_recentTexts.size() >= kRecentTexts)
        m_recentTexts.clear();
    return *m_recentTexts.insert(text);
}

void StatusLog::AddLogEntry(const QString &text) {
    m_entries.append({currentStamp(), sharedText(text)});
    static const QMetaMethod lineAdded = QMetaMethod::fromSignal(&StatusLog::LineAdded);
    if (isSignalConnected(lineAdded))
        emit LineAdded(Line(m_entries.size() - 1));
}

QString StatusLog::Line(qsizetype index) const {
    const Entry &entry = m_entries.at(index);
    return m_stamps.at(entry.stamp) + QStringLiteral(":\t") + entry.text;
}

QStringList StatusLog::Lines() const {
    QStringList lines;
    lines.reserve(m_entries.size());
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        lines.append(Line(i));
    return lines;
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
