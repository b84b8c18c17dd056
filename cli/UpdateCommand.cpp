/*
 * Runs one update from the command line to the exit status. The options settle the data folder and
 * the key, the stored settings give the vendor server, and then the extension table and the
 * services file are fetched one after the other, each through waitFor with its own time limit. A
 * failed table fetch is only noted in the status, so the services file is still asked for. No
 * later success clears that status.
 */
#include "cli/UpdateCommand.h"

#include "main/common/Sentence.h"

#include "main/common/ServerSettings.h"
#include "main/common/Settings.h"
#include "main/lookup/ExtensionTable.h"
#include "main/status/StatusLog.h"
#include "main/vendor/DataFileChoice.h"
#include "main/vendor/DataFileDownload.h"
#include "main/vendor/ServicesDownload.h"
#include "main/vendor/ServicesFile.h"
#include "main/vendor/VendorKey.h"
#include "platform/Paths.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>

namespace cli {

namespace {

const QString kUpdateSynopsis = SynopsisOf(QStringLiteral("update"));
// A vendor web server that accepts and never answers must not hold a script.
constexpr int kDeadlineMs = 30000;

// Turns a fetch that reports by signal into a blocking call. Fetch needs Start(), Result(), a
// Finished signal and an Outcome with Running. False means that the fetch was still running when
// the loop ended, which the callers report as "no reply".
template <typename Fetch> bool waitFor(Fetch &fetch) {
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&fetch, &Fetch::Finished, &loop, &QEventLoop::quit);
    // A fetch may end within Start() itself. Its Finished would then call quit() on a loop that is
    // not running yet, which has no effect, so the loop is entered only while the result is still
    // Running. Otherwise such a fetch would wait out the whole 30 seconds.
    fetch.Start();
    if (fetch.Result() == Fetch::Outcome::Running) {
        deadline.start(kDeadlineMs);
        loop.exec();
    }
    return fetch.Result() != Fetch::Outcome::Running;
}

QString failureText(const QString &what, const QString &host, const QString &why) {
    // The three texts go into one arg() call, which fills all markers in a single pass. A "%1"
    // inside the host or the reason is therefore printed as it is and not filled in.
    return QStringLiteral("tarnlook-cli: %1 from %2: %3\n").arg(what, host, AsSentence(why));
}

int RunUpdate(const Subcommand &command, const QStringList &arguments) {
    QCommandLineParser parser;
    CommonOptions options;
    const QCommandLineOption keyOption(QStringLiteral("key"));
    // A negative status means that the command goes on; from 0 up it is the exit status to return.
    if (const int status = ParseCommon(parser, command, arguments, options); status >= 0)
        return status;
    if (!options.positionals.isEmpty()) {
        PrintUsageError(QStringLiteral("update takes no arguments"), kUpdateSynopsis);
        return ExitUsage;
    }

    // A folder given by the user serves as both of the folders that Paths takes.
    const platform::Paths paths = options.dataDir.isEmpty()
                                      ? platform::Paths::ForRunningProgram()
                                      : platform::Paths(options.dataDir, options.dataDir);
    // The folder has to exist already; it is not created here.
    if (!options.dataDir.isEmpty() && !QDir(options.dataDir).exists()) {
        PrintUsageError(QStringLiteral("no folder %1").arg(options.dataDir), kUpdateSynopsis);
        return ExitUsage;
    }
    const ServerSettings servers = Settings::ReadServers();
    const QString host = servers.VendorServer;
    // What counts is that --key was given, not its text, so even an empty --key wins over the
    // configured key.
    const QString configuredKey = parser.isSet(keyOption) ? parser.value(keyOption) : servers.VendorKey;
    const std::optional<QByteArray> key = VendorKey::Effective(configuredKey);
    // Only a key given on the command line is a usage error. A configured one that yields no key
    // goes on to both downloads as an empty optional.
    if (parser.isSet(keyOption) && !key) {
        PrintUsageError(QStringLiteral("--key takes an Ed25519 public key: 32 bytes in base64"), kUpdateSynopsis);
        return ExitUsage;
    }
    int status = ExitDone;
    StatusLog log;
    // Connected before the first entry is added, because a signal does not reach a slot connected
    // after it was emitted.
    if (options.log)
        QObject::connect(&log, &StatusLog::LineAdded,
                         [](const QString &line) { PrintErr(line + QLatin1Char('\n')); });

    ExtensionTable table;
    table.LoadFile(DataFileToRead(paths, ExtensionTableFile));
    // Version and count are copied before the fetch, since its second callback reloads the same
    // table. Without the copies the report below would show the new values on both sides. A table
    // without a version is reported as "0".
    const QString oldVersion =
        table.DataFileVersion().isEmpty() ? QStringLiteral("0") : table.DataFileVersion();
    const int oldCount = table.Count();
    // The callbacks hold table and paths by reference, so both are declared before the download
    // and outlive it.
    DataFileDownload dataFile(host, paths.WritableFile(ExtensionTableFile),
                              {[&] { return table.DataFileVersion(); },
                               [&] { table.LoadFile(DataFileToRead(paths, ExtensionTableFile)); }},
                              key, RetrySchedule(0));
    using Data = DataFileDownload::Outcome;
    log.AddLogEntry(QStringLiteral("Asking %1 for the extension data file.").arg(host));
    if (!waitFor(dataFile)) {
        PrintErr(failureText(QStringLiteral("table"), host, QStringLiteral("no reply")));
        status = ExitMessage;
    } else {
        switch (dataFile.Result()) {
        case Data::Replaced:
            // The first arg() takes both versions and fills %1 and %2, which leaves %3 and %4 to
            // the two counts in turn: "version 7 -> 8, 900 -> 905 entries".
            PrintOut(QStringLiteral("table: version %1 -> %2, %3 -> %4 entries\n")
                         .arg(oldVersion, table.DataFileVersion())
                         .arg(oldCount)
                         .arg(table.Count()));
            break;
        // Having the newest table already is a success, so the status stays ExitDone.
        case Data::NotNewer:
            PrintOut(QStringLiteral("table: version %1, the server has no newer one (%2)\n")
                         .arg(oldVersion, dataFile.DownloadedVersion()));
            break;
        case Data::WriteFailed:
            PrintMessage(QStringLiteral("cannot write %1: %2")
                             .arg(paths.WritableFile(ExtensionTableFile), dataFile.WriteError()));
            status = ExitMessage;
            break;
        case Data::Unreachable:
            PrintErr(failureText(QStringLiteral("table"), host, QStringLiteral("cannot connect")));
            status = ExitMessage;
            break;
        // These three outcomes share one text; Problem() tells them apart for the user.
        case Data::Refused:
        case Data::NotATable:
        case Data::Unsigned:
            PrintErr(failureText(QStringLiteral("table"), host,
                                 QStringLiteral("not replaced: %1").arg(dataFile.Problem())));
            status = ExitMessage;
            break;
        // waitFor returned true because the result was no longer Running, so this case only
        // completes the switch.
        case Data::Running:
            PrintErr(failureText(QStringLiteral("table"), host, QStringLiteral("no reply")));
            status = ExitMessage;
            break;
        }
    }

    const QString servicesPath = paths.WritableFile(QString::fromLatin1(ServicesFile::FileName));
    ServicesDownload services(host, servicesPath, {}, key);
    log.AddLogEntry(QStringLiteral("Asking %1 for the services file.").arg(host));
    using Services = ServicesDownload::Outcome;
    if (!waitFor(services)) {
        PrintErr(failureText(QStringLiteral("services"), host, QStringLiteral("no reply")));
        // Nothing follows the services file, so this can return at once; after the table the same
        // failure only sets the status.
        return ExitMessage;
    }
    switch (services.Result()) {
    case Services::Replaced:
        // The count comes from reading the written file back.
        PrintOut(
            QStringLiteral("services: %1 entries\n").arg(ServicesFile::Read(servicesPath).entries.size()));
        break;
    case Services::WriteFailed:
        PrintMessage(QStringLiteral("cannot write %1: %2").arg(servicesPath, services.WriteError()));
        status = ExitMessage;
        break;
    case Services::Unreachable:
        PrintErr(failureText(QStringLiteral("services"), host, QStringLiteral("cannot connect")));
        status = ExitMessage;
        break;
    case Services::NotAServicesFile:
    case Services::Unsigned:
    case Services::Refused:
        PrintErr(failureText(QStringLiteral("services"), host,
                             QStringLiteral("not replaced: %1").arg(services.Problem())));
        status = ExitMessage;
        break;
    case Services::Running:
        PrintErr(failureText(QStringLiteral("services"), host, QStringLiteral("no reply")));
        status = ExitMessage;
        break;
    }
    return status;
}

} // namespace

// The handler calls this function again to get the description that RunUpdate needs. That does not
// recurse, as the handler runs only when the command does.
Subcommand UpdateSubcommand() {
    return {
        QStringLiteral("update"), kUpdateSynopsis,
        QStringLiteral("Fetches the extension table and the services file from the vendor web server, as the "
                       "window does at start."),
        [](const QStringList &arguments) { return RunUpdate(UpdateSubcommand(), arguments); }};
}

} // namespace cli
