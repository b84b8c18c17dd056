#pragma once

#include <QString>
#include <QStringList>

class QComboBox;

// Position of the first entry equal to text (letter case compared only when
// caseSensitive), searching from 0 upward, or -1. The history lists use it.
qint16 In_Combo(const QStringList &entries, const QString &text, bool caseSensitive);
qint16 In_Combo(const QComboBox &SrcCbo, const QString &Text, bool Case_Sensitive);
