#pragma once

#include <QString>

// Escapes a text for a URL query: blanks at either end are dropped, ASCII letters and
// digits stay, every other byte of the text in the system code page becomes "%" and
// two upper-case hexadecimal digits ("." gives %2E, a blank %20).
QString EscapeQueryValue(const QString &text);
