#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Whether a downloaded data file, as it would be written (CR LF line ends), reads
// cleanly enough to replace the file in use. Each check names the first fault.
namespace DownloadChecks {

// The version a table's first line announces: "#" and a plain number from 1 to
// 32767, nothing else on the line; none for any other line.
std::optional<int> PlainTableVersion(QByteArrayView firstLine);

// An extension table: the version line, then one valid entry per line and at least
// one: extension, WHOIS server and no-match marker (both empty for an extension
// served by RDAP alone, which then names its https RDAP service), registration page,
// optional RDAP service. No control characters in any field.
std::optional<QString> TableProblem(const QByteArray &fileText);

// A services file: at least one entry, every line a caption and an http, https or
// mailto target separated by a tab, no control characters.
std::optional<QString> ServicesProblem(const QByteArray &fileText);

} // namespace DownloadChecks
