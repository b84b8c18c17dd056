#pragma once

#include "main/batch/SearchListModel.h"

#include <QByteArray>
#include <QList>
#include <QString>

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

// File forms of the two; false with a reason when the file cannot be read or written.
// A file is replaced whole or not at all.
bool Write(const QString &path, const SearchListModel &list, QString *error);
bool Read(const QString &path, QList<SearchRow> *rows, QString *error);

} // namespace SearchFile
