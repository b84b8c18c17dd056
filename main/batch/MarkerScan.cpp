#include "main/batch/MarkerScan.h"

#include <algorithm>

void MarkerScan::Reset(const QString &marker) {
    m_inverted = marker.startsWith(QLatin1Char('!'));
    m_text = m_inverted ? marker.mid(1) : marker;
    // An empty marker is found in every answer, the empty one included.
    m_found = m_text.isEmpty();
    m_blank = true;
    m_refusal.clear();
    m_tail.clear();
    // Each byte is one character (Latin-1), and letter case folds one character to
    // one character, so a match is never longer than its text in bytes.
    qsizetype longest = m_text.size();
    for (const QString &wording : RefusalWordings())
        longest = std::max(longest, wording.size());
    m_keep = std::max<qsizetype>(longest - 1, 0);
    m_bytes = 0;
}

void MarkerScan::Feed(const QByteArray &piece) {
    m_bytes += piece.size();
    if (m_blank && !AnswerIsBlank(piece))
        m_blank = false;
    if (m_found && !m_refusal.isEmpty())
        return;
    const QByteArray window = m_tail + piece;
    const QString text = QString::fromLatin1(window);
    if (!m_found && text.contains(m_text, Qt::CaseInsensitive))
        m_found = true;
    if (m_refusal.isEmpty())
        m_refusal = RefusalIn(window);
    m_tail = window.right(m_keep);
}

AnswerVerdict MarkerScan::Verdict() const {
    if (m_blank || !m_refusal.isEmpty())
        return AnswerVerdict::NoVerdict;
    return SaysNotRegistered() ? AnswerVerdict::NotRegistered : AnswerVerdict::Registered;
}
