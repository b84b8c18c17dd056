/*
 * Builds the request as one byte string, which LengthFetch sends once its socket is connected.
 */
#include "main/vendor/HttpRequest.h"

namespace HttpRequest {

QByteArray Get(const QString &path, const QString &host) {
    return QByteArrayLiteral("GET ") + path.toLatin1() + QByteArrayLiteral(" HTTP/1.1\r\nHOST: ") +
           host.toLatin1() + QByteArrayLiteral("\r\n\r\n");
}

} // namespace HttpRequest
