/*
 * Finds out whether a name is registered by asking the registry's RDAP server and, if wanted, the
 * registrar's server after it. Start sends the first query; onReply handles both replies and tells
 * them apart by m_askingRegistrar. The first reply, if answered, goes through Judge, which sets
 * the verdict; the second only adds the registrar's data or problem to m_outcome and leaves that
 * verdict alone. m_pending is true from Start until Done or Abort, and a reply outside that span
 * is ignored.
 */
#include "main/rdap/RdapDomainLookup.h"

#include "main/common/Sentence.h"

QByteArray RdapOutcome::ReadableText() const {
    return RdapReadableText(registry, registrarUrl.isEmpty() ? nullptr : &registrar, registrarUrl,
                            registrarProblem);
}

RdapDomainLookup::RdapDomainLookup(QNetworkAccessManager &network, QObject *parent)
    : QObject(parent), m_client(network) {
    connect(&m_client, &RdapClient::Finished, this, &RdapDomainLookup::onReply);
}

void RdapDomainLookup::Start(const QString &base, const QString &name, bool followRegistrar) {
    m_outcome = RdapOutcome();
    m_outcome.queryUrl = RdapDomainQuery(base, name);
    m_followRegistrar = followRegistrar;
    m_askingRegistrar = false;
    m_pending = true;
    m_client.Get(m_outcome.queryUrl);
}

void RdapDomainLookup::Abort() {
    m_pending = false;
    m_client.Abort();
}

// Works from its arguments alone. Only 404 and 200 can set a verdict; another status, 429 for one,
// gives just a reason, with the server's own words added when the body is an RDAP error.
RdapOutcome RdapDomainLookup::Judge(int httpStatus, const QByteArray &body) {
    RdapOutcome outcome;
    outcome.httpStatus = httpStatus;
    outcome.registryJson = body;
    if (httpStatus == 404) {
        // A 404 may come without a body; one it has must be the JSON an RDAP server
        // sends, else the page is some web server's and says nothing about the name.
        if (!BodyIsBlankOrJson(body)) {
            outcome.reason =
                QStringLiteral("The RDAP server answered HTTP 404 with a body that is not JSON.");
            return outcome;
        }
        outcome.verdict = RdapOutcome::Verdict::NotRegistered;
        return outcome;
    }
    if (httpStatus == 200) {
        outcome.registry = ReadRdapDomain(body);
        if (outcome.registry.ok) {
            outcome.verdict = RdapOutcome::Verdict::Registered;
        } else {
            outcome.reason = QStringLiteral("The RDAP server answered 200 without a domain: %1")
                                 .arg(outcome.registry.problem);
        }
        return outcome;
    }
    QString said;
    if (const std::optional<RdapError> error = ReadRdapError(body))
        said = error->Summary();
    outcome.reason = said.isEmpty()
                         ? QStringLiteral("The RDAP server answered HTTP %1.").arg(httpStatus)
                         : QStringLiteral("The RDAP server answered HTTP %1: %2").arg(httpStatus).arg(said);
    return outcome;
}

void RdapDomainLookup::onReply(const RdapReply &reply) {
    if (!m_pending)
        return;
    if (m_askingRegistrar) {
        // The reply's address is preferred because redirects may have changed it; the link stays
        // if the reply has none.
        m_outcome.registrarUrl = reply.url.isEmpty() ? m_outcome.registrarUrl : reply.url;
        if (!reply.answered) {
            m_outcome.registrarProblem = reply.failure;
        } else {
            m_outcome.registrarJson = reply.body;
            // The body is kept raw whatever the status but parsed only for 200, so a 404 here
            // shows as "HTTP 404" in the readable text.
            if (reply.httpStatus == 200)
                m_outcome.registrar = ReadRdapDomain(reply.body);
            if (reply.httpStatus != 200)
                m_outcome.registrarProblem = QStringLiteral("HTTP %1").arg(reply.httpStatus);
            else if (!m_outcome.registrar.ok)
                m_outcome.registrarProblem = m_outcome.registrar.problem;
        }
        m_pending = false;
        emit Done(m_outcome);
        return;
    }

    // Judge returns a whole new outcome, so the query address is saved here and put back after the
    // assignment.
    const QUrl query = m_outcome.queryUrl;
    if (!reply.answered) {
        m_outcome.verdict = RdapOutcome::Verdict::NoVerdict;
        m_outcome.reason = reply.failure;
        m_outcome.reach = reply.reach;
    } else {
        m_outcome = Judge(reply.httpStatus, reply.body);
    }
    m_outcome.queryUrl = query;
    // The reason ends messages and log lines: it ends as a sentence, whoever wrote it.
    m_outcome.reason = AsSentence(m_outcome.reason);

    const QUrl link = m_outcome.registry.registrarLink;
    // A link that leads back to the address just asked, before or after redirects, is skipped, as
    // it would fetch the same record twice. The registrar's reply returns earlier in this method,
    // so its own link is not followed and the chain ends after one step.
    if (m_followRegistrar && m_outcome.verdict == RdapOutcome::Verdict::Registered && !link.isEmpty() &&
        link != reply.url && link != query) {
        m_askingRegistrar = true;
        m_outcome.registrarUrl = link;
        emit FollowingRegistrar(link);
        m_client.Get(link);
        return;
    }
    m_pending = false;
    emit Done(m_outcome);
}
