#pragma once

#include <QString>
#include <QList>
#include <QStringList>

#include <optional>

// Output other programs read: the check command's rows as CSV (RFC 4180) or JSON
// lines, and the whois and ip commands' results as one JSON object.
namespace cli {

enum class RowFormat { Tsv, Csv, Json };

// "tsv", "csv" or "json"; none for any other text.
std::optional<RowFormat> RowFormatNamed(const QString &name);

// One row of the check command as the machine formats give it.
struct CheckRowOutput {
    QString name;      // as written in the list
    QString available; // the row's result text: "Yes", "No", "Invalid", "Error", "" or a loaded text
    QString server;    // the WHOIS server asked; empty when nothing was sent
    QString error;     // why there is no verdict; empty for a verdict
};

// Why an "Invalid" row has no verdict, when the row gives no reason of its own.
inline QString InvalidRowReason() {
    return QStringLiteral("invalid: not a domain name that can be asked (a name, a dot and an extension "
                          "of the table), so it was not sent.");
}

// The line that comes before the rows ("name,available,server" for CSV), or empty.
QString CheckHeader(RowFormat format);
// One row, with its line end (CR LF for CSV, LF otherwise). TSV is the name, a tab
// and the result text, each a TsvField.
QString CheckRowLine(RowFormat format, const CheckRowOutput &row);

// A TSV field: a tab, CR and LF written as "\t", "\r" and "\n" and a backslash as
// "\\", so that a field never splits its row or adds one.
QString TsvField(const QString &text);

// A CSV field: quoted when it holds a comma, a double quote or a line break, a
// double quote doubled inside.
QString CsvField(const QString &text);
// A JSON string literal, quotes included.
QString JsonString(const QString &text);

// The whois and ip commands' --json object (one line): the name or query, the
// servers asked in order, the answer text (whois: also each server's own answer and
// failure under "answers"), the verdict when there is one ("registered"
// or "not registered") and the way it came ("port 43" or "RDAP"; both omitted for the
// ip command), and the message that ended the command, if any.
// One server the whois command asked: its answer as text, and what it did when it
// gave none (empty: it answered).
struct ServerOutput {
    QString server;
    QString answer;
    QString error; // empty: null
};

struct LookupOutput {
    QString nameKey; // "name" or "query"
    QString name;
    QString asciiName; // whois: the ASCII form sent; empty to omit
    QStringList servers;
    QStringList registries; // ip: the registries asked, in order; empty to omit
    QString answer;
    // whois: "answers", one entry per server asked, in order; omitted for the ip command.
    bool withAnswers = false;
    QList<ServerOutput> answers;
    bool withVerdict = false;
    QString verdict; // empty: null
    QString way;     // which way the verdict came: "port 43" or "RDAP"; empty: null
    QString error;   // empty: null
};
QString LookupJson(const LookupOutput &output);

} // namespace cli
