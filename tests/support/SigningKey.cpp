/*
 * Makes a fresh Ed25519 key pair for a test and hands out its public key, signatures and private
 * key in the forms a program under test would read. If key generation fails, the methods report it
 * by an empty result or false.
 */
#include "tests/support/SigningKey.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>

SigningKey::SigningKey() {
    EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    if (context && EVP_PKEY_keygen_init(context) == 1)
        EVP_PKEY_keygen(context, &m_key);
    EVP_PKEY_CTX_free(context);
}

SigningKey::~SigningKey() {
    EVP_PKEY_free(m_key);
}

QString SigningKey::PublicBase64() const {
    QByteArray raw(32, '\0');
    std::size_t size = std::size_t(raw.size());
    if (!m_key || EVP_PKEY_get_raw_public_key(m_key, reinterpret_cast<unsigned char *>(raw.data()), &size) != 1)
        return {};
    return QString::fromLatin1(raw.toBase64());
}

// Ed25519 signs the whole message in one call and takes no separate digest, hence the null digest
// argument. A signature is 64 bytes.
QByteArray SigningKey::Signature(const QByteArray &data) const {
    QByteArray signature(64, '\0');
    std::size_t size = std::size_t(signature.size());
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    const bool signed_ =
        m_key && context && EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key) == 1 &&
        EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &size,
                       reinterpret_cast<const unsigned char *>(data.constData()), std::size_t(data.size())) == 1;
    EVP_MD_CTX_free(context);
    return signed_ ? signature : QByteArray();
}

QByteArray SigningKey::SignatureFile(const QByteArray &data) const {
    // The 64 bytes become 88 base64 characters and a newline; a failed signature leaves just the
    // newline.
    return Signature(data).toBase64() + '\n';
}

bool SigningKey::WritePrivatePem(const QString &path) const {
    BIO *out = BIO_new(BIO_s_mem());
    if (!out)
        return false;
    bool written = m_key && PEM_write_bio_PrivateKey(out, m_key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    char *data = nullptr;
    // data points into the BIO's own memory, so the BIO is freed only after the file is written.
    const long size = BIO_get_mem_data(out, &data);
    QFile file(path);
    written = written && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
              file.write(data, size) == size;
    BIO_free(out);
    return written;
}
