#pragma once

#include <QByteArrayView>

// Whether signature (64 bytes) is the Ed25519 signature (RFC 8032) of message under
// publicKey (32 bytes). Anything of the wrong size does not hold.
bool Ed25519SignatureHolds(QByteArrayView publicKey, QByteArrayView message, QByteArrayView signature);
