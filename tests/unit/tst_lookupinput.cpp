/*
 * Checks how a typed name and a chosen extension become the name to look up and the server key to
 * ask. NameToAsk shapes the text, then TypedExtension or LookupExtension picks out the extension.
 * For com and net MoveRegistryExtension then updates the two boxes; for the rest
 * ResolvePerExtension does so and returns a table key or nothing. The shared table is loaded once
 * in initTestCase, before the other slots run, while boxes are built afresh for each row, since
 * these calls change them in place.
 */
#include "main/batch/DomainNames.h"
#include "main/lookup/ExtensionTable.h"
#include "main/lookup/LookupInput.h"
#include "main/lookup/RegistrableName.h"

#include <QTest>

namespace {

// Each record is tab-separated: extension, server, answer text, page address. The order matters:
// co.uk stands before uk, so a search for the first entry ending in uk finds co.uk, and
// chooserItems expects this same order. com and net are absent because LookupChooserItems puts
// them in by itself.
const QByteArray kTable = "#3\r\n"
                          "de\twhois.denic.de\tStatus: free\thttps://reg.test/de?%{DOMAIN}\r\n"
                          "co.uk\twhois.nic.uk\tNo match for\thttps://reg.test/uk?%{DOMAIN}\r\n"
                          "uk\twhois.nic.uk\tNo match for\thttps://reg.test/uk?%{DOMAIN}\r\n"
                          "co.za\tcoza.test\tAvailable\thttps://reg.test/za?%{DOMAIN}\r\n"
                          "org.za\torgza.test\tNo such domain\thttps://reg.test/za?%{DOMAIN}\r\n"
                          "edu\twhois.educause.edu\tNo Match\thttps://reg.test/edu?%{DOMAIN}\r\n";

// Fills the boxes as a user would leave them, with the chooser's items taken from the table. The
// chosen text must match an item exactly, dot included: indexOf gives -1 for a missing item and
// the first position for a repeated one.
LookupBoxes boxesFor(const ExtensionTable &table, const QString &name, const QString &chosen) {
    LookupBoxes boxes;
    boxes.name = name;
    boxes.extensions = LookupChooserItems(table);
    boxes.chosen = int(boxes.extensions.indexOf(chosen));
    return boxes;
}

} // namespace

// Qt Test runs the private slots as tests. A slot with a partner of the same name plus _data runs
// once for each row that partner adds, and QFETCH must name the type the column was added with.
class TestLookupInput : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void chooserItems();
    void typedExtension_data();
    void typedExtension();
    void fullName_data();
    void fullName();
    void registryExtension_data();
    void registryExtension();
    void perExtension_data();
    void perExtension();
    void perExtensionWithUkFirst();
    void chooserWithoutTheItemKeepsTheName();
    void namesWithMoreLabels_data();
    void namesWithMoreLabels();
    void nameToAsk_data();
    void nameToAsk();

private:
    // Filled by initTestCase and only read after that. Tests that need other entries load a local
    // table instead.
    ExtensionTable m_table;
};

// Qt Test calls this slot by name before the others and runs none of them if it fails, so a table
// that does not load is reported here and not as many wrong lookups. The #3 line is not counted as
// an entry.
void TestLookupInput::initTestCase() {
    QVERIFY(m_table.LoadText(kTable).problems.isEmpty());
    QCOMPARE(m_table.Count(), 6);
}

// .com and .net lead, then the table's extensions follow in file order, each with a dot put in
// front.
void TestLookupInput::chooserItems() {
    QCOMPARE(LookupChooserItems(m_table),
             QStringList({".com", ".net", ".de", ".co.uk", ".uk", ".co.za", ".org.za", ".edu"}));
    // A table with com and net entries of its own gets them listed a second time. Nothing is
    // merged, so an indexOf for .com lands on the leading one.
    ExtensionTable withCom;
    withCom.LoadText("com\ta\tb\tc\r\nnet\ta\tb\tc\r\n");
    QCOMPARE(LookupChooserItems(withCom), QStringList({".com", ".net", ".com", ".net"}));
}

