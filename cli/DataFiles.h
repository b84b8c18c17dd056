#pragma once

#include <QString>

// The extension table a command reads: the one in --data-dir when given, else the one
// the window would read (the program folder's, or the user's newer download when the
// program folder is read-only).
QString ExtensionTablePath(const QString &dataDir);
