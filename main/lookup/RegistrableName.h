#pragma once

#include <QString>

class ExtensionTable;

// The name a registry holds for what was typed: the one rule the Whois Lookup tab, the
// Domain Search list and every command of tarnlook-cli shape a name by before it is
// asked. A registry lists registrable domains, never the host names below them, so a
// host name asked as typed would read "not registered" although its domain is taken.
//
// - A leading "www." (any letter case) is dropped, unless what follows is itself an
//   extension ("www.com" and "www.co.uk" are names of their own).
// - Labels below the registrable domain are dropped: "mail.google.com" is asked as
//   "google.com", "a.b.example.co.uk" as "example.co.uk".
//
// The registrable level is one label below the longest extension the name ends with:
// an extension of the table ("co.uk", "org.za"), or a public suffix of the ICANN
// section of the Public Suffix List (the system's publicsuffix list, else libpsl's
// built-in copy). A last label no list knows counts as an extension of its own. A
// name that is itself an extension, that no host name can be (an empty label, a
// blank, a "@"), or that has nothing to drop comes back unchanged; a shortened name keeps the letters of the labels it
// kept, joined by ".".
QString NameToAsk(const QString &name, const ExtensionTable &table);

// Whether the ICANN section of the Public Suffix List, or the table, holds the
// extension exactly (no wildcard stands in for an unknown last label).
bool IsKnownExtension(const QString &extension, const ExtensionTable &table);
