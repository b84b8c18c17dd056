/*
 * Searches the start of an answer for the first wait phrase with a number and a unit, and converts
 * it to whole milliseconds.
 */
#include "main/batch/ThrottleWait.h"

#include <QRegularExpression>
#include <QString>

#include <cmath>

std::optional<std::chrono::milliseconds> NamedWait(const QByteArray &answerStart) {
    // A number of seconds or minutes, shortly after words that ask the client to wait.
    static const QRegularExpression pattern(
        QStringLiteral("(?:replenished|try again|retry|wait|again)[^0-9\\r\\n]{0,24}?"
                       "(\\d{1,6}(?:\\.\\d{1,6})?)\\s*(seconds?|secs?|s|minutes?|mins?)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(answerStart));
    if (!match.hasMatch())
        return std::nullopt;
    double seconds = match.captured(1).toDouble();
    // Only the minute units begin with "m": "wait 2 minutes" gives 2 * 60 = 120 seconds, returned
    // as 120000 ms.
    if (match.captured(2).startsWith(QLatin1Char('m'), Qt::CaseInsensitive))
        seconds *= 60;
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}
