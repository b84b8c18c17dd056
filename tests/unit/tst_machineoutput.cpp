/*
 * Checks the line that CheckRowLine writes for one result row, as TSV and as JSON. The TSV test
 * compares the exact text, then splits it and undoes the escapes with unescapeTsv to show that
 * both fields come back unchanged. The JSON test looks only at the closing error value.
 */
#include "cli/MachineOutput.h"

#include <QTest>

using namespace cli;

// The check command's rows as other programs read them: a name can never split its
// row or forge another, whatever it holds.
class TestMachineOutput : public QObject {
    Q_OBJECT
private slots:
    void tsvRow_data();
    void tsvRow();
    void jsonRowError_data();
    void jsonRowError();
};

namespace {

// Reads a TSV field back: the inverse of TsvField.
QString unescapeTsv(const QString &field) {
    // A single pass reads each backslash together with the character after it, so an escaped
    // backslash followed by n stays a backslash and an n. Replacing one kind of escape at a time
    // could take that for a line break. A lone backslash at the end is kept.
    QString text;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field.at(i) != QLatin1Char('\\') || i + 1 == field.size()) {
            text += field.at(i);
            continue;
        }
        const QChar next = field.at(++i);
        text += next == u't' ? QChar(u'\t') : next == u'r' ? QChar(u'\r') : next == u'n' ? QChar(u'\n') : next;
    }
    return text;
}

} // namespace

void TestMachineOutput::tsvRow_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("available");
    QTest::addColumn<QString>("line");
    QTest::newRow("plain") << "example.com" << "Yes" << "example.com\tYes\n";
    QTest::newRow("bare LF forging a row") << "evil.test\nexample.com\tYes" << "Invalid"
                                           << "evil.test\\nexample.com\\tYes\tInvalid\n";
    QTest::newRow("CR LF") << "a\r\nb" << "Invalid" << "a\\r\\nb\tInvalid\n";
    QTest::newRow("backslash stays readable") << "a\\nb" << "Invalid" << "a\\\\nb\tInvalid\n";
    QTest::newRow("loaded result text with a tab") << "x.de" << "No\tmore" << "x.de\tNo\\tmore\n";
}

void TestMachineOutput::tsvRow() {
    QFETCH(QString, name);
    QFETCH(QString, available);
    QFETCH(QString, line);
    // The last two members stay empty, as a TSV row carries only the name and the verdict.
    const QString got = CheckRowLine(RowFormat::Tsv, {name, available, QString(), QString()});
    QCOMPARE(got, line);
    // One row of two fields, which read back as what was written.
    QCOMPARE(got.count(QLatin1Char('\n')), 1);
    QVERIFY(!got.contains(QLatin1Char('\r')));
    // The split comes before unescaping, while a raw tab can only be a separator. A wrong field
    // count stops the test before at(1) is reached.
    const QStringList fields = got.chopped(1).split(QLatin1Char('\t'));
    QCOMPARE(fields.size(), 2);
    QCOMPARE(unescapeTsv(fields.at(0)), name);
    QCOMPARE(unescapeTsv(fields.at(1)), available);
}

// Every row without a verdict says why in its "error"; a verdict has none.
void TestMachineOutput::jsonRowError_data() {
    QTest::addColumn<QString>("available");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("error"); // the JSON value
    // Taken from the code under test, so a new wording needs no change here. JsonString's result
    // is the whole JSON value, quotes included.
    const QString invalid = JsonString(InvalidRowReason());
    QTest::newRow("verdict") << "Yes"
                             << ""
                             << "null";
    QTest::newRow("invalid without a reason") << "Invalid"
                                              << "" << invalid;
    QTest::newRow("invalid with its reason") << "Invalid"
                                             << "no server for .zz"
                                             << "\"no server for .zz\"";
    QTest::newRow("error") << "Error"
                           << "The server reset the connection."
                           << "\"The server reset the connection.\"";
    // An empty verdict gets a reason of its own, not the one for invalid names.
    QTest::newRow("never reached") << ""
                                   << ""
                                   << "\"not searched: the search ended first\"";
}

void TestMachineOutput::jsonRowError() {
    QFETCH(QString, available);
    QFETCH(QString, reason);
    QFETCH(QString, error);
    const QString line =
        CheckRowLine(RowFormat::Json, {QStringLiteral("x.com"), available, QString(), reason});
    // The error is the object's last member, so the end of the line is enough to check it. On
    // failure the whole line is printed.
    QVERIFY2(line.endsWith(QStringLiteral(",\"error\":%1}\n").arg(error)), qPrintable(line));
    QVERIFY(InvalidRowReason().endsWith(QLatin1Char('.')));
}

QTEST_GUILESS_MAIN(TestMachineOutput)
#include "tst_machineoutput.moc"
