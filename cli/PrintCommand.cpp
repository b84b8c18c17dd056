#include "cli/PrintCommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace cli {

namespace {

const QString kPrintSynopsis = QStringLiteral("print --in FILE.tl --pdf OUT.pdf [--paper NAME]");

int RunPrint(const QStringList &arguments) {
    const Subcommand command = PrintSubcommand();
    QCommandLineParser parser;
    const QCommandLineOption in(QStringLiteral("in"), QStringLiteral("The search file to print."),
                                QStringLiteral("FILE.tl"));
    parser.addOption(in);
    const PdfOptions pdf;
    pdf.AddTo(parser);
    CommonOptions options;
    if (const int status = ParseCommon(parser, command, arguments, false, options); status >= 0)
        return status;
    if (!options.positionals.isEmpty()) {
        PrintUsageError(QStringLiteral("unexpected argument '%1'").arg(options.positionals.first()),
                        kPrintSynopsis);
        return ExitUsage;
    }
    if (!parser.isSet(in) || !parser.isSet(pdf.pdf)) {
        PrintUsageError(QStringLiteral("--in and --pdf are both needed"), kPrintSynopsis);
        return ExitUsage;
    }
    return RunPrintHelper(QStringLiteral("--list"), parser.value(in), parser, pdf);
}

} // namespace

int RunPrintHelper(const QString &kind, const QString &source, const QCommandLineParser &parser,
                   const PdfOptions &options, const QByteArray &input) {
    const QString helper =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tarnlook-print"));
    if (!QFileInfo(helper).isExecutable()) {
        PrintErr(QStringLiteral("tarnlook-cli: cannot print: %1 is missing\n")
                     .arg(QDir::toNativeSeparators(helper)));
        return ExitMessage;
    }
    QStringList arguments{kind, source, QStringLiteral("--pdf"), parser.value(options.pdf)};
    if (parser.isSet(options.paper))
        arguments << QStringLiteral("--paper") << parser.value(options.paper);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(helper, arguments);
    if (!process.waitForStarted()) {
        PrintErr(QStringLiteral("tarnlook-cli: cannot start %1: %2\n").arg(helper, process.errorString()));
        return ExitMessage;
    }
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit) {
        PrintErr(QStringLiteral("tarnlook-cli: %1 stopped without finishing the printout\n").arg(helper));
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
