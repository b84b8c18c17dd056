#pragma once

#include "platform/Trim.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The rules of the IP lookup that need neither a socket nor a window: what counts
// as a blank query, how the query history changes, how an answer's line ends are
// kept, and which regional registry an answer sends the query on to.

// The registries in the order of the hidden registry chooser (its item indexes).
enum class Registry { Arin = 0, Apnic = 1, Ripe = 2, Lacnic = 3, Afrinic = 4 };

// The host names the rules compare answers and connections with.
struct RegistryHosts {
    QString apnic;
    QString ripe;
    QString lacnic;
    QString afrinic;
};

// A new query goes on top of the history: an entry equal to it (letter case
// ignored) is removed first, the 21st entry is dropped when more than 20 remain,
// then the query is inserted as typed.
void AddToIpHistory(QStringList &history, const QString &query);

// Whether the answer names the host anywhere, ASCII letter case ignored. An empty
// host names nothing.
bool MentionsHost(const QByteArray &answer, const QString &host);

// Whether the answer holds a referral line to the host: "ReferralServer:", one or
// more blanks or tabs, "whois://" and the host, ASCII letter case ignored. ARIN
// aligns its values after two blanks; older answers have one.
bool HasReferralTo(const QByteArray &answer, const QString &host);

// The registry to ask next after a complete answer from currentHost, or none when
// the answer is the one to show. APNIC first: its host named anywhere in an answer
// not from APNIC itself; then RIPE: a referral line to its host in an answer not
// from RIPE itself.
std::optional<Registry> RedirectAfterAnswer(const QByteArray &answer, const QString &currentHost,
                                            const QString &apnicHost, const QString &ripeHost);

// The same, then LACNIC and AFRINIC: a referral line to their host in an answer not
// from that registry itself, as for RIPE.
std::optional<Registry> RedirectAfterAnswer(const QByteArray &answer, const QString &currentHost,
                                            const RegistryHosts &hosts);

// The first referral line to an RWhois server ("ReferralServer:", blanks,
// "rwhois://" and the rest of the line, trailing blanks and CRs dropped), or none.
// Such a server speaks another protocol and is never asked; the lookup names it.
std::optional<QString> RwhoisReferral(const QByteArray &answer);
