#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The registrar of a domain as an RDAP answer names it (the entity with the role
// "registrar").
struct RdapRegistrar {
    QString name;   // the vCard's "fn", else its "org"
    QString ianaId; // publicIds "IANA Registrar ID", else a numeric handle
    QString url;    // the vCard's "url", else the entity's "about" link
};

// What a domain answer (RFC 9083 section 5.3) says, read without regard to fields
// this program has no use for. `ok` is false when the bytes are not JSON or not a
// domain object; `problem` then says why.
struct RdapDomain {
    bool ok = false;
    QString problem;

    QString ldhName;
    QString unicodeName;
    QString handle;
    QStringList status;
    QString registered;  // event "registration"
    QString expires;     // event "expiration"
    QString lastChanged; // event "last changed"
    RdapRegistrar registrar;
    QStringList nameservers;
    std::optional<bool> delegationSigned; // secureDNS; absent when the answer does not say
    QString port43;
    // The registrar's own RDAP record of the domain: a "related" link of type
    // application/rdap+json that is not the answer's own address.
    QUrl registrarLink;
};

// An error answer (RFC 9083 section 6); empty when the body is none.
struct RdapError {
    int errorCode = 0;
    QString title;
    QStringList description;

    // "title: description ..." on one line, or "" when the body said nothing.
    QString Summary() const;
};

RdapDomain ReadRdapDomain(const QByteArray &json);
std::optional<RdapError> ReadRdapError(const QByteArray &json);
// Whether a body is empty (blanks only) or a JSON object, the two forms an RDAP
// server's error answer takes.
bool BodyIsBlankOrJson(const QByteArray &body);

// A value as the readable text shows it: control characters (C0, DEL, C1) and the
// Unicode line and paragraph separators written as escapes ("\r", "\n", "\t",
// "\x1b", "\u2028") and a backslash as "\\", so a value stays on its own line and
// cannot pass for another field.
QString RdapTextValue(const QString &value);

// The answer as "Field: value" lines with CR LF line ends, in the order and with the
// labels a registry's WHOIS answer uses; each value as RdapTextValue shows it. A registrar's answer, when given, follows
// after a blank line under the line that names where it came from.
QByteArray RdapReadableText(const RdapDomain &registry, const RdapDomain *registrar = nullptr,
                            const QUrl &registrarUrl = {}, const QString &registrarProblem = {});

// The domain query of RFC 9082 section 3.1.3: the base address (ending in "/" or not)
// followed by "domain/" and the name in lower case.
QUrl RdapDomainQuery(const QString &base, const QString &name);
