/*
 * Checks the print command's options and hands the drawing to a separate helper program. RunPrint
 * accepts no positional arguments and passes the search file on as a "--list" source;
 * RunPrintHelper does the rest for any kind of document. It blocks until the helper ends and gives
 * back the helper's exit status as its own.
 */
#include "cli/PrintCommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace cli {

namespace {

const QString kPrintSynopsis = SynopsisOf(QStringLiteral("print"));

int RunPrint(const QStringList &arguments) {
    const Subcommand command = PrintSubcommand();
    QCommandLineParser parser;
    const QCommandLineOption in(QStringLiteral("in"));
    const PdfOptions pdf;
    CommonOptions options;
    if (const int status = ParseCommon(parser, command, arguments, options); status >= 0)
        return status;
    if (!options.positionals.isEmpty()) {
        PrintUsageError(QStringLiteral("unexpected argument '%1'").arg(options.positionals.first()),
                        kPrintSynopsis);
        return ExitUsage;
    }
    // Both options are checked here because the helper would otherwise be started with an empty
    // file name.
    if (!parser.isSet(in) || !parser.isSet(pdf.pdf)) {
        PrintUsageError(QStringLiteral("--in and --pdf are both needed"), kPrintSynopsis);
        return ExitUsage;
    }
    return RunPrintHelper(QStringLiteral("--list"), parser.value(in), parser, pdf);
}

} // namespace

int RunPrintHelper(const QString &kind, const QString &source, const QCommandLineParser &parser,
                   const PdfOptions &options, const QByteArray &input) {
    // The full path beside this program is used, so a helper of the same name elsewhere on PATH is
    // not picked up.
    const QString helper =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tarnlook-print"));
    if (!QFileInfo(helper).isExecutable()) {
        PrintMessage(QStringLiteral("cannot print: %1 is missing").arg(QDir::toNativeSeparators(helper)));
        return ExitMessage;
    }
    QStringList arguments{kind, source, QStringLiteral("--pdf"), parser.value(options.pdf)};
    if (parser.isSet(options.paper))
        arguments << QStringLiteral("--paper") << parser.value(options.paper);
    QProcess process;
    // The helper writes straight to this program's stdout and stderr, so its messages appear at
    // once and no output has to be collected here.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(helper, arguments);
    if (!process.waitForStarted()) {
        PrintMessage(QStringLiteral("cannot start %1: %2").arg(helper, process.errorString()));
        return ExitMessage;
    }
    process.write(input);
    // Closing marks the end of stdin. A helper told to read "-" reads until that point and would
    // otherwise wait forever.
    process.closeWriteChannel();
    // No event loop runs here, so this wait also sends the buffered input; -1 lifts the default
    // time limit, as a long printout may take a while.
    process.waitForFinished(-1);
    // After a crash the exit code has no meaning, so it must not be returned as the status.
    if (process.exitStatus() != QProcess::NormalExit) {
        PrintMessage(QStringLiteral("%1 stopped without finishing the printout").arg(helper));
        return ExitMessage;
    }
    return process.exitCode();
}

Subcommand PrintSubcommand() {
    return {QStringLiteral("print"), kPrintSynopsis,
            QStringLiteral("Prints a search file to a PDF file as the window prints the search list."),
            RunPrint};
}

} // namespace cli
