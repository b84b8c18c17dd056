#pragma once

#include "main/lookup/AnswerJudge.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reads a WHOIS answer piece by piece and reaches the verdict JudgeAnswer would
// reach over the whole answer (no-match marker, registered rule, refusal wordings,
// blank answer), holding only the last few bytes instead of the answer: a server
// that sends without end costs no memory.
class MarkerScan {
public:
    // Starts over for a new answer, judged by marker (a leading "!" inverts it) and
    // the registered rule (texts separated by "|").
    void Reset(const QString &marker, const QString &registeredRule);
    // As above with the shared registered rule.
    void Reset(const QString &marker) { Reset(marker, SharedRegisteredRule()); }
    void Feed(const QByteArray &piece);
    // True when the answer read so far says the name is not registered by its marker.
    bool SaysNotRegistered() const;
    // True when the answer read so far shows the name registered by the rule.
    bool ShowsRegistered() const { return m_ruleFound; }
    AnswerVerdict Verdict() const;
    // Why the answer read so far gives no verdict (as NoVerdictReason words it).
    QString NoVerdictReason() const;
    // The refusal wording found in the answer, or an empty string.
    const QString &Refusal() const { return m_refusal; }
    // Nothing but blanks and line ends so far.
    bool IsBlank() const { return m_blank; }
    qint64 BytesRead() const { return m_bytes; }

private:
    QString m_text; // the marker without its "!"
    bool m_inverted = false;
    bool m_found = false;
    QStringList m_rule;   // the registered rule's texts
    QString m_ruleSource; // the rule they were split from: most rows share it
    bool m_ruleFound = false;
    bool m_blank = true;  // only blanks and line ends so far
    QString m_refusal;    // the first refusal wording seen
    QByteArray m_tail;    // the last bytes that could begin a match across pieces
    qsizetype m_keep = 0; // how many bytes the tail keeps
    qint64 m_bytes = 0;
};
