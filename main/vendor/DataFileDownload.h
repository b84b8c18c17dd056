#pragma once

#include "main/vendor/RetrySchedule.h"
#include "main/vendor/SignedDownload.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

// Brings the extension data file up to date from the vendor web server, once per
// run: a signed copy that reads cleanly and carries a higher version replaces the
// file and the table is reloaded. Anything else leaves the old file in place and
// Problem() says why. A failed connection is tried again after a wait that starts at a
// second and doubles up to ten minutes; each failure and its wait go to LogLine.
class DataFileDownload final : public QObject {
    Q_OBJECT
public:
    static constexpr const char *RequestPath = "/tarnlook/domains42.tlr";

    enum class Outcome {
        Running,
        Replaced,    // the newer copy was written and the table reloaded
        WriteFailed, // newer, but the file could not be replaced; the old one was reloaded
        NotNewer,    // no newer version on the server
        NotATable,   // signed, but not a clean data file
        Unsigned,    // no signature, or one that does not hold for the vendor key
        Refused,     // not a whole 200 reply of its announced length
        Unreachable, // no connection and no retry (first retry wait 0)
    };

    struct Hooks {
        // The loaded table's version as text; empty counts as 0.
        std::function<QString()> loadedVersion;
        // Empties the table, reads the data file back and refills what shows it.
        std::function<void()> reload;
    };

    // targetPath: where the file is written. key: the vendor key (VendorKey::Effective).
    // retry: the waits between failed connections; RetrySchedule(0) ends the fetch at
    // the first failure instead.
    DataFileDownload(const QString &host, QString targetPath, Hooks hooks, std::optional<QByteArray> key,
                     RetrySchedule retry = RetrySchedule(), QObject *parent = nullptr);

    void Start();
    Outcome Result() const { return m_outcome; }
    QString DownloadedVersion() const { return m_downloadedVersion; }
    int Attempts() const { return m_attempts; }
    // The wait before the attempt now due, or 0 when none is due.
    int PendingWaitMs() const { return tmrDatFiles.isActive() ? tmrDatFiles.interval() : 0; }
    QString WriteError() const { return m_writeError; }
    // Why the file was not replaced (empty when it was, or is not decided yet).
    QString Problem() const { return m_problem; }

    // The version a body's first line announces: the text after "#", blanks removed,
    // read as a number and rounded; none when it is outside the 16-bit range.
    static std::optional<int> AnnouncedVersion(const QByteArray &body);
    // A loaded version read as a number; an empty one is 0.
    static double LoadedVersionNumber(const QString &version);
    // The status log's line for a failed connection and the wait before the next one.
    static QString RetryLogLine(const QString &host, const QString &error, int waitMs);

signals:
    void Finished(DataFileDownload::Outcome outcome);
    // A line for the status log.
    void LogLine(const QString &line);

private:
    void sckDatFiles_Connect();
    void sckDatFiles_Close(const QByteArray &body);
    void sckDatFiles_Error(const QString &description);
    void tmrDatFiles_Timer();
    void finish(Outcome outcome, const QString &problem = QString());

    SignedDownload sckDatFiles;
    QTimer tmrDatFiles;
    RetrySchedule m_retry;
    QString m_host;
    QString m_targetPath;
    Hooks m_hooks;
    Outcome m_outcome = Outcome::Running;
    QString m_downloadedVersion;
    QString m_writeError;
    QString m_problem;
    int m_attempts = 0;
};
