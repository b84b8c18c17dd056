/*
 * Searches a list of entries for a text by linear comparison.
 */
#include "main/common/InCombo.h"

qint16 In_Combo(const QStringList &entries, const QString &text, bool caseSensitive) {
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // 32767 is the largest index a qint16 can return.
    for (qsizetype i = 0; i < entries.size() && i <= 32767; ++i)
        if (entries.at(i).compare(text, cs) == 0)
            return qint16(i);
    return -1;
}
