#pragma once

#include <QString>

// The language runtime's Trim: drops blanks (and only blanks) at both ends. Tabs and
// line breaks at the ends are part of the text.
QString TrimBlanks(const QString &text);
