/*
 * Prints the machine's local address and the Internet address that the vendor web server reports,
 * one tab-separated line each. runMyIp starts the fetch, waits for it in a local event loop with a
 * deadline, and then turns the outcome into a reason text. An empty reason means success;
 * otherwise the reason goes out as a message and the exit status tells the script that the second
 * line is absent.
 */
#include "cli/MyIpCommand.h"

#include "finder/IpReportFetch.h"
#include "finder/IpReportReply.h"
#include "main/common/Settings.h"
#include "platform/LocalIP.h"

#include <QEventLoop>
#include <QTimer>

namespace cli {

namespace {

const QString Synopsis = SynopsisOf(QStringLiteral("myip"));
// A vendor web server that accepts and never answers must not hold a script.
constexpr int kDefaultDeadlineMs = 30000;

// The three values are filled in by one arg call, so a percent sign and digit in the host or
// reason is left alone.
QString failure(const QString &host, const QString &why) {
    return QStringLiteral("IP report from %1%2: %3").arg(host, QString::fromLatin1(IpReportReply::Path), why);
}

int runMyIp(const QStringList &arguments) {
    QCommandLineParser parser;
    CommonOptions options;
    if (const int parsed = ParseCommon(parser, MyIpSubcommand(), arguments, options); parsed >= 0)
        return parsed;
    if (!options.positionals.isEmpty()) {
        PrintUsageError(QStringLiteral("myip takes no arguments"), Synopsis);
        return ExitUsage;
    }
    int deadlineMs = 0;
    if (!ReadTimeout(parser, Synopsis, deadlineMs))
        return ExitUsage;
    // A 0 here means that no timeout was given. Unlike the ip command, this one then sets its own
    // limit, so the wait below has an end in every case.
    if (deadlineMs == 0)
        deadlineMs = kDefaultDeadlineMs;

    const QString host = Settings::ReadServers().VendorServer;
    const QString local = platform::LocalIP();
    if (options.log)
        PrintErr(QStringLiteral("Asking %1 for the Internet address.\n").arg(host));

    IpReportFetch fetch;
    QEventLoop loop;
    QObject::connect(&fetch, &IpReportFetch::Finished, &loop, &QEventLoop::quit);
    bool timedOut = false;
    fetch.Start(host);
    // A fetch that ended inside Start has already sent Finished, and entering the loop now would
    // leave only the deadline to end it.
    if (fetch.IsRunning()) {
        // The loop is the timer's context object: once it is destroyed the callback cannot run and
        // touch these local variables.
        QTimer::singleShot(deadlineMs, &loop, [&] {
            timedOut = true;
            fetch.Stop();
            loop.quit();
        });
        loop.exec();
    }

    QString why;
    // The deadline is looked at first, so the result of a fetch that was stopped is not reported
    // in its place.
    if (timedOut)
        why = DeadlineMessage(QStringLiteral("request"), deadlineMs);
    else {
        switch (fetch.Result()) {
        case IpReportFetch::Outcome::Read:
            // A reply can be read and still yield an empty address, which counts as a failure.
            if (fetch.Address().isEmpty())
                why = QStringLiteral("the reply holds no address");
            break;
        case IpReportFetch::Outcome::NoAddressLine:
            why = QStringLiteral("the reply holds no address");
            break;
        case IpReportFetch::Outcome::CannotConnect:
        case IpReportFetch::Outcome::Failed:
            why = QStringLiteral("cannot connect (%1)").arg(fetch.ErrorDescription());
            break;
        // These are not end states; naming them keeps every outcome here from leaving the reason
        // empty by accident.
        case IpReportFetch::Outcome::Idle:
        case IpReportFetch::Outcome::Running:
            why = QStringLiteral("no reply");
            break;
        }
    }
    // Printed before the outcome is looked at, so a script gets the local address even when the
    // request failed.
    PrintOut(QStringLiteral("local\t%1\n").arg(local));
    if (!why.isEmpty()) {
        PrintMessage(failure(host, why));
        return ExitMessage;
    }
    PrintOut(QStringLiteral("internet\t%1\n").arg(fetch.Address()));
    return ExitDone;
}

} // namespace

Subcommand MyIpSubcommand() {
    return {
        QStringLiteral("myip"), Synopsis,
        QStringLiteral("The machine's local address and its Internet address as the vendor web server sees "
                       "it, as the address finder shows them: lines \"local\" and \"internet\", each with a "
                       "tab and the address."),
        [](const QStringList &arguments) { return runMyIp(arguments); }};
}

} // namespace cli
