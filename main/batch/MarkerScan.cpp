#include "main/batch/MarkerScan.h"

void MarkerScan::Reset(const QString &marker) {
    m_inverted = marker.startsWith(QLatin1Char('!'));
    m_text = m_inverted ? marker.mid(1) : marker;
    // An empty marker is found in every answer, the empty one included.
    m_found = m_text.isEmpty();
    m_tail.clear();
    m_bytes = 0;
}

void MarkerScan::Feed(const QByteArray &piece) {
    m_bytes += piece.size();
    if (m_found)
        return;
    // Each byte is one character (Latin-1), and letter case folds one character to
    // one character, so a match is never longer than the marker in bytes.
    const QByteArray window = m_tail + piece;
    if (QString::fromLatin1(window).contains(m_text, Qt::CaseInsensitive)) {
        m_found = true;
        m_tail.clear();
        return;
    }
    m_tail = window.right(m_text.size() - 1);
}