// TypedExtension sees only the text and the chooser, not the table, so its result may be no real
// extension. It comes back without a leading dot from either source.
void TestLookupInput::typedExtension_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("typed");
    QTest::newRow("no dot takes the chooser's") << "example"
                                                << ".net"
                                                << "net";
    QTest::newRow("one dot") << "example.com"
                             << ".net"
                             << "com";
    QTest::newRow("two dots: last two labels") << "example.co.uk"
                                               << ".com"
                                               << "co.uk";
    // With three dots still only two labels count, so the result is example.de, which no table
    // entry matches. Longer names therefore need NameToAsk first.
    QTest::newRow("more dots: last two labels") << "a.b.example.de"
                                                << ".com"
                                                << "example.de";
    // Nothing follows the dot, so no extension counts as typed and the chooser decides.
    QTest::newRow("trailing dot takes the chooser's") << "example."
                                                      << ".de"
                                                      << "de";
    QTest::newRow("case kept") << "example.COM"
                               << ".net"
                               << "COM";
    QTest::newRow("chooser's two labels") << "example"
                                          << ".co.uk"
                                          << "co.uk";
}

void TestLookupInput::typedExtension() {
    QFETCH(QString, text);
    QFETCH(QString, chosen);
    QTEST(TypedExtension(text, chosen), "typed");
}

void TestLookupInput::fullName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("full");
    QTest::newRow("name and chooser") << "example"
                                      << ".net"
                                      << "example.net";
    // A dot in the name puts the chooser out of play here: .uk is not joined on.
    // ResolvePerExtension tries that join, and the full name shows it once the choice has moved to
    // .co.uk.
    QTest::newRow("name with a dot is whole") << "example.co"
                                              << ".uk"
                                              << "example.co";
    QTest::newRow("two-label chooser item") << "example"
                                            << ".co.uk"
                                            << "example.co.uk";
}

void TestLookupInput::fullName() {
    QFETCH(QString, name);
    QFETCH(QString, chosen);
    QTEST(boxesFor(m_table, name, chosen).FullName(), "full");
}

// A typed com or net wins over the chooser: it leaves the name box and becomes the choice, so
// example.com with .net chosen ends as example and .com.
void TestLookupInput::registryExtension_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("registry");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("chosenAfter");
    QTest::newRow("typed .com moves into the chooser") << "example.com"
                                                       << ".net" << true << "example"
                                                       << ".com";
    QTest::newRow("typed .net") << "example.net"
                                << ".com" << true << "example"
                                << ".net";
    QTest::newRow("chooser's .net") << "example"
                                    << ".net" << true << "example"
                                    << ".net";
    // Unshaped, this text would give TypedExtension the last two labels, example.com, which is not
    // a registry label. Shaped to example.com first, it yields com.
    QTest::newRow("www stripped first") << "www.example.com"
                                        << ".de" << true << "example"
                                        << ".com";
    QTest::newRow("WWW is stripped too") << "WWW.example.com"
                                         << ".net" << true << "example"
                                         << ".com";
    // Letter case does not matter, as in the batch search and every command.
    QTest::newRow("upper-case COM is the registry's too") << "example.COM"
                                                          << ".net" << true << "example"
                                                          << ".com";
    // edu is neither com nor net, so the move is skipped and both boxes stay as given, even though
    // the chooser has an .edu item.
    QTest::newRow("edu goes to its own server") << "example.edu"
                                                << ".com" << false << "example.edu"
                                                << ".com";
}

void TestLookupInput::registryExtension() {
    QFETCH(QString, text);
    QFETCH(QString, chosen);
    LookupBoxes boxes = boxesFor(m_table, NameToAsk(text, m_table), chosen);
    const QString typed = TypedExtension(boxes.name, boxes.Chosen());
    QTEST(IsRegistryLabel(typed), "registry");
    if (IsRegistryLabel(typed))
        MoveRegistryExtension(boxes, typed);
    QTEST(boxes.name, "name");
    QTEST(boxes.Chosen(), "chosenAfter");
}

