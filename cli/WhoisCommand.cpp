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
    if (!message.isEmpty())
        return QString();
    return lookup.Verdict().Text();
}

QString WhoisJson(const DomainLookup &lookup, const QString &typed, const QString &message) {
    LookupOutput output;
    output.nameKey = QStringLiteral("name");
    output.name = typed;
    output.servers = lookup.ServersAsked();
    if (!output.servers.isEmpty())
        output.asciiName = lookup.QuerySent();
    QString answer = ResultForTerminal(lookup.State().result);
    output.answer = answer;
    output.withVerdict = true;
    output.verdict = VerdictOf(lookup, message);
    if (!output.verdict.isEmpty())
        output.way = lookup.Verdict().WayText();
    output.error = message;
    return LookupJson(output);
}

int RunWhois(const QStringList &arguments) {
    const Subcommand command = WhoisCommand();
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("NAME"),
                                 QStringLiteral("The name as typed into the name box."));
    parser.addPositionalArgument(QStringLiteral("EXTENSION"),
                                 QStringLiteral("The extension chooser's item (default .com)."),
                                 QStringLiteral("[EXTENSION]"));
    const PdfOptions pdf;
    pdf.AddTo(parser);
    parser.addOption(TimeoutOption());
    const QCommandLineOption rdap(QStringLiteral("rdap"),
                                  QStringLiteral("Ask the extension's RDAP service instead of port 43."));
    const QCommandLineOption json(
        QStringLiteral("json"),
        QStringLiteral("Print one JSON object: name, ascii, servers, answer, verdict, error; with --rdap "
                       "the RDAP answer's JSON as received."));
    parser.addOption(rdap);
    parser.addOption(json);
    CommonOptions options;
    if (const int status = ParseCommon(parser, command, arguments, true, options); status >= 0)
        return status;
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
    const ExtensionTable::LoadResult loaded = table.LoadFile(tablePath);
    if (!loaded.fileRead)
        PrintErr(QStringLiteral("tarnlook-cli: cannot read %1: %2; only .com and .net can be looked up\n")
                     .arg(QDir::toNativeSeparators(tablePath), loaded.error));

    LookupBoxes boxes;
    boxes.name = options.positionals.at(0);
    boxes.extensions = LookupChooserItems(table);
    const QString extension =
        options.positionals.size() > 1 ? options.positionals.at(1) : QStringLiteral(".com");
    boxes.chosen = int(boxes.extensions.indexOf(extension));
    if (boxes.chosen < 0) {
        PrintUsageError(QStringLiteral("the extension chooser has no item '%1' (its items: %2)")
                            .arg(extension, boxes.extensions.join(QLatin1Char(' '))),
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
    DomainLookup lookup(table, servers, shared, log, prompter, {});
    if (parser.isSet(rdap)) {
        DomainLookup::Options lookupOptions = lookup.GetOptions();
        lookupOptions.rdapOnly = true;
        lookup.SetOptions(lookupOptions);
    }

    const DomainLookupState &state = lookup.State();
    QEventLoop loop;
    QObject::connect(&lookup, &DomainLookup::Finished, &loop, &QEventLoop::quit);
    lookup.Start(boxes);
    bool timedOut = false;
    if (lookup.Phase() == EnginePhase::Running) {
        if (deadlineMs > 0)
            QTimer::singleShot(deadlineMs, &loop, [&] {
                timedOut = true;
                lookup.Stop();
            });
        loop.exec();
    }
    if (timedOut)
        PrintErr(DeadlineMessage(QStringLiteral("lookup"), deadlineMs) + QLatin1Char('\n'));

    const int status = prompter.Shown() || timedOut ? ExitMessage : ExitDone;
    if (parser.isSet(json) && parser.isSet(rdap)) {
        // The registry's answer exactly as it came, also the error body of a 404.
        const QByteArray &body = lookup.LastRdapOutcome().registryJson;
        PrintOut(QString::fromUtf8(body) +
                 (body.endsWith('\n') || body.isEmpty() ? QString() : QStringLiteral("\n")));
        return status;
    }
    if (parser.isSet(json)) {
        PrintOut(WhoisJson(lookup, FullNameOf(boxes.name, extension),
                           timedOut ? DeadlineMessage(QStringLiteral("lookup"), deadlineMs)
                                    : prompter.LastMessage()));
        return status;
    }
    PrintOut(ResultForTerminal(state.result));
    // The answer box printed as the Whois Lookup tab prints it.
    if (parser.isSet(pdf.pdf))
        return std::max(status, RunPrintHelper(QStringLiteral("--answer"), QStringLiteral("-"), parser, pdf,
                                               state.result));
    return status;
}

} // namespace

Subcommand WhoisCommand() {
    return {
        QStringLiteral("whois"),
        QStringLiteral(
            "whois [--data-dir DIR] [--log] [--timeout SECONDS] [--pdf OUT.pdf [--paper NAME]] NAME "
            "[EXTENSION]"),
        QStringLiteral("Looks a domain name up as the Whois Lookup tab does and prints the answer it shows."),
        RunWhois};
}

} // namespace cli
