/*
 * Checks the text form of a search list in both directions and then on disk. A record is a name
 * line and an availability line, and an empty line parts it from the next record.
 * SearchFile::Text() turns a model into that text and Parse() turns bytes into rows, while Write()
 * and Read() do the same with a file and report failures as a message. The row() helper builds the
 * input, and describe() flattens parsed rows into strings that a data table can hold.
 */
#include "main/batch/SearchFile.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// hasSubItems is passed apart from the text because an empty availability and a missing one are
// different rows here.
SearchRow row(const QString &text, const QString &available, bool hasSubItems) {
    SearchRow r;
    r.text = text;
    r.available = available;
    r.hasSubItems = hasSubItems;
    return r;
}

using Rows = QList<SearchRow>;

QStringList describe(const Rows &rows) {
    QStringList out;
    for (const SearchRow &r : rows)
        out.append(r.text + QLatin1Char('|') + (r.hasSubItems ? r.available : QStringLiteral("<none>")));
    return out;
}

} // namespace

class TestSearchFile : public QObject {
    Q_OBJECT
private slots:
    void written_data();
    void written();
    void read_data();
    void read();
    void roundTripKeepsNamesAndResults();
    void filesOnDisk();
    void limits_data();
    void limits();
};

void TestSearchFile::written_data() {
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QByteArray>("text");
    // The empty line stands between records only: nothing follows the line end of the last "No".
    QTest::newRow("two judged rows") << Rows{row("example.com", "Yes", true), row("example.net", "No", true)}
                                     << QByteArray("example.com\r\nYes\r\n\r\nexample.net\r\nNo\r\n");
    QTest::newRow("empty list writes nothing") << Rows{} << QByteArray();
    // A row without a result is its name alone, so the next record stays whole.
    QTest::newRow("unsearched row") << Rows{row("a.com", "", true), row("b.com", "Yes", true)}
                                    << QByteArray("a.com\r\n\r\nb.com\r\nYes\r\n");
    // Without sub items the name still ends its line, the same text as for an empty availability.
    QTest::newRow("loaded row without availability")
        << Rows{row("a.com", "", false)} << QByteArray("a.com\r\n");
    // The name goes out as plain UTF-8 bytes, with no byte-order mark before it.
    QTest::newRow("non-ASCII name as UTF-8")
        << Rows{row(QString::fromUtf8("m\xC3\xBCnchen.de"), "Invalid", true)}
        << QByteArray("m\xC3\xBCnchen.de\r\nInvalid\r\n");
}

void TestSearchFile::written() {
    QFETCH(Rows, rows);
    SearchListModel model;
    // Passing true keeps the rows in the given order, so the expected text does not depend on the
    // model's sort.
    model.AddRows(rows, true);
    QTEST(SearchFile::Text(model), "text");
}

void TestSearchFile::read_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("two records") << QByteArray("example.com\r\nYes\r\n\r\nexample.net\r\nNo\r\n")
                                 << QStringList{"example.com|Yes", "example.net|No"};
    // The leading blanks must not become part of the name, nor the trailing ones a further record.
    QTest::newRow("blanks around the file") << QByteArray("   a.com\r\nNo\r\n   ") << QStringList{"a.com|No"};
    // As older files wrote an unsearched row: the next record starts with a line break.
    QTest::newRow("record begins with a line break")
        << QByteArray("a.com\r\n\r\n\r\nb.com\r\nYes\r\n") << QStringList{"a.com|<none>", "b.com|<none>"};
    QTest::newRow("name only") << QByteArray("a.com") << QStringList{"a.com|<none>"};
    // The line end opens a second, empty line, so the row has an availability and it is empty;
    // without the line end, as in the row above, it has none.
    QTest::newRow("name and empty line") << QByteArray("a.com\r\n") << QStringList{"a.com|"};
    QTest::newRow("further lines ignored")
        << QByteArray("a.com\r\nNo\r\nextra\r\n") << QStringList{"a.com|No"};
    // Any text is accepted as availability, not just the words a search writes.
    QTest::newRow("availability kept as written")
        << QByteArray("a.com\r\nmaybe later") << QStringList{"a.com|maybe later"};
    // Bare LF line ends, as Linux tools write text, read as CR LF ones.
    QTest::newRow("bare LF") << QByteArray("a.com\nYes\n\nb.com\nNo\n")
                             << QStringList{"a.com|Yes", "b.com|No"};
    QTest::newRow("bare LF, record begins with a line break")
        << QByteArray("a.com\n\n\nb.com\nYes\n") << QStringList{"a.com|<none>", "b.com|<none>"};
    // The two line feeds after a.com are the separator, which leaves it a name alone. The one
    // after b.com is its own line end and so gives it an empty availability.
    QTest::newRow("bare LF, name only")
        << QByteArray("a.com\n\nb.com\n") << QStringList{"a.com|<none>", "b.com|"};
    // One CR LF makes it a CR LF file: its bare LFs stay inside the names.
    QTest::newRow("mixed: CR LF file with a stray LF")
        << QByteArray("a.com\r\nYes\r\n\r\nb\n.com\r\nNo") << QStringList{"a.com|Yes", "b\n.com|No"};
    // Four line ends make two separators with nothing before them: both empty records are dropped
    // and a.com is the first row.
    QTest::newRow("empty records skipped")
        << QByteArray("\r\n\r\n\r\n\r\na.com\r\nNo") << QStringList{"a.com|No"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    // A lone FC byte is not valid UTF-8, yet the name must still read as "ü" instead of being
    // lost.
    QTest::newRow("8-bit name") << QByteArray("m\xFCnchen.de\r\nYes")
                                << QStringList{QString::fromUtf8("m\xC3\xBCnchen.de|Yes")};
}