// Rows for extensions that have a server of their own in the table. The text goes in unshaped, so
// they also show what ResolvePerExtension does with names that NameToAsk would have shortened.
void TestLookupInput::perExtension_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("key"); // empty: invalid extension
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("chosenAfter");
    QTest::newRow("typed .de moves into the chooser") << "example.de"
                                                      << ".com"
                                                      << "de"
                                                      << "example"
                                                      << ".de";
    QTest::newRow("chooser's .de") << "example"
                                   << ".de"
                                   << "de"
                                   << "example"
                                   << ".de";
    // co alone matches no entry, so it is joined with the choice: co and .uk make co.uk, which the
    // table holds. The name drops its .co and the choice moves on to .co.uk.
    QTest::newRow(".co with .uk chosen joins to co.uk") << "example.co"
                                                        << ".uk"
                                                        << "co.uk"
                                                        << "example"
                                                        << ".co.uk";
    QTest::newRow("typed .co.uk") << "example.co.uk"
                                  << ".com"
                                  << "co.uk"
                                  << "example"
                                  << ".co.uk";
    QTest::newRow("typed .org.za") << "example.org.za"
                                   << ".com"
                                   << "org.za"
                                   << "example"
                                   << ".org.za";
    // uk's first match is co.uk: the name keeps its .uk and goes to co.uk's server.
    QTest::newRow("typed .uk asks the first entry ending in uk") << "example.uk"
                                                                 << ".com"
                                                                 << "co.uk"
                                                                 << "example.uk"
                                                                 << ".com";
    // The returned key keeps the typed letters, DE, while the chooser can only show its own item,
    // .de.
    QTest::newRow("letter case of a typed extension") << "example.DE"
                                                      << ".com"
                                                      << "DE"
                                                      << "example"
                                                      << ".de";
    QTest::newRow("typed .edu") << "example.edu"
                                << ".com"
                                << "edu"
                                << "example"
                                << ".edu";
    QTest::newRow("unknown extension") << "example.zz"
                                       << ".com"
                                       << ""
                                       << "example.zz"
                                       << ".com";
    // The join gives co.de, which the table lacks, so there is no key and the boxes keep what was
    // entered.
    QTest::newRow(".co with .de chosen") << "example.co"
                                         << ".de"
                                         << ""
                                         << "example.co"
                                         << ".de";
    // The typed extension is example.de, which matches no entry, and de is not tried on its own.
    // In namesWithMoreLabels the same text succeeds, because it is shaped first.
    QTest::newRow("a subdomain's last two labels") << "mail.example.de"
                                                   << ".com"
                                                   << ""
                                                   << "mail.example.de"
                                                   << ".com";
}

void TestLookupInput::perExtension() {
    QFETCH(QString, text);
    QFETCH(QString, chosen);
    QFETCH(QString, key);
    LookupBoxes boxes = boxesFor(m_table, text, chosen);
    const QString typed = TypedExtension(boxes.name, boxes.Chosen());
    // Guards the rows themselves: com and net belong to MoveRegistryExtension and must not be
    // listed here.
    QVERIFY(!IsRegistryLabel(typed));
    const std::optional<QString> resolved = ResolvePerExtension(boxes, typed, m_table);
    // An empty key in the row stands for no result. value_or alone would also pass for a key that
    // is present but empty, so has_value is compared as well.
    QCOMPARE(resolved.value_or(QString()), key);
    QCOMPARE(resolved.has_value(), !key.isEmpty());
    QTEST(boxes.name, "name");
    QTEST(boxes.Chosen(), "chosenAfter");
}

void TestLookupInput::perExtensionWithUkFirst() {
    ExtensionTable table;
    // With uk first, the first entry ending in uk is uk itself. It equals the typed extension, so
    // .uk moves into the chooser, where kTable's order leaves example.uk whole.
    table.LoadText("uk\twhois.nic.uk\tNo match for\tx\r\nco.uk\twhois.nic.uk\tNo match for\tx\r\n");
    LookupBoxes boxes = boxesFor(table, "example.uk", ".com");
    QCOMPARE(ResolvePerExtension(boxes, "uk", table), std::optional<QString>("uk"));
    QCOMPARE(boxes.name, "example");
    QCOMPARE(boxes.Chosen(), ".uk");
}

