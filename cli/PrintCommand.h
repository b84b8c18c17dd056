#pragma once

#include "cli/CliOptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace cli {

// tarnlook-cli print: a search file printed to PDF as the window prints the list.
Subcommand PrintSubcommand();

// The options that send a printout to a PDF file, shared by print and whois (the
// option table describes them; these name them for the parser).
struct PdfOptions {
    QCommandLineOption pdf{QStringLiteral("pdf")};
    QCommandLineOption paper{QStringLiteral("paper")};
};

// Runs tarnlook-print, the program beside this one that draws printouts (it needs the
// GUI libraries this one does without), with the document's kind and source, the
// PDF file and the paper. input goes to its stdin. Returns its exit status.
int RunPrintHelper(const QString &kind, const QString &source, const QCommandLineParser &parser,
                   const PdfOptions &options, const QByteArray &input = {});

} // namespace cli
