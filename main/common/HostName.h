#pragma once

#include <QString>

#include <utility>

// What may be sent to a WHOIS server as a domain name (RFC 1123 host names, with
// letters outside ASCII left for the international form) and as a free-text query.
// Every lookup path asks these before it connects: a name they refuse is never sent.

enum class NameFault {
    None,
    Empty,              // nothing at all
    ControlCharacter,   // a control character, line breaks included
    Blank,              // a blank of any width
    ForbiddenCharacter, // a character no host name holds ("!", "_", "@", "/", ...)
    EmptyLabel,         // ".", "..", a leading or a trailing "."
    NoExtension,        // a single label: nothing says where to ask
    HyphenAtLabelEdge,  // a label that begins or ends with "-"
    LabelTooLong,       // a label of more than 63 characters
    NameTooLong,        // more than 253 characters
    NoAsciiForm,        // an international name IDNA refuses (detail says why)
};

struct NameCheck {
    NameCheck(NameFault f = NameFault::None, char32_t c = 0, QString d = QString())
        : fault(f), character(c), detail(std::move(d)) {}

    NameFault fault = NameFault::None;
    char32_t character = 0; // the offending character, for the character faults
    QString detail;         // for NoAsciiForm: the label and the conversion's reason

    bool Ok() const { return fault == NameFault::None; }
    // Why the name is refused, as a clause: "it holds a blank".
    QString Reason() const;
};

// A domain name as it would go on the query line: labels of letters, digits and
// inner hyphens, separated by single dots, at least two labels.
NameCheck CheckDomainName(const QString &name);

// A free-text query (the IP Lookup tab's): anything but control characters, which
// would end the query line early or reach the server as a second line.
NameCheck CheckQueryText(const QString &query);

// The message a lookup shows when it refuses a name or a query.
QString InvalidDomainNameMessage(const NameCheck &check);
QString InvalidQueryMessage(const NameCheck &check);
