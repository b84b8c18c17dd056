/*
 * Takes one fetch from connection to a single outcome. The signals of sckDatFiles drive it: a
 * verified body is turned into file text, checked as a table, compared with the loaded version and
 * only then written, while a rejected one ends the fetch at once. A failed connection instead arms
 * tmrDatFiles, whose timeout connects again for as long as m_retry allows. Each ending goes
 * through finish(), which stores the result before announcing it.
 */
#include "main/vendor/DataFileDownload.h"

#include "main/common/ReplaceFileWhole.h"
#include "main/lookup/ExtensionTable.h"
#include "main/vendor/DownloadChecks.h"
#include "main/vendor/ReplyReader.h"
#include "platform/Trim.h"

#include <cmath>
#include <limits>

DataFileDownload::DataFileDownload(const QString &host, QString targetPath, Hooks hooks,
                                   std::optional<QByteArray> key, RetrySchedule retry, QObject *parent)
    : QObject(parent), sckDatFiles(QString::fromLatin1(RequestPath), host, std::move(key)), m_retry(retry),
      m_host(host), m_targetPath(std::move(targetPath)), m_hooks(std::move(hooks)) {
    tmrDatFiles.setSingleShot(true);
    connect(&sckDatFiles, &SignedDownload::Connected, this, &DataFileDownload::sckDatFiles_Connect);
    connect(&sckDatFiles, &SignedDownload::Verified, this, &DataFileDownload::sckDatFiles_Close);
    connect(&sckDatFiles, &SignedDownload::Rejected, this, [this](SignedDownload::Fault fault, const QString &problem) {
        finish(fault == SignedDownload::Fault::Signature ? Outcome::Unsigned : Outcome::Refused, problem);
    });
    connect(&sckDatFiles, &SignedDownload::Error, this,
            [this](int, const QString &description) { sckDatFiles_Error(description); });
    connect(&tmrDatFiles, &QTimer::timeout, this, &DataFileDownload::tmrDatFiles_Timer);
}

void DataFileDownload::Start() {
    m_outcome = Outcome::Running;
    m_problem.clear();
    // Counts on from earlier attempts instead of starting at zero; m_retry is not rewound here
    // either.
    ++m_attempts;
    sckDatFiles.Connect();
}

void DataFileDownload::sckDatFiles_Connect() {
    // The waits go on growing: a server that takes the connection and then breaks it
    // is asked no faster than one that refuses it.
    tmrDatFiles.stop();
}

void DataFileDownload::sckDatFiles_Error(const QString &description) {
    sckDatFiles.Close();
    if (!m_retry.Retries()) {
        finish(Outcome::Unreachable, QStringLiteral("cannot connect"));
        return;
    }
    // Asked for once and shared, so that the logged wait and the timer's wait agree.
    const int wait = m_retry.NextWaitMs();
    emit LogLine(RetryLogLine(m_host, description, wait));
    tmrDatFiles.start(wait);
}

QString DataFileDownload::RetryLogLine(const QString &host, const QString &error, int waitMs) {
    QString reason = error.trimmed();
    // The sentence brings its own full stop: "Timed out." is cut to "Timed out", and an error of
    // dots alone becomes "no connection".
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return QStringLiteral("The extension data file could not be fetched from %1: %2. Trying again in %3.")
        .arg(host, reason.isEmpty() ? QStringLiteral("no connection") : reason,
             RetrySchedule::WaitText(waitMs));
}

void DataFileDownload::tmrDatFiles_Timer() {
    // One attempt at a time: a new connection replaces the socket's last one.
    ++m_attempts;
    sckDatFiles.Connect();
}

std::optional<int> DataFileDownload::AnnouncedVersion(const QByteArray &body) {
    const QString rest = TrimBlanks(QString::fromLatin1(body)).mid(1);
    const double value = std::round(ExtensionTable::ReadVersion(rest).toDouble());
    // Neither comparison is true for NaN, so it needs its own test. The range is checked before
    // the cast because converting a double that does not fit an int is undefined.
    if (!std::isfinite(value) || value < std::numeric_limits<qint16>::min() ||
        value > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return int(value);
}

double DataFileDownload::LoadedVersionNumber(const QString &version) {
    return version.isEmpty() ? 0.0 : ExtensionTable::ReadVersion(version).toDouble();
}

void DataFileDownload::sckDatFiles_Close(const QByteArray &body) {
    // What is checked is what would be written.
    const QByteArray text = FileTextOfBody(body);
    if (const std::optional<QString> problem = DownloadChecks::TableProblem(text)) {
        finish(Outcome::NotATable, *problem);
        return;
    }
    // Both steps lean on what came before: FileTextOfBody() ends the text in CR LF, so indexOf()
    // finds one, and TableProblem() has already accepted this first line, so the optional holds a
    // value. "#42" gives 42.
    const int downloaded = *DownloadChecks::PlainTableVersion(QByteArrayView(text).first(text.indexOf("\r\n")));
    m_downloadedVersion = QString::number(downloaded);
    // Equal versions count as not newer: with 42 loaded, a downloaded 42 leaves the file alone.
    if (LoadedVersionNumber(m_hooks.loadedVersion()) >= downloaded) {
        finish(Outcome::NotNewer);
        return;
    }
    const bool written = ReplaceFileWhole(m_targetPath, text, &m_writeError);
    // Reloaded either way: after a failed write the old file is read back.
    m_hooks.reload();
    finish(written ? Outcome::Replaced : Outcome::WriteFailed, written ? QString() : m_writeError);
}

void DataFileDownload::finish(Outcome outcome, const QString &problem) {
    tmrDatFiles.stop();
    sckDatFiles.Close();
    m_outcome = outcome;
    m_problem = problem;
    emit Finished(outcome);
}
