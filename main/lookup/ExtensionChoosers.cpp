/*
 * Fixed items come first and the table's extensions follow in table order, so the selected indexes
 * declared in the header keep pointing at the same items whatever the table holds.
 */
#include "main/lookup/ExtensionChoosers.h"

#include "main/lookup/ExtensionTable.h"

namespace ExtensionChoosers {
namespace {

// Takes the list by value and extends that copy; an empty table leaves just the fixed items.
QStringList withTable(QStringList items, const ExtensionTable &table) {
    for (const ExtensionEntry &entry : table.Entries())
        items.append(QLatin1Char('.') + entry.Extension());
    return items;
}

} // namespace

QStringList Combo1Items(const ExtensionTable &table) {
    return withTable({QStringLiteral("All"), QStringLiteral(".com and .net"),
                      QStringLiteral(".com, .net, and .org"), QStringLiteral(".com"), QStringLiteral(".net")},
                     table);
}

QStringList Combo2Items(const ExtensionTable &table) {
    return withTable({QStringLiteral(".com"), QStringLiteral(".net")}, table);
}

QStringList Combo3Items() {
    return {QStringLiteral("ARIN"), QStringLiteral("APNIC"), QStringLiteral("RIPE"), QStringLiteral("LACNIC"),
            QStringLiteral("AFRINIC")};
}

} // namespace ExtensionChoosers
