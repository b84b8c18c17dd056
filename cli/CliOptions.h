#pragma once

#include "platform/Prompter.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <functional>

namespace cli {

enum ExitStatus { ExitDone = 0, ExitMessage = 1, ExitUsage = 2 };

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

// Parses a subcommand's arguments: --data-dir DIR (when withDataDir), --log, --help,
// --version, plus the extra options the caller added to the parser. Returns the exit
// status to end with when parsing ended the run (help, version, usage), or -1.
int ParseCommon(QCommandLineParser &parser, const Subcommand &command, const QStringList &arguments,
                bool withDataDir, CommonOptions &options);

// The --timeout option: an overall deadline in seconds for the whole command.
QCommandLineOption TimeoutOption();
// Reads --timeout when given: a positive finite number of seconds, at most a day.
// Returns false (after printing a usage error) for any other text; leaves
// milliseconds at 0 (no deadline) when the option is absent.
bool ReadTimeout(const QCommandLineParser &parser, const QString &synopsis, int &milliseconds);
// The message for a command stopped by its deadline.
QString DeadlineMessage(const QString &what, int milliseconds);

QString VersionText();
void PrintUsageError(const QString &message, const QString &synopsis);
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
