#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What a WHOIS answer says about the name asked for.
enum class AnswerVerdict {
    NotRegistered, // the name is free
    Registered,    // the name is taken
    NoVerdict,     // the answer says neither: empty, a refusal, or a wording no rule knows
};

// Judges a WHOIS answer by an extension's no-match marker: the name is free when
// the marker occurs in the answer, letter case ignored. A leading "!" inverts the
// marker: the name is then free when the rest does not occur. An empty marker (or a
// lone "!") proves nothing: no answer reads free by it.
bool AnswerSaysNotRegistered(const QByteArray &answer, const QString &marker);

// A registered rule is one or more texts separated by "|"; an answer shows the name
// registered when it holds any of them, letter case ignored.
QStringList RegisteredRuleTexts(const QString &rule);

// The rule for a server whose own captured answers prove none of their own: record
// lines that every captured registered answer of the corpus shows, and no free one.
const QString &SharedRegisteredRule();

bool AnswerShowsRegistered(const QByteArray &answer, const QString &rule);

// Texts by which servers decline to answer: rate limits ("Too many requests"),
// extensions they no longer serve ("TLD is not supported"), clients they refuse, and
// service outages. Each is taken from captured answers and occurs in no captured
// answer that does say free or taken. Compared without regard to letter case.
const QStringList &RefusalWordings();

// Whether a refusal wording says "not now" (a rate limit or an outage), which a later
// try may get past; refusals of the extension or of the client stay.
bool RefusalPasses(const QString &wording);

// The first refusal wording the answer holds, or an empty string.
QString RefusalIn(const QByteArray &answer);

// Whether the answer holds nothing but blanks and line ends.
bool AnswerIsBlank(const QByteArray &answer);

// The full judgement, two-sided: a blank answer and one holding a refusal wording
// are no verdict, whatever the marker says (a throttled answer may well end like a
// free one). Otherwise the name is free when the marker says so, taken when the
// registered rule says so, and no verdict when neither or both do: a wording that
// the table does not know is never read as taken.
AnswerVerdict JudgeAnswer(const QByteArray &answer, const QString &marker, const QString &registeredRule);

// Why an answer gave no verdict, for a row's reason and the status log: a blank
// answer, the refusal wording it holds, else "answer not recognised".
QString NoVerdictReason(bool blank, const QString &refusal);
QString NoVerdictReason(const QByteArray &answer);
inline QString UnrecognisedAnswerReason() {
    return QStringLiteral("answer not recognised");
}
