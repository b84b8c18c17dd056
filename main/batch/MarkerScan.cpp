/*
 * Looks for the marker, the rule's texts and the refusal wordings in a stream of byte pieces,
 * carrying a short tail from one piece to the next. Reset must come before the first Feed of an
 * answer; the verdict reflects only the bytes fed so far.
 */
#include "main/batch/MarkerScan.h"

#include <algorithm>

void MarkerScan::Reset(const QString &marker, const QString &registeredRule) {
    m_inverted = marker.startsWith(QLatin1Char('!'));
    m_text = m_inverted ? marker.mid(1) : marker;
    m_found = false;
    if (registeredRule != m_ruleSource) {
        m_rule = RegisteredRuleTexts(registeredRule);
        m_ruleSource = registeredRule;
    }
    m_ruleFound = false;
    m_blank = true;
    m_refusal.clear();
    m_tail.clear();
    // Each byte is one character (Latin-1), and letter case folds one character to
    // one character, so a match is never longer than its text in bytes.
    qsizetype longest = m_text.size();
    for (const QString &text : m_rule)
        longest = std::max(longest, text.size());
    for (const QString &wording : RefusalWordings())
        longest = std::max(longest, wording.size());
    // With a longest text of 10 bytes the tail keeps 9: a match split between pieces has at most 9
    // bytes before the split.
    m_keep = std::max<qsizetype>(longest - 1, 0);
    m_bytes = 0;
}

void MarkerScan::Feed(const QByteArray &piece) {
    m_bytes += piece.size();
    if (m_blank && !AnswerIsBlank(piece))
        m_blank = false;
    const bool markerSettled = m_found || m_text.isEmpty();
    const bool ruleSettled = m_ruleFound || m_rule.isEmpty();
    // The byte count and blank flag are already updated above, so they stay right when the search
    // is skipped.
    if (markerSettled && ruleSettled && !m_refusal.isEmpty())
        return;
    const QByteArray window = m_tail + piece;
    const QString text = QString::fromLatin1(window);
    if (!markerSettled && text.contains(m_text, Qt::CaseInsensitive))
        m_found = true;
    if (!ruleSettled)
        m_ruleFound = std::any_of(m_rule.cbegin(), m_rule.cend(), [&text](const QString &wording) {
            return text.contains(wording, Qt::CaseInsensitive);
        });
    if (m_refusal.isEmpty())
        m_refusal = RefusalIn(window);
    m_tail = window.right(m_keep);
}

bool MarkerScan::SaysNotRegistered() const {
    if (m_text.isEmpty())
        return false;
    // An inverted marker reads as "not registered" until its text turns up, so a later piece can
    // still change this.
    return m_inverted ? !m_found : m_found;
}

AnswerVerdict MarkerScan::Verdict() const {
    if (m_blank || !m_refusal.isEmpty())
        return AnswerVerdict::NoVerdict;
    const bool free = SaysNotRegistered();
    // Marker and rule must disagree: both true is a contradiction, both false says nothing.
    if (free == m_ruleFound)
        return AnswerVerdict::NoVerdict;
    return free ? AnswerVerdict::NotRegistered : AnswerVerdict::Registered;
}

QString MarkerScan::NoVerdictReason() const {
    return ::NoVerdictReason(m_blank, m_refusal);
}
