#pragma once

#include <QByteArray>
#include <QString>

// The one request form the vendor web server is spoken to with (HTTP/1.1, RFC 9112):
// "GET " path " HTTP/1.1" CR LF, "HOST: " host CR LF, then the empty line. No other
// header is sent and nothing follows the empty line. Paths and host names are ASCII
// (query values are escaped before they get here); any other character goes out as
// its Latin-1 byte.
namespace HttpRequest {
QByteArray Get(const QString &path, const QString &host);
} // namespace HttpRequest
