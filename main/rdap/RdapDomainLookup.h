#pragma once

#include "main/rdap/RdapAnswer.h"
#include "main/rdap/RdapClient.h"

#include <QObject>

class QNetworkAccessManager;

// The outcome of asking a registry's RDAP service about one name.
struct RdapOutcome {
    enum class Verdict { NotRegistered, Registered, NoVerdict };
    Verdict verdict = Verdict::NoVerdict;
    QString reason; // for NoVerdict: why the answer says nothing about the name
    RdapReply::Reach reach = RdapReply::Reach::Reached; // no answer at all: why

    QUrl queryUrl;
    int httpStatus = 0;
    QByteArray registryJson; // the registry's body as received (also for a 404)
    RdapDomain registry;

    // The registrar's own answer, when the registry linked to one and it was asked.
    QUrl registrarUrl;
    QByteArray registrarJson;
    RdapDomain registrar;
    QString registrarProblem;

    // The readable "Field: value" text of a registered name.
    QByteArray ReadableText() const;
};

// Asks the registry's RDAP service for a name (RFC 9082 domain query) and judges the
// answer: 404 means not registered, 200 with a domain object registered, anything
// else (a rate limit, a server error, a body that is no domain, no answer at all) is
// no verdict. With followRegistrar, the registrar's own RDAP record that the registry
// links to is asked once more, as a registry's WHOIS referral is followed; its
// failure leaves the registry's answer standing.
class RdapDomainLookup final : public QObject {
    Q_OBJECT
public:
    explicit RdapDomainLookup(QNetworkAccessManager &network, QObject *parent = nullptr);

    void SetOptions(const RdapClient::Options &options) { m_client.SetOptions(options); }

    void Start(const QString &base, const QString &name, bool followRegistrar);
    void Abort();
    bool Busy() const { return m_client.Busy() || m_pending; }

    // How an HTTP answer to the domain query reads; a pure rule, shared with tests.
    static RdapOutcome Judge(int httpStatus, const QByteArray &body);

signals:
    void Done(const RdapOutcome &outcome);
    // The registrar's link is being followed (for the status log).
    void FollowingRegistrar(const QUrl &url);

private:
    void onReply(const RdapReply &reply);

    RdapClient m_client;
    RdapOutcome m_outcome;
    bool m_followRegistrar = false;
    bool m_askingRegistrar = false;
    bool m_pending = false;
};
