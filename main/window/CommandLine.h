#pragma once

#include <QString>
#include <QStringList>

class ExtensionTable;

// What the program's command line asks for. The command line is the whole argument
// text after the program's name, taken as one string.
struct CommandLineAction {
    enum class Kind {
        None,         // empty, or nothing to look up
        ImportSearch, // "file:\\" and the path of a search file; a file: URL or an absolute path
        IpLookup,     // a host that is an IPv4 address
        DomainLookup, // a host that is a domain name
    };
    Kind kind = Kind::None;
    QString path;      // ImportSearch
    QString text;      // IpLookup: the host; DomainLookup: what goes into the name box
    QString extension; // DomainLookup: the chooser item to select (".de"); empty keeps the choice

    bool StartsLookup() const { return kind == Kind::IpLookup || kind == Kind::DomainLookup; }
};

// Reads a command line: a page address or host name to look up, or "file:\\" and a
// search file (also given as a file: URL or an absolute path, as the desktop passes it). chooserItems are the
// items of the Whois Lookup tab's extension chooser.
CommandLineAction ParseCommandLine(const QString &commandLine, const ExtensionTable &table,
                                   const QStringList &chooserItems);

// The host of a page address or host name: after the first "://", up to the next "/".
QString HostOfCommandLine(const QString &commandLine);

// Whether a host is four labels, each written exactly as the plain decimal of its value.
bool IsAddressHost(const QString &host);
