/*
 * Turns command results into text that other programs parse: check rows as TSV, CSV or JSON lines,
 * and a lookup as one JSON object. Each format has its own escaping function, and the row and
 * object builders pass free text through it before adding separators. For CSV and JSON the row's
 * result text is first reduced to a fixed set of values, while TSV keeps the text as it stands.
 * The functions share no changing state, so rows can be formatted in any order.
 */
#include "cli/MachineOutput.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace cli {

namespace {

// The null is a bare JSON literal without quotes, so a reader can tell "nothing to report" from a
// text.
QString jsonStringOrNull(const QString &text) {
    return text.isEmpty() ? QStringLiteral("null") : JsonString(text);
}

// An empty list gives [], not null, so readers can loop over it without a special case.
QString jsonArray(const QStringList &items) {
    QStringList literals;
    for (const QString &item : items)
        literals.append(JsonString(item));
    return QLatin1Char('[') + literals.join(QLatin1Char(',')) + QLatin1Char(']');
}

// The four values a machine reads: a verdict, "invalid", or "error" for anything
// else (no verdict, a row the run never reached, a text loaded from a file).
QString availableValue(const QString &available) {
    if (available == QLatin1String("Yes"))
        return QStringLiteral("yes");
    if (available == QLatin1String("No"))
        return QStringLiteral("no");
    if (available == QLatin1String("Invalid"))
        return QStringLiteral("invalid");
    return QStringLiteral("error");
}

// The row's own reason comes first, whatever its result. Without one, "Yes" and "No" give an empty
// text (null in JSON), "Invalid" gives the shared reason, and a result such as "Error" gives "no
// verdict: Error".
QString errorValue(const CheckRowOutput &row) {
    if (!row.error.isEmpty())
        return row.error;
    // An invalid row was never asked; without a reason of its own it gets the one
    // every invalid row shares.
    if (availableValue(row.available) == QLatin1String("invalid"))
        return InvalidRowReason();
    if (availableValue(row.available) != QLatin1String("error"))
        return QString();
    // An empty result is handled apart, since the general text below would end in a bare colon.
    if (row.available.isEmpty())
        return QStringLiteral("not searched: the search ended first");
    return QStringLiteral("no verdict: ") + row.available;
}

} // namespace

// The match is exact and case-sensitive: "csv" is found, "CSV" gives none.
std::optional<RowFormat> RowFormatNamed(const QString &name) {
    if (name == QLatin1String("tsv"))
        return RowFormat::Tsv;
    if (name == QLatin1String("csv"))
        return RowFormat::Csv;
    if (name == QLatin1String("json"))
        return RowFormat::Json;
    return std::nullopt;
}

QString CsvField(const QString &text) {
    // One of these characters is enough to quote the whole field. For example, a"b,c becomes
    // "a""b,c", while plain text is returned unchanged.
    static const QString special = QStringLiteral(",\"\r\n");
    bool quote = false;
    for (const QChar c : text)
        quote = quote || special.contains(c);
    if (!quote)
        return text;
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString TsvField(const QString &text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        // Escaping in a single pass keeps the backslashes it adds from being escaped again. A tab
        // becomes \t, while a backslash followed by the letter t becomes \\t, so the two stay
        // distinct.
        switch (c.unicode()) {
        case '\\':
            escaped += QStringLiteral("\\\\");
            break;
        case '\t':
            escaped += QStringLiteral("\\t");
            break;
        case '\r':
            escaped += QStringLiteral("\\r");
            break;
        case '\n':
            escaped += QStringLiteral("\\n");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QString JsonString(const QString &text) {
    // QJsonDocument takes an array or object at the top, not a bare string, so the text is wrapped
    // in an array and the brackets are cut off: ["ab"] is 6 bytes, and the 4 from index 1 are "ab"
    // with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString CheckHeader(RowFormat format) {
    return format == RowFormat::Csv ? QStringLiteral("name,available,server\r\n") : QString();
}

QString CheckRowLine(RowFormat format, const CheckRowOutput &row) {
    switch (format) {
    case RowFormat::Tsv:
        return TsvField(row.name) + QLatin1Char('\t') + TsvField(row.available) + QLatin1Char('\n');
    case RowFormat::Csv:
        // CSV has no column for the error, so a reason in row.error does not reach this format.
        return CsvField(row.name) + QLatin1Char(',') + CsvField(availableValue(row.available)) +
               QLatin1Char(',') + CsvField(row.server) + QStringLiteral("\r\n");
    case RowFormat::Json:
        // One arg call with all four values fills the places in a single pass, so a "%2" inside a
        // name is not taken for a place marker.
        return QStringLiteral("{\"name\":%1,\"available\":%2,\"server\":%3,\"error\":%4}\n")
            .arg(JsonString(row.name), JsonString(availableValue(row.available)),
                 jsonStringOrNull(row.server), jsonStringOrNull(errorValue(row)));
    }
    return QString();
}

// The object is put together by hand to keep the keys in this order; a QJsonObject would sort
// them.
QString LookupJson(const LookupOutput &output) {
    QString json = QLatin1Char('{') + JsonString(output.nameKey) + QLatin1Char(':') + JsonString(output.name);
    if (!output.asciiName.isEmpty())
        json += QStringLiteral(",\"ascii\":") + JsonString(output.asciiName);
    json += QStringLiteral(",\"servers\":") + jsonArray(output.servers);
    if (!output.registries.isEmpty())
        json += QStringLiteral(",\"registries\":") + jsonArray(output.registries);
    json += QStringLiteral(",\"answer\":") + JsonString(output.answer);
    // The flag, not the list, decides whether the key appears, so a lookup that asked no server
    // still gives "answers":[].
    if (output.withAnswers) {
        QStringList entries;
        for (const ServerOutput &asked : output.answers)
            entries.append(QStringLiteral("{\"server\":%1,\"answer\":%2,\"error\":%3}")
                               .arg(JsonString(asked.server), JsonString(asked.answer),
                                    jsonStringOrNull(asked.error)));
        json += QStringLiteral(",\"answers\":[") + entries.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    // With the flag set and no verdict found, both keys are still present, as null.
    if (output.withVerdict) {
        json += QStringLiteral(",\"verdict\":") + jsonStringOrNull(output.verdict);
        json += QStringLiteral(",\"way\":") + jsonStringOrNull(output.way);
    }
    json += QStringLiteral(",\"error\":") + jsonStringOrNull(output.error) + QStringLiteral("}\n");
    return json;
}

} // namespace cli
