/*
 * Runs tables of names and queries through CheckDomainName and CheckQueryText and compares fault,
 * Ok() and exact reason text, then checks the user messages built from such results. Qt Test first
 * calls the slot ending in _data, which fills the table, and then the slot of the same name
 * without that ending, once per row. Some rows hold two faults at once or sit right on a length
 * limit, so the tables also settle which fault is reported first and where a limit lies. Rows
 * share no state, so one can be added without touching the others.
 */
#include "main/common/HostName.h"

#include <QTest>

// Which names and queries may be sent to a WHOIS server, and why the others are not.
class TestHostName : public QObject {
    Q_OBJECT
private slots:
    void domainNames_data();
    void domainNames();
    void queries_data();
    void queries();
    void messages();
};

// Lets NameFault be a column type of the test table, so it has to stand at global scope, ahead of
// the addColumn and QFETCH that name the type.
Q_DECLARE_METATYPE(NameFault)

namespace {

// A name of the given length under .de, its labels as long as a label may be.
QString longName(int length) {
    // Keeps three places free for ".de". The remaining count must be above 0 and no multiple of
    // 64, or the name would get an empty label before ".de".
    QString name(length - 3, QLatin1Char('a'));
    // For length 253 the 250 letters get dots at 63, 127 and 191, which leaves labels of 63, 63,
    // 63 and 58. For 254 the last of them has 59, so the total goes over its limit while no label
    // does.
    for (int i = 63; i < name.size(); i += 64)
        name[i] = QLatin1Char('.');
    return name + QStringLiteral(".de");
}

} // namespace

