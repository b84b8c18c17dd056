/*
 * Lists the program's commands and describes the options and arguments of each. Subcommands holds
 * a name, synopsis, summary and function to run; OptionTable holds rows of plain data under the
 * same command names, put together by small helpers that each fill in part of a row. The commands'
 * own code names its options again for the parser, so a spelling changed here must change there
 * too. Both lists are built on their first call and then shared by reference for the rest of the
 * run.
 */
#include "cli/CheckCommand.h"
#include "cli/CliOptions.h"
#include "cli/IpCommand.h"
#include "cli/MyIpCommand.h"
#include "cli/UpdateCommand.h"
#include "cli/PrintCommand.h"
#include "cli/WhoisCommand.h"

namespace cli {

// The entries copy synopsis constants that live at namespace scope in other files. The first call
// therefore has to come after those are initialised, because the copies are not renewed later.
const QList<Subcommand> &Subcommands() {
    static const QList<Subcommand> commands = {
        WhoisCommand(),
        CheckSubcommand(),
        IpSubcommand(),
        MyIpSubcommand(),
        UpdateSubcommand(),
        PrintSubcommand(),
    };
    return commands;
}

namespace {

// A row without a value name stands for a plain switch; valued starts from the same row and adds
// the name.
OptionRow flag(const char *name, const QString &description) {
    OptionRow row;
    row.name = QString::fromLatin1(name);
    row.description = description;
    return row;
}

OptionRow valued(const char *name, const char *value, const QString &description) {
    OptionRow row = flag(name, description);
    row.valueName = QString::fromLatin1(value);
    return row;
}

// The row is taken and returned by value, so these helpers can be nested around one another.
// Leaving out the default clears the row's default value, which suits an option whose absence has
// a meaning of its own, such as the paper.
OptionRow withChoices(OptionRow row, const QStringList &choices, const QString &defaultValue = {}) {
    row.choices = choices;
    row.defaultValue = defaultValue;
    return row;
}

OptionRow requiredRow(OptionRow row) {
    row.required = true;
    return row;
}

// The syntax text is given for arguments that may be left out or repeated, such as "[EXTENSION]"
// and "[NAME...]". A needed one, such as QUERY, leaves it empty.
ArgumentRow argument(const char *name, const QString &description, const char *syntax = "") {
    return {QString::fromLatin1(name), description, QString::fromLatin1(syntax)};
}

// Rows more than one command shares.
OptionRow dataDir() {
    return valued(
        "data-dir", "DIR",
        QStringLiteral("Folder that holds domains42.tlr (without it: the program's own data folder)."));
}

// The print command does not use this row but writes its own "log" row, since its description
// differs.
OptionRow log() {
    return flag("log", QStringLiteral("Write the status log's lines to stderr as they come."));
}

// A lookup without a deadline still ends: a server silent for 60 seconds, or one
// that takes more than 90 seconds over its answer, ends its exchange.
OptionRow lookupTimeout(const QString &what) {
    // The text names what is stopped: "the lookup" gives "Stop the lookup when it has not ended
    // after SECONDS". The limit of 86400 seconds is one day, or 86,400,000 ms, which fits the int
    // that commands keep their deadline in. The myip command has its own row, because it does have
    // a deadline without the option; the 30 named there must stay equal to kDefaultDeadlineMs,
    // 30000 ms.
    return valued(
        "timeout", "SECONDS",
        QStringLiteral("Stop %1 when it has not ended after SECONDS (a positive number, at most 86400). "
                       "Without it there is no deadline for the whole command, but a server that "
                       "sends nothing for 60 seconds, or takes more than 90 seconds over one answer, "
                       "ends its exchange.")
            .arg(what));
}

OptionRow pdf() {
    return valued("pdf", "OUT.pdf", QStringLiteral("Write the printout to this PDF file."));
}

OptionRow paper() {
    // No default is set, as the paper then depends on the locale. A name added here must also be
    // known to tarnlook-print, which ends with a usage error for a paper it cannot find.
    OptionRow row =
        withChoices(valued("paper", "NAME",
                           QStringLiteral("Paper of the printout (without it: the "
                                          "locale's paper).")),
                    {QStringLiteral("letter"), QStringLiteral("legal"), QStringLiteral("executive"),
                     QStringLiteral("a3"), QStringLiteral("a4"), QStringLiteral("a5"), QStringLiteral("b5")});
    // Ties this option to the row named "pdf", so a command that lists paper() should list pdf()
    // as well, as whois and print do.
    row.within = QStringLiteral("pdf");
    return row;
}

} // namespace

// Each entry is a command name, its option rows and its argument rows, in that order; an empty
// last list means the command takes no arguments. A new command needs an entry here and one in
// Subcommands under the same name. Choices have to match what the code accepts: the three formats
// of check are the ones RowFormatNamed knows, and a default has to be one of the choices beside
// it.
const QList<CommandOptions> &OptionTable() {
    // Nothing in the table reads another file's constants, so it is complete even when first asked
    // for while namespace-scope constants are still being initialised.
    static const QList<CommandOptions> table = {
        {QStringLiteral("whois"),
         {
             dataDir(),
             log(),
             lookupTimeout(QStringLiteral("the lookup")),
             flag("rdap", QStringLiteral("Ask the extension's RDAP service instead of port 43.")),
             flag("json", QStringLiteral("Print one JSON object: name, ascii, servers, answer, answers (each "
                                         "server's answer and error), verdict, way, error; with --rdap the "
                                         "RDAP answer's JSON as received.")),
             pdf(),
             paper(),
         },
         {
             argument("NAME", QStringLiteral("The name as typed into the name box.")),
             argument("EXTENSION", QStringLiteral("The extension chooser's item (without it: .com)."),
                      "[EXTENSION]"),
         }},
        {QStringLiteral("check"),
         {
             dataDir(),
             log(),
             lookupTimeout(QStringLiteral("the search")),
             withChoices(
                 valued("ext", "CHOICE",
                        QStringLiteral("Extension choice the NAMEs are added with, as the Domain Search "
                                       "tab's chooser offers them; an extension of the table (such as "
                                       ".de) may be chosen too.")),
                 {QStringLiteral("All"), QStringLiteral(".com and .net"),
                  QStringLiteral(".com, .net, and .org"), QStringLiteral(".com"), QStringLiteral(".net")},
                 QStringLiteral(".com and .net")),
             valued("in", "FILE.tl", QStringLiteral("Search file whose rows come first.")),
             valued("out", "FILE.tl", QStringLiteral("Write the final list to this search file.")),
             withChoices(valued("format", "FORMAT",
                                QStringLiteral("Rows as tsv (name, tab, result), csv (RFC 4180, header "
                                               "name,available,server) or json (one object per line).")),
                         {QStringLiteral("tsv"), QStringLiteral("csv"), QStringLiteral("json")},
                         QStringLiteral("tsv")),
             flag("rdap", QStringLiteral("Ask RDAP for every extension that has an RDAP service.")),
         },
         {
             argument("NAME", QStringLiteral("Names to add, as the Add button adds them."), "[NAME...]"),
         }},
        {QStringLiteral("ip"),
         {
             log(),
             lookupTimeout(QStringLiteral("the lookup")),
             flag("json",
                  QStringLiteral("Print one JSON object: query, servers, registries, answer, error.")),
         },
         {
             argument("QUERY", QStringLiteral("What to ask, as typed into the query box.")),
         }},
        {QStringLiteral("myip"),
         {
             log(),
             valued(
                 "timeout", "SECONDS",
                 QStringLiteral("Stop when the vendor web server has not answered after SECONDS (a positive "
                                "number, at most 86400; without it: 30).")),
         },
         {}},
        {QStringLiteral("update"),
         {
             dataDir(),
             valued("key", "BASE64",
                    QStringLiteral(
                        "The public key (Ed25519, base64) the downloaded files must be signed for, in "
                        "place of the VendorKey setting and the built-in key.")),
             log(),
         },
         {}},
        {QStringLiteral("print"),
         {
             requiredRow(valued("in", "FILE.tl", QStringLiteral("The search file to print."))),
             requiredRow(pdf()),
             paper(),
             flag("log", QStringLiteral("Write the status log's lines to stderr (printing writes none).")),
         },
         {}},
    };
    return table;
}

} // namespace cli
