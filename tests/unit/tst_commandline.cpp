/*
 * Checks how the text of a command line is sorted into a search file to import, a domain lookup,
 * an address lookup or nothing, and tests two helpers by themselves: the check for a numeric
 * address and the search in a list of entries. Each table row gives an input and its expected
 * result, and the slot of the same name reads the row. The dispatch slot builds a small extension
 * table first and derives the chooser items from it, because the split of a host into name and
 * extension depends on both.
 */
#include "main/lookup/ExtensionChoosers.h"
#include "main/lookup/ExtensionTable.h"
#include "main/window/CommandLine.h"
#include "main/common/InCombo.h"

#include <QTest>

using Kind = CommandLineAction::Kind;
// QtTest keeps row values as QVariant, so addColumn<Kind> and QFETCH need this declaration. It has
// to stand at global scope, ahead of their use.
Q_DECLARE_METATYPE(CommandLineAction::Kind)

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void dispatch_data();
    void dispatch();
    void addressTest_data();
    void addressTest();
    void inCombo_data();
    void inCombo();
};

void TestCommandLine::dispatch_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("text");      // the box's text, or the search file's path
    QTest::addColumn<QString>("extension"); // chooser item; empty keeps the choice

    QTest::newRow("empty") << "" << Kind::None << "" << "";
    QTest::newRow("search file") << "file:\\\\/home/u/list.tl" << Kind::ImportSearch << "/home/u/list.tl" << "";
    // Only this backslash form depends on case; the URL form below accepts its scheme in capitals.
    QTest::newRow("search file prefix is case-sensitive")
        << "FILE:\\\\x.tl" << Kind::None << "" << "";
    // A URL is percent-decoded, so my%20list.tl becomes "my list.tl". The plain path further down
    // has nothing to decode and comes back as given.
    QTest::newRow("search file as the desktop's URL")
        << "file:///home/u/my%20list.tl" << Kind::ImportSearch << "/home/u/my list.tl" << "";
    QTest::newRow("search file URL scheme in capitals")
        << "FILE:///tmp/x.tl" << Kind::ImportSearch << "/tmp/x.tl" << "";
    QTest::newRow("search file as an absolute path")
        << "/home/u/my list.tl" << Kind::ImportSearch << "/home/u/my list.tl" << "";
    QTest::newRow("file URL of another machine is nothing")
        << "file://www.example.com/x.tl" << Kind::None << "" << "";
    QTest::newRow("file: without a path is nothing") << "file:" << Kind::None << "" << "";
    QTest::newRow("page address with www and path")
        << "https://www.example.com/page" << Kind::DomainLookup << "example" << ".com";
    QTest::newRow("scheme found without regard to case")
        << "HTTP://www.example.net/" << Kind::DomainLookup << "example" << ".net";
    QTest::newRow("address host") << "http://192.0.2.7/" << Kind::IpLookup << "192.0.2.7" << "";
    QTest::newRow("bare address") << "192.0.2.7" << Kind::IpLookup << "192.0.2.7" << "";
    // A port is not stripped from the host: the whole text leads to no action, though the same
    // host without a port would be looked up.
    QTest::newRow("host with port") << "http://www.example.com:8080/" << Kind::None << "" << "";
    // Failing the address check does not end the dispatch. The text goes on as a host name, and
    // since "04" is no known extension the whole of it is looked up with the chooser left alone.
    QTest::newRow("leading zero is no address") << "1.2.3.04" << Kind::DomainLookup << "1.2.3.04" << "";
    // Both co.uk and uk are in the table of this test, and the longer one wins: the name is
    // "example", not "co".
    QTest::newRow("two-label extension") << "www.example.co.uk" << Kind::DomainLookup << "example" << ".co.uk";
    // The extension comes back in the lower case of the known entry, while the name keeps the case
    // it was typed in.
    QTest::newRow("two-label extension any case")
        << "http://WWW.EXAMPLE.CO.UK/x" << Kind::DomainLookup << "EXAMPLE" << ".co.uk";
    QTest::newRow("table extension") << "www.example.de" << Kind::DomainLookup << "example" << ".de";
    QTest::newRow("unknown extension gives whole host")
        << "http://www.example.zz/" << Kind::DomainLookup << "www.example.zz" << "";
    // The table text loaded below has no com line, so this match can come only from the chooser
    // items.
    QTest::newRow("COM in capitals goes by the chooser")
        << "example.COM" << Kind::DomainLookup << "example" << ".com";
    // Only the label right before the extension is kept: a.b.example.org loses "a.b" and leaves
    // "example".
    QTest::newRow("deep name drops its front labels")
        << "a.b.example.org" << Kind::DomainLookup << "example" << ".org";
    QTest::newRow("single label") << "localhost" << Kind::None << "" << "";
    // An extension needs a label in front of it; co.uk must not be split into the name "co" and
    // the extension ".uk".
    QTest::newRow("extension alone") << "co.uk" << Kind::None << "" << "";
    QTest::newRow("empty last label") << "example." << Kind::None << "" << "";
    QTest::newRow("no host after scheme") << "http:///x" << Kind::None << "" << "";
}

