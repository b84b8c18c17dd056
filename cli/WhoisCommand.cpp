/*
 * Looks up one name and prints the outcome in one of three forms: the registry's own JSON, this
 * program's JSON, or plain text. RunWhois turns the arguments into the same boxes a window would
 * fill, starts the lookup and waits in an event loop until it finishes or the deadline stops it.
 * The exit status is settled before anything is printed, from the message that ended the lookup, a
 * server's failure and the deadline. After that only the print helper can change it, and only
 * upwards.
 */
#include "cli/WhoisCommand.h"

#include "cli/DataFiles.h"
#include "cli/MachineOutput.h"
#include "cli/PrintCommand.h"
#include "main/common/ServerSettings.h"
#include "main/common/SharedState.h"

#include "main/lookup/AnswerText.h"
#include "main/lookup/DomainLookup.h"
#include "main/lookup/ExtensionTable.h"
#include "main/status/StatusLog.h"
#include "platform/Prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace cli {

namespace {

// The lookup's own verdict: "not registered", "registered", or none for a message
// or an answer that neither way could judge.
QString VerdictOf(const DomainLookup &lookup, const QString &message) {
    // The message takes precedence: a lookup that ended with one gives no verdict, whatever the
    // lookup object holds.
    if (!message.isEmpty())
        return QString();
    return lookup.Verdict().Text();
}

// message: what ended the lookup without a verdict; error: that, or a server's failure
// beside the verdict.
QString WhoisJson(const DomainLookup &lookup, const QString &typed, const QString &message,
                  const QString &error) {
    LookupOutput output;
    output.nameKey = QStringLiteral("name");
    output.name = typed;
    output.servers = lookup.ServersAsked();
    // The name as sent is given only when some server was asked; otherwise no query went out.
    if (!output.servers.isEmpty())
        output.asciiName = lookup.QuerySent();
    QString answer = ResultForTerminal(lookup.State().result);
    output.answer = answer;
    output.withAnswers = true;
    for (const ServerAnswer &asked : lookup.Answers())
        output.answers.append({asked.server, ResultForTerminal(asked.answer), asked.failure});
    output.withVerdict = true;
    output.verdict = VerdictOf(lookup, message);
    // How the verdict was reached is told only beside a verdict.
    if (!output.verdict.isEmpty())
        output.way = lookup.Verdict().WayText();
    output.error = error;
    return LookupJson(output);
}

// Why the command failed: the message that ended the lookup, else the first server
// asked that gave no answer (the lookup still shows what the others sent).
QString FailureOf(const DomainLookup &lookup, const QString &message) {
    return message.isEmpty() ? lookup.FirstServerFailure() : message;
}

int RunWhois(const QStringList &arguments) {
    // This only builds the description, which refers to RunWhois without calling it.
    const Subcommand command = WhoisCommand();
    QCommandLineParser parser;
    const PdfOptions pdf;
    const QCommandLineOption rdap(QStringLiteral("rdap"));
    const QCommandLineOption json(QStringLiteral("json"));
    CommonOptions options;
    if (const int status = ParseCommon(parser, command, arguments, options); status >= 0)
        return status;
    // The 0 stands for no deadline: the timer below is started only for a value above it.
    int deadlineMs = 0;
    if (!ReadTimeout(parser, command.synopsis, deadlineMs))
        return ExitUsage;
    if (options.positionals.isEmpty() || options.positionals.size() > 2) {
        PrintUsageError(options.positionals.isEmpty() ? QStringLiteral("missing NAME")
                                                      : QStringLiteral("too many arguments"),
                        command.synopsis);
        return ExitUsage;
    }

    const QString tablePath = ExtensionTablePath(options.dataDir);
    ExtensionTable table;
    // An unreadable table does not end the command. The user is told, and the lookup goes on with
    // the extensions that are left.
    const ExtensionTable::LoadResult loaded = table.LoadFile(tablePath);
    if (!loaded.fileRead)
        PrintMessage(QStringLiteral("cannot read %1: %2; only .com and .net can be looked up")
                         .arg(QDir::toNativeSeparators(tablePath), loaded.error));

    LookupBoxes boxes;
    boxes.name = options.positionals.at(0);
    boxes.extensions = LookupChooserItems(table);
    const QString extension =
        options.positionals.size() > 1 ? options.positionals.at(1) : QStringLiteral(".com");
    // The item must match exactly, dot included. indexOf gives -1 when there is none, and that
    // must not reach the lookup as a choice.
    boxes.chosen = int(boxes.extensions.indexOf(extension));
    if (boxes.chosen < 0) {
        // One line, not the table's every extension.
        const bool dotMissing = !extension.startsWith(QLatin1Char('.')) &&
                                boxes.extensions.contains(QLatin1Char('.') + extension);
        // For "com" the list has ".com", so the message shows how to write it with its dot. An
        // extension that is missing with the dot too gets the other text.
        PrintUsageError(
            dotMissing ? QStringLiteral("the extension chooser has no item '%1'; write it with its dot: .%1")
                             .arg(extension)
                       : QStringLiteral("the extension chooser has no item '%1'; the table has no such "
                                        "extension")
                             .arg(extension),
            command.synopsis);
        return ExitUsage;
    }

    StatusLog log;
    if (options.log)
        QObject::connect(&log, &StatusLog::LineAdded,
                         [](const QString &line) { PrintErr(line + QLatin1Char('\n')); });
    const ServerSettings servers;
    SharedState shared;
    StderrPrompter prompter;
    // Declared after the objects it is given, so it is destroyed before them.
    DomainLookup lookup(table, servers, shared, log, prompter, {});
    if (parser.isSet(rdap)) {
        // The options are read, changed and set back as a whole, so the others keep their values.
        DomainLookup::Options lookupOptions = lookup.GetOptions();
        lookupOptions.rdapOnly = true;
        lookup.SetOptions(lookupOptions);
    }

    const DomainLookupState &state = lookup.State();
    QEventLoop loop;
    // Connected before Start(), but a lookup that ends within Start() would quit a loop that is
    // not running yet. The phase is therefore checked before the loop is entered, or the command
    // could wait forever.
    QObject::connect(&lookup, &DomainLookup::Finished, &loop, &QEventLoop::quit);
    lookup.Start(boxes);
    bool timedOut = false;
    if (lookup.Phase() == EnginePhase::Running) {
        if (deadlineMs > 0)
            QTimer::singleShot(deadlineMs, &loop, [&] {
                // Set before Stop(), so it already holds when the loop ends. The timer does not
                // quit the loop itself; it relies on Stop() leading to Finished. With the loop as
                // its context, the timer cannot fire into these local variables after the loop is
                // gone.
                timedOut = true;
                lookup.Stop();
            });
        loop.exec();
    }
    if (timedOut)
        PrintErr(DeadlineMessage(QStringLiteral("lookup"), deadlineMs) + QLatin1Char('\n'));

    // After a timeout the deadline's text counts as the message, even if the prompter got another
    // one.
    const QString message =
        timedOut ? DeadlineMessage(QStringLiteral("lookup"), deadlineMs) : prompter.LastMessage();
    const QString failure = FailureOf(lookup, message);
    // A server's failure alone is enough for ExitMessage, even when the lookup reached a verdict.
    const int status = !failure.isEmpty() || prompter.Shown() || timedOut ? ExitMessage : ExitDone;
    if (parser.isSet(json) && parser.isSet(rdap)) {
        // The registry's answer exactly as it came, also the error body of a 404.
        const QByteArray &body = lookup.LastRdapOutcome().registryJson;
        // A newline is added only to a body that has text and does not end in one: "{}" gets it,
        // while an empty body prints nothing at all.
        PrintOut(QString::fromUtf8(body) +
                 (body.endsWith('\n') || body.isEmpty() ? QString() : QStringLiteral("\n")));
        return status;
    }
    if (parser.isSet(json)) {
        // Message and failure are passed apart because only the message suppresses the verdict; a
        // server's failure stands beside it.
        PrintOut(WhoisJson(lookup, FullNameOf(boxes.name, extension), message, failure));
        return status;
    }
    // Reached only without --json, since both JSON forms have returned by now; the PDF step below
    // therefore belongs to the plain text form.
    PrintOut(ResultForTerminal(state.result));
    // A registrar's failure is in the answer's notice; it is said on stderr too, as
    // every message that ends the command with status 1.
    if (!prompter.Shown() && !timedOut && !failure.isEmpty())
        PrintErr(failure + QLatin1Char('\n'));
    // The answer box printed as the Whois Lookup tab prints it.
    if (parser.isSet(pdf.pdf))
        return std::max(status, RunPrintHelper(QStringLiteral("--answer"), QStringLiteral("-"), parser, pdf,
                                               state.result));
    return status;
}

} // namespace

Subcommand WhoisCommand() {
    return {
        QStringLiteral("whois"), SynopsisOf(QStringLiteral("whois")),
        QStringLiteral("Looks a domain name up as the Whois Lookup tab does and prints the answer it shows."),
        RunWhois};
}

} // namespace cli
