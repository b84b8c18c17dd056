#include "cli/IpCommand.h"

#include "main/iplookup/IpLookup.h"
#include "main/lookup/AnswerText.h"
#include "platform/Prompter.h"

#include <QEventLoop>
#include <QTimer>

namespace cli {

namespace {

const QString Synopsis = QStringLiteral("ip [--log] [--timeout SECONDS] QUERY");

int runIp(const QStringList &arguments) {
    QCommandLineParser parser;
    const QCommandLineOption timeout(
        QStringLiteral("timeout"),
        QStringLiteral("Stop the lookup when it has not ended after SECONDS (default: wait until it ends)."),
        QStringLiteral("SECONDS"), QStringLiteral("0"));
    parser.addOption(timeout);
    parser.addPositionalArgument(QStringLiteral("QUERY"),
                                 QStringLiteral("What to ask, as typed into the query box."));
    CommonOptions options;
    const int parsed = ParseCommon(parser, IpSubcommand(), arguments, false, options);
    if (parsed >= 0)
        return parsed;
    if (options.positionals.size() != 1) {
        PrintUsageError(QStringLiteral("expected exactly one QUERY"), Synopsis);
        return ExitUsage;
    }
    bool numeric = false;
    const double seconds = parser.value(timeout).toDouble(&numeric);
    if (!numeric || seconds < 0 || seconds > 86400) {
        PrintUsageError(QStringLiteral("--timeout needs a number of seconds"), Synopsis);
        return ExitUsage;
    }
    // The IP lookup writes no status log lines; --log is accepted like everywhere.

    StderrPrompter prompter;
    SharedState shared;
    const ServerSettings servers;
    IpLookup engine(prompter, shared, servers, {});
    engine.SetTabShown(true);

    QEventLoop loop;
    quint64 shownResult = engine.State().resultVersion;
    QObject::connect(&engine, &IpLookup::StateChanged, &loop, [&] {
        const IpLookupState &state = engine.State();
        if (state.resultVersion != shownResult) {
            shownResult = state.resultVersion;
            // While the lookup runs, the box only ever shows a redirect notice.
            if (shared.IPLookupRunning && !state.result.isEmpty())
                PrintErr(ResultForTerminal(state.result));
        }
        if (!shared.IPLookupRunning)
            loop.quit();
    });

    engine.SetQuery(options.positionals.first());
    engine.cmdSearch2_Click();
    bool timedOut = false;
    if (shared.IPLookupRunning) {
        if (seconds > 0)
            QTimer::singleShot(int(seconds * 1000), &loop, [&] {
                timedOut = true;
                engine.cmdSearch2_Click(); // the button reads "&Stop": stops the lookup
            });
        loop.exec();
    }
    if (timedOut)
        PrintErr(QStringLiteral("The lookup had not ended after %1 s and was stopped.\n").arg(seconds));

    PrintOut(ResultForTerminal(engine.State().result));
    return prompter.Shown() || timedOut ? ExitMessage : ExitDone;
}

} // namespace

Subcommand IpSubcommand() {
    return {QStringLiteral("ip"), Synopsis,
            QStringLiteral("IP lookup as the IP Lookup tab: asks ARIN, follows its pointer to APNIC or RIPE, "
                           "prints the last answer."),
            runIp};
}

} // namespace cli
