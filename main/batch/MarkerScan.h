#pragma once

#include "main/lookup/AnswerJudge.h"

#include <QByteArray>
#include <QString>

// Reads a WHOIS answer piece by piece and reaches the verdict JudgeAnswer would
// reach over the whole answer (no-match marker, refusal wordings, blank answer),
// holding only the last few bytes instead of the answer: a server that sends
// without end costs no memory.
class MarkerScan {
public:
    // Starts over for a new answer, judged by marker (a leading "!" inverts it).
    void Reset(const QString &marker);
    void Feed(const QByteArray &piece);
    // True when the answer read so far says the name is not registered by its marker.
    bool SaysNotRegistered() const { return m_inverted ? !m_found : m_found; }
    AnswerVerdict Verdict() const;
    // The refusal wording found in the answer, or an empty string.
    const QString &Refusal() const { return m_refusal; }
    qint64 BytesRead() const { return m_bytes; }

private:
    QString m_text; // the marker without its "!"
    bool m_inverted = false;
    bool m_found = true;
    bool m_blank = true;  // only blanks and line ends so far
    QString m_refusal;    // the first refusal wording seen
    QByteArray m_tail;    // the last bytes that could begin a match across pieces
    qsizetype m_keep = 0; // how many bytes the tail keeps
    qint64 m_bytes = 0;
};
