#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Finds the registrar's WHOIS server in the com/net registry's answer: the record whose
// "Domain Name: " (or "Server Name: ") line names the looked-up name, then the first
// later line holding "Whois Server: " at or after the column where that label stood
// ("Registrar WHOIS Server: " qualifies). Labels are compared without regard to case.
//
// Lines end at CR LF (the answer has been through ExpandLineFeeds). Only complete
// lines are read, and the record flag and column carry over from piece to piece, so
// an answer gives the same result however TCP splits it.
class ReferralScanner {
public:
    // Starts a new answer for the full name sent to the registry.
    void Start(const QByteArray &fullName);

    // Takes the next piece of the answer and reads the lines it completes. Returns
    // the registrar's host once, when its line is read; nothing before or after.
    std::optional<QString> Feed(QByteArrayView piece);

    // The answer has ended: reads its last line, which has no line end.
    std::optional<QString> Finish();

private:
    std::optional<QString> scanLine(QByteArrayView line);

    QByteArray m_fullName;       // lower case
    QByteArray m_pending;        // bytes of the line not yet complete
    qsizetype m_searchFrom = 0;  // m_pending holds no CR LF before this
    bool m_recordFound = false;  // the name's own record has begun
    qsizetype m_labelColumn = 0; // where the record's label stood in its line
    bool m_done = false;         // host reported; the rest is not read
};
