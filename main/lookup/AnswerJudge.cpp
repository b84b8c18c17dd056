#include "main/lookup/AnswerJudge.h"

bool AnswerSaysNotRegistered(const QByteArray &answer, const QString &marker) {
    const bool inverted = marker.startsWith(QLatin1Char('!'));
    const QString text = inverted ? marker.mid(1) : marker;
    const bool found = QString::fromLatin1(answer).contains(text, Qt::CaseInsensitive);
    return inverted ? !found : found;
}
