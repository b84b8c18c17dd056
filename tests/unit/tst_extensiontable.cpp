/*
 * Checks the table of domain extensions from the raw file text to the verdict on a server's
 * answer. Most slots load a few tab-separated lines into a fresh table and then query it by exact
 * key, by last label or by longest suffix, three lookups that differ in how they treat case and
 * file order. The marker and the registered rule of an entry are then passed to the functions that
 * judge an answer, so the tests cover both the parsing of a field and its use.
 */
#include "main/lookup/AnswerJudge.h"
#include "main/lookup/ExtensionTable.h"

#include <QTemporaryDir>
#include <QTest>

class TestExtensionTable : public QObject {
    Q_OBJECT
private slots:
    void versionLine_data();
    void versionLine();
    void linesAndEntries();
    void malformedLinesAreSkippedAndReported();
    void markerTabEscape();
    void missingFileGivesEmptyTableAndError();
    void exactLookupIgnoresCase();
    void lastLabelMatch_data();
    void lastLabelMatch();
    void longestSuffixMatch_data();
    void longestSuffixMatch();
    void judge_data();
    void judge();
    void registeredRuleField();
};

void TestExtensionTable::versionLine_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("entries");
    QTest::newRow("plain number") << QByteArray("#42\r\nde\ta\tb\tc\r\n") << "42" << 1;
    QTest::newRow("blank and decimal") << QByteArray("# 7.5\r\nde\ta\tb\tc\r\n") << "7.5" << 1;
    QTest::newRow("leading blanks before #") << QByteArray("   #3\r\nde\ta\tb\tc") << "3" << 1;
    // The version is the number at the start of the text after "#"; what follows it is ignored.
    QTest::newRow("stops at non-number") << QByteArray("#12abc\r\nde\ta\tb\tc") << "12" << 1;
    // A version line without a number still counts as one: it gives "0" instead of an empty
    // version and is not reported as a problem.
    QTest::newRow("no digits gives 0") << QByteArray("#abc\r\nde\ta\tb\tc") << "0" << 1;
    // The version passes through a number and is not kept as text, which is why 2.50 comes back as
    // 2.5.
    QTest::newRow("trailing zeros dropped") << QByteArray("#2.50\r\nde\ta\tb\tc") << "2.5" << 1;
    // The version line is optional. Without "#" the first line is read as an entry, so both lines
    // count and the version stays empty.
    QTest::newRow("no version line") << QByteArray("de\ta\tb\tc\r\nuk\td\te\tf\r\n") << "" << 2;
}

void TestExtensionTable::versionLine() {
    QFETCH(QByteArray, file);
    ExtensionTable table;
    const auto result = table.LoadText(file);
    QVERIFY(result.problems.isEmpty());
    QTEST(table.DataFileVersion(), "version");
    QTEST(table.Count(), "entries");
}

void TestExtensionTable::linesAndEntries() {
    ExtensionTable table;
    // Covers the loose ends of a file: blanks before "#", an empty line between entries and a last
    // line of blanks add no entry. The first entry has a fifth field, which is kept.
    table.LoadText("  #1\r\nde\twhois.denic.de\tStatus: free\thttps://x/%{DOMAIN}\textra\r\n\r\n"
                   "co.uk\twhois.nic.uk\tNo match\thttps://y/\r\n  ");
    QCOMPARE(table.Count(), 2);
    QCOMPARE(table.Entries().at(0).Extension(), "de");
    QCOMPARE(table.Entries().at(0).Server(), "whois.denic.de");
    QCOMPARE(table.Entries().at(0).Marker(), "Status: free");
    QCOMPARE(table.Entries().at(0).RegistrationPage(), "https://x/%{DOMAIN}");
    QCOMPARE(table.Entries().at(0).fields.size(), 5);
    QCOMPARE(table.Entries().at(1).Extension(), "co.uk");
}

void TestExtensionTable::markerTabEscape() {
    ExtensionTable table;
    // In the C++ text "\\t" is a backslash and a t in the file, while "\t" is the real TAB that
    // separates fields. The marker needs the escape because a real TAB would end it.
    const auto result = table.LoadText("#1\r\nlt\twhois.domreg.lt\tStatus:\\t\\t\\tavailable\t"
                                       "https://a/\\t\r\nxx\ta\t!Registered:\\t\tb\r\n");
    QVERIFY(result.problems.isEmpty());
    QCOMPARE(table.Count(), 2);
    // Only the marker takes TABs; the other fields keep their text.
    QCOMPARE(table.Find("lt")->Marker(), QStringLiteral("Status:\t\t\tavailable"));
    QCOMPARE(table.Find("lt")->RegistrationPage(), QStringLiteral("https://a/\\t"));
    // The leading "!" is still part of the marker here; it gets its meaning only when an answer is
    // judged.
    QCOMPARE(table.Find("xx")->Marker(), QStringLiteral("!Registered:\t"));
    const QByteArray free = "Domain:\t\t\tu34jedzcq.lt\r\nStatus:\t\t\tavailable\r\n";
    // The taken answer contains the word "available" in its first line, so only a marker with its
    // label and all three TABs tells the two answers apart.
    const QByteArray taken = "% available to:\r\nDomain:\t\t\tgoogle.lt\r\nStatus:\t\t\tregistered\r\n";
    QVERIFY(AnswerSaysNotRegistered(free, table.Find("lt")->Marker()));
    QVERIFY(!AnswerSaysNotRegistered(taken, table.Find("lt")->Marker()));
}

