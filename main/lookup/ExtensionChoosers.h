#pragma once

#include <QStringList>

class ExtensionTable;

// The items of the extension choosers, filled from the table in table order.
namespace ExtensionChoosers {
QStringList Combo1Items(const ExtensionTable &table); // Domain Search tab
QStringList Combo2Items(const ExtensionTable &table); // Whois Lookup tab
QStringList Combo3Items();                            // registries, IP Lookup tab
constexpr int Combo1Selected = 1;                     // ".com and .net"
constexpr int Combo2Selected = 0;                     // ".com"
constexpr int Combo3Selected = 0;                     // "ARIN"
} // namespace ExtensionChoosers
