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
    if (history.size() > MaxHistoryBeforeInsert)
        history.removeAt(MaxHistoryBeforeInsert);
    history.insert(0, query);
}

bool MentionsHost(const QByteArray &answer, const QString &host) {
    if (host.isEmpty())
        return false;
    return answer.toLower().contains(host.toLatin1().toLower());
}

bool HasReferralTo(const QByteArray &answer, const QString &host) {
    if (host.isEmpty())
        return false;
    static const QByteArray label = "referralserver:";
    static const QByteArray scheme = "whois://";
    const QByteArray text = answer.toLower();
    const QByteArray target = scheme + host.toLatin1().toLower();
    for (qsizetype at = text.indexOf(label); at >= 0; at = text.indexOf(label, at + 1)) {
        qsizetype pos = at + label.size();
        const qsizetype blanksStart = pos;
        while (pos < text.size() && (text.at(pos) == ' ' || text.at(pos) == '\t'))
            ++pos;
        if (pos > blanksStart && QByteArrayView(text).sliced(pos).startsWith(target))
            return true;
    }
    return false;
}

std::optional<Registry> RedirectAfterAnswer(const QByteArray &answer, const QString &currentHost,
                                            const QString &apnicHost, const QString &ripeHost) {
    if (!sameHost(currentHost, apnicHost) && MentionsHost(answer, apnicHost))
        return Registry::Apnic;
    if (!sameHost(currentHost, ripeHost) && HasReferralTo(answer, ripeHost))
        return Registry::Ripe;
    return std::nullopt;
}

