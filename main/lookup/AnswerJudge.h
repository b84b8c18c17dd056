#pragma once

#include <QByteArray>
#include <QString>

// Judges a WHOIS answer by an extension's no-match marker: the name is free when
// the marker occurs in the answer, letter case ignored. A leading "!" inverts the
// marker: the name is then free when the rest does not occur.
bool AnswerSaysNotRegistered(const QByteArray &answer, const QString &marker);
