#pragma once

#include <QString>

// The servers the program talks to, held in one place. The settings read at startup
// may replace the defaults.
struct ServerSettings {
    QString RegistryServer = QStringLiteral("whois.verisign-grs.com"); // com/net registry, port 43
    QString VendorServer = QStringLiteral("localhost");                // vendor web server, port 80
    QString PartnerRegistrar;                                          // empty: the vendor web server's host
    QString ArinServer = QStringLiteral("whois.arin.net");
    QString ApnicServer = QStringLiteral("whois.apnic.net");
    QString RipeServer = QStringLiteral("whois.ripe.net");
    QString LacnicServer = QStringLiteral("whois.lacnic.net");
    QString AfrinicServer = QStringLiteral("whois.afrinic.net");
    QString SupportAddress; // empty: "support@" + the vendor web server's host
    QString GamePage = QStringLiteral("https://lichess.org/");
    // The public key (base64) downloaded data files must be signed for; empty: the
    // key built into the program.
    QString VendorKey;
    // When RDAP is asked in place of port 43: never, only for extensions without a
    // port-43 server, or for every extension whose table entry names an RDAP service.
    enum class RdapUse { Never = 0, WithoutPort43 = 1, Always = 2 };
    RdapUse UseRdap = RdapUse::WithoutPort43;
    // The com/net registry's RDAP service (IANA's bootstrap file); the label ("com",
    // "net") and "/v1/" follow.
    QString RegistryRdap = QStringLiteral("https://rdap.verisign.com/");

    static constexpr quint16 WhoisPort = 43;
    static constexpr quint16 HttpPort = 80;

    // The RDAP base address of the com or net registry.
    QString RegistryRdapBase(const QString &label) const {
        return RegistryRdap + label.toLower() + QStringLiteral("/v1/");
    }
    QString PartnerRegistrarHost() const {
        return PartnerRegistrar.isEmpty() ? VendorServer : PartnerRegistrar;
    }
    QString SupportMailbox() const {
        return SupportAddress.isEmpty() ? QStringLiteral("support@") + VendorServer : SupportAddress;
    }
    // The product's home page on the vendor web server ("/tarnlook/" or "/tarnlook").
    QString HomePage(bool trailingSlash) const {
        return QStringLiteral("http://") + VendorServer +
               (trailingSlash ? QStringLiteral("/tarnlook/") : QStringLiteral("/tarnlook"));
    }
};
