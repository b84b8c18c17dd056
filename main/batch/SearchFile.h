#pragma once

#include "main/batch/SearchListModel.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>

#include <optional>

// Search files (*.tl): one record per row in display order, records separated by an
// empty line, lines ending in CR LF. A record is the name, CR LF, then the row's
// availability text. Nothing else is stored (no header, add index or tag).
namespace SearchFile {

// The whole file for the rows of the list, final CR LF included; empty for an empty
// list (nothing is written then). A row whose availability is empty is written as its
// name alone, so that its record cannot swallow the next row's first line.
QByteArray Text(const SearchListModel &list);

// The rows a search file holds, in file order: no add index, no tag, availability
// only where the record gave one. A file with bare LF line ends (no CR LF anywhere)
// is read line by line in the same way.
QList<SearchRow> Parse(const QByteArray &bytes);

// The largest search file read, and the longest line in it (a name is at most 253
// characters; the limits keep a hostile file from costing its size many times over).
constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;
constexpr qsizetype MaxLineBytes = 64 * 1024;

// The message for the first line longer than MaxLineBytes (its line end not counted),
// read from the device's position in pieces of 1 MiB; none when every line fits.
std::optional<QString> LongLine(QIODevice &file);

// File forms of the two; false with a reason when the file cannot be read or written,
// is larger than MaxFileBytes or has a line longer than MaxLineBytes. A file is
// replaced whole or not at all.
bool Write(const QString &path, const SearchListModel &list, QString *error);
bool Read(const QString &path, QList<SearchRow> *rows, QString *error);

} // namespace SearchFile
