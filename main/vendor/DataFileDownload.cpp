#include "main/vendor/DataFileDownload.h"

#include "main/lookup/ExtensionTable.h"
#include "main/vendor/AtomicWrite.h"
#include "main/vendor/ReplyReader.h"
#include "platform/Trim.h"

#include <cmath>
#include <limits>

DataFileDownload::DataFileDownload(const QString &host, QString targetPath, Hooks hooks, int retryIntervalMs,
                                   QObject *parent)
    : QObject(parent), sckDatFiles(QString::fromLatin1(RequestPath), host),
      m_targetPath(std::move(targetPath)), m_hooks(std::move(hooks)) {
    tmrDatFiles.setInterval(retryIntervalMs);
    connect(&sckDatFiles, &LengthFetch::Connected, this, &DataFileDownload::sckDatFiles_Connect);
    connect(&sckDatFiles, &LengthFetch::ReplyComplete, this, &DataFileDownload::sckDatFiles_Close);
    connect(&sckDatFiles, &LengthFetch::ReplyRefused, this, [this] { finish(Outcome::Refused); });
    connect(&sckDatFiles, &LengthFetch::Error, this, &DataFileDownload::sckDatFiles_Error);
    connect(&tmrDatFiles, &QTimer::timeout, this, &DataFileDownload::tmrDatFiles_Timer);
}

void DataFileDownload::Start() {
    m_outcome = Outcome::Running;
    ++m_attempts;
    sckDatFiles.Connect();
}

void DataFileDownload::sckDatFiles_Connect() {
    tmrDatFiles.stop();
}

void DataFileDownload::sckDatFiles_Error() {
    sckDatFiles.Close();
    if (tmrDatFiles.interval() <= 0) {
        finish(Outcome::Unreachable);
        return;
    }
    tmrDatFiles.start();
}

void DataFileDownload::tmrDatFiles_Timer() {
    // One attempt at a time: a new connection replaces the socket's last one.
    ++m_attempts;
    sckDatFiles.Connect();
}

std::optional<int> DataFileDownload::AnnouncedVersion(const QByteArray &body) {
    const QString rest = TrimBlanks(QString::fromLatin1(body)).mid(1);
    const double value = std::round(ExtensionTable::ReadVersion(rest).toDouble());
    if (!std::isfinite(value) || value < std::numeric_limits<qint16>::min() ||
        value > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return int(value);
}

double DataFileDownload::LoadedVersionNumber(const QString &version) {
    return version.isEmpty() ? 0.0 : ExtensionTable::ReadVersion(version).toDouble();
}

void DataFileDownload::sckDatFiles_Close(const QByteArray &reply) {
    const std::optional<QByteArray> body = ReplyBody(reply);
    if (!body || !TrimBlanks(QString::fromLatin1(*body)).startsWith(QLatin1Char('#'))) {
        finish(Outcome::NotATable);
        return;
    }
    const std::optional<int> downloaded = AnnouncedVersion(*body);
    if (!downloaded) {
        finish(Outcome::NotATable);
        return;
    }
    m_downloadedVersion = QString::number(*downloaded);
    if (LoadedVersionNumber(m_hooks.loadedVersion()) >= *downloaded) {
        finish(Outcome::NotNewer);
        return;
    }
    const bool written = ReplaceFileWhole(m_targetPath, FileTextOfBody(*body), &m_writeError);
    // Reloaded either way: after a failed write the old file is read back.
    m_hooks.reload();
    finish(written ? Outcome::Replaced : Outcome::WriteFailed);
}

void DataFileDownload::finish(Outcome outcome) {
    tmrDatFiles.stop();
    sckDatFiles.Close();
    m_outcome = outcome;
    emit Finished(outcome);
}
