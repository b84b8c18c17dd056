#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file whole: the text goes to a temporary file in the same folder, is
// flushed and renamed over the target, so a crash or a full disk never leaves half a
// file. Returns false, with the target untouched, when any step fails.
bool ReplaceFileWhole(const QString &path, const QByteArray &text, QString *error = nullptr);
