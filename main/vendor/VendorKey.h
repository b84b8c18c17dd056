#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The public key that the vendor web server's data files are signed for, and the
// text forms keys and signatures travel in.
namespace VendorKey {

constexpr qsizetype KeySize = 32;       // an Ed25519 public key
constexpr qsizetype SignatureSize = 64; // an Ed25519 signature

// The key built into the program (base64), chosen when it was built.
QString BuiltIn();

// The 32 key bytes of a key in base64; none for anything else.
std::optional<QByteArray> Decode(const QString &base64);

// The key to check downloads with: the configured one (the VendorKey setting or the
// command line) when not empty, else the built-in one. None when that text is not a
// key.
std::optional<QByteArray> Effective(const QString &configured);

// The 64 signature bytes of a ".sig" file: base64 on one line, a final line break
// allowed; none for anything else.
std::optional<QByteArray> DecodeSignatureFile(const QByteArray &text);

} // namespace VendorKey
