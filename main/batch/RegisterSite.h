#pragma once

#include <QString>

class DomainSearch;
class ExtensionTable;
struct ServerSettings;

// The two buttons that act on the selected row of the search list: Command2 opens a
// registration page for a free name ("&Register...") or looks a taken one up on the
// Whois Lookup tab ("Wh&ois..."); Command4 opens the taken name's web site.
class RegisterSite {
public:
    explicit RegisterSite(DomainSearch &search);

    void Command2_Click();
    void Command4_Click();

    // The page where a free name is registered: the partner registrar for com and
    // net, else the registration page of the name's table entry with every
    // "%{DOMAIN}" replaced by the escaped name. Empty when the table has no entry.
    static QString RegistrationAddress(const ExtensionTable &table, const ServerSettings &servers,
                                       const QString &name);

private:
    DomainSearch &m_search;
};
