#pragma once

#include "cli/CliOptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace cli {

// tarnlook-cli print: a search file printed to PDF as the window prints the list.
Subcommand PrintSubcommand();

// The options that send a printout to a PDF file, shared by print and whois.
struct PdfOptions {
    QCommandLineOption pdf{QStringLiteral("pdf"), QStringLiteral("Write the printout to this PDF file."),
                           QStringLiteral("OUT.pdf")};
    QCommandLineOption paper{
        QStringLiteral("paper"),
        QStringLiteral("Paper of the printout: letter, legal, executive, a3, a4, a5 or b5 "
                       "(default: the locale's paper)."),
        QStringLiteral("NAME")};
    void AddTo(QCommandLineParser &parser) const {
        parser.addOption(pdf);
        parser.addOption(paper);
    }
};

// Runs tarnlook-print, the program beside this one that draws printouts (it needs the
// GUI libraries this one does without), with the document's kind and source, the
// PDF file and the paper. input goes to its stdin. Returns its exit status.
int RunPrintHelper(const QString &kind, const QString &source, const QCommandLineParser &parser,
                   const PdfOptions &options, const QByteArray &input = {});

} // namespace cli
