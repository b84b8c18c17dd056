#pragma once

#include <QString>

// A reason as the end of a message: blanks trimmed and a full stop added unless it
// already ends as a sentence does ("Host x not found" -> "Host x not found."). An
// empty reason stays empty.
inline QString AsSentence(const QString &reason) {
    const QString text = reason.trimmed();
    if (text.isEmpty() || text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('!')) ||
        text.endsWith(QLatin1Char('?')))
        return text;
    return text + QLatin1Char('.');
}
