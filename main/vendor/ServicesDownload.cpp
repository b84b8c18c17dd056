/*
 * Turns one signed download into a new services file and a rebuilt menu. Start() opens the fetch;
 * a verified body goes through the content check, the file replacement and the menu callback,
 * while a rejection or connection error goes straight to finish(). Each of these paths ends in
 * finish(), which records the result and emits Finished.
 */
#include "main/vendor/ServicesDownload.h"

#include "main/common/ReplaceFileWhole.h"
#include "main/vendor/DownloadChecks.h"
#include "main/vendor/ReplyReader.h"
#include "main/vendor/ServicesFile.h"

ServicesDownload::ServicesDownload(const QString &host, QString targetPath,
                                   std::function<void()> loadServicesMenu, std::optional<QByteArray> key,
                                   QObject *parent)
    : QObject(parent), sckServiceFiles(QString::fromLatin1(ServicesFile::RequestPath), host, std::move(key)),
      m_targetPath(std::move(targetPath)), m_loadServicesMenu(std::move(loadServicesMenu)) {
    connect(&sckServiceFiles, &SignedDownload::Verified, this, &ServicesDownload::sckServiceFiles_Close);
    connect(&sckServiceFiles, &SignedDownload::Rejected, this,
            [this](SignedDownload::Fault fault, const QString &problem) {
                finish(fault == SignedDownload::Fault::Signature ? Outcome::Unsigned : Outcome::Refused, problem);
            });
    // No retry: the fetch ends, and the problem says why, for the status log.
    connect(&sckServiceFiles, &SignedDownload::Error, this, [this, host](int, const QString &description) {
        // The host is captured by value, since the constructor's reference may be gone when the
        // error arrives.
        finish(Outcome::Unreachable, QStringLiteral("cannot connect to %1 (%2)").arg(host, description));
    });
}

void ServicesDownload::Start() {
    m_outcome = Outcome::Running;
    m_problem.clear();
    sckServiceFiles.Connect();
}

void ServicesDownload::sckServiceFiles_Close(const QByteArray &body) {
    const QByteArray text = FileTextOfBody(body);
    // The signature vouches for the bytes, not for their form, so the text is checked before the
    // existing file is touched.
    if (const std::optional<QString> problem = DownloadChecks::ServicesProblem(text)) {
        finish(Outcome::NotAServicesFile, *problem);
        return;
    }
    const bool written = ReplaceFileWhole(m_targetPath, text, &m_writeError);
    sckServiceFiles.Close();
    // The menu is rebuilt even after a failed write, and before Finished is emitted, so listeners
    // to that signal find the rebuild done.
    if (m_loadServicesMenu)
        m_loadServicesMenu();
    finish(written ? Outcome::Replaced : Outcome::WriteFailed, written ? QString() : m_writeError);
}

void ServicesDownload::finish(Outcome outcome, const QString &problem) {
    sckServiceFiles.Close();
    // Both fields are set before the signal, so a slot can read Result() and Problem() at once.
    m_outcome = outcome;
    m_problem = problem;
    emit Finished(outcome);
}
