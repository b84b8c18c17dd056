/*
 * Runs two fetches in sequence and releases the first one's body only if the second one's
 * signature fits it. Connect() starts the file; its completion stores the body and starts the
 * signature, whose completion decides between Verified and Rejected. The stored body links the two
 * steps, so it must stay unchanged until the check is done.
 */
#include "main/vendor/SignedDownload.h"

#include "main/vendor/Ed25519.h"
#include "main/vendor/VendorKey.h"

SignedDownload::SignedDownload(const QString &path, const QString &host, std::optional<QByteArray> key,
                               QObject *parent)
    : QObject(parent), m_file(path, host), m_signature(path + QLatin1String(SignatureSuffix), host),
      m_key(std::move(key)) {
    connect(&m_file, &LengthFetch::Connected, this, &SignedDownload::Connected);
    connect(&m_file, &LengthFetch::Error, this, &SignedDownload::Error);
    connect(&m_file, &LengthFetch::ReplyComplete, this, &SignedDownload::fileComplete);
    connect(&m_file, &LengthFetch::ReplyRefused, this,
            [this](const QString &problem) { emit Rejected(Fault::Reply, problem); });
    connect(&m_signature, &LengthFetch::ReplyComplete, this, &SignedDownload::signatureComplete);
    connect(&m_signature, &LengthFetch::ReplyRefused, this,
            [this](const QString &problem) { rejectSignature(QStringLiteral("no signature (%1)").arg(problem)); });
    // A connection failure here is reported as a rejection, not as Error, so Error concerns the
    // file's own connection alone.
    connect(&m_signature, &LengthFetch::Error, this, [this](int, const QString &description) {
        rejectSignature(QStringLiteral("no signature (%1)").arg(description));
    });
}

void SignedDownload::Connect() {
    // Drops a signature fetch left from an earlier round, whose reply would otherwise be checked
    // against the wrong body.
    m_signature.Close();
    m_body.clear();
    m_file.Connect();
}

void SignedDownload::Close() {
    m_file.Close();
    m_signature.Close();
}

void SignedDownload::fileComplete(const QByteArray &body) {
    m_body = body;
    m_signature.Connect();
}

void SignedDownload::signatureComplete(const QByteArray &text) {
    // A missing key shows up only now, after both fetches, so problems with the file's own reply
    // or connection are reported first.
    if (!m_key) {
        rejectSignature(QStringLiteral("the vendor key is not an Ed25519 public key in base64"));
        return;
    }
    const std::optional<QByteArray> signature = VendorKey::DecodeSignatureFile(text);
    if (!signature) {
        rejectSignature(QStringLiteral("the signature is not 64 bytes in base64 on one line"));
        return;
    }
    // The check covers the stored bytes as received; trimming or converting them beforehand would
    // break a valid signature.
    if (!Ed25519SignatureHolds(*m_key, m_body, *signature)) {
        rejectSignature(QStringLiteral("the signature does not hold for the vendor key"));
        return;
    }
    emit Verified(m_body);
}
