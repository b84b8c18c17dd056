/*
 * Runs one batch availability search from the command line and prints its rows in list order while
 * the search is still going. RunCheck first settles the options, the extension table and the input
 * file, so a mistake there ends the run before anything is searched. It then fills a DomainSearch,
 * connects to its signals, starts the engine and waits in a local event loop. Messages raised
 * meanwhile gather in a MessageCollector, and they decide the exit status together with the rows
 * that show an error.
 */
#include "cli/CheckCommand.h"

#include "cli/DataFiles.h"
#include "cli/MachineOutput.h"

#include "main/batch/BatchSearch.h"
#include "main/batch/DomainNames.h"
#include "main/batch/DomainSearch.h"
#include "main/batch/SearchFile.h"
#include "main/batch/SearchList.h"
#include "main/common/IdnName.h"
#include "main/common/ServerSettings.h"
#include "main/common/SharedState.h"
#include "main/lookup/ExtensionTable.h"
#include "main/status/GeneralError.h"
#include "main/status/StatusLog.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "platform/Shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <vector>

namespace cli {

namespace {

const QString kCheckSynopsis = SynopsisOf(QStringLiteral("check"));

// Messages the window would show are kept and written to stderr after the rows.
class MessageCollector final : public platform::Prompter, public GeneralErrorHandler {
public:
    // Answering at once with the message's default lets the run go on without a user; the text
    // still counts towards exit status 1.
    Answer Show(const Message &message) override {
        m_messages.append(message.text);
        return message.defaultAnswer;
    }
    void GeneralError(const ProgramError &error, const QString &procName, const QString &extraInfo) override {
        QString text =
            QStringLiteral("Error %1 in %2: %3").arg(error.number).arg(procName, error.description);
        if (!extraInfo.isEmpty())
            text += QStringLiteral(" (%1)").arg(extraInfo);
        m_messages.append(text);
    }
    const QStringList &Messages() const { return m_messages; }

private:
    QStringList m_messages;
};

int RunCheck(const Subcommand &command, const QStringList &arguments) {
    QCommandLineParser parser;
    const QCommandLineOption ext(QStringLiteral("ext"));
    const QCommandLineOption in(QStringLiteral("in"));
    const QCommandLineOption out(QStringLiteral("out"));
    const QCommandLineOption format(QStringLiteral("format"));
    const QCommandLineOption rdap(QStringLiteral("rdap"));
    CommonOptions options;
    // A status of 0 or more means parsing has already ended the run, with help, version or a usage
    // error; -1 means go on.
    if (const int status = ParseCommon(parser, command, arguments, options); status >= 0)
        return status;
    int deadlineMs = 0;
    if (!ReadTimeout(parser, kCheckSynopsis, deadlineMs))
        return ExitUsage;
    const std::optional<RowFormat> rowFormat = RowFormatNamed(parser.value(format));
    if (!rowFormat) {
        PrintUsageError(
            QStringLiteral("unknown format '%1' (one of: tsv, csv, json)").arg(parser.value(format)),
            kCheckSynopsis);
        return ExitUsage;
    }

    // A name of blanks is refused here, before the table is read, and one such name ends the whole
    // run.
    for (const QString &name : options.positionals) {
        if (TrimBlanks(name).isEmpty()) {
            PrintUsageError(QStringLiteral("a NAME must not be blank"), kCheckSynopsis);
            return ExitUsage;
        }
    }
    if (options.positionals.isEmpty() && !parser.isSet(in)) {
        PrintUsageError(QStringLiteral("give at least one NAME or --in FILE.tl"), kCheckSynopsis);
        return ExitUsage;
    }

    const QString tablePath = ExtensionTablePath(options.dataDir);
    ExtensionTable table;
    const ExtensionTable::LoadResult loaded = table.LoadFile(tablePath);
    if (!loaded.fileRead) {
        PrintMessage(QStringLiteral("cannot read %1: %2").arg(tablePath, loaded.error));
        return ExitMessage;
    }
    // Problems inside a table that could be read are reported straight to stderr and bypass the
    // collector, so they don't change the exit status.
    for (const QString &problem : loaded.problems)
        PrintMessage(QStringLiteral("%1: %2").arg(tablePath, problem));

    const QStringList choices = DomainSearch::ExtensionChoices(table);
    // The value must equal one of the choices exactly; its position is also needed below as
    // extensionIndex.
    const qsizetype choice = choices.indexOf(parser.value(ext));
    if (choice < 0) {
        PrintUsageError(
            QStringLiteral("unknown extension choice '%1'; see --help for the choices, or name an "
                           "extension of the table with its dot")
                .arg(parser.value(ext)),
            kCheckSynopsis);
        return ExitUsage;
    }

    QList<SearchRow> loadedRows;
    // Read before the search is set up, so an unreadable file is a usage error and no row has been
    // printed yet.
    if (parser.isSet(in)) {
        QString error;
        if (!SearchFile::Read(parser.value(in), &loadedRows, &error)) {
            PrintUsageError(QStringLiteral("cannot read %1: %2").arg(parser.value(in), error),
                            kCheckSynopsis);
            return ExitUsage;
        }
    }

    SharedState shared;
    StatusLog log;
    if (options.log)
        QObject::connect(&log, &StatusLog::LineAdded,
                         [](const QString &line) { PrintErr(line + QLatin1Char('\n')); });
    MessageCollector messages;
    platform::Shell shell(platform::Paths::ForRunningProgram().ProgramFolder());
    ServerSettings servers;
    if (parser.isSet(rdap))
        servers.UseRdap = ServerSettings::RdapUse::Always;
    // The collector is passed twice because it fills two roles, prompter and general error
    // handler; both kinds of message end in one list, in the order they came.
    DomainSearch search({shared, log, messages, messages, shell, table, servers, nullptr, nullptr});
    search.State().extensionChoices = choices;
    search.State().extensionIndex = int(choice);
    search.State().extensionText = choices.at(choice);
    search.State().noAppendWhenTyped = true;

    // Rows from --in are imported before the typed names are added. The state set above has to be
    // in place by now, as each typed name goes through it.
    search.List().ImportRows(std::move(loadedRows));
    for (const QString &name : options.positionals) {
        search.State().nameText = name;
        search.List().AddTypedName();
    }

    // Each row is printed as soon as it and every row before it have their result,
    // so a slow or silent server holds back only the rows from its own on. A row this
    // run did not judge never shows a result it had before (one read from --in).
    const SearchListModel &model = search.Model();
    // Holds one flag per row position, set when this run judges the row. The model may already
    // hold a result read from a file, so the row's own fields can't tell whether it was searched
    // now.
    std::vector<bool> judged(size_t(model.Count()), false);
    qint32 printed = 0;
    // Gives the row as it is to be shown; a position without a set flag, or past the end of the
    // flags, becomes an error row with "not searched" as its reason.
    const auto outputOf = [&](qint32 position) -> CheckRowOutput {
        const SearchRow &row = model.Row(position);
        if (size_t(position) >= judged.size() || !judged[size_t(position)])
            return {row.text, SearchListModel::ErrorText(), QString(), QStringLiteral("not searched")};
        return {row.text, row.available, row.result.server, row.errorReason};
    };
    PrintOut(CheckHeader(*rowFormat));
    // Prints from the first unprinted row up to the first unjudged one. With three rows, a result
    // for row 1 prints nothing; a result for row 0 then prints rows 0 and 1 together. With all
    // set, the flags no longer hold it back and row 2 comes out too, judged or not.
    const auto printReady = [&](bool all) {
        QString rows;
        while (printed < model.Count() &&
               (all || (size_t(printed) < judged.size() && judged[size_t(printed)]))) {
            rows += CheckRowLine(*rowFormat, outputOf(printed));
            ++printed;
        }
        if (!rows.isEmpty())
            PrintOut(rows);
    };
    QObject::connect(&search, &DomainSearch::RowJudged, [&](qint32 position) {
        // The flags were sized before the start, so a row at a later position makes them grow; the
        // new places in between count as unjudged.
        if (size_t(position) >= judged.size())
            judged.resize(size_t(position) + 1, false);
        judged[size_t(position)] = true;
        printReady(false);
    });

    QEventLoop loop;
    // Connected before StartSearch so that an end of the run can't be missed.
    QObject::connect(&search, &DomainSearch::RunFinished, &loop, &QEventLoop::quit);
    search.Engine().StartSearch();
    bool timedOut = false;
    // A search that is already over when StartSearch returns must not enter the loop: a quit()
    // sent before exec() has no effect, and nothing would end the wait.
    if (search.Engine().Running()) {
        if (deadlineMs > 0)
            QTimer::singleShot(deadlineMs, &loop, [&] {
                // The deadline asks the engine to stop and leaves the loop to end through
                // RunFinished. The flag is set first so that the code after the loop knows why the
                // run ended.
                timedOut = true;
                search.Engine().StopSearch();
            });
        loop.exec();
    }
    // Releases the rows held back behind an unjudged one, as well as the unjudged rows themselves,
    // so the output has a line for each row of the model.
    printReady(true);
    if (timedOut)
        messages.Tell(DeadlineMessage(QStringLiteral("search"), deadlineMs),
                      platform::Prompter::Icon::Exclamation);
    bool anyError = false;
    // Asks outputOf rather than the row itself, so a row that was not searched also counts as an
    // error, whatever result it held before.
    for (qint32 i = 0; i < model.Count(); ++i)
        anyError = anyError || outputOf(i).available == SearchListModel::ErrorText();

    // A failed write becomes a collected message, so it has to happen before the messages are
    // printed and the status is worked out. The rows on stdout are already out by then.
    if (parser.isSet(out)) {
        QString error;
        if (!SearchFile::Write(parser.value(out), model, &error))
            messages.GeneralError({75, QStringLiteral("Path/File access error")},
                                  QStringLiteral("check --out"),
                                  parser.value(out) + QStringLiteral(": ") + error);
    }
    for (const QString &message : messages.Messages())
        PrintErr(message + QLatin1Char('\n'));
    return messages.Messages().isEmpty() && !anyError ? ExitDone : ExitMessage;
}

} // namespace

Subcommand CheckSubcommand() {
    Subcommand command;
    command.name = QStringLiteral("check");
    command.synopsis = kCheckSynopsis;
    command.summary =
        QStringLiteral("Checks names for availability five at a time, as the Domain Search tab does; "
                       "prints each row's name, a tab and \"Yes\", \"No\", \"Invalid\" or \"Error\" (no "
                       "verdict: no answer, a refusal, a reset or a silent server; exit status 1) as soon as "
                       "it and every row before it are done; --format csv or json for other programs.");
    // Captures a copy, since the local is gone once this function returns. The copy is taken
    // before run is assigned, so its own run is empty; ParseCommon needs just the name, synopsis
    // and summary from it.
    command.run = [command](const QStringList &arguments) { return RunCheck(command, arguments); };
    return command;
}

} // namespace cli