void TestExtensionTable::malformedLinesAreSkippedAndReported() {
    ExtensionTable table;
    const auto result = table.LoadText("#1\r\nde\ta\tb\tc\r\nfr\tonly-two\r\nDE\tx\ty\tz\r\nuk\td\te\tf\r\n");
    QCOMPARE(table.Count(), 2);
    QCOMPARE(table.Find("de")->Server(), "a"); // the first line of a repeated key wins
    QCOMPARE(result.problems.size(), 2);
    QVERIFY(result.problems.at(0).contains("Line 3"));
    QVERIFY(result.problems.at(1).contains("Line 4"));
    QVERIFY(!table.Contains("fr"));
}

void TestExtensionTable::missingFileGivesEmptyTableAndError() {
    QTemporaryDir dir;
    ExtensionTable table;
    // The table is filled first, so the checks below show that a failed load empties it and does
    // not leave the old entries in place.
    table.LoadText("de\ta\tb\tc");
    const auto result = table.LoadFile(dir.filePath("domains42.tlr"));
    QVERIFY(!result.fileRead);
    QVERIFY(!result.error.isEmpty());
    QVERIFY(table.IsEmpty());
    // QCOMPARE treats a null and an empty QString as equal, so this accepts either.
    QCOMPARE(table.DataFileVersion(), QString());
}

void TestExtensionTable::exactLookupIgnoresCase() {
    ExtensionTable table;
    table.LoadText("co.uk\ta\tb\tc\r\nde\td\te\tf");
    QVERIFY(table.Find("CO.UK"));
    // The entry returned carries the extension as the file spells it, not as the caller asked for
    // it.
    QCOMPARE(table.Find("CO.UK")->Extension(), "co.uk");
    QVERIFY(table.Contains("De"));
    // An exact lookup does not look at the end of a key: "uk" is the last label of co.uk but has
    // no line of its own.
    QVERIFY(!table.Contains("uk"));
    QVERIFY(!table.Contains(""));
}

void TestExtensionTable::lastLabelMatch_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("expected"); // empty: no match
    const QByteArray coFirst = "co.uk\ta\tb\tc\r\nuk\ta\tb\tc\r\nde\ta\tb\tc";
    const QByteArray ukFirst = "uk\ta\tb\tc\r\nco.uk\ta\tb\tc";
    // The label is compared with the last label of each entry, and the first hit in file order
    // wins: "uk" finds co.uk here and uk in the row below, where the lines are swapped.
    QTest::newRow("second-level entry first") << coFirst << "uk" << "co.uk";
    QTest::newRow("one-label entry first") << ukFirst << "uk" << "uk";
    QTest::newRow("plain label") << coFirst << "de" << "de";
    // Unlike the exact lookup, this one respects case.
    QTest::newRow("case respected") << coFirst << "DE" << "";
    // The last label of co.uk is "uk", so a label that holds a dot has nothing to equal.
    QTest::newRow("label with dot never matches") << coFirst << "co.uk" << "";
    QTest::newRow("unknown") << coFirst << "fr" << "";
}

void TestExtensionTable::lastLabelMatch() {
    QFETCH(QByteArray, file);
    QFETCH(QString, label);
    QFETCH(QString, expected);
    ExtensionTable table;
    table.LoadText(file);
    const ExtensionEntry *entry = table.LastLabelMatch(label);
    // No match is a null pointer; it is turned into an empty string to compare with the empty
    // "expected" column.
    QCOMPARE(entry ? entry->Extension() : QString(), expected);
}

