// tarnlook-print: draws the window's printouts into a PDF file for tarnlook-cli,
// which starts it. It is a program of its own because drawing needs the GUI
// libraries that tarnlook-cli does without.
//
//   tarnlook-print --list FILE.tl --pdf OUT.pdf [--paper NAME]
//   tarnlook-print --answer FILE|- --pdf OUT.pdf [--paper NAME]
//
// An answer is read as the bytes a result box holds ("-": stdin). Messages the window
// would show go to stderr; exit status 0 printed, 1 ended with a message, 2 usage.
#include "main/batch/SearchFile.h"
#include "main/files/PrintLayouts.h"
#include "main/lookup/AnswerText.h"
#include "platform/PaintPrinter.h"
#include "platform/Prompter.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

namespace {

enum ExitStatus { ExitDone = 0, ExitMessage = 1, ExitUsage = 2 };

void printErr(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

// Shows each message on stderr and takes its default answer.
class StderrPrompter final : public platform::Prompter {
public:
    Answer Show(const Message &message) override {
        printErr(message.text + QLatin1Char('\n'));
        return message.defaultAnswer;
    }
};

bool readInput(const QString &source, QByteArray *bytes) {
    QFile file;
    const bool opened = source == QLatin1String("-")
                            ? file.open(stdin, QIODevice::ReadOnly)
                            : (file.setFileName(source), file.open(QIODevice::ReadOnly));
    if (!opened) {
        printErr(QStringLiteral("tarnlook-print: cannot read %1: %2\n").arg(source, file.errorString()));
        return false;
    }
    *bytes = file.readAll();
    return true;
}

int run(const QStringList &arguments) {
    QCommandLineParser parser;
    const QCommandLineOption list(QStringLiteral("list"), QStringLiteral("Search file to print."),
                                  QStringLiteral("FILE.tl"));
    const QCommandLineOption answer(QStringLiteral("answer"),
                                    QStringLiteral("Answer to print (- for stdin)."), QStringLiteral("FILE"));
    const QCommandLineOption pdf(QStringLiteral("pdf"), QStringLiteral("PDF file to write."),
                                 QStringLiteral("OUT.pdf"));
    const QCommandLineOption paper(QStringLiteral("paper"), QStringLiteral("Paper name."),
                                   QStringLiteral("NAME"));
    parser.addOptions({list, answer, pdf, paper});
    if (!parser.parse(arguments) || !parser.positionalArguments().isEmpty() || !parser.isSet(pdf) ||
        parser.isSet(list) == parser.isSet(answer)) {
        printErr(QStringLiteral("usage: tarnlook-print --list FILE.tl | --answer FILE|- --pdf OUT.pdf "
                                "[--paper NAME]\n"));
        return ExitUsage;
    }
    QPageSize pageSize;
    if (parser.isSet(paper)) {
        pageSize = platform::PdfPrinter::PaperNamed(parser.value(paper));
        if (!pageSize.isValid()) {
            printErr(
                QStringLiteral("tarnlook-print: unknown paper '%1' (known: %2)\n")
                    .arg(parser.value(paper), platform::PdfPrinter::PaperNames().join(QLatin1Char(' '))));
            return ExitUsage;
        }
    }

    platform::PdfPrinter printer(parser.value(pdf), pageSize);
    try {
        if (parser.isSet(list)) {
            QList<SearchRow> rows;
            QString reason;
            if (!SearchFile::Read(parser.value(list), &rows, &reason)) {
                printErr(
                    QStringLiteral("tarnlook-print: cannot read %1: %2\n").arg(parser.value(list), reason));
                return ExitMessage;
            }
            SearchListModel model;
            model.AddRows(std::move(rows), true);
            PrintLayouts::PrintSearchList(printer, model);
            printer.EndDoc();
            return ExitDone;
        }
        QByteArray box;
        if (!readInput(parser.value(answer), &box))
            return ExitMessage;
        StderrPrompter prompter;
        const auto outcome = PrintLayouts::PrintWhoisAnswer(printer, prompter, ResultBoxText(box));
        return outcome == PrintLayouts::AnswerOutcome::Printed ? ExitDone : ExitMessage;
    } catch (const platform::PrinterError &failure) {
        printer.AbortDoc();
        printErr(QStringLiteral("tarnlook-print: %1\n").arg(failure.Description()));
        return ExitMessage;
    }
}

} // namespace

int main(int argc, char *argv[]) {
    // Nothing is shown: without a display the offscreen platform serves the fonts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return run(app.arguments());
}
