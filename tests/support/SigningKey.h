#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

typedef struct evp_pkey_st EVP_PKEY;

// A fresh Ed25519 key pair for one test, made with OpenSSL: it signs as the vendor
// site does, gives its public key as the programs take it, and writes its private key
// as the PEM file the site's scripts sign with.
class SigningKey {
public:
    SigningKey();
    ~SigningKey();

    bool IsValid() const { return m_key != nullptr; }
    QString PublicBase64() const;
    // The signature file's text for data: base64 of the 64 signature bytes, a line feed.
    QByteArray SignatureFile(const QByteArray &data) const;
    QByteArray Signature(const QByteArray &data) const;
    bool WritePrivatePem(const QString &path) const;

private:
    EVP_PKEY *m_key = nullptr;
};
