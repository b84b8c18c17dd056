#pragma once

#include <QString>

namespace platform {
class Paths;
}

// The extension data file read at startup and after a download: the shipped file,
// or the downloaded copy in the user's folder when the program folder is read-only
// and that copy carries a higher version.
QString DataFileToRead(const platform::Paths &paths, const QString &name);

// Of a shipped data file and a downloaded copy, the one with the higher version (a
// file without a version line counts as 0, a missing file never wins); the shipped
// one on a tie.
QString HigherVersionFile(const QString &shipped, const QString &downloaded);
