#pragma once

#include "main/vendor/LengthFetch.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

// Fetches a file of the vendor web server and, once it is whole, its signature
// beside it (the path + ".sig": the Ed25519 signature of the file's exact bytes, in
// base64 on one line). The file is handed on only when the signature holds for the
// vendor key: the signature, not the plain HTTP channel, carries the trust.
class SignedDownload final : public QObject {
    Q_OBJECT
public:
    static constexpr const char *SignatureSuffix = ".sig";

    enum class Fault {
        Reply,     // the file's reply was not a whole 200 reply
        Signature, // no signature, or one that does not hold
    };

    // key: the vendor key's 32 bytes; none when the configured key is not a key, and
    // then every file is rejected.
    SignedDownload(const QString &path, const QString &host, std::optional<QByteArray> key,
                   QObject *parent = nullptr);

    // Starts the file's fetch; a fetch under way is dropped first.
    void Connect();
    void Close();

signals:
    // The file's connection was made (its retry clock may stop).
    void Connected();
    // The file's connection failed or broke.
    void Error(int number, const QString &description);
    // The file's body, exactly as served, with a signature that holds.
    void Verified(const QByteArray &body);
    // The file or its signature was not taken: problem says why.
    void Rejected(SignedDownload::Fault fault, const QString &problem);

private:
    void fileComplete(const QByteArray &body);
    void signatureComplete(const QByteArray &text);
    void rejectSignature(const QString &problem) { emit Rejected(Fault::Signature, problem); }

    LengthFetch m_file;
    LengthFetch m_signature;
    std::optional<QByteArray> m_key;
    QByteArray m_body;
};