void TestSearchFile::read() {
    QFETCH(QByteArray, file);
    const Rows rows = SearchFile::Parse(file);
    QTEST(describe(rows), "rows");
    for (const SearchRow &r : rows) {
        // The file holds neither an add index nor a tag, so parsed rows must come back with both
        // empty.
        QVERIFY(r.addIndex.isEmpty());
        QVERIFY(r.tag.isEmpty());
    }
}

void TestSearchFile::roundTripKeepsNamesAndResults() {
    SearchListModel model;
    model.AddRows({row("a.com", "Yes", true), row("b.com", "", true), row("c.de", "No", true),
                   row("d.pt", "", false), row("e.zz", "Invalid", true)},
                  true);
    // b.com goes in with an empty availability but is written as its name and an empty line, so it
    // comes back as a name alone. describe() would report that difference; the texts are therefore
    // compared directly.
    const Rows back = SearchFile::Parse(SearchFile::Text(model));
    QStringList got;
    for (const SearchRow &r : back)
        got.append(r.text + QLatin1Char('|') + r.available);
    QCOMPARE(got, (QStringList{"a.com|Yes", "b.com|", "c.de|No", "d.pt|", "e.zz|Invalid"}));
}

void TestSearchFile::limits_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("size"); // > 0: a sparse file of this size instead
    QTest::addColumn<QString>("error"); // empty: read
    // Exactly the limit, which must still be read. The line end does not count towards it, as the
    // CR LF row shows.
    const QByteArray longest(SearchFile::MaxLineBytes, 'a');
    QTest::newRow("longest line, CR LF") << "x.com\r\n" + longest + "\r\n" << qint64(0) << QString();
    QTest::newRow("longest line, last without a line end") << "x.com\n" + longest << qint64(0) << QString();
    // Parse() ignores a third line, but its length still counts. Lines are numbered from 1 in the
    // message.
    QTest::newRow("one byte longer") << "x.com\r\nYes\r\n" + longest + "a\r\n" << qint64(0)
                                     << "Line 3 of the file is longer than 64 KiB.";
    QTest::newRow("one long line without a line end") << QByteArray(1024 * 1024, 'n') << qint64(0)
                                                      << "Line 1 of the file is longer than 64 KiB.";
    // The zero bytes of the sparse file hold no line end, so the line limit is broken too; the
    // expected message shows that the size is judged first.
    QTest::newRow("just over the size") << QByteArray() << SearchFile::MaxFileBytes + 1
                                        << "The file is larger than 64 MiB.";
}

void TestSearchFile::limits() {
    QFETCH(QByteArray, text);
    QFETCH(qint64, size);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("list.tl")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    if (size > 0)
        QVERIFY(file.resize(size));
    // Closing flushes what QFile still buffers; without it Read() could meet a shorter file.
    file.close();
    Rows rows;
    QString reason;
    QCOMPARE(SearchFile::Read(file.fileName(), &rows, &reason), error.isEmpty());
    QCOMPARE(reason, error);
    // A failed read hands over no rows, not even the good records before the bad line, such as
    // x.com in "one byte longer".
    QCOMPARE(rows.isEmpty(), !error.isEmpty());
}

void TestSearchFile::filesOnDisk() {
    QTemporaryDir dir;
    SearchListModel model;
    model.AddRows({row("a.com", "Yes", true)}, true);
    const QString path = dir.filePath(QStringLiteral("list.tl"));
    QString error;
    QVERIFY(SearchFile::Write(path, model, &error));
    Rows rows;
    QVERIFY(SearchFile::Read(path, &rows, &error));
    QCOMPARE(describe(rows), QStringList{"a.com|Yes"});

    QVERIFY(!SearchFile::Read(dir.filePath(QStringLiteral("missing.tl")), &rows, &error));
    QVERIFY(!error.isEmpty());
    // Cleared so that the message of the failed read cannot pass for one from the failed write.
    error.clear();
    // Write() does not create missing folders; it fails and says so.
    QVERIFY(!SearchFile::Write(dir.filePath(QStringLiteral("no/such/folder/list.tl")), model, &error));
    QVERIFY(!error.isEmpty());
}

// Supplies main() with a QCoreApplication, which is enough here since only bytes, rows and files
// are handled.
QTEST_GUILESS_MAIN(TestSearchFile)
#include "tst_searchfile.moc"
