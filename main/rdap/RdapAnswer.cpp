/*
 * Turns the JSON body of an RDAP answer into plain structs, and those structs into text lines laid
 * out like a WHOIS answer. Parsing starts at topObject, which yields the outermost object or a
 * reason; small helpers then pick out jCard values, the registrar and the link to the registrar's
 * own record. Missing or wrongly typed members come out as empty texts or lists, so one odd field
 * does not spoil the rest. Escaping is left to the writing side, fieldsOf and RdapReadableText.
 * The functions share no state.
 */
#include "main/rdap/RdapAnswer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

bool sameText(const QString &a, const char *b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Gives nothing when the body fails to parse or is an array; an empty body counts as a parse
// failure. problem is written only on failure and may be null when the caller needs just a yes or
// no.
std::optional<QJsonObject> topObject(const QByteArray &json, QString *problem) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        if (problem)
            *problem = QStringLiteral("The answer is not JSON (%1 at byte %2).")
                           .arg(error.errorString())
                           .arg(error.offset);
        return std::nullopt;
    }
    if (!document.isObject()) {
        if (problem)
            *problem = QStringLiteral("The answer is JSON but not an object.");
        return std::nullopt;
    }
    return document.object();
}

// A value that is not an array, such as the bare text "active", gives an empty list, and elements
// that are not strings are skipped.
QStringList textsOf(const QJsonValue &value) {
    QStringList texts;
    for (const QJsonValue &item : value.toArray())
        if (item.isString())
            texts.append(item.toString());
    return texts;
}

// A vCard property's value: a text, or the non-empty texts of a structured value
// joined by blanks.
QString vcardValue(const QJsonValue &value) {
    if (value.isString())
        return value.toString();
    // Structured values may nest, so each part goes through this function again. ["", "Main St 1",
    // "Town"] becomes "Main St 1 Town"; a number or null has no array form and adds nothing.
    QStringList parts;
    for (const QJsonValue &part : value.toArray()) {
        const QString text = vcardValue(part).trimmed();
        if (!text.isEmpty())
            parts.append(text);
    }
    return parts.join(QLatin1Char(' '));
}

// The value of the first property of this name in an entity's jCard (RFC 7095).
QString vcardProperty(const QJsonObject &entity, const char *name) {
    const QJsonArray card = entity.value(QLatin1String("vcardArray")).toArray();
    if (card.size() < 2)
        return QString();
    for (const QJsonValue &property : card.at(1).toArray()) {
        const QJsonArray fields = property.toArray();
        // A property is laid out as name, parameters, type, value, hence the minimum of four
        // fields and the value at index 3.
        if (fields.size() >= 4 && sameText(fields.at(0).toString(), name))
            return vcardValue(fields.at(3));
    }
    return QString();
}

bool hasRole(const QJsonObject &entity, const char *role) {
    for (const QString &r : textsOf(entity.value(QLatin1String("roles"))))
        if (sameText(r, role))
            return true;
    return false;
}

