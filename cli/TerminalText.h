#pragma once

#include <QString>

#include <cstdio>

namespace cli {

// Text as a terminal shows it harmlessly: every control character but TAB, LF and
// the CR of a CR LF pair is written as a visible escape ("\x1b" for ESC, "\u009b"
// for the C1 controls), so that no byte a server sent can move the cursor, change
// colours, retitle the window or hide the lines before it.
QString VisibleOnTerminal(const QString &text);

// Whether a stream is a terminal. Only then is its text escaped: a pipe or a file
// gets the text unchanged.
bool IsTerminal(std::FILE *stream);

} // namespace cli
