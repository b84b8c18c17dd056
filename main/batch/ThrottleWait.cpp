#include "main/batch/ThrottleWait.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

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
    if (match.captured(2).startsWith(QLatin1Char('m'), Qt::CaseInsensitive))
        seconds *= 60;
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

bool RefusalPasses(const QString &wording) {
    static const QStringList passing = {
        QStringLiteral("Too many requests"),
        QStringLiteral("access control limit reached"),
        QStringLiteral("exceeded your quota"),
        QStringLiteral("quota exceeded"),
        QStringLiteral("query quota for"),
        QStringLiteral("Still in grace period, wait"),
        QStringLiteral("Excessive querying, grace period"),
        QStringLiteral("Maximum query rate reached"),
        QStringLiteral("440 Request Denied"),
        QStringLiteral("Whois database is currently down"),
        QStringLiteral("Error: service unavailable"),
    };
    return passing.contains(wording, Qt::CaseInsensitive);
}