void TestCommandLine::dispatch() {
    QFETCH(QString, commandLine);
    QFETCH(Kind, kind);
    QFETCH(QString, text);
    QFETCH(QString, extension);
    ExtensionTable table;
    table.LoadText("#1\r\nco.uk\ta\tb\tc\r\nuk\ta\tb\tc\r\nde\ta\tb\tc\r\norg\ta\tb\tc\r\n");
    const CommandLineAction action =
        ParseCommandLine(commandLine, table, ExtensionChoosers::Combo2Items(table));
    QCOMPARE(action.kind, kind);
    // The "text" column serves two fields: the path for an import and the box's text for the other
    // kinds.
    QCOMPARE(kind == Kind::ImportSearch ? action.path : action.text, text);
    QCOMPARE(action.extension, extension);
}

void TestCommandLine::addressTest_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("address");
    QTest::newRow("documentation address") << "192.0.2.7" << true;
    QTest::newRow("zeros") << "0.0.0.0" << true;
    // The check looks at the form of the four labels and not at their range, so 999 passes.
    QTest::newRow("values past 255 still read as numbers") << "999.1.1.1" << true;
    QTest::newRow("leading zero") << "1.2.3.04" << false;
    QTest::newRow("three labels") << "1.2.3" << false;
    QTest::newRow("five labels") << "1.2.3.4.5" << false;
    QTest::newRow("empty label") << "1..3.4" << false;
    QTest::newRow("letters") << "1.2.3.a" << false;
    // A lenient number parser could accept a blank or a plus sign, so this row and the next demand
    // digits alone.
    QTest::newRow("blank") << "1.2.3. 4" << false;
    QTest::newRow("plus sign") << "1.2.3.+4" << false;
}

void TestCommandLine::addressTest() {
    QFETCH(QString, host);
    QTEST(IsAddressHost(host), "address");
}

void TestCommandLine::inCombo_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<int>("position");
    QTest::newRow("other case found") << "Example.COM" << false << 1;
    QTest::newRow("other case, case-sensitive") << "Example.COM" << true << -1;
    // Without regard to case "a.de" equals the entries at 0 and 2, and the lower position is
    // returned.
    QTest::newRow("first of two equal entries") << "a.de" << false << 0;
    QTest::newRow("no entry equals") << "example" << false << -1;
}

void TestCommandLine::inCombo() {
    QFETCH(QString, text);
    QFETCH(bool, caseSensitive);
    const QStringList entries{"a.de", "example.com", "A.DE"};
    // QTEST needs both sides to have the same type, hence the cast to the int of the column.
    QTEST(int(In_Combo(entries, text, caseSensitive)), "position");
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
