#include "main/vendor/ServicesDownload.h"

#include "main/vendor/AtomicWrite.h"
#include "main/vendor/ReplyReader.h"
#include "main/vendor/ServicesFile.h"

ServicesDownload::ServicesDownload(const QString &host, QString targetPath,
                                   std::function<void()> loadServicesMenu, QObject *parent)
    : QObject(parent), sckServiceFiles(QString::fromLatin1(ServicesFile::RequestPath), host),
      m_targetPath(std::move(targetPath)), m_loadServicesMenu(std::move(loadServicesMenu)) {
    connect(&sckServiceFiles, &LengthFetch::ReplyComplete, this, &ServicesDownload::sckServiceFiles_Close);
    connect(&sckServiceFiles, &LengthFetch::ReplyRefused, this, [this] { finish(Outcome::Refused); });
    // No reaction of its own to a failed connection: the fetch simply ends.
    connect(&sckServiceFiles, &LengthFetch::Error, this, [this] { finish(Outcome::Unreachable); });
}

void ServicesDownload::sckServiceFiles_Close(const QByteArray &reply) {
    const std::optional<QByteArray> body = ReplyBody(reply);
    if (!body) {
        finish(Outcome::NoBody);
        return;
    }
    const bool written = ReplaceFileWhole(m_targetPath, FileTextOfBody(*body), &m_writeError);
    sckServiceFiles.Close();
    if (m_loadServicesMenu)
        m_loadServicesMenu();
    finish(written ? Outcome::Replaced : Outcome::WriteFailed);
}

void ServicesDownload::finish(Outcome outcome) {
    sckServiceFiles.Close();
    m_outcome = outcome;
    emit Finished(outcome);
}
