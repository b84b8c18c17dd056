/*
 * Copies a combo box's item texts into a list and searches that with the other overload.
 */
#include "main/common/InCombo.h"

#include <QComboBox>

qint16 In_Combo(const QComboBox &SrcCbo, const QString &Text, bool Case_Sensitive) {
    QStringList entries;
    for (int i = 0; i < SrcCbo.count(); ++i)
        entries.append(SrcCbo.itemText(i));
    return In_Combo(entries, Text, Case_Sensitive);
}
