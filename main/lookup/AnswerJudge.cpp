#include "main/lookup/AnswerJudge.h"

#include <QList>
#include <QPair>

bool AnswerSaysNotRegistered(const QByteArray &answer, const QString &marker) {
    const bool inverted = marker.startsWith(QLatin1Char('!'));
    const QString text = inverted ? marker.mid(1) : marker;
    if (text.isEmpty())
        return false;
    const bool found = QString::fromLatin1(answer).contains(text, Qt::CaseInsensitive);
    return inverted ? !found : found;
}

QStringList RegisteredRuleTexts(const QString &rule) {
    QStringList texts;
    for (const QString &text : rule.split(QLatin1Char('|')))
        if (!text.isEmpty())
            texts.append(text);
    return texts;
}

const QString &SharedRegisteredRule() {
    // Each holds in captured registered answers of many registries: gTLD and
    // Verisign style ("Registrar:", "Creation Date:", "Name Server:"), RIPE style
    // ("created:", "nserver:"), DENIC's "Status: connect" and the "Status: active"
    // of many others. None occurs in a captured answer that is not a registered one.
    static const QString rule = QStringLiteral(
        "Registrar:|Creation Date:|created:|nserver:|Name Server:|Status: connect|Status: active");
    return rule;
}

bool AnswerShowsRegistered(const QByteArray &answer, const QString &rule) {
    const QString text = QString::fromLatin1(answer);
    for (const QString &wording : RegisteredRuleTexts(rule))
        if (text.contains(wording, Qt::CaseInsensitive))
            return true;
    return false;
}

// Refusals that say "not now": a later try may get past them.
const QStringList &PassingRefusalWordings() {
    // Each line names the server whose captured answer holds the wording. Wordings
    // are plain ASCII, so they match an answer read one byte per character.
    static const QStringList wordings = {
        // Rate limits
        QStringLiteral("Too many requests"),                // AFNIC (fr, pm, re, tf)
        QStringLiteral("access control limit reached"),     // DENIC
        QStringLiteral("exceeded your quota"),              // registrars (MarkMonitor)
        QStringLiteral("quota exceeded"),                   // Red Cientifica Peruana (pe)
        QStringLiteral("query quota for"),                  // Nominet (uk): "... has been exceeded"
        QStringLiteral("Still in grace period, wait"),      // EURid (eu)
        QStringLiteral("Excessive querying, grace period"), // RESTENA (lu)
        QStringLiteral("Maximum query rate reached"),       // RESTENA (lu)
        QStringLiteral("440 Request Denied"),               // InternetNZ (nz)
        // Outages
        QStringLiteral("Whois database is currently down"), // Verisign (com, net)
        QStringLiteral("Error: service unavailable"),       // sm
    };
    return wordings;
}

const QStringList &RefusalWordings() {
    static const QStringList wordings = PassingRefusalWordings() + QStringList{
        // Extensions the server no longer serves
        QStringLiteral("TLD is not supported"),                     // Identity Digital (info, pro, travel)
        QStringLiteral("not supported by this registry interface"), // Uniregistry
        QStringLiteral("Server can't process your request"),        // CoCCA (af, as, cx, gs, ki, ...)
        // Clients the server refuses
        QStringLiteral("Requests of this client are not permitted"), // SWITCH (ch, li)
        QStringLiteral("access denied"),
        QStringLiteral("usage restrictions applied"), // CIRA (ca)
        QStringLiteral("Invalid domain name"),        // ax, to every name asked
        QStringLiteral("OK! You win"),                // kg, to every name asked
    };
    return wordings;
}

bool RefusalPasses(const QString &wording) {
    return PassingRefusalWordings().contains(wording, Qt::CaseInsensitive);
}

namespace {

// Each refusal wording in ASCII lower case, beside the wording itself.
const QList<QPair<QByteArray, QString>> &loweredRefusalWordings() {
    static const QList<QPair<QByteArray, QString>> lowered = [] {
        QList<QPair<QByteArray, QString>> list;
        for (const QString &wording : RefusalWordings())
            list.append({wording.toLatin1().toLower(), wording});
        return list;
    }();
    return lowered;
}

} // namespace

// Every answer of a batch run is read for these, so the answer is lowered once and
// searched byte for byte. The wordings are ASCII, and no other Latin-1 character
// has an ASCII letter as its case fold, so this finds what a search without regard
// to letter case finds.
QString RefusalIn(const QByteArray &answer) {
    const QByteArray lowered = answer.toLower();
    for (const auto &[loweredWording, wording] : loweredRefusalWordings())
        if (lowered.contains(loweredWording))
            return wording;
    return QString();
}

bool AnswerIsBlank(const QByteArray &answer) {
    for (const char c : answer)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    return true;
}

AnswerVerdict JudgeAnswer(const QByteArray &answer, const QString &marker, const QString &registeredRule) {
    if (AnswerIsBlank(answer) || !RefusalIn(answer).isEmpty())
        return AnswerVerdict::NoVerdict;
    const bool free = AnswerSaysNotRegistered(answer, marker);
    const bool taken = AnswerShowsRegistered(answer, registeredRule);
    if (free == taken)
        return AnswerVerdict::NoVerdict;
    return free ? AnswerVerdict::NotRegistered : AnswerVerdict::Registered;
}

QString NoVerdictReason(bool blank, const QString &refusal) {
    if (blank)
        return QStringLiteral("The server closed the connection without an answer.");
    if (!refusal.isEmpty())
        return QStringLiteral("The server declined to answer: \"%1\".").arg(refusal);
    return UnrecognisedAnswerReason();
}

QString NoVerdictReason(const QByteArray &answer) {
    return NoVerdictReason(AnswerIsBlank(answer), RefusalIn(answer));
}