// Only ASCII digits count, unlike QChar::isDigit, which also takes digits of other scripts. Empty
// text is refused so that a missing handle cannot pass as a number.
bool allDigits(const QString &text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Uses the first top-level entity with the registrar role and stops there, so later ones are
// ignored. With no such entity all three fields stay empty.
RdapRegistrar readRegistrar(const QJsonObject &domain) {
    RdapRegistrar registrar;
    for (const QJsonValue &value : domain.value(QLatin1String("entities")).toArray()) {
        const QJsonObject entity = value.toObject();
        if (!hasRole(entity, "registrar"))
            continue;
        registrar.name = vcardProperty(entity, "fn").trimmed();
        if (registrar.name.isEmpty())
            registrar.name = vcardProperty(entity, "org").trimmed();
        for (const QJsonValue &id : entity.value(QLatin1String("publicIds")).toArray()) {
            const QJsonObject publicId = id.toObject();
            if (sameText(publicId.value(QLatin1String("type")).toString(), "IANA Registrar ID")) {
                // Going through QVariant accepts the identifier as text or as a number: "1234" and
                // 1234 both give "1234", where toString on the JSON value would leave the number
                // empty.
                registrar.ianaId = publicId.value(QLatin1String("identifier")).toVariant().toString();
                break;
            }
        }
        // Some registries give the IANA number only as the entity's handle.
        const QString handle = entity.value(QLatin1String("handle")).toString();
        // An ID from publicIds takes precedence. Without one, a handle such as "1234" is used,
        // while "REG-1234" is not.
        if (registrar.ianaId.isEmpty() && allDigits(handle))
            registrar.ianaId = handle;
        registrar.url = vcardProperty(entity, "url").trimmed();
        if (registrar.url.isEmpty()) {
            for (const QJsonValue &link : entity.value(QLatin1String("links")).toArray())
                if (sameText(link.toObject().value(QLatin1String("rel")).toString(), "about")) {
                    registrar.url = link.toObject().value(QLatin1String("href")).toString();
                    break;
                }
        }
        break;
    }
    return registrar;
}

// Needs two passes because the "self" link may come after the "related" ones, and each candidate
// is compared with it. Returns the first candidate that passes the checks, or an empty URL.
QUrl readRegistrarLink(const QJsonObject &domain) {
    QString self;
    QList<QJsonObject> related;
    for (const QJsonValue &value : domain.value(QLatin1String("links")).toArray()) {
        const QJsonObject link = value.toObject();
        const QString rel = link.value(QLatin1String("rel")).toString();
        if (sameText(rel, "self"))
            self = link.value(QLatin1String("href")).toString();
        else if (sameText(rel, "related") && link.value(QLatin1String("type"))
                                                 .toString()
                                                 .contains(QLatin1String("rdap+json"), Qt::CaseInsensitive))
            related.append(link);
    }
    for (const QJsonObject &link : related) {
        const QString href = link.value(QLatin1String("href")).toString().trimmed();
        // A registry that is its own registrar links the answer to itself.
        if (href.isEmpty() || href == self)
            continue;
        // Followed only to an https service on its standard port: an answer must not
        // send the program to another port or scheme of any host it names.
        const QUrl url(href, QUrl::StrictMode);
        // port(443) returns 443 when the address names no port, so a plain https address passes
        // and one with ":8443" is skipped. A skipped link does not end the search; the next
        // candidate is tried.
        if (url.isValid() && !url.host().isEmpty() && sameText(url.scheme(), "https") && url.port(443) == 443 &&
            url.userInfo().isEmpty())
            return url;
    }
    return {};
}

// Fields without a value get no line at all, so callers pass whatever they hold without checking.
// label is written as it is; only value is escaped.
void appendLine(QByteArray &out, const char *label, const QString &value) {
    if (value.trimmed().isEmpty())
        return;
    out += label;
    out += ": ";
    out += RdapTextValue(value.trimmed()).toUtf8();
    out += "\r\n";
}

QByteArray fieldsOf(const RdapDomain &domain) {
    QByteArray out;
    appendLine(out, "Domain Name", domain.ldhName.isEmpty() ? domain.unicodeName : domain.ldhName);
    if (!domain.unicodeName.isEmpty() && domain.unicodeName.compare(domain.ldhName, Qt::CaseInsensitive) != 0)
        appendLine(out, "Internationalized Domain Name", domain.unicodeName);
    appendLine(out, "Registry Domain ID", domain.handle);
    appendLine(out, "Registrar WHOIS Server", domain.port43);
    appendLine(out, "Registrar URL", domain.registrar.url);
    appendLine(out, "Updated Date", domain.lastChanged);
    appendLine(out, "Creation Date", domain.registered);
    appendLine(out, "Registry Expiry Date", domain.expires);
    appendLine(out, "Registrar", domain.registrar.name);
    appendLine(out, "Registrar IANA ID", domain.registrar.ianaId);
    for (const QString &status : domain.status)
        appendLine(out, "Domain Status", status);
    for (const QString &server : domain.nameservers)
        appendLine(out, "Name Server", server);
    // The first test asks whether the answer said anything, the second what it said: unset writes
    // no line, false writes "unsigned".
    if (domain.delegationSigned)
        appendLine(out, "DNSSEC",
                   *domain.delegationSigned ? QStringLiteral("signedDelegation")
                                            : QStringLiteral("unsigned"));
    appendLine(out, "Registrar RDAP Link", domain.registrarLink.toString());
    return out;
}

} // namespace

