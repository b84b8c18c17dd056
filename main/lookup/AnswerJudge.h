#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What a WHOIS answer says about the name asked for.
enum class AnswerVerdict {
    NotRegistered, // the name is free
    Registered,    // the name is taken
    NoVerdict,     // the answer says neither: empty, or the server declined to answer
};

// Judges a WHOIS answer by an extension's no-match marker: the name is free when
// the marker occurs in the answer, letter case ignored. A leading "!" inverts the
// marker: the name is then free when the rest does not occur.
bool AnswerSaysNotRegistered(const QByteArray &answer, const QString &marker);

// Texts by which servers decline to answer: rate limits ("Too many requests"),
// extensions they no longer serve ("TLD is not supported"), clients they refuse, and
// service outages. Each is taken from captured answers and occurs in no captured
// answer that does say free or taken. Compared without regard to letter case.
const QStringList &RefusalWordings();

// The first refusal wording the answer holds, or an empty string.
QString RefusalIn(const QByteArray &answer);

// Whether the answer holds nothing but blanks and line ends.
bool AnswerIsBlank(const QByteArray &answer);

// The full judgement: a blank answer and one holding a refusal wording are no
// verdict, whatever the marker says (a throttled answer may well end like a free
// one); any other answer is judged by the marker.
AnswerVerdict JudgeAnswer(const QByteArray &answer, const QString &marker);
