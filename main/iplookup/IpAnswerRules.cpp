/*
 * Decides from the bytes of an answer where an IP query goes next, and keeps the query history.
 * Both RedirectAfterAnswer overloads test the registries in a fixed order and return the first
 * that fits, using MentionsHost for APNIC and HasReferralTo for the others. HasReferralTo and
 * RwhoisReferral share findReferral, which expects text and target already in lower case.
 */
#include "main/iplookup/IpAnswerRules.h"

#include "main/common/InCombo.h"

namespace {

constexpr qsizetype MaxHistoryBeforeInsert = 20;

bool sameHost(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

void AddToIpHistory(QStringList &history, const QString &query) {
    const qint16 found = In_Combo(history, query, false);
    if (found >= 0)
        history.removeAt(found);
    // The list settles at 21 entries: 20 grow to 21 by the insert, and 21 first lose the one at
    // index 20. One entry at most is dropped here, so a longer list does not shrink to 21.
    if (history.size() > MaxHistoryBeforeInsert)
        history.removeAt(MaxHistoryBeforeInsert);
    history.insert(0, query);
}

bool MentionsHost(const QByteArray &answer, const QString &host) {
    if (host.isEmpty())
        return false;
    return answer.toLower().contains(host.toLatin1().toLower());
}

namespace {

// Where the value of each referral line whose value starts with the target begins
// (target lower case), after "ReferralServer:" and one or more blanks or tabs.
qsizetype findReferral(const QByteArray &text, const QByteArray &target) {
    static const QByteArray label = "referralserver:";
    for (qsizetype at = text.indexOf(label); at >= 0; at = text.indexOf(label, at + 1)) {
        qsizetype pos = at + label.size();
        const qsizetype blanksStart = pos;
        while (pos < text.size() && (text.at(pos) == ' ' || text.at(pos) == '\t'))
            ++pos;
        // The target is a prefix, so a port or path after the host still matches. A label with no
        // blank after it, or with another target, is passed over and the search goes on to the
        // next label.
        if (pos > blanksStart && QByteArrayView(text).sliced(pos).startsWith(target))
            return pos;
    }
    return -1;
}

} // namespace

bool HasReferralTo(const QByteArray &answer, const QString &host) {
    if (host.isEmpty())
        return false;
    return findReferral(answer.toLower(), "whois://" + host.toLatin1().toLower()) >= 0;
}

std::optional<QString> RwhoisReferral(const QByteArray &answer) {
    // Lowering ASCII letters keeps the length, so a position found in the lowered copy also fits
    // the original, from which the text is cut with its letter case kept.
    const qsizetype start = findReferral(answer.toLower(), "rwhois://");
    if (start < 0)
        return std::nullopt;
    qsizetype end = answer.indexOf('\n', start);
    if (end < 0)
        end = answer.size();
    return QString::fromLatin1(answer.mid(start, end - start)).trimmed();
}

std::optional<Registry> RedirectAfterAnswer(const QByteArray &answer, const QString &currentHost,
                                            const QString &apnicHost, const QString &ripeHost) {
    // Without the host comparison, an answer from APNIC that names its own host would count as a
    // pointer to APNIC.
    if (!sameHost(currentHost, apnicHost) && MentionsHost(answer, apnicHost))
        return Registry::Apnic;
    if (!sameHost(currentHost, ripeHost) && HasReferralTo(answer, ripeHost))
        return Registry::Ripe;
    return std::nullopt;
}

std::optional<Registry> RedirectAfterAnswer(const QByteArray &answer, const QString &currentHost,
                                            const RegistryHosts &hosts) {
    if (const auto next = RedirectAfterAnswer(answer, currentHost, hosts.apnic, hosts.ripe))
        return next;
    if (!sameHost(currentHost, hosts.lacnic) && HasReferralTo(answer, hosts.lacnic))
        return Registry::Lacnic;
    if (!sameHost(currentHost, hosts.afrinic) && HasReferralTo(answer, hosts.afrinic))
        return Registry::Afrinic;
    return std::nullopt;
}
