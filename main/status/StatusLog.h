#pragma once

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// The time-stamped record of the program's network work since it started. Lines
// live in memory only; windows and the command-line face show them as they come.
//
// A batch search writes several lines per name, so a line is kept small: the time
// stamp text is built once per second and shared by the lines of that second, a
// message repeated verbatim ("Closed socket 0.") shares one copy, and the full line is
// put together only when it is shown.
class StatusLog final : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit StatusLog(QObject *parent = nullptr);

    // Appends "<time stamp>:" TAB text. The text is kept unchanged.
    void AddLogEntry(const QString &text);
    // Every line, formatted, in call order.
    QStringList Lines() const;
    qsizetype Count() const { return m_entries.size(); }
    QString Line(qsizetype index) const;

    // Seams for tests: the clock and the locale whose separators the stamp uses.
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    void SetLocale(const QLocale &locale);

    // "m/d/yyyy h:mm:ss AM/PM" with the locale's date and time separators.
    static QString FormatTimeStamp(const QDateTime &when, const QLocale &locale);
    static QString FormatLine(const QDateTime &when, const QLocale &locale, const QString &text);

signals:
    void LineAdded(const QString &line);

private:
    struct Entry {
        qint32 stamp; // index into m_stamps
        QString text;
    };

    qint32 currentStamp();
    QString sharedText(const QString &text);

    QList<Entry> m_entries;
    QStringList m_stamps;
    qint64 m_stampSecond = 0;
    QSet<QString> m_recentTexts;
    Clock m_clock; // unset: the system clock
    QLocale m_locale;
};
