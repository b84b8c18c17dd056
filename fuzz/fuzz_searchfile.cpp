// The search file reader: any bytes give rows whose names and availability hold no
// CR LF (the separators), and rows that carry "Yes" or "No" survive writing and
// reading back unchanged in name and availability.

#include "FuzzSupport.h"

#include "main/batch/SearchFile.h"
#include "main/batch/SearchListModel.h"

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

// A row the file format can carry back unchanged: a name without the line end that
// separates parts; the first name also without the blanks and byte order mark that
// reading drops at the start of a file.
bool CarriedUnchanged(const QString &name, bool first) {
    if (name.isEmpty() || name.contains(kLineEnd))
        return false;
    return !first || (!name.startsWith(QLatin1Char(' ')) && !name.startsWith(QChar(0xFEFF)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes = fuzz::Bytes(data, size);
    const QList<SearchRow> rows = SearchFile::Parse(bytes);
    for (const SearchRow &row : rows) {
        FUZZ_CHECK(!row.text.contains(kLineEnd));
        FUZZ_CHECK(!row.available.contains(kLineEnd));
        FUZZ_CHECK(row.addIndex.isEmpty() && row.tag.isEmpty());
        FUZZ_CHECK(row.hasSubItems || row.available.isEmpty());
    }
    // The import adds the rows to a list sorted by name, as the window's list is.
    SearchListModel imported;
    imported.SetSort(SearchListModel::SortByName, SearchListModel::Ascending);
    FUZZ_CHECK(imported.AddRows(rows, false).size() == rows.size());
    FUZZ_CHECK(imported.Count() == rows.size());

    // The rows read, as a searched list: each with a verdict picked by the input.
    QList<SearchRow> searched;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!CarriedUnchanged(rows.at(i).text, searched.isEmpty()))
            continue;
        SearchRow row;
        row.text = rows.at(i).text;
        row.available = (data[std::size_t(i) % size] & 1) ? QStringLiteral("Yes") : QStringLiteral("No");
        row.hasSubItems = true;
        searched.append(row);
    }
    SearchListModel model;
    model.AddRows(searched, true);
    const QList<SearchRow> reread = SearchFile::Parse(SearchFile::Text(model));
    FUZZ_CHECK(reread.size() == searched.size());
    for (qsizetype i = 0; i < reread.size(); ++i) {
        FUZZ_CHECK(reread.at(i).text == searched.at(i).text);
        FUZZ_CHECK(reread.at(i).available == searched.at(i).available);
    }
    return 0;
}
