#pragma once

#include <QString>

// Escapes a value for a URL query the way the vendor web server and the registration
// pages read it: leading and trailing blanks dropped, ASCII letters and digits kept,
// every other byte of the text's Windows-1252 form written as "%" and two upper-case
// hex digits. A character Windows-1252 lacks is written as the escaped bytes of its
// UTF-8 form, so nothing is lost (a lone surrogate counts as U+FFFD).
QString EscapeQueryValue(const QString &text);

// The Windows-1252 byte of a Unicode code point, or -1 when the code page lacks it.
// The five bytes the code page leaves undefined (81, 8D, 8F, 90, 9D) stand for the C1
// controls of the same number, as Windows converts them.
int Windows1252Code(char32_t codePoint);