// A chooser that lacks the table's item (filled from an older table) must not lose
// the typed extension: the full name stays what was typed.
void TestLookupInput::chooserWithoutTheItemKeepsTheName() {
    // The key is found, but .de cannot be selected. Cutting the name to example would leave no way
    // to get example.de back from the boxes.
    LookupBoxes boxes;
    boxes.name = "example.de";
    boxes.extensions = QStringList{".com", ".net"};
    QCOMPARE(ResolvePerExtension(boxes, "de", m_table), std::optional<QString>("de"));
    QCOMPARE(boxes.FullName(), "example.de");

    // The join finds co.uk in the table, but the chooser has no .co.uk. Cutting the name with .uk
    // still chosen would give example.uk, another domain, so the name keeps its .co.
    boxes.name = "example.co";
    boxes.extensions = QStringList{".com", ".net", ".uk"};
    boxes.chosen = 2;
    QCOMPARE(ResolvePerExtension(boxes, "co", m_table), std::optional<QString>("co.uk"));
    QCOMPARE(boxes.FullName(), "example.co");

    // The same rule on the com path: with .net as the only item, dropping .com from the name would
    // turn example.com into example.net.
    boxes.name = "example.com";
    boxes.extensions = QStringList{".net"};
    boxes.chosen = 0;
    MoveRegistryExtension(boxes, "com");
    QCOMPARE(boxes.FullName(), "example.com");
}

// A name with more labels than its registrable domain is asked as that domain, which
// then takes the boxes' usual path: its extension moves into the chooser.
void TestLookupInput::namesWithMoreLabels_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("key"); // "registry" for com and net; empty: invalid extension
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("chosenAfter");
    QTest::addColumn<QString>("full");
    QTest::newRow("host name under co.uk") << "sub.example.co.uk"
                                           << ".com"
                                           << "co.uk"
                                           << "example"
                                           << ".co.uk"
                                           << "example.co.uk";
    QTest::newRow("co.uk itself still moves") << "example.co.uk"
                                              << ".com"
                                              << "co.uk"
                                              << "example"
                                              << ".co.uk"
                                              << "example.co.uk";
    QTest::newRow("host name under de") << "mail.example.de"
                                        << ".com"
                                        << "de"
                                        << "example"
                                        << ".de"
                                        << "example.de";
    // The full name mixes cases: EXAMPLE is kept from the text, while .de comes from the chooser's
    // item.
    QTest::newRow("letter case kept") << "MAIL.EXAMPLE.DE"
                                      << ".com"
                                      << "DE"
                                      << "EXAMPLE"
                                      << ".de"
                                      << "EXAMPLE.de";
    QTest::newRow("host name under com") << "sub.example.com"
                                         << ".net"
                                         << "registry"
                                         << "example"
                                         << ".com"
                                         << "example.com";
    QTest::newRow("host name under net") << "a.b.example.net"
                                         << ".com"
                                         << "registry"
                                         << "example"
                                         << ".net"
                                         << "example.net";
    QTest::newRow("host name under org.za") << "a.b.example.org.za"
                                            << ".com"
                                            << "org.za"
                                            << "example"
                                            << ".org.za"
                                            << "example.org.za";
    QTest::newRow("www stripped, then a host label") << "www.sub.example.de"
                                                     << ".com"
                                                     << "de"
                                                     << "example"
                                                     << ".de"
                                                     << "example.de";
    // uk's first match is co.uk, as for example.uk.
    QTest::newRow("host name under uk") << "sub.example.uk"
                                        << ".com"
                                        << "co.uk"
                                        << "example.uk"
                                        << ".com"
                                        << "example.uk";
    // Shaping does not need the table to know zz: mail is dropped all the same, and only the
    // resolving step then finds no entry.
    QTest::newRow("unknown extension at the end") << "mail.example.zz"
                                                  << ".com"
                                                  << ""
                                                  << "example.zz"
                                                  << ".com"
                                                  << "example.zz";
    // What is left ("b.co") joins the chooser's ".uk" as any two-label name does.
    QTest::newRow("host name under co") << "a.b.co"
                                        << ".uk"
                                        << "co.uk"
                                        << "b"
                                        << ".co.uk"
                                        << "b.co.uk";
}

void TestLookupInput::namesWithMoreLabels() {
    QFETCH(QString, text);
    QFETCH(QString, chosen);
    QFETCH(QString, key);
    LookupBoxes boxes = boxesFor(m_table, NameToAsk(text, m_table), chosen);
    const QString typed = LookupExtension(boxes.name, boxes.Chosen(), m_table);
    if (IsRegistryLabel(typed)) {
        // A row that expects a table key but lands here fails and returns before the boxes are
        // moved. The reverse fails too: registry is no key in the table, so the other branch
        // cannot match it.
        QCOMPARE(QStringLiteral("registry"), key);
        MoveRegistryExtension(boxes, typed);
    } else {
        QCOMPARE(ResolvePerExtension(boxes, typed, m_table).value_or(QString()), key);
    }
    QTEST(boxes.name, "name");
    QTEST(boxes.Chosen(), "chosenAfter");
    QTEST(boxes.FullName(), "full");
}