QString RdapTextValue(const QString &value) {
    QString shown;
    shown.reserve(value.size());
    for (const QChar c : value) {
        // Works on UTF-16 units. Surrogates lie outside the escaped ranges, so characters beyond
        // the basic plane pass through intact. Doubling the backslash keeps a literal backslash
        // followed by n apart from a real line feed.
        const char16_t u = c.unicode();
        if (u == u'\\')
            shown += QStringLiteral("\\\\");
        else if (u == u'\r')
            shown += QStringLiteral("\\r");
        else if (u == u'\n')
            shown += QStringLiteral("\\n");
        else if (u == u'\t')
            shown += QStringLiteral("\\t");
        else if (u < 0x20 || (u >= 0x7f && u <= 0x9f))
            shown += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else if (u == 0x2028 || u == 0x2029)
            shown += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

// A title "Not found" with the lines "No such name" and "Try again" gives "Not found: No such
// name: Try again"; blank parts are dropped first so that no stray colons appear.
QString RdapError::Summary() const {
    QStringList parts;
    if (!title.trimmed().isEmpty())
        parts.append(title.trimmed());
    for (const QString &line : description)
        if (!line.trimmed().isEmpty())
            parts.append(line.trimmed());
    return parts.join(QStringLiteral(": "));
}

RdapDomain ReadRdapDomain(const QByteArray &json) {
    RdapDomain domain;
    const std::optional<QJsonObject> top = topObject(json, &domain.problem);
    if (!top)
        return domain;
    const QJsonObject &object = *top;
    // The class is checked before anything is copied, so a result with ok false carries a problem
    // and otherwise empty fields.
    if (!sameText(object.value(QLatin1String("objectClassName")).toString(), "domain")) {
        domain.problem = object.contains(QLatin1String("errorCode"))
                             ? QStringLiteral("The answer is an RDAP error, not a domain.")
                             : QStringLiteral("The answer is not an RDAP domain object.");
        return domain;
    }
    domain.ok = true;
    domain.ldhName = object.value(QLatin1String("ldhName")).toString();
    domain.unicodeName = object.value(QLatin1String("unicodeName")).toString();
    domain.handle = object.value(QLatin1String("handle")).toString();
    domain.status = textsOf(object.value(QLatin1String("status")));
    domain.port43 = object.value(QLatin1String("port43")).toString();
    // The first dated event of each kind wins, since a filled field is not overwritten; an event
    // without a date leaves the field open for a later one. Dates stay the text the server sent.
    for (const QJsonValue &value : object.value(QLatin1String("events")).toArray()) {
        const QJsonObject event = value.toObject();
        const QString action = event.value(QLatin1String("eventAction")).toString();
        const QString date = event.value(QLatin1String("eventDate")).toString();
        if (sameText(action, "registration") && domain.registered.isEmpty())
            domain.registered = date;
        else if (sameText(action, "expiration") && domain.expires.isEmpty())
            domain.expires = date;
        else if (sameText(action, "last changed") && domain.lastChanged.isEmpty())
            domain.lastChanged = date;
    }
    domain.registrar = readRegistrar(object);
    for (const QJsonValue &value : object.value(QLatin1String("nameservers")).toArray()) {
        const QJsonObject server = value.toObject();
        QString name = server.value(QLatin1String("ldhName")).toString();
        if (name.isEmpty())
            name = server.value(QLatin1String("unicodeName")).toString();
        if (!name.isEmpty())
            domain.nameservers.append(name);
    }
    const QJsonValue secure = object.value(QLatin1String("secureDNS"));
    // An explicit flag decides, even false beside key data. Without one, any DS or key record
    // implies a signed delegation; with neither, the optional stays unset rather than false.
    if (secure.isObject()) {
        const QJsonObject dns = secure.toObject();
        const QJsonValue signedValue = dns.value(QLatin1String("delegationSigned"));
        if (signedValue.isBool())
            domain.delegationSigned = signedValue.toBool();
        else if (!dns.value(QLatin1String("dsData")).toArray().isEmpty() ||
                 !dns.value(QLatin1String("keyData")).toArray().isEmpty())
            domain.delegationSigned = true;
    }
    domain.registrarLink = readRegistrarLink(object);
    return domain;
}

bool BodyIsBlankOrJson(const QByteArray &body) {
    return body.trimmed().isEmpty() || topObject(body, nullptr).has_value();
}

std::optional<RdapError> ReadRdapError(const QByteArray &json) {
    const std::optional<QJsonObject> top = topObject(json, nullptr);
    if (!top)
        return std::nullopt;
    RdapError error;
    error.errorCode = top->value(QLatin1String("errorCode")).toInt();
    error.title = top->value(QLatin1String("title")).toString();
    error.description = textsOf(top->value(QLatin1String("description")));
    // toInt gives 0 for a missing or non-numeric code, so an object with none of the three
    // members, such as {}, is no error answer.
    if (error.errorCode == 0 && error.title.isEmpty() && error.description.isEmpty())
        return std::nullopt;
    return error;
}

QByteArray RdapReadableText(const RdapDomain &registry, const RdapDomain *registrar, const QUrl &registrarUrl,
                            const QString &registrarProblem) {
    QByteArray out = fieldsOf(registry);
    // registrarUrl, not the registrar pointer, decides whether the second part is written: with a
    // URL but no usable record, the problem text or "no answer" takes its place.
    if (registrarUrl.isEmpty())
        return out;
    out += "\r\nRegistrar's RDAP answer (" + RdapTextValue(registrarUrl.toString()).toUtf8() + "):\r\n";
    if (registrar && registrar->ok)
        out += fieldsOf(*registrar);
    else
        out += "Not available: " +
               (registrarProblem.isEmpty() ? QByteArray("no answer") : RdapTextValue(registrarProblem).toUtf8()) +
               "\r\n";
    return out;
}

QUrl RdapDomainQuery(const QString &base, const QString &name) {
    QString address = base.trimmed();
    if (!address.endsWith(QLatin1Char('/')))
        address += QLatin1Char('/');
    QUrl url(address, QUrl::StrictMode);
    // The base's own path is kept: "/rdap" and the name "Example.TEST" give
    // "/rdap/domain/example.test". DecodedMode makes a percent sign in the name stand for itself
    // rather than start an escape.
    url.setPath(url.path() + QStringLiteral("domain/") + name.toLower(), QUrl::DecodedMode);
    return url;
}
