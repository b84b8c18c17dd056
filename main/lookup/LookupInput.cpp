#include "main/lookup/LookupInput.h"

#include "main/batch/DomainNames.h"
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
    return FullNameOf(name, Chosen());
}

QString FullNameOf(const QString &text, const QString &chosenItem) {
    return text.contains(QLatin1Char('.')) ? text : text + chosenItem;
}

QStringList LookupChooserItems(const ExtensionTable &table) {
    QStringList items{QStringLiteral(".com"), QStringLiteral(".net")};
    items.reserve(table.Entries().size() + 2);
    for (const ExtensionEntry &entry : table.Entries()) {
        QString item;
        item.reserve(entry.Extension().size() + 1);
        item.append(QLatin1Char('.')).append(entry.Extension());
        items.append(std::move(item));
    }
    return items;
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

QString LookupExtension(const QString &text, const QString &chosenItem, const ExtensionTable &table) {
    const QString typed = TypedExtension(text, chosenItem);
    if (text.count(QLatin1Char('.')) < 2 || table.Contains(typed))
        return typed;
    const QString last = text.mid(text.lastIndexOf(QLatin1Char('.')) + 1);
    if (IsRegistryLabel(last))
        return last;
    // The name's own letters, so that the extension moves into the chooser as typed.
    if (const ExtensionEntry *entry = table.LongestSuffixMatch(text))
        return text.right(entry->Extension().size());
    return typed;
}

namespace {

// Whether the box may give its last characters to the chooser: the rest must be a
// single label, for the full name is the box alone while it holds a ".".
bool restIsOneLabel(const QString &name, qsizetype suffixSize) {
    return !name.left(name.size() - suffixSize).contains(QLatin1Char('.'));
}

} // namespace

void MoveRegistryExtension(LookupBoxes &boxes, const QString &typed) {
    const QString suffix = QLatin1Char('.') + typed;
    if (boxes.name.endsWith(suffix) && restIsOneLabel(boxes.name, suffix.size()) && boxes.Select(suffix))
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
        if (result.name.endsWith(typedSuffix)) {
            // A rest holding a "." would be the whole full name, without the chooser's.
            if (!restIsOneLabel(result.name, typedSuffix.size()))
                return std::nullopt;
            if (result.Select(QLatin1Char('.') + joined))
                result.name.chop(typedSuffix.size());
        }
        key = joined;
    }

    // The extension moves into the chooser only when it is the typed one itself.
    const QString suffix = QLatin1Char('.') + key;
    if (result.name.size() >= typed.size() + 1 && result.name.right(typed.size() + 1) == suffix &&
        restIsOneLabel(result.name, suffix.size()) && result.Select(suffix))
        result.name.chop(suffix.size());

    boxes = result;
    return key;
}