// The one rule every path shapes a name by: asked as the registry holds it.
void TestLookupInput::nameToAsk_data() {
    // No chooser takes part here. The name kept is the longest known extension plus one label,
    // where an extension may be known from the suffix list or from the table.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("asked");
    QTest::newRow("www. dropped") << "www.google.com"
                                  << "google.com";
    QTest::newRow("WWW. in capitals, case kept") << "WWW.Example.COM"
                                                 << "Example.COM";
    QTest::newRow("www. before a name without extension") << "www.example"
                                                          << "example";
    QTest::newRow("host name under com") << "mail.google.com"
                                         << "google.com";
    QTest::newRow("deep host name under net") << "a.b.c.example.net"
                                              << "example.net";
    QTest::newRow("www. and a host label") << "www.mail.google.com"
                                           << "google.com";
    QTest::newRow("under co.uk") << "a.b.example.co.uk"
                                 << "example.co.uk";
    // priv.de counts as an extension because the table built in nameToAsk has an entry for it. By
    // de alone the result would be priv.de.
    QTest::newRow("under the table's own second level") << "a.b.shop.priv.de"
                                                        << "shop.priv.de";
    // An extension on its own has no label before it to keep, so it is returned as it is. The same
    // holds for com and co.uk below.
    QTest::newRow("the table's own second level alone") << "priv.de"
                                                        << "priv.de";
    // org.com is not an extension the way co.uk is, so com is the extension, org is the one label
    // kept, and example falls away with a.
    QTest::newRow("second level the list does not hold") << "a.example.org.com"
                                                          << "org.com";
    QTest::newRow("already registrable") << "example.co.uk"
                                         << "example.co.uk";
    QTest::newRow("already registrable, com") << "google.com"
                                              << "google.com";
    QTest::newRow("bare extension") << "com"
                                    << "com";
    QTest::newRow("bare second level") << "co.uk"
                                       << "co.uk";
    QTest::newRow("www. before an extension stays") << "www.com"
                                                    << "www.com";
    QTest::newRow("www. before a second level stays") << "www.co.uk"
                                                      << "www.co.uk";
    QTest::newRow("international name") << "mail.bücher.de"
                                        << "bücher.de";
    QTest::newRow("international extension") << "www.пример.рф"
                                             << "пример.рф";
    QTest::newRow("international extension, ASCII form") << "mail.xn--e1afmkfd.xn--p1ai"
                                                         << "xn--e1afmkfd.xn--p1ai";
    // The ideographic full stop separates labels as a dot does, and the result is written with
    // plain dots.
    QTest::newRow("ideographic full stops") << "mail。example。de"
                                            << "example.de";
    QTest::newRow("unknown extension: one label below it") << "a.b.example.zz"
                                                           << "example.zz";
    // The wildcard covers the label before ck, so foo.ck is the extension. The label before that,
    // b, is kept and only a goes.
    QTest::newRow("wildcard rule: one label more") << "a.b.foo.ck"
                                                   << "b.foo.ck";
    // Text with an empty label comes back unchanged. Cutting it to example.com would hide the
    // typing mistake from the later check.
    QTest::newRow("empty label: left for the name check") << "a..example.com"
                                                          << "a..example.com";
    QTest::newRow("trailing dot: left for the name check") << "mail.example.com."
                                                           << "mail.example.com.";
    QTest::newRow("single label") << "example"
                                  << "example";
}

void TestLookupInput::nameToAsk() {
    QFETCH(QString, typed);
    // A local table keeps priv.de out of m_table, whose count and chooser items other tests rely
    // on. kTable ends in a line break, so the added text starts a record of its own.
    ExtensionTable table;
    QVERIFY(table.LoadText(kTable + "priv.de\twhois.priv.test\tfree\thttps://reg.test/?%{DOMAIN}\r\n")
                .problems.isEmpty());
    QTEST(NameToAsk(typed, table), "asked");
    // Shaping twice changes nothing more.
    QTEST(NameToAsk(NameToAsk(typed, table), table), "asked");
}

// The tests need no window, so a main without a GUI is enough. The class is declared in a source
// file, so moc's output must be included after it.
QTEST_GUILESS_MAIN(TestLookupInput)
#include "tst_lookupinput.moc"
