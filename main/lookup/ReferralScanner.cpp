#include "main/lookup/ReferralScanner.h"

namespace {

constexpr QByteArrayView kDomainLabel("domain name: ");
constexpr QByteArrayView kServerLabel("server name: ");
constexpr QByteArrayView kWhoisLabel("whois server: ");

// The rest of a line after its label, without the CR the line-end rule left before
// the line end, nor trailing blanks: neither can belong to a name or a host.
QByteArrayView restAfter(QByteArrayView line, qsizetype labelEnd) {
    QByteArrayView rest = line.sliced(labelEnd);
    while (!rest.isEmpty() && (rest.back() == '\r' || rest.back() == ' ' || rest.back() == '\t'))
        rest.chop(1);
    return rest;
}

} // namespace

void ReferralScanner::Start(const QByteArray &fullName) {
    m_fullName = fullName.toLower();
    m_pending.clear();
    m_searchFrom = 0;
    m_recordFound = false;
    m_labelColumn = 0;
    m_done = false;
}

std::optional<QString> ReferralScanner::Feed(QByteArrayView piece) {
    if (m_done)
        return std::nullopt;
    m_pending.append(piece);
    qsizetype lineStart = 0;
    std::optional<QString> host;
    while (!host) {
        const qsizetype end = m_pending.indexOf("\r\n", std::max(lineStart, m_searchFrom));
        if (end < 0)
            break;
        host = scanLine(QByteArrayView(m_pending).sliced(lineStart, end - lineStart));
        lineStart = end + 2;
    }
    if (host) {
        m_done = true;
        m_pending.clear();
        return host;
    }
    m_pending.remove(0, lineStart);
    // A CR at the very end may be the first half of the next line end.
    m_searchFrom = std::max<qsizetype>(0, m_pending.size() - 1);
    return std::nullopt;
}

std::optional<QString> ReferralScanner::Finish() {
    if (m_done)
        return std::nullopt;
    m_done = true;
    const QByteArray last = std::exchange(m_pending, {});
    if (last.isEmpty())
        return std::nullopt;
    return scanLine(last);
}

std::optional<QString> ReferralScanner::scanLine(QByteArrayView line) {
    const QByteArray lower = line.toByteArray().toLower();
    if (!m_recordFound) {
        qsizetype column = lower.indexOf(kDomainLabel);
        if (column < 0)
            column = lower.indexOf(kServerLabel);
        if (column >= 0) {
            m_labelColumn = column;
            const QByteArrayView name = restAfter(lower, column + kDomainLabel.size());
            if (name == m_fullName)
                m_recordFound = true;
        }
        return std::nullopt;
    }
    const qsizetype column = lower.indexOf(kWhoisLabel, m_labelColumn);
    if (column < 0)
        return std::nullopt;
    // Registries now often leave the registrar's server empty; there is nowhere to
    // go then, and the registry's own answer is what the user gets.
    const QByteArrayView host = restAfter(line, column + kWhoisLabel.size());
    if (host.isEmpty())
        return std::nullopt;
    return QString::fromLatin1(host);
}