void TestExtensionTable::longestSuffixMatch_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // "za" stands before "org.za" in the file and also fits, so a search that stopped at the first
    // hit would fail this row.
    QTest::newRow("second-level before top") << "x.org.za" << "org.za";
    QTest::newRow("top level") << "x.za" << "za";
    // Of the endings of a.b.co.za both "co.za" and "za" are in the table, and the longer is taken
    // however many labels stand in front.
    QTest::newRow("deep name") << "a.b.co.za" << "co.za";
    QTest::newRow("case ignored") << "X.ORG.ZA" << "org.za";
    // At least one label must stand before the extension, so "za" does not match itself.
    QTest::newRow("the extension alone is no name") << "za" << "";
    QTest::newRow("unknown") << "x.fr" << "";
}

void TestExtensionTable::longestSuffixMatch() {
    QFETCH(QString, name);
    QFETCH(QString, expected);
    ExtensionTable table;
    table.LoadText("co.za\ta\tb\tc\r\nza\ta\tb\tc\r\norg.za\ta\tb\tc");
    const ExtensionEntry *entry = table.LongestSuffixMatch(name);
    QCOMPARE(entry ? entry->Extension() : QString(), expected);
}

void TestExtensionTable::judge_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<bool>("notRegistered");
    QTest::newRow("marker found") << QByteArray("Domain: x.de\nStatus: free\n") << "Status: free" << true;
    QTest::newRow("other case") << QByteArray("STATUS: FREE") << "status: free" << true;
    QTest::newRow("marker absent") << QByteArray("Status: connect") << "Status: free" << false;
    // A leading "!" turns the marker round: the text after it proves a registration, and its
    // absence reads as not registered.
    QTest::newRow("inverted, text present") << QByteArray("Status: active") << "!Status: active" << false;
    QTest::newRow("inverted, text absent") << QByteArray("nothing here") << "!Status: active" << true;
    // An entry without a proven marker: its answers are shown, none reads free.
    QTest::newRow("empty marker: never free") << QByteArray("anything") << "" << false;
    // An empty text is found in any answer, so a marker that holds none needs a rule of its own.
    // Without one, an entry with an empty marker would report taken names as free.
    QTest::newRow("lone !: never free") << QByteArray("anything") << "!" << false;
    // The answer holds the single byte E3, which is not valid UTF-8. It matches the capital letter
    // C3 of the marker only if both are read byte for byte as Latin-1 and case is ignored there
    // too.
    QTest::newRow("8-bit bytes compare as bytes") << QByteArray("n\xe3o encontrado") << "N\u00c3O encontrado" << true;
}

void TestExtensionTable::judge() {
    QFETCH(QByteArray, answer);
    QFETCH(QString, marker);
    QTEST(AnswerSaysNotRegistered(answer, marker), "notRegistered");
}

// Field 5 is the registered rule, its backslash-t a TAB as in a marker; a line
// without it, or with it empty, gets the shared rule.
void TestExtensionTable::registeredRuleField() {
    ExtensionTable table;
    const auto loaded =
        table.LoadText("#6\r\n"
                       "tn\twhois.ati.tn\tNO OBJECT\thttp://a.tn/\t\tRegistrar\\t:|Acivated\r\n"
                       "de\twhois.denic.de\tStatus: free\thttp://a.de/\r\n"
                       "at\twhois.nic.at\t\thttp://a.at/\thttps://rdap.nic.at/\t\r\n");
    QVERIFY(loaded.problems.isEmpty());
    QCOMPARE(table.Find("tn")->RegisteredRule(), QStringLiteral("Registrar\t:|Acivated"));
    // A rule holds several texts separated by "|", and the TAB escape is already resolved when it
    // is split.
    QCOMPARE(RegisteredRuleTexts(table.Find("tn")->RegisteredRule()),
             (QStringList{QStringLiteral("Registrar\t:"), QStringLiteral("Acivated")}));
    QCOMPARE(table.Find("tn")->RdapBase(), QString());
    QCOMPARE(table.Find("de")->RegisteredRule(), SharedRegisteredRule());
    QCOMPARE(table.Find("at")->RegisteredRule(), SharedRegisteredRule());
    QCOMPARE(table.Find("at")->RdapBase(), QStringLiteral("https://rdap.nic.at/"));
    // An RDAP base does not replace the WHOIS server: this entry has both.
    QVERIFY(table.Find("at")->HasWhoisServer());
    // The rule's TAB must be in the answer as a TAB. With a blank in its place, as in the next
    // check, the first text is not found, and the second one is not in the answer either.
    QVERIFY(AnswerShowsRegistered("Registrar\t: 3S Global Net\r\n", table.Find("tn")->RegisteredRule()));
    QVERIFY(!AnswerShowsRegistered("Registrar : 3S Global Net\r\n", table.Find("tn")->RegisteredRule()));
}

// This main sets up a QCoreApplication and no GUI, so the test runs without a display.
QTEST_GUILESS_MAIN(TestExtensionTable)
#include "tst_extensiontable.moc"
