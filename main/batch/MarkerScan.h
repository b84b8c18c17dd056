#pragma once

#include <QByteArray>
#include <QString>

// Reads a WHOIS answer piece by piece for a no-match marker and reaches the verdict
// AnswerSaysNotRegistered would reach over the whole answer, holding only the last
// few bytes instead of the answer: a server that sends without end costs no memory.
class MarkerScan {
public:
    // Starts over for a new answer, judged by marker (a leading "!" inverts it).
    void Reset(const QString &marker);
    void Feed(const QByteArray &piece);
    // True when the answer read so far says the name is not registered.
    bool SaysNotRegistered() const { return m_inverted ? !m_found : m_found; }
    qint64 BytesRead() const { return m_bytes; }

private:
    QString m_text; // the marker without its "!"
    bool m_inverted = false;
    bool m_found = true;
    QByteArray m_tail; // the last bytes that could begin a match across pieces
    qint64 m_bytes = 0;
};
