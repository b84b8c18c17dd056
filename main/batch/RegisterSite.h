#pragma once

#include <QString>

class DomainSearch;
class ExtensionTable;
struct ServerSettings;

// The two buttons that act on the selected row of the search list: Command2 opens a
// registration page for a free name ("&Register...") or looks a taken one up on the
// Whois Lookup tab ("Wh&ois..."); Command4 opens the taken name's web site. Both read
// the list's selection at the moment they run, whether a click, a key or a double
// click started them.
class RegisterSite {
public:
    explicit RegisterSite(DomainSearch &search);

    // Command2: opens the registration page of a free selected name, or looks a
    // taken one up on the Whois Lookup tab.
    void RegisterOrLookUpSelectedRow();
    // Command4: opens the web site of the selected taken name.
    void OpenSelectedRowSite();

    // The page where a free name is registered: the partner registrar for com and
    // net, else the registration page of the name's table entry with every
    // "%{DOMAIN}" replaced by the escaped name. Empty when the table has no entry.
    static QString RegistrationAddress(const ExtensionTable &table, const ServerSettings &servers,
                                       const QString &name);

    // Whether a name is a host name a browser can be sent to: dot-separated labels of
    // letters, digits and inner hyphens (international names in their ASCII form),
    // each 1 to 63 characters, 253 in all. Anything else ("x.de@evil.test", blanks,
    // a path) could make an address lead somewhere the row does not name.
    static bool IsHostName(const QString &name);

    // The message shown instead of opening a page for a row that is no host name.
    static QString NotHostNameMessage(const QString &name);

private:
    // The Text of the selected row, or "" when no row is selected.
    QString selectedName() const;
    bool refuseUnlessHostName(const QString &name) const;

    DomainSearch &m_search;
};
