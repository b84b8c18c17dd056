/*
 * Checks a signature with OpenSSL's one-shot verify call, and answers false for a failed setup
 * step just as for a signature that does not match.
 */
#include "main/vendor/Ed25519.h"

#include <openssl/evp.h>

#include <memory>

namespace {
constexpr qsizetype kKeySize = 32;
constexpr qsizetype kSignatureSize = 64;
} // namespace

bool Ed25519SignatureHolds(QByteArrayView publicKey, QByteArrayView message, QByteArrayView signature) {
    // The calls below get bare pointers, and the key's length as a constant, so a shorter key
    // would be read past its end.
    if (publicKey.size() != kKeySize || signature.size() != kSignatureSize)
        return false;
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char *>(publicKey.data()), kKeySize),
        &EVP_PKEY_free);
    if (!key)
        return false;
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 signs the message itself: no digest is named.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // The call can also return a negative number on an error, which would convert to true; only 1
    // means the signature holds.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.data()),
                            std::size_t(signature.size()),
                            reinterpret_cast<const unsigned char *>(message.data()),
                            std::size_t(message.size())) == 1;
}
