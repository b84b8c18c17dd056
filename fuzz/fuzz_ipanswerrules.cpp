// The IP lookup's reading of a registry answer. The input's first line may name the
// three hosts (answering, APNIC, RIPE; tab-separated), else the shipped ones are used;
// the rest is the answer. The redirection follows its two rules, and the answer's
// lines fed to the history as queries keep it in shape.

#include "FuzzSupport.h"

#include "main/iplookup/IpAnswerRules.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray input = fuzz::Bytes(data, size);
    const fuzz::FirstLineAndRest parts = fuzz::SplitFirstLine(input);
    QStringList hosts = QString::fromLatin1(parts.firstLine).split(QLatin1Char('\t'));
    if (hosts.size() != 3)
        hosts = {QStringLiteral("whois.arin.net"), QStringLiteral("whois.apnic.net"),
                 QStringLiteral("whois.ripe.net")};
    const QString &current = hosts.at(0), &apnic = hosts.at(1), &ripe = hosts.at(2);
    const QByteArray &answer = parts.rest;

    const bool mentionsApnic = MentionsHost(answer, apnic);
    const bool refersToRipe = HasReferralTo(answer, ripe);
    FUZZ_CHECK(!refersToRipe || MentionsHost(answer, ripe));
    const std::optional<Registry> next = RedirectAfterAnswer(answer, current, apnic, ripe);
    const bool fromApnic = current.compare(apnic, Qt::CaseInsensitive) == 0;
    const bool fromRipe = current.compare(ripe, Qt::CaseInsensitive) == 0;
    if (!fromApnic && mentionsApnic)
        FUZZ_CHECK(next == Registry::Apnic);
    else if (!fromRipe && refersToRipe)
        FUZZ_CHECK(next == Registry::Ripe);
    else
        FUZZ_CHECK(!next);

    QStringList history;
    for (const QByteArray &line : answer.split('\n')) {
        const QString query = QString::fromLatin1(line);
        AddToIpHistory(history, query);
        FUZZ_CHECK(history.first() == query);
        FUZZ_CHECK(history.size() <= 21);
    }
    return 0;
}
