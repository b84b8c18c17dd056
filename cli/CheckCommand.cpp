#include "cli/CheckCommand.h"

#include "main/batch/BatchSearch.h"
#include "main/batch/DomainNames.h"
#include "main/batch/DomainSearch.h"
#include "main/batch/SearchFile.h"
#include "main/batch/SearchList.h"
#include "main/lookup/ExtensionTable.h"
#include "main/status/GeneralError.h"
#include "main/status/StatusLog.h"
#include "main/common/ServerSettings.h"
#include "main/common/SharedState.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "platform/Shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>

namespace cli {

namespace {

const QString kSynopsis =
    QStringLiteral("check [--data-dir DIR] [--log] [--ext CHOICE] [--in FILE.tl] [--out FILE.tl] [NAME...]");

// Messages the window would show are kept and written to stderr after the rows.
class MessageCollector final : public platform::Prompter, public GeneralErrorHandler {
public:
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
    const QCommandLineOption ext(
        QStringLiteral("ext"),
        QStringLiteral("Extension choice NAMEs are added with (default \".com and .net\")."),
        QStringLiteral("CHOICE"), QStringLiteral(".com and .net"));
    const QCommandLineOption in(QStringLiteral("in"), QStringLiteral("Search file whose rows come first."),
                                QStringLiteral("FILE.tl"));
    const QCommandLineOption out(QStringLiteral("out"),
                                 QStringLiteral("Write the final list to this search file."),
                                 QStringLiteral("FILE.tl"));
    parser.addOption(ext);
    parser.addOption(in);
    parser.addOption(out);
    parser.addPositionalArgument(QStringLiteral("NAME"),
                                 QStringLiteral("Names to add, as the Add button adds them."),
                                 QStringLiteral("[NAME...]"));
    CommonOptions options;
    if (const int status = ParseCommon(parser, command, arguments, true, options); status >= 0)
        return status;

    for (const QString &name : options.positionals) {
        if (TrimBlanks(name).isEmpty()) {
            PrintUsageError(QStringLiteral("a NAME must not be blank"), kSynopsis);
            return ExitUsage;
        }
    }
    if (options.positionals.isEmpty() && !parser.isSet(in)) {
        PrintUsageError(QStringLiteral("give at least one NAME or --in FILE.tl"), kSynopsis);
        return ExitUsage;
    }

    const QString tablePath =
        options.dataDir.isEmpty()
            ? platform::Paths::ForRunningProgram().DataFile(QStringLiteral("domains42.tlr"))
            : QDir(options.dataDir).filePath(QStringLiteral("domains42.tlr"));
    ExtensionTable table;
    const ExtensionTable::LoadResult loaded = table.LoadFile(tablePath);
    if (!loaded.fileRead) {
        PrintErr(QStringLiteral("tarnlook-cli: cannot read %1: %2\n").arg(tablePath, loaded.error));
        return ExitMessage;
    }
    for (const QString &problem : loaded.problems)
        PrintErr(QStringLiteral("tarnlook-cli: %1: %2\n").arg(tablePath, problem));

    const QStringList choices = DomainSearch::ExtensionChoices(table);
    const qsizetype choice = choices.indexOf(parser.value(ext));
    if (choice < 0) {
        PrintUsageError(QStringLiteral("unknown extension choice '%1' (one of: %2)")
                            .arg(parser.value(ext), choices.join(QStringLiteral(", "))),
                        kSynopsis);
        return ExitUsage;
    }

    QList<SearchRow> loadedRows;
    if (parser.isSet(in)) {
        QString error;
        if (!SearchFile::Read(parser.value(in), &loadedRows, &error)) {
            PrintUsageError(QStringLiteral("cannot read %1: %2").arg(parser.value(in), error), kSynopsis);
            return ExitUsage;
        }
    }

    SharedState shared;
    StatusLog log;
    if (options.log)
        QObject::connect(&log, &StatusLog::LineAdded,
                         [](const QString &line) { PrintErr(line + QLatin1Char('\n')); });
    MessageCollector messages;
    platform::Shell shell(QCoreApplication::applicationDirPath());
    const ServerSettings servers;
    DomainSearch search({shared, log, messages, messages, shell, table, servers, nullptr, nullptr});
    search.State().extensionChoices = choices;
    search.State().extensionIndex = int(choice);
    search.State().extensionText = choices.at(choice);
    search.State().noAppendWhenTyped = true;

    search.List().ImportRows(loadedRows);
    for (const QString &name : options.positionals) {
        search.State().nameText = name;
        search.List().Command3_Click();
    }

    QEventLoop loop;
    QObject::connect(&search, &DomainSearch::RunFinished, &loop, &QEventLoop::quit);
    search.Engine().Command1_Click();
    if (search.Engine().Running())
        loop.exec();

    const SearchListModel &model = search.Model();
    QString rows;
    for (qint32 i = 0; i < model.Count(); ++i)
        rows += model.Row(i).text + QLatin1Char('\t') + model.Row(i).available + QLatin1Char('\n');
    PrintOut(rows);

    if (parser.isSet(out)) {
        QString error;
        if (!SearchFile::Write(parser.value(out), model, &error))
            messages.GeneralError({75, QStringLiteral("Path/File access error")},
                                  QStringLiteral("check --out"),
                                  parser.value(out) + QStringLiteral(": ") + error);
    }
    for (const QString &message : messages.Messages())
        PrintErr(message + QLatin1Char('\n'));
    return messages.Messages().isEmpty() ? ExitDone : ExitMessage;
}

} // namespace

Subcommand CheckSubcommand() {
    Subcommand command;
    command.name = QStringLiteral("check");
    command.synopsis = kSynopsis;
    command.summary =
        QStringLiteral("Checks names for availability five at a time, as the Domain Search tab does; "
                       "prints each row's name, a tab and \"Yes\", \"No\" or \"Invalid\".");
    command.run = [command](const QStringList &arguments) { return RunCheck(command, arguments); };
    return command;
}

} // namespace cli
