/*
 * Runs one IP lookup from the command line and prints its answer as text or as one JSON object.
 * The engine reports through signals, so runIp starts it and waits in a local event loop until
 * Finished arrives. The prompter and the deadline together decide the exit status. The handlers
 * have to be connected before Start, and the final answer is read from the engine's state after
 * the wait.
 */
#include "cli/IpCommand.h"

#include "cli/MachineOutput.h"

#include "main/iplookup/IpLookup.h"
#include "main/lookup/AnswerText.h"
#include "main/status/StatusLog.h"
#include "platform/Prompter.h"

#include <QEventLoop>
#include <QTimer>

namespace cli {

namespace {

const QString Synopsis = SynopsisOf(QStringLiteral("ip"));

// Each registry asked adds one entry to both lists, so the servers and registries arrays match
// index by index.
QString IpJson(const IpLookup &engine, const QString &query, const QString &message) {
    LookupOutput output;
    output.nameKey = QStringLiteral("query");
    output.name = query;
    for (const Registry registry : engine.Asked()) {
        output.registries.append(engine.State().registries.value(int(registry)));
        output.servers.append(engine.ServerFor(int(registry)));
    }
    output.answer = ResultForTerminal(engine.State().result);
    output.error = message;
    return LookupJson(output);
}

int runIp(const QStringList &arguments) {
    QCommandLineParser parser;
    const QCommandLineOption json(QStringLiteral("json"));
    CommonOptions options;
    const int parsed = ParseCommon(parser, IpSubcommand(), arguments, options);
    // A negative value means the command goes on; anything else is the exit status to return at
    // once.
    if (parsed >= 0)
        return parsed;
    if (options.positionals.size() != 1) {
        PrintUsageError(QStringLiteral("expected exactly one QUERY"), Synopsis);
        return ExitUsage;
    }
    int deadlineMs = 0;
    if (!ReadTimeout(parser, Synopsis, deadlineMs))
        return ExitUsage;
    StderrPrompter prompter;
    SharedState shared;
    const ServerSettings servers;
    StatusLog log;
    if (options.log)
        QObject::connect(&log, &StatusLog::LineAdded,
                         [](const QString &line) { PrintErr(line + QLatin1Char('\n')); });
    IpLookup engine(prompter, shared, servers, {});
    engine.SetStatusLog(&log);

    QEventLoop loop;
    quint64 shownResult = engine.State().serials.result;
    QObject::connect(&engine, &IpLookup::StateChanged, &loop, [&] {
        const IpLookupState &state = engine.State();
        // StateChanged does not say what changed, so the serial tells a new result from other
        // changes and keeps a notice from being printed twice.
        if (state.serials.result != shownResult) {
            shownResult = state.serials.result;
            // While the lookup runs, the box only ever shows a redirect notice.
            if (engine.Phase() == EnginePhase::Running && !state.result.isEmpty() && !parser.isSet(json))
                PrintErr(ResultForTerminal(state.result));
        }
    });
    QObject::connect(&engine, &IpLookup::Finished, &loop, &QEventLoop::quit);

    engine.Start(options.positionals.first());
    bool timedOut = false;
    // Start may already have finished. Its quit then had no running loop to end, and exec would
    // wait forever.
    if (engine.Phase() == EnginePhase::Running) {
        // 0 means no deadline. The callback does not quit the loop itself, so Stop has to lead to
        // Finished for exec to return.
        if (deadlineMs > 0)
            QTimer::singleShot(deadlineMs, &loop, [&] {
                timedOut = true;
                engine.Stop();
            });
        loop.exec();
    }
    if (timedOut)
        PrintErr(DeadlineMessage(QStringLiteral("lookup"), deadlineMs) + QLatin1Char('\n'));

    const int status = prompter.Shown() || timedOut ? ExitMessage : ExitDone;
    if (parser.isSet(json)) {
        // The object is printed on failure too, and a passed deadline takes precedence over the
        // prompter's last message.
        PrintOut(IpJson(engine, options.positionals.first(),
                        timedOut ? DeadlineMessage(QStringLiteral("lookup"), deadlineMs)
                                 : prompter.LastMessage()));
        return status;
    }
    PrintOut(ResultForTerminal(engine.State().result));
    return status;
}

} // namespace

Subcommand IpSubcommand() {
    return {QStringLiteral("ip"), Synopsis,
            QStringLiteral(
                "IP lookup as the IP Lookup tab: asks ARIN, follows its pointer to APNIC, RIPE, LACNIC or "
                "AFRINIC, prints the last answer."),
            runIp};
}

} // namespace cli
