#pragma once

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// The time-stamped record of the program's network work since it started. Lines
// live in memory only; windows and the command-line face show them as they come.
class StatusLog final : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit StatusLog(QObject *parent = nullptr);

    // Appends "<time stamp>:" TAB text. The text is kept unchanged.
    void AddLogEntry(const QString &text);
    const QStringList &Lines() const { return m_lines; }

    // Seams for tests: the clock and the locale whose separators the stamp uses.
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    void SetLocale(const QLocale &locale) { m_locale = locale; }

    // "m/d/yyyy h:mm:ss AM/PM" with the locale's date and time separators.
    static QString FormatTimeStamp(const QDateTime &when, const QLocale &locale);
    static QString FormatLine(const QDateTime &when, const QLocale &locale, const QString &text);

signals:
    void LineAdded(const QString &line);

private:
    QStringList m_lines;
    Clock m_clock;
    QLocale m_locale;
};
