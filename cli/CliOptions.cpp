/*
 * Holds what the subcommands share: output, the option table's readers, argument parsing and the
 * dispatch from the first argument. RunCli picks a subcommand by name and calls its run with the
 * remaining arguments; RunCheck, for one, hands these to ParseCommon. Usage line, parser and help
 * text are derived from the same table rows, so a change to a row reaches them together. Text for
 * the user goes through PrintOut or PrintErr, which share one writer.
 */
#include "cli/CliOptions.h"

#include "cli/TerminalText.h"

#include "main/common/Sentence.h"
#include "main/lookup/AnswerText.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdio>

namespace cli {

QString VersionText() {
    return QStringLiteral("tarnlook-cli " TARNLOOK_VERSION);
}

namespace {

// A terminal gets control characters as visible escapes; anything else the text as is.
void write(std::FILE *stream, const QString &text) {
    // The check is made per stream, so with stdout sent to a file and stderr on a terminal just
    // the latter gets escapes.
    const QByteArray bytes = (IsTerminal(stream) ? VisibleOnTerminal(text) : text).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    // Output to a pipe or file is normally held in a buffer; flushing here lets a reader see rows
    // as they are printed and keeps the order between stdout and stderr.
    std::fflush(stream);
}

} // namespace

void PrintOut(const QString &text) {
    write(stdout, text);
}

void PrintErr(const QString &text) {
    write(stderr, text);
}

void PrintMessage(const QString &text) {
    PrintErr(QStringLiteral("tarnlook-cli: ") + AsSentence(text) + QLatin1Char('\n'));
}

QString ResultForTerminal(const QByteArray &box) {
    QString text = ResultBoxText(box);
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    return text;
}

// A later message replaces the remembered text, while m_shown stays true once set.
platform::Prompter::Answer StderrPrompter::Show(const Message &message) {
    PrintErr(message.text + QLatin1Char('\n'));
    m_shown = true;
    m_last = message.text;
    return message.defaultAnswer;
}

bool ReadTimeout(const QCommandLineParser &parser, const QString &synopsis, int &milliseconds) {
    milliseconds = 0;
    const QString name = QStringLiteral("timeout");
    if (!parser.isSet(name))
        return true;
    bool numeric = false;
    const double seconds = parser.value(name).toDouble(&numeric);
    constexpr double kDay = 86400;
    if (!numeric || !std::isfinite(seconds) || seconds <= 0 || seconds > kDay) {
        PrintUsageError(
            QStringLiteral("--timeout needs a positive number of seconds, at most 86400 (got '%1')")
                .arg(parser.value(name)),
            synopsis);
        return false;
    }
    // Rounds to whole milliseconds but not below 1, because 0 stands for no deadline: 0.0001 s
    // would round to 0 and lift the limit. The upper bound of a day is 86400000 ms, which fits an
    // int.
    milliseconds = std::max(1, int(std::lround(seconds * 1000)));
    return true;
}

QString DeadlineMessage(const QString &what, int milliseconds) {
    // Dividing by 1000.0 keeps the fraction, so 1500 ms reads as 1.5 s.
    return QStringLiteral("The %1 had not ended after %2 s and was stopped.")
        .arg(what)
        .arg(milliseconds / 1000.0);
}

void PrintUsageError(const QString &message, const QString &synopsis) {
    PrintErr(QStringLiteral("tarnlook-cli: %1\nusage: tarnlook-cli %2\n").arg(AsSentence(message), synopsis));
}

const CommandOptions &OptionsOf(const QString &command) {
    for (const CommandOptions &row : OptionTable())
        if (row.name == command)
            return row;
    // An unknown command gets an empty row. It is static because the function returns a reference,
    // which must outlive the call.
    static const CommandOptions none;
    return none;
}

QString SynopsisOf(const QString &command) {
    const CommandOptions &row = OptionsOf(command);
    const auto written = [](const OptionRow &option) {
        QString text = QStringLiteral("--") + option.name;
        if (!option.valueName.isEmpty())
            text += QLatin1Char(' ') + option.valueName;
        return text;
    };
    QStringList parts{command};
    for (const OptionRow &option : row.options) {
        // An option that goes with another is skipped here and written by the inner loop inside
        // its partner's text. An optional --a with value X and a partner b that is a switch gives
        // "[--a X [--b]]"; if --a is required, the outer brackets drop away.
        if (!option.within.isEmpty())
            continue;
        QString text = written(option);
        for (const OptionRow &inner : row.options)
            if (inner.within == option.name)
                text += QStringLiteral(" [") + written(inner) + QLatin1Char(']');
        parts.append(option.required ? text : QLatin1Char('[') + text + QLatin1Char(']'));
    }
    for (const ArgumentRow &argument : row.arguments)
        parts.append(argument.syntax.isEmpty() ? argument.name : argument.syntax);
    return parts.join(QLatin1Char(' '));
}

QString OptionHelp(const OptionRow &row) {
    QString text = row.description;
    if (!row.choices.isEmpty()) {
        QStringList shown;
        // Choices holding a space are quoted so that the list shows where one ends, and how a
        // shell needs it typed.
        for (const QString &choice : row.choices)
            shown.append(choice.contains(QLatin1Char(' ')) ? QLatin1Char('"') + choice + QLatin1Char('"')
                                                           : choice);
        text += QStringLiteral(" One of: %1.").arg(shown.join(QStringLiteral(", ")));
    }
    if (!row.defaultValue.isEmpty())
        text += QStringLiteral(" Default: %1.").arg(row.defaultValue);
    return text;
}

int ParseCommon(QCommandLineParser &parser, const Subcommand &command, const QStringList &arguments,
                CommonOptions &options) {
    // Makes "-ext" mean "--ext" instead of the three short options e, x and t.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const CommandOptions &table = OptionsOf(command.name);
    for (const OptionRow &row : table.options) {
        QCommandLineOption option(row.name, OptionHelp(row), row.valueName);
        // With a default set, value() returns it when the option is absent, while isSet() still
        // tells whether the user gave it.
        if (!row.defaultValue.isEmpty())
            option.setDefaultValue(row.defaultValue);
        parser.addOption(option);
    }
    for (const ArgumentRow &argument : table.arguments)
        parser.addPositionalArgument(argument.name, argument.description, argument.syntax);
    const QCommandLineOption help(QStringLiteral("help"), QStringLiteral("Show this help."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the version."));
    parser.addOption(help);
    parser.addOption(version);

    // parse() takes the first entry for the program's name, which the arguments lack, so one is
    // put in front. Unlike process(), it reports an error to the caller instead of ending the
    // program.
    if (!parser.parse(QStringList{QStringLiteral("tarnlook-cli")} + arguments)) {
        PrintUsageError(parser.errorText(), command.synopsis);
        return ExitUsage;
    }
    // Help and version are answered before the caller checks its own arguments, so "check --help"
    // works without a NAME.
    if (parser.isSet(help)) {
        // The first two lines of Qt's help text, its own usage line and the blank one after it,
        // are cut off, since the synopsis above takes their place.
        PrintOut(
            QStringLiteral("usage: tarnlook-cli %1\n\n%2\n\n%3")
                .arg(command.synopsis, command.summary, parser.helpText().section(QLatin1Char('\n'), 2)));
        return ExitDone;
    }
    if (parser.isSet(version)) {
        PrintOut(VersionText() + QLatin1Char('\n'));
        return ExitDone;
    }
    // Asks the table, not the parser, because Qt logs a warning when asked about an option that
    // was never added. A subcommand without data-dir or log thus leaves the folder as it was and
    // the log off.
    const auto has = [&](const char *name) {
        for (const OptionRow &row : table.options)
            if (row.name == QLatin1String(name))
                return true;
        return false;
    };
    if (has("data-dir"))
        options.dataDir = parser.value(QStringLiteral("data-dir"));
    options.log = has("log") && parser.isSet(QStringLiteral("log"));
    options.positionals = parser.positionalArguments();
    // No ExitStatus is negative, so -1 can't be mistaken for the end of a run.
    return -1;
}

namespace {

QString GeneralUsage() {
    QString text = QStringLiteral("usage: tarnlook-cli COMMAND [options] ...\n"
                                  "       tarnlook-cli --help | --version\n\n"
                                  "Tarnlook's WHOIS lookups from the command line.\n\ncommands:\n");
    for (const Subcommand &command : Subcommands())
        text += QStringLiteral("  tarnlook-cli %1\n      %2\n").arg(command.synopsis, command.summary);
    if (Subcommands().isEmpty())
        text += QStringLiteral("  (none yet)\n");
    text += QStringLiteral("\nExit status: 0 done, 1 ended with a message, 2 usage error.\n");
    return text;
}

} // namespace

int RunCli(const QStringList &arguments) {
    // Without arguments the usage goes to stderr with the usage status; asked for by --help, the
    // same text goes to stdout with status 0.
    if (arguments.isEmpty()) {
        PrintErr(GeneralUsage());
        return ExitUsage;
    }
    const QString &first = arguments.first();
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        PrintOut(GeneralUsage());
        return ExitDone;
    }
    if (first == QLatin1String("--version")) {
        PrintOut(VersionText() + QLatin1Char('\n'));
        return ExitDone;
    }
    // The name must match exactly, and mid(1) drops it, so run gets just what follows. A --help
    // after the name is therefore left to the subcommand.
    for (const Subcommand &command : Subcommands())
        if (command.name == first)
            return command.run(arguments.mid(1));
    PrintMessage(QStringLiteral("unknown command '%1'").arg(first));
    PrintErr(GeneralUsage());
    return ExitUsage;
}

} // namespace cli