void TestHostName::domainNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<NameFault>("fault");
    // A bare string literal streams into the table as a QString, which is why these columns take
    // literals without a conversion.
    QTest::addColumn<QString>("reason");
    const NameFault ok = NameFault::None;
    QTest::newRow("plain") << "example.com" << ok << "";
    QTest::newRow("two-label extension") << "example.co.uk" << ok << "";
    QTest::newRow("subdomain") << "sub.example.co.uk" << ok << "";
    // The double hyphen stands at places 4 and 5 of the label and touches neither edge, so the
    // hyphen rule leaves it alone.
    QTest::newRow("digits and inner hyphens") << "a-1--b.de" << ok << "";
    QTest::newRow("ACE label") << "xn--bcher-kva.de" << ok << "";
    // An Ok result does not mean the name is ASCII: this check accepts international letters
    // without converting them.
    QTest::newRow("letters beyond ASCII") << QStringLiteral("bücher.de") << ok << "";
    // U+20000 takes two QChars, a surrogate pair. The check must read the pair as one letter,
    // since half of it is refused, as the lone surrogate row below shows.
    QTest::newRow("letters beyond the first plane") << QStringLiteral("\U00020000x.jp") << ok << "";
    QTest::newRow("upper case") << "EXAMPLE.COM" << ok << "";
    // The longest label that passes; the row with 64 letters further down is the other side of the
    // limit.
    QTest::newRow("label of 63") << QString(63, QLatin1Char('a')) + ".de" << ok << "";
    QTest::newRow("name of 253") << longName(253) << ok << "";

    // A name with nothing in it has a fault of its own, apart from the EmptyLabel that a single
    // dot gives.
    QTest::newRow("empty") << "" << NameFault::Empty << "it is empty";
    // Holds a blank and a "!", and the blank is reported. The exclamation mark alone is tested
    // below, so the two rows together fix the choice.
    QTest::newRow("blank inside") << "bad name!.com" << NameFault::Blank << "it holds a blank";
    QTest::newRow("leading blank") << " example.com" << NameFault::Blank << "it holds a blank";
    QTest::newRow("no-break space") << QStringLiteral("a\u00A0b.de") << NameFault::Blank
                                    << "it holds a blank";
    QTest::newRow("ideographic space")
        << QStringLiteral("a\u3000b.jp") << NameFault::Blank << "it holds a blank";
    QTest::newRow("exclamation mark")
        << "bad!.com" << NameFault::ForbiddenCharacter << "it holds the character \"!\"";
    QTest::newRow("underscore") << "_dmarc.example.com" << NameFault::ForbiddenCharacter
                                << "it holds the character \"_\"";
    QTest::newRow("at sign") << "x.de@evil.test" << NameFault::ForbiddenCharacter
                             << "it holds the character \"@\"";
    QTest::newRow("slash") << "example.com/page" << NameFault::ForbiddenCharacter
                           << "it holds the character \"/\"";
    QTest::newRow("equals sign") << "=example.com" << NameFault::ForbiddenCharacter
                                 << "it holds the character \"=\"";
    // A character that cannot be seen is named by its code point, since quoting it as "!" is
    // quoted would show the user nothing, or even turn the message's text around.
    QTest::newRow("right-to-left override")
        << QStringLiteral("moc\u202E.de") << NameFault::ForbiddenCharacter << "it holds the character U+202E";
    QTest::newRow("zero-width space")
        << QStringLiteral("a\u200Bb.de") << NameFault::ForbiddenCharacter << "it holds the character U+200B";
    QTest::newRow("symbol beyond ASCII") << QStringLiteral("a\u2603.de") << NameFault::ForbiddenCharacter
                                         << QStringLiteral("it holds the character \"\u2603\"");
    // Half a surrogate pair is no character that could be quoted, so the reason shows the
    // replacement character U+FFFD in its place.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "x.de" << NameFault::ForbiddenCharacter
                                    << QStringLiteral("it holds the character \"\uFFFD\"");
    QTest::newRow("line feed") << "a\nb.com" << NameFault::ControlCharacter << "it holds a line break";
    // The line end is not trimmed away before the check: a name with a valid front part still
    // fails on what follows it.
    QTest::newRow("CR LF at the end") << "example.com\r\n"
                                      << NameFault::ControlCharacter << "it holds a line break";
    // U+2028 lies far outside the ASCII control range but breaks a line too, so it shares the
    // fault and the wording of a line feed.
    QTest::newRow("line separator") << QStringLiteral("a\u2028b.com") << NameFault::ControlCharacter
                                    << "it holds a line break";
    QTest::newRow("escape") << "a\x1b[31m.com" << NameFault::ControlCharacter
                            << "it holds the control character U+001B";
    // The length 7 is given because the literal would otherwise end at the NUL, and the test would
    // see a plain "a".
    QTest::newRow("NUL") << QString::fromLatin1("a\0b.com", 7) << NameFault::ControlCharacter
                         << "it holds the control character U+0000";
    QTest::newRow("DEL") << "a\x7f.com" << NameFault::ControlCharacter
                         << "it holds the control character U+007F";
    QTest::newRow("C1 control") << QStringLiteral("a\u009B.com") << NameFault::ControlCharacter
                                << "it holds the control character U+009B";
    // The blank comes first in the text, yet the tab is reported: a control character outranks a
    // blank wherever it stands.
    QTest::newRow("control before blank")
        << "a b\t.com" << NameFault::ControlCharacter << "it holds the control character U+0009";
    QTest::newRow("a dot alone") << "." << NameFault::EmptyLabel << "it has an empty label";
    QTest::newRow("two dots") << ".." << NameFault::EmptyLabel << "it has an empty label";
    // With nothing after the dot the name might also count as having no extension; the empty label
    // is the fault that wins.
    QTest::newRow("trailing dot") << "x." << NameFault::EmptyLabel << "it has an empty label";
    QTest::newRow("leading dot") << ".example.com" << NameFault::EmptyLabel << "it has an empty label";
    QTest::newRow("double dot") << "example..com" << NameFault::EmptyLabel << "it has an empty label";
    QTest::newRow("dot before the chooser's") << "x..com" << NameFault::EmptyLabel << "it has an empty label";
    QTest::newRow("single label") << "localhost" << NameFault::NoExtension << "it has no extension";
    QTest::newRow("leading hyphen") << "-example.com" << NameFault::HyphenAtLabelEdge
                                    << "a label begins or ends with \"-\"";
    QTest::newRow("trailing hyphen") << "example-.com" << NameFault::HyphenAtLabelEdge
                                     << "a label begins or ends with \"-\"";
    // The full name has only 67 characters, far below 253, so the label limit alone can refuse it.
    QTest::newRow("label of 64") << QString(64, QLatin1Char('a')) + ".de" << NameFault::LabelTooLong
                                 << "a label is longer than 63 characters";
    QTest::newRow("name of 254") << longName(254) << NameFault::NameTooLong
                                 << "it is longer than 253 characters";
}

