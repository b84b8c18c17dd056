#include "main/lookup/LookupInput.h"

#include "main/lookup/ExtensionTable.h"

QString LookupBoxes::Chosen() const {
    return chosen >= 0 && chosen < extensions.size() ? extensions.at(chosen) : QString();
}

bool LookupBoxes::Select(const QString &text) {
    for (qsizetype i = 0; i < extensions.size(); ++i) {
        if (extensions.at(i).compare(text, Qt::CaseInsensitive) == 0) {
            chosen = int(i);
            return true;
        }
    }
    return false;
}

QString LookupBoxes::FullName() const {
    return name.contains(QLatin1Char('.')) ? name : name + Chosen();
}

QStringList LookupChooserItems(const ExtensionTable &table) {
    QStringList items{QStringLiteral(".com"), QStringLiteral(".net")};
    for (const ExtensionEntry &entry : table.Entries())
        items.append(QLatin1Char('.') + entry.Extension());
    return items;
}

QString WithoutLeadingWww(const QString &text) {
    return text.startsWith(QLatin1String("www.")) ? text.mid(4) : text;
}

QString TypedExtension(const QString &text, const QString &chosenItem) {
    const qsizetype last = text.lastIndexOf(QLatin1Char('.'));
    QString typed;
    if (last >= 0) {
        const qsizetype secondLast = last > 0 ? text.lastIndexOf(QLatin1Char('.'), last - 1) : -1;
        typed = text.mid((secondLast >= 0 ? secondLast : last) + 1);
    }
    if (typed.isEmpty())
        typed = chosenItem.mid(1);
    return typed;
}

bool IsRegistryExtension(const QString &typed) {
    return typed == QLatin1String("com") || typed == QLatin1String("net");
}

void MoveRegistryExtension(LookupBoxes &boxes, const QString &typed) {
    const QString suffix = QLatin1Char('.') + typed;
    if (boxes.name.endsWith(suffix) && boxes.Select(suffix))
        boxes.name.chop(suffix.size());
}

std::optional<QString> ResolvePerExtension(LookupBoxes &boxes, const QString &typed,
                                           const ExtensionTable &table) {
    LookupBoxes result = boxes;
    const ExtensionEntry *match = table.LastLabelMatch(typed);
    QString key = match ? match->Extension() : typed;

    // Joining loop: "co" typed with ".uk" chosen is the table's co.uk.
    while (!table.Contains(key)) {
        const QString joined = key + result.Chosen();
        if (!table.Contains(joined))
            return std::nullopt;
        const QString typedSuffix = QLatin1Char('.') + key;
        // The extension leaves the name only when the chooser can take the joined one,
        // so the full name never loses a label.
        if (result.name.endsWith(typedSuffix) && result.Select(QLatin1Char('.') + joined))
            result.name.chop(typedSuffix.size());
        key = joined;
    }

    // The extension moves into the chooser only when it is the typed one itself.
    const QString suffix = QLatin1Char('.') + key;
    if (result.name.size() >= typed.size() + 1 && result.name.right(typed.size() + 1) == suffix &&
        result.Select(suffix))
        result.name.chop(suffix.size());

    boxes = result;
    return key;
}
