#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class ExtensionTable;
struct ExtensionEntry;

// The name box and the extension chooser of the Whois Lookup tab as the search path
// reads and changes them.
struct LookupBoxes {
    QString name;           // txtIn's text
    QStringList extensions; // Combo2's items (".com", ".net", then the table's)
    int chosen = 0;         // Combo2's selected item

    QString Chosen() const;
    // Selects the item equal to text, letter case ignored; false when there is none.
    bool Select(const QString &text);
    // The name to ask for: the box's text when it holds a ".", else the text
    // followed by the chosen extension.
    QString FullName() const;
};

// The name a lookup asks for: the text when it holds a ".", else the text followed by
// the chosen item.
QString FullNameOf(const QString &text, const QString &chosenItem);

// The chooser's items for a table: ".com", ".net", then "." and each extension.
QStringList LookupChooserItems(const ExtensionTable &table);

// The typed extension: the part after the last "." when the text holds one ".", the
// last two labels when it holds more; with no "." the chosen item without its ".".
QString TypedExtension(const QString &text, const QString &chosenItem);

// The extension a search asks under: the typed extension, except for a name with
// more labels than that: its last two labels ("example.de" of "mail.example.de")
// name no extension, so the extension at its end is taken instead: "com" or "net",
// else the longest extension of the table the name ends with. (A lookup shapes the
// text by NameToAsk first, so such a name has lost its host labels by then.)
QString LookupExtension(const QString &text, const QString &chosenItem, const ExtensionTable &table);

// A typed ".com" or ".net" moves into the chooser. When the chooser lacks the item,
// or when the name left in the box would still hold a "." (the full name would then
// be that rest alone), both boxes keep their contents.
void MoveRegistryExtension(LookupBoxes &boxes, const QString &typed);

// The entry whose server a per-extension lookup asks, and the boxes as the lookup
// leaves them: the typed extension's last-label match or itself, joined with the
// chosen item while the table lacks it ("co" with ".uk" chosen asks co.uk), and moved
// into the chooser when it is the typed extension itself and what stays in the box
// is a single label. Nothing when the table cannot resolve the extension; the boxes
// are then unchanged.
std::optional<QString> ResolvePerExtension(LookupBoxes &boxes, const QString &typed,
                                           const ExtensionTable &table);
