// The extension table loader: any bytes load; every entry kept has its four fields
// and is found again by its extension; no line gives both an entry and a problem; the
// lookups by name and the version reading run over whatever was loaded.

#include "FuzzSupport.h"

#include "main/lookup/ExtensionTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes = fuzz::Bytes(data, size);
    ExtensionTable table;
    const ExtensionTable::LoadResult result = table.LoadText(bytes);
    FUZZ_CHECK(result.fileRead && result.error.isEmpty());
    FUZZ_CHECK(table.Count() + result.problems.size() <= bytes.count('\n') + 1);

    // The lookups by name walk the whole table: try them on the first entries only,
    // so that the shipped table as input stays fast.
    constexpr qsizetype kEntriesLookedUp = 32;
    for (qsizetype i = 0; i < table.Count(); ++i) {
        const ExtensionEntry &entry = table.Entries().at(i);
        FUZZ_CHECK(entry.fields.size() >= 4);
        const ExtensionEntry *found = table.Find(entry.Extension());
        FUZZ_CHECK(found != nullptr && found->Extension().toLower() == entry.Extension().toLower());
        if (i >= kEntriesLookedUp)
            continue;
        // A name under the extension finds an entry whose extension it ends with.
        const QString name = QStringLiteral("example.") + entry.Extension();
        if (const ExtensionEntry *suffix = table.LongestSuffixMatch(name))
            FUZZ_CHECK(name.toLower().endsWith(QLatin1Char('.') + suffix->Extension().toLower()));
        if (const ExtensionEntry *label = table.LastLabelMatch(entry.Extension()))
            FUZZ_CHECK(label->Extension().endsWith(entry.Extension()));
    }

    // The input's first line as a name typed by the user.
    const QString typed = QString::fromLatin1(fuzz::SplitFirstLine(bytes).firstLine);
    (void)table.LongestSuffixMatch(typed);
    (void)table.LastLabelMatch(typed);
    (void)table.Find(typed);
    FUZZ_CHECK(!ExtensionTable::ReadVersion(typed).isEmpty());
    return 0;
}