void TestHostName::domainNames() {
    QFETCH(QString, name);
    QFETCH(NameFault, fault);
    const NameCheck check = CheckDomainName(name);
    // Compared first because a failed QCOMPARE leaves the slot: a wrong fault then shows up as
    // such and not as a difference in the reason text.
    QCOMPARE(check.fault, fault);
    // Ok() must agree with the fault in both directions, for accepted and for refused rows.
    QCOMPARE(check.Ok(), fault == NameFault::None);
    QTEST(check.Reason(), "reason");
}

void TestHostName::queries_data() {
    QTest::addColumn<QString>("query");
    // The rows carry no fault column: the reason text alone tells an accepted query from a refused
    // one.
    QTest::addColumn<QString>("reason"); // empty: may be sent
    QTest::newRow("address") << "192.0.2.1"
                             << "";
    // Blanks are accepted here, at the edges and inside, although CheckDomainName refuses them, so
    // the two checks cannot stand in for each other.
    QTest::newRow("surrounding blanks are the user's") << "  192.0.2.1 "
                                                       << "";
    QTest::newRow("flags and words") << "n + 192.0.2.1"
                                     << "";
    QTest::newRow("handle with punctuation") << "! NET-192-0-2-0-1"
                                             << "";
    // A WHOIS query ends at its line break, so the text after it would reach the server as
    // something the query was not meant to hold.
    QTest::newRow("CR LF and a second command") << "192.0.2.1\r\nhelp"
                                                << "it holds a line break";
    QTest::newRow("line feed") << "192.0.2.1\nhelp"
                               << "it holds a line break";
    // Blanks pass but a tab does not: it falls under the control characters, with the same wording
    // as in a domain name.
    QTest::newRow("TAB") << "192.0.2.1\thelp"
                         << "it holds the control character U+0009";
    // Nine characters and the NUL make the length 10; without it the row would hold a plain
    // address and be accepted.
    QTest::newRow("NUL") << QString::fromLatin1("192.0.2.1\0", 10) << "it holds the control character U+0000";
    QTest::newRow("escape") << "\x1b[2J"
                            << "it holds the control character U+001B";
}

void TestHostName::queries() {
    QFETCH(QString, query);
    QFETCH(QString, reason);
    const NameCheck check = CheckQueryText(query);
    QCOMPARE(check.Ok(), reason.isEmpty());
    // Covers accepted queries as well, whose Reason() has to be empty.
    QCOMPARE(check.Reason(), reason);
}

void TestHostName::messages() {
    // The message takes the reason word for word into its brackets, so a changed reason text
    // breaks this comparison as well as the table above.
    QCOMPARE(InvalidDomainNameMessage(CheckDomainName("bad name!.com")),
             "You have entered an invalid domain name (it holds a blank). The search will now end.");
    QCOMPARE(InvalidQueryMessage(CheckQueryText("a\r\nb")),
             "You have entered an invalid query (it holds a line break). The search will now end.");
}

QTEST_GUILESS_MAIN(TestHostName)
#include "tst_hostname.moc"
