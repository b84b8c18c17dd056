#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// One line of the extension data file: extension, WHOIS server, no-match marker
// (a leading "!" inverts it; backslash-t in the file stands for a TAB),
// registration page with "%{DOMAIN}" and, optionally, the RDAP base address and the
// registered rule (texts separated by "|" whose presence shows a name registered).
// An extension served by RDAP alone has an empty server and marker; one whose free
// answers no marker is proven for has a server and an empty marker.
struct ExtensionEntry {
    QStringList fields;

    const QString &Extension() const { return fields.at(0); }
    const QString &Server() const { return fields.at(1); }
    const QString &Marker() const { return fields.at(2); }
    const QString &RegistrationPage() const { return fields.at(3); }
    // Field 4, the RDAP service's base address; empty when the line has none.
    QString RdapBase() const { return fields.size() > 4 ? fields.at(4).trimmed() : QString(); }
    bool HasWhoisServer() const { return !fields.at(1).trimmed().isEmpty(); }
    // Field 5, the registered rule; a table without it (or an empty one) gets the
    // shared rule.
    QString RegisteredRule() const;
};

// The extension table's file name, in the program folder and on the vendor web server.
inline const QString ExtensionTableFile = QStringLiteral("domains42.tlr");

// The table of domains42.tlr in file order, reachable by extension without regard to
// letter case. Every entry carries at least the four fields.
class ExtensionTable {
public:
    struct LoadResult {
        bool fileRead = false;
        QString error;        // why the file could not be read
        QStringList problems; // lines skipped, each naming its line number
    };

    // The file is 8-bit text in the system code page; each byte is kept as one
    // character so that markers compare byte for byte with the servers' answers.
    LoadResult LoadFile(const QString &path);
    LoadResult LoadText(const QByteArray &text);

    const QString &DataFileVersion() const { return m_version; }
    const QList<ExtensionEntry> &Entries() const { return m_entries; }
    int Count() const { return int(m_entries.size()); }
    bool IsEmpty() const { return m_entries.isEmpty(); }

    // Exact lookup by extension (no leading "."), letter case ignored.
    const ExtensionEntry *Find(const QString &extension) const;
    bool Contains(const QString &extension) const { return Find(extension) != nullptr; }

    // First entry in table order whose extension is the label, or whose part after
    // its last "." is the label; letter case respected. A label with "." never matches.
    const ExtensionEntry *LastLabelMatch(const QString &label) const;

    // The longest extension of the table that the name ends with ("org.za" before
    // "za"), letter case ignored; null when none.
    const ExtensionEntry *LongestSuffixMatch(const QString &name) const;

    // The value the version line's rest reads as: leading blanks skipped, reading up
    // to the first character that cannot continue a number, written as plain decimal.
    static QString ReadVersion(const QString &rest);

private:
    // The raw bytes of a registered rule to the one copy its entries share.
    using RuleCopies = QHash<QByteArray, QString>;

    void clear();
    bool readVersionLine(QByteArrayView line);
    void addLine(QByteArrayView line, qsizetype number, RuleCopies &rules, LoadResult &result);

    QList<ExtensionEntry> m_entries;
    QHash<QString, qsizetype> m_byKey; // lower-case extension -> index
    QString m_version;
};
