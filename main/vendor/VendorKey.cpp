/*
 * Decodes base64 keys and signatures, accepting a result only when it has the exact length
 * expected.
 */
#include "main/vendor/VendorKey.h"

namespace VendorKey {

namespace {

std::optional<QByteArray> decodeExactly(QByteArrayView base64, qsizetype size) {
    // Without the abort option, Qt would skip invalid characters and could accept damaged text.
    const auto decoded = QByteArray::fromBase64Encoding(base64.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != size)
        return std::nullopt;
    return decoded.decoded;
}

} // namespace

QString BuiltIn() {
    return QStringLiteral(TARNLOOK_VENDOR_KEY);
}

std::optional<QByteArray> Decode(const QString &base64) {
    return decodeExactly(base64.trimmed().toLatin1(), KeySize);
}

std::optional<QByteArray> Effective(const QString &configured) {
    // Only a blank setting selects the built-in key; a malformed one gives none and does not fall
    // back.
    return Decode(configured.trimmed().isEmpty() ? BuiltIn() : configured);
}

std::optional<QByteArray> DecodeSignatureFile(const QByteArray &text) {
    QByteArrayView line(text);
    // LF goes before CR, so one CR LF is removed whole; a second line break stays and fails the
    // decoding.
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return decodeExactly(line, SignatureSize);
}

} // namespace VendorKey
