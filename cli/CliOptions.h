#pragma once

#include "platform/Prompter.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <functional>

namespace cli {

enum ExitStatus { ExitDone = 0, ExitMessage = 1, ExitUsage = 2 };

// One option of a subcommand, as the option table holds it: the parser, the usage
// line, --help, the man page (made from --help) and the bash completion (checked
// against --help) all come from these rows.
struct OptionRow {
    QString name;        // without the leading dashes
    QString valueName;   // the value's name in the usage line; empty for a switch
    QString description; // whole sentences
    QStringList choices; // the values it takes, when it takes a fixed set (listed in --help)
    QString defaultValue;
    bool required = false; // written without brackets in the usage line
    QString within;        // an option this one only goes with: written inside its brackets
};

// One argument after the options: its name, what it is, and how the usage line writes
// it ("[EXTENSION]", "[NAME...]").
struct ArgumentRow {
    QString name;
    QString description;
    QString syntax;
};

struct CommandOptions {
    QString name;
    QList<OptionRow> options;
    QList<ArgumentRow> arguments;
};

// The option table: every subcommand's options (but --help and --version, which every
// one has) and arguments, in the order the usage line writes them.
const QList<CommandOptions> &OptionTable();
const CommandOptions &OptionsOf(const QString &command);
// "whois [--data-dir DIR] [--log] ... NAME [EXTENSION]", from the table.
QString SynopsisOf(const QString &command);
// The option's --help text: its description, then its choices and default.
QString OptionHelp(const OptionRow &row);

// One subcommand of tarnlook-cli: its name, the synopsis shown in usage lines, and
// its entry point, which receives the arguments after the subcommand's name.
struct Subcommand {
    QString name;
    QString synopsis;
    QString summary;
    std::function<int(const QStringList &arguments)> run;
};

// The subcommands in the order --help lists them.
const QList<Subcommand> &Subcommands();

// Options every subcommand shares, parsed with the subcommand's own positionals.
struct CommonOptions {
    QString dataDir; // folder of domains42.tlr; the program's own folder when empty
    bool log = false;
    QStringList positionals;
};

// Parses a subcommand's arguments with the options and arguments the table gives it,
// plus --help and --version. Returns the exit status to end with when parsing ended
// the run (help, version, usage), or -1.
int ParseCommon(QCommandLineParser &parser, const Subcommand &command, const QStringList &arguments,
                CommonOptions &options);

// Reads --timeout when given: a positive finite number of seconds, at most a day.
// Returns false (after printing a usage error) for any other text; leaves
// milliseconds at 0 (no deadline) when the option is absent.
bool ReadTimeout(const QCommandLineParser &parser, const QString &synopsis, int &milliseconds);
// The message for a command stopped by its deadline.
QString DeadlineMessage(const QString &what, int milliseconds);

QString VersionText();
// "tarnlook-cli: MESSAGE." and the usage line, on stderr; the message ends as a sentence.
void PrintUsageError(const QString &message, const QString &synopsis);
// "tarnlook-cli: TEXT." on stderr: a message of the program's own, ending as a sentence.
void PrintMessage(const QString &text);
void PrintOut(const QString &text); // UTF-8 to stdout
void PrintErr(const QString &text); // UTF-8 to stderr

int RunCli(const QStringList &arguments);

// A result box's text for a terminal: each line end the box holds (CR LF, or the
// CR CR LF the lookups make of a CR LF) as one "\n", ending with "\n"; nothing for
// an empty box.
QString ResultForTerminal(const QByteArray &box);

// Writes each message the window would show in a message box to stderr and remembers
// that one was shown: the run then ends with exit status 1.
class StderrPrompter final : public platform::Prompter {
public:
    Answer Show(const Message &message) override;
    bool Shown() const { return m_shown; }
    QString LastMessage() const { return m_last; }

private:
    bool m_shown = false;
    QString m_last;
};

} // namespace cli
