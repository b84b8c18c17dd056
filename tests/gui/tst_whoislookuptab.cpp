/*
 * The tests press the tab's real buttons and then check what the user would see, the queries the
 * fake server received, and the shared side effects: log, messages, pointer, cancel button and
 * beeps. A test builds its own Tab, scripts the server's answers, and types a name before clicking
 * Search. The click starts the lookup and returns, so checks right after it see the running state,
 * while QTRY waits run the event loop until the name box is enabled again. Listen must come before
 * the click, because it gives the engine the server's port. The rdapJsonOnRequest test writes the
 * engine's state directly, and shownPartEndsOnWholeCharacters calls just the text functions.
 */
#include "main/common/ServerSettings.h"
#include "main/common/SharedState.h"
#include "main/lookup/AnswerText.h"
#include "main/lookup/AnswerTextView.h"
#include "main/lookup/DomainLookup.h"
#include "main/lookup/ExtensionTable.h"
#include "main/lookup/LookupInput.h"
#include "main/lookup/WhoisLookupPage.h"
#include "main/lookup/WhoisLookupTab.h"
#include "main/status/StatusLog.h"
#include "platform/MousePointer.h"
#include "platform/ScriptedPrompter.h"
#include "tests/gui/StallMeter.h"
#include "tests/support/FakeWhoisServer.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

// The Whois Lookup tab's widgets, built standalone, bound to a lookup engine that
// asks a fake WHOIS server on loopback. Every server of the test table and the
// registry itself is 127.0.0.1, on the fake server's port; the queries tell them apart.
namespace {

// The columns are extension, server, marker for a free name, and web address. A marker that begins
// with "!" is turned round: its text stands for a registered name, and an answer without it means
// free. There is no entry for com or net, so those names go to the registry, whose queries carry a
// leading "=".
const QByteArray kTable = "#1\r\n"
                          "de\t127.0.0.1\tStatus: free\thttps://reg.test/%{DOMAIN}\r\n"
                          "co.uk\t127.0.0.1\tNo match for\thttps://reg.test/%{DOMAIN}\r\n"
                          "uk\t127.0.0.1\tNo match for\thttps://reg.test/%{DOMAIN}\r\n"
                          "pt\t127.0.0.1\t!Estado / Status: ACTIVE\thttps://reg.test/%{DOMAIN}\r\n"
                          "co.za\t127.0.0.1\tAvailable\thttps://reg.test/%{DOMAIN}\r\n"
                          "org.za\t127.0.0.1\tNo such domain\thttps://reg.test/%{DOMAIN}\r\n";

// Members are destroyed in reverse order of declaration, so the order here matters. The engine and
// the page go before the table, settings, log, prompter and the counters their callbacks write to;
// keep anything handed to them declared above them.
struct Tab {
    ExtensionTable table;
    ServerSettings servers;
    platform::MousePointer pointer;
    SharedState shared;
    StatusLog log;
    platform::ScriptedPrompter prompter;
    FakeWhoisServer server;
    int beeps = 0;
    // The tests read this as a record: cmdSearch is added when a lookup starts and nullptr when it
    // ends, so a finished lookup leaves exactly those two entries.
    QList<QPushButton *> cancelButtons; // each setCancelButton call

    // This is the parent of the lookup page and deletes it along with its child widgets, which is
    // why whois and the widget pointers below are plain pointers that nobody deletes.
    QWidget page;
    std::unique_ptr<DomainLookup> engine;
    WhoisLookupPage *whois = nullptr;
    WhoisLookupTab *binding = nullptr;
    QComboBox *txtIn = nullptr;
    QComboBox *Combo2 = nullptr;
    QPushButton *cmdSearch = nullptr;
    AnswerTextView *txtResult = nullptr;
    QLabel *lblProgress = nullptr;

    // The table is filled before the chooser takes its items from it, and the pointer is put into
    // shared before any lookup could need it. No lookup starts here; until Listen has run, the
    // engine does not know the fake server's port.
    Tab() {
        table.LoadText(kTable);
        servers.RegistryServer = QStringLiteral("127.0.0.1");
        // Outside a network namespace nothing may leave the machine: no RDAP second
        // opinion for an answer without a verdict.
        servers.UseRdap = ServerSettings::RdapUse::Never;
        shared.pointer = &pointer;
        // The callback stands in for the sound. The tests expect one beep for a lookup that ends
        // with an answer, and none for one that is stopped, replaced or refused.
        engine = std::make_unique<DomainLookup>(table, servers, shared, log, prompter, [this] { ++beeps; });
        whois = new WhoisLookupPage(
            *engine, [this](QPushButton *button) { cancelButtons.append(button); }, &page);
        (new QVBoxLayout(&page))->addWidget(whois);
        binding = &whois->Binding();
        txtIn = whois->txtIn;
        Combo2 = whois->Combo2;
        cmdSearch = whois->cmdSearch;
        txtResult = whois->txtResult;
        lblProgress = whois->lblProgress;
        // What the window's load step does for tab 1.
        Combo2->addItems(LookupChooserItems(table));
        Combo2->setCurrentIndex(0);
        whois->setActive(true);
    }

    // Port 0 lets the system pick a free port, so tests running side by side do not collide. The
    // number is known only once the server listens, hence the options are set afterwards.
    bool Listen() {
        if (!server.Listen(QHostAddress::LocalHost, 0))
            return false;
        DomainLookup::Options options;
        options.port = server.Port();
        engine->SetOptions(options);
        return true;
    }

    // The chosen text must be one of the chooser's items, dot included, such as ".org.za". For an
    // unknown text findText gives -1, which would leave the chooser with nothing selected.
    void Type(const QString &name, const QString &chosen) {
        txtIn->setEditText(name);
        Combo2->setCurrentIndex(Combo2->findText(chosen));
    }

    // The window when the user leaves tab 1 for tab 0 and comes back.
    void LeaveTab() { whois->setActive(false); }
    void ShowTab() { whois->setActive(true); }

    // This reads the disabled name box rather than the engine, so waiting for it to turn false
    // also proves that the end of the lookup reached the widgets. It works right after a click
    // because the box is disabled within the click itself.
    bool Running() const { return !txtIn->isEnabled(); }
    // The items come in the order of the drop-down list, the newest name first.
    QStringList History() const {
        QStringList items;
        for (int i = 0; i < txtIn->count(); ++i)
            items.append(txtIn->itemText(i));
        return items;
    }
};

// Only the text is set; the other fields keep their defaults, and tests that need a delay or
// pieces set them on the returned value.
FakeWhoisServer::Answer quick(const QByteArray &text) {
    return {text};
}

// A WHOIS answer has no end mark: it ends when the server closes the connection. Leaving the
// connection open keeps the lookup running until it is stopped or replaced, however much text has
// arrived.
FakeWhoisServer::Answer neverEnding(const QByteArray &text) {
    FakeWhoisServer::Answer answer{text};
    answer.closeAfter = false;
    return answer;
}

} // namespace

// Qt Test runs the private slots, and a slot ending in _data supplies the rows for the slot of the
// same name. Both must be declared here, or the rows are not found.
class TestWhoisLookupTab : public QObject {
    Q_OBJECT
private slots:
    void rdapJsonOnRequest();
    void boxesWhileLookingUp_data();
    void boxesWhileLookingUp();
    void upperCaseWwwIsDropped();
    void invalidNamesAreNeverSent_data();
    void invalidNamesAreNeverSent();
    void hostNamesAreAskedAsTheirDomain_data();
    void hostNamesAreAskedAsTheirDomain();
    void referralShowsBothAnswers();
    void largeAnswerIsShownCut_data();
    void largeAnswerIsShownCut();
    void shownPartEndsOnWholeCharacters_data();
    void shownPartEndsOnWholeCharacters();
    void answersAreShownDecoded_data();
    void answersAreShownDecoded();
    void judgedByTheAskedEntrysMarker_data();
    void judgedByTheAskedEntrysMarker();
    void tableReloadedWhileLookingUp();
    void stopThenNewLookup();
    void searchPressedAgainAfterLeavingTheTab();
    void closeWhileAnotherTabIsShown();
    void focusBackOnlyOnTheShownTab_data();
    void focusBackOnlyOnTheShownTab();
    void historyKeepsTwentyOne();
    void pointerAtTheEnd_data();
    void pointerAtTheEnd();
    void refusedConnection();
};

void TestWhoisLookupTab::boxesWhileLookingUp_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("boxAfter");
    QTest::addColumn<QString>("chooserAfter");
    QTest::addColumn<QByteArray>("query");
    QTest::newRow("www. stripped, .com into the chooser") << "www.example.com"
                                                          << ".net"
                                                          << "example"
                                                          << ".com" << QByteArray("=example.com");
    QTest::newRow("name with .net chosen") << "example"
                                           << ".net"
                                           << "example"
                                           << ".net" << QByteArray("=example.net");
    QTest::newRow(".de into the chooser") << "example.de"
                                          << ".com"
                                          << "example"
                                          << ".de" << QByteArray("example.de");
    // Typed and chosen parts are joined to "example.co.uk" before the extension is split off
    // again, so the chooser ends on ".co.uk" and the box on "example", not on ".uk" and
    // "example.co".
    QTest::newRow(".co with .uk chosen") << "example.co"
                                         << ".uk"
                                         << "example"
                                         << ".co.uk" << QByteArray("example.co.uk");
    QTest::newRow(".co.uk typed") << "example.co.uk"
                                  << ".com"
                                  << "example"
                                  << ".co.uk" << QByteArray("example.co.uk");
}

void TestWhoisLookupTab::boxesWhileLookingUp() {
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QFETCH(QByteArray, query);
    Tab tab;
    QVERIFY(tab.Listen());
    // One answer serves all rows because it holds the marker of the registry and co.uk as well as
    // that of de, so each row ends with the same verdict.
    FakeWhoisServer::Answer answer = quick("No match for \"X\".\nStatus: free\n");
    answer.replyDelayMs = 50;
    tab.server.SetDefaultAnswer(answer);

    tab.Type(typed, chosen);
    tab.cmdSearch->click();

    // No event has been processed since the click, so these checks demand that the boxes, caption,
    // cancel button and pointer change inside the click, before the server can have answered.
    QTEST(tab.txtIn->currentText(), "boxAfter");
    QTEST(tab.Combo2->currentText(), "chooserAfter");
    QVERIFY(!tab.txtIn->isEnabled());
    QVERIFY(!tab.Combo2->isEnabled());
    QCOMPARE(tab.cmdSearch->text(), QStringLiteral("&Stop"));
    QCOMPARE(tab.cancelButtons, QList<QPushButton *>{tab.cmdSearch});
    QVERIFY(tab.pointer.IsBusy());

    QTRY_VERIFY(!tab.Running());
    QCOMPARE(tab.server.Queries(), QList<QByteArray>{query});
    // Queries gives the text without its line end; this looks at the raw bytes, where the query
    // must end in CR LF. If nothing was received, value(0) gives an empty array and the comparison
    // fails without a crash.
    QCOMPARE(tab.server.Received().value(0), query + "\r\n");
    QCOMPARE(tab.txtResult->toPlainText(), QStringLiteral("The domain is not registered."));
    QCOMPARE(tab.cmdSearch->text(), QStringLiteral("&Search"));
    QCOMPARE(tab.cancelButtons, (QList<QPushButton *>{tab.cmdSearch, nullptr}));
    QVERIFY(!tab.pointer.IsBusy());
    QCOMPARE(tab.beeps, 1);
    QTEST(tab.txtIn->currentText(), "boxAfter");
    // The history takes the full name, "example.com", although the box holds just "example".
    QCOMPARE(tab.History(), QStringList{tab.txtIn->currentText() + tab.Combo2->currentText()});
    QVERIFY(tab.prompter.Messages().isEmpty());
}

void TestWhoisLookupTab::upperCaseWwwIsDropped() {
    Tab tab;
    QVERIFY(tab.Listen());
    tab.server.SetDefaultAnswer(quick("No match for \"EXAMPLE.COM\".\r\n"));
    // A different extension is chosen on purpose, so the ".com" found in the chooser later can
    // only have come from the typed name.
    tab.Type("WWW.example.com", ".net");
    tab.cmdSearch->click();
    // "www." in any letter case names no domain of its own.
    QTRY_VERIFY(!tab.Running());
    QCOMPARE(tab.server.Queries(), QList<QByteArray>{"=example.com"});
    QCOMPARE(tab.txtIn->currentText(), QStringLiteral("example"));
    QCOMPARE(tab.Combo2->currentText(), QStringLiteral(".com"));
    QCOMPARE(tab.txtResult->toPlainText(), QStringLiteral("The domain is not registered."));
    QVERIFY(tab.prompter.Messages().isEmpty());
}

// A name no host name can be gets the message and goes nowhere: nothing is sent, the
// boxes keep what was typed, the history and the log stay as they were.
void TestWhoisLookupTab::invalidNamesAreNeverSent_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("reason");
    // One reason is reported even when several apply: this name holds a blank and a "!", and the
    // blank, which comes first, is named.
    QTest::newRow("blank and !") << "bad name!"
                                 << ".com"
                                 << "it holds a blank";
    QTest::newRow("!") << "bad!"
                       << ".de"
                       << "it holds the character \"!\"";
    // The hex escape ends at "[", which is no hex digit, so the name is "a", U+001B, "[2Jb". The
    // message must spell the control character as a code point and not print it.
    QTest::newRow("escape sequence") << "a\x1b[2Jb"
                                     << ".com"
                                     << "it holds the control character U+001B";
    QTest::newRow("a dot alone") << "."
                                 << ".com"
                                 << "it has an empty label";
    QTest::newRow("two dots") << ".."
                              << ".de"
                              << "it has an empty label";
    QTest::newRow("trailing dot") << "x."
                                  << ".com"
                                  << "it has an empty label";
    // The trailing dot is refused even after a known extension; it is not taken as the root dot of
    // a full name.
    QTest::newRow("trailing dot after the extension") << "example.de."
                                                      << ".com"
                                                      << "it has an empty label";
    QTest::newRow("www. alone") << "www."
                                << ".com"
                                << "it has an empty label";
}

void TestWhoisLookupTab::invalidNamesAreNeverSent() {
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QFETCH(QString, reason);
    Tab tab;
    QVERIFY(tab.Listen());
    tab.server.SetDefaultAnswer(quick("No match for \"X\".\nStatus: free\n"));
    tab.Type(typed, chosen);
    tab.cmdSearch->click();

    // The message must be there as soon as the click returns, so there is no wait before this
    // check.
    QCOMPARE(
        tab.prompter.Texts(),
        QStringList{QStringLiteral("You have entered an invalid domain name (%1). The search will now end.")
                        .arg(reason)});
    QCOMPARE(tab.prompter.Messages().at(0).icon, platform::Prompter::Icon::Information);
    QCOMPARE(tab.txtIn->currentText(), typed);
    QCOMPARE(tab.Combo2->currentText(), chosen);
    QVERIFY(tab.txtIn->isEnabled());
    QVERIFY(tab.Combo2->isEnabled());
    QCOMPARE(tab.cmdSearch->text(), QStringLiteral("&Search"));
    // Not even a nullptr was passed, which shows that the lookup never started, as opposed to
    // starting and ending at once.
    QVERIFY(tab.cancelButtons.isEmpty());
    QVERIFY(!tab.pointer.IsBusy());
    QVERIFY(tab.History().isEmpty());
    QVERIFY(tab.txtResult->toPlainText().isEmpty());
    QVERIFY(tab.log.Lines().isEmpty());
    // A connection would show up only after events have run, so a count taken at once would be 0
    // in any case. The pause gives a wrongly started lookup time to reach the server.
    QTest::qWait(100);
    QCOMPARE(tab.server.ConnectionCount(), 0);
}

// More labels than the registrable domain: the registry holds the domain, not the
// host name, so the domain is asked and the boxes show it.
void TestWhoisLookupTab::hostNamesAreAskedAsTheirDomain_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QString>("boxAfter");
    QTest::addColumn<QString>("chosenAfter");
    // The longest matching extension counts. With "co.uk" split off, the label before it is
    // "example" and "a.b" is dropped; splitting at "uk" would ask for "co.uk" itself. In each row
    // the chosen extension differs from the expected one, so the chooser has to move.
    QTest::newRow("under co.uk") << "a.b.example.co.uk"
                                 << ".com" << QByteArray("example.co.uk") << "example"
                                 << ".co.uk";
    QTest::newRow("under de") << "mail.example.de"
                              << ".net" << QByteArray("example.de") << "example"
                              << ".de";
    QTest::newRow("under com") << "mail.google.com"
                               << ".de" << QByteArray("=google.com") << "google"
                               << ".com";
    QTest::newRow("www. and a host label") << "www.mail.example.net"
                                           << ".com" << QByteArray("=example.net") << "example"
                                           << ".net";
}

void TestWhoisLookupTab::hostNamesAreAskedAsTheirDomain() {
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QFETCH(QByteArray, query);
    QFETCH(QString, boxAfter);
    QFETCH(QString, chosenAfter);
    Tab tab;
    QVERIFY(tab.Listen());
    tab.server.SetDefaultAnswer(quick("No match for \"X\".\nStatus: free\n"));
    tab.Type(typed, chosen);
    tab.cmdSearch->click();
    QTRY_VERIFY(!tab.Running());
    QCOMPARE(tab.server.Queries(), QList<QByteArray>{query});
    QCOMPARE(tab.txtIn->currentText(), boxAfter);
    QCOMPARE(tab.Combo2->currentText(), chosenAfter);
    QCOMPARE(tab.txtResult->toPlainText(), QStringLiteral("The domain is not registered."));
    QVERIFY(tab.prompter.Messages().isEmpty());
    // The history holds the name asked.
    QCOMPARE(tab.History(), QStringList{boxAfter + chosenAfter});
}

// The registry's answer names a registrar server, and the engine asks that one next. Both are the
// same fake server, so the two steps differ only by query: "=example.com" for the registry, plain
// "example.com" for the registrar.
void TestWhoisLookupTab::referralShowsBothAnswers() {
    Tab tab;
    QVERIFY(tab.Listen());
    tab.server.SetAnswer("=example.com",
                         quick("   Domain Name: EXAMPLE.COM\r\n   Registrar WHOIS Server: 127.0.0.1\r\n"
                               "   Status: ok\r\n"));
    tab.server.SetAnswer("example.com", quick("Domain Name: example.com\r\nRegistrant: Example\r\n"));
    tab.Type("example.com", ".com");
    tab.cmdSearch->click();
    QTRY_VERIFY(!tab.Running());
    QCOMPARE(tab.server.Queries(), (QList<QByteArray>{"=example.com", "example.com"}));
    // The registry's answer, then the registrar's, each under the line naming its server.
    QCOMPARE(
        tab.txtResult->toPlainText(),
        QStringLiteral("# 127.0.0.1\n\n   Domain Name: EXAMPLE.COM\n   Registrar WHOIS Server: 127.0.0.1\n"
                       "   Status: ok\n\n# 127.0.0.1\n\nDomain Name: example.com\nRegistrant: Example\n"));
    // This pins the number of log lines for a lookup with two servers; adding or removing a log
    // call on that path changes it.
    QCOMPARE(tab.log.Lines().size(), 5);
}

void TestWhoisLookupTab::answersAreShownDecoded_data() {
    QTest::addColumn<QString>("fixture");
    QTest::newRow("UTF-8") << "lookup/dnspt-registered.txt";
    QTest::newRow("Windows-1252") << "lookup/dnspt-registered-cp1252.txt";
}

// Both rows are compared with the UTF-8 fixture, so the Windows-1252 bytes must be recognised as
// such and give the same characters.
void TestWhoisLookupTab::answersAreShownDecoded() {
    QFETCH(QString, fixture);
    Tab tab;
    QVERIFY(tab.Listen());
    const QByteArray answer = FakeWhoisServer::ReadFixture(fixture);
    tab.server.SetDefaultAnswer(quick(answer));
    tab.Type("google.pt", ".com");
    tab.cmdSearch->click();
    QTRY_VERIFY(!tab.Running());
    const QString shown = tab.txtResult->toPlainText();
    // The fixture's CR LF reached the box as CR CR LF; either shows as one line end.
    QCOMPARE(shown, QString::fromUtf8(FakeWhoisServer::ReadFixture("lookup/dnspt-registered.txt"))
                        .replace(QLatin1String("\r\n"), QLatin1String("\n")));
    // N line feeds make N + 1 lines, the last one being whatever follows the final line feed, even
    // if that is empty. Extra lines would mean that a CR had been counted as a line end of its
    // own.
    QCOMPARE(tab.txtResult->lineCount(), int(answer.count('\n')) + 1);
}

void TestWhoisLookupTab::judgedByTheAskedEntrysMarker_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("shown");
    // org.za's server is asked; co.za, the first entry ending in za, must not judge.
    QTest::newRow("org.za's marker") << "example.org.za"
                                     << ".com" << QByteArray("No such domain\n")
                                     << "The domain is not registered.";
    // "Available" is co.za's marker and occurs in this text, while org.za's "No such domain" does
    // not. Judging by the wrong entry would report the name as free.
    QTest::newRow("co.za's marker in org.za's answer")
        << "example"
        << ".org.za" << QByteArray("Available: no\nCreated: 2001-01-01\n")
        << "Available: no\nCreated: 2001-01-01\n";
    QTest::newRow("co.za's own marker")
        << "example.co.za"
        << ".com" << QByteArray("Available\n") << "The domain is not registered.";
    // The pt marker is the inverted kind, so it is the absence of "Estado / Status: ACTIVE" that
    // makes the name free; the words "no match" play no part.
    QTest::newRow("! marker text absent")
        << "example.pt"
        << ".com" << QByteArray("example.pt no match") << "The domain is not registered.";
    // Case is ignored for inverted markers too. If it counted, the text would seem absent and a
    // registered name would be reported as free.
    QTest::newRow("! marker text present, other case")
        << "example.pt"
        << ".com" << QByteArray("estado / status: active\n") << "estado / status: active\n";
    // Neither the marker nor a registered line: the answer under its notice.
    QTest::newRow("wording no rule knows")
        << "example.de"
        << ".com" << QByteArray("Status: gone\n")
        << "Error searching domain. Whois information is invalid. Here is what the server did return:\n"
           "Status: gone\n";
    QTest::newRow("marker in another case")
        << "example.de"
        << ".com" << QByteArray("STATUS: FREE\n") << "The domain is not registered.";
}

void TestWhoisLookupTab::judgedByTheAskedEntrysMarker() {
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QFETCH(QByteArray, answer);
    Tab tab;
    QVERIFY(tab.Listen());
    tab.server.SetDefaultAnswer(quick(answer));
    tab.Type(typed, chosen);
    tab.cmdSearch->click();
    QTRY_VERIFY(!tab.Running());
    QTEST(tab.txtResult->toPlainText(), "shown");
}

// The window may replace the table while a lookup runs; the lookup is judged by the
// marker of the entry it asked.
void TestWhoisLookupTab::tableReloadedWhileLookingUp() {
    Tab tab;
    QVERIFY(tab.Listen());
    FakeWhoisServer::Answer answer = quick("Status: free\n");
    // The delay keeps the lookup unanswered while the table is replaced below.
    answer.replyDelayMs = 100;
    tab.server.SetDefaultAnswer(answer);
    tab.Type("example.de", ".com");
    tab.cmdSearch->click();
    // The new marker, "Not found", does not occur in the answer "Status: free". A lookup that read
    // the table again at its end would therefore miss the verdict.
    tab.table.LoadText("de\t127.0.0.1\tNot found\thttps://reg.test/\r\n");
    QTRY_VERIFY(!tab.Running());
    QCOMPARE(tab.txtResult->toPlainText(), QStringLiteral("The domain is not registered."));
}

// A stopped lookup must leave nothing behind that could disturb the next one: no open connection,
// no text in the box and no late end.
void TestWhoisLookupTab::stopThenNewLookup() {
    Tab tab;
    QVERIFY(tab.Listen());
    tab.server.SetAnswer("=stopped.com",
                         neverEnding("   Domain Name: STOPPED.COM\r\n   Status: stopped\r\n"));
    tab.server.SetAnswer("=fresh.com", quick("   Domain Name: FRESH.COM\r\n   Status: fresh\r\n"));
    tab.Type("stopped.com", ".com");
    tab.cmdSearch->click();
    QTRY_COMPARE(tab.txtResult->toPlainText(), QStringLiteral("Looking up domain..."));

    // The same button now means Stop. The checks that follow run without a wait, so stopping has
    // to restore the widgets within the click.
    tab.cmdSearch->click();
    QCOMPARE(tab.cmdSearch->text(), QStringLiteral("&Search"));
    QVERIFY(tab.txtIn->isEnabled());
    QVERIFY(tab.Combo2->isEnabled());
    QCOMPARE(tab.cancelButtons.last(), nullptr);
    QVERIFY(!tab.pointer.IsBusy());
    QVERIFY(tab.log.Lines().last().endsWith(QStringLiteral("\tStopped Whois search.")));
    // The server keeps this connection open by itself, so the count falls to 0 only if the engine
    // closes its side.
    QTRY_COMPARE(tab.server.OpenConnections(), 0);

    tab.Type("fresh.com", ".com");
    tab.cmdSearch->click();
    QTRY_VERIFY(!tab.Running());
    QCOMPARE(
        tab.txtResult->toPlainText(),
        QStringLiteral("Error searching domain. Whois information is invalid. Here is what the server did "
                       "return:\n   Domain Name: FRESH.COM\n   Status: fresh\n"));
    // A name enters the history even if its lookup is stopped, and the newer one stands above it.
    QCOMPARE(tab.History(), (QStringList{"fresh.com", "stopped.com"}));
    // The single beep belongs to the second lookup; the stop made no sound.
    QCOMPARE(tab.beeps, 1);
}

void TestWhoisLookupTab::searchPressedAgainAfterLeavingTheTab() {
    Tab tab;
    QVERIFY(tab.Listen());
    tab.server.SetAnswer("running.de", neverEnding("Domain: running.de\nStatus: connect\n"));
    tab.server.SetAnswer("=other.com", quick("No match for \"OTHER.COM\".\r\n"));
    tab.Type("running.de", ".com");
    tab.cmdSearch->click();
    // Waiting for the connection makes sure the first lookup is really under way at the server
    // before the tab is left.
    QTRY_COMPARE(tab.server.OpenConnections(), 1);
    QCOMPARE(tab.cmdSearch->text(), QStringLiteral("&Stop"));

    // Just the start is compared, since the text after "since" depends on when the test runs.
    QVERIFY(tab.lblProgress->text().startsWith(QStringLiteral("Asking 127.0.0.1 since ")));
    tab.LeaveTab();
    tab.ShowTab();
    // The caption follows the lookup, not the tab: it still offers Stop.
    QCOMPARE(tab.cmdSearch->text(), QStringLiteral("&Stop"));
    QCOMPARE(tab.cancelButtons.last(), tab.cmdSearch);
    // The search list's lookup action starts its lookup in place of the running one.
    tab.Type("other.com", ".com");
    // A click would stop the running lookup, so the start is called directly. The boxes are
    // disabled at this point, which blocks the user but not the setter calls in Type.
    tab.whois->StartLookup();
    QVERIFY(tab.engine->Phase() == EnginePhase::Running);
    QCOMPARE(tab.cmdSearch->text(), QStringLiteral("&Stop"));
    QTRY_VERIFY(!tab.Running());
    QCOMPARE(tab.server.Queries(), (QList<QByteArray>{"running.de", "=other.com"}));
    // The running lookup's server never closes: its connection ends only because the
    // new lookup closed it.
    QTRY_COMPARE(tab.server.OpenConnections(), 0);
    QCOMPARE(tab.txtResult->toPlainText(), QStringLiteral("The domain is not registered."));
    QCOMPARE(tab.cmdSearch->text(), QStringLiteral("&Search"));
    // The replaced lookup ends silently; the beep is that of its successor.
    QCOMPARE(tab.beeps, 1);
    QVERIFY(!tab.pointer.IsBusy());
}

void TestWhoisLookupTab::closeWhileAnotherTabIsShown() {
    Tab tab;
    QVERIFY(tab.Listen());
    FakeWhoisServer::Answer answer = quick("Domain: example.de\nStatus: free\n");
    answer.replyDelayMs = 100;
    tab.server.SetDefaultAnswer(answer);
    tab.Type("example.de", ".com");
    tab.cmdSearch->click();
    // Leaving directly after the click means the answer arrives while the page is inactive, so the
    // widgets have to be reset without waiting for the tab to be shown again.
    tab.LeaveTab();
    QTRY_VERIFY(!tab.Running());
    QCOMPARE(tab.cmdSearch->text(), QStringLiteral("&Search"));
    QVERIFY(tab.lblProgress->text().isEmpty());
    // One start and one end are recorded in total, so coming back to the tab has no stale cancel
    // button to clear.
    QCOMPARE(tab.cancelButtons, (QList<QPushButton *>{tab.cmdSearch, nullptr}));
    QCOMPARE(tab.txtResult->toPlainText(), QStringLiteral("The domain is not registered."));
}

void TestWhoisLookupTab::focusBackOnlyOnTheShownTab_data() {
    QTest::addColumn<bool>("tabShown");
    QTest::newRow("tab shown: the name box") << true;
    QTest::newRow("another tab shown: nothing moves") << false;
}

// The name box takes the focus back when a lookup ends, but only while its tab is
// the one shown; on another tab the focus stays where the user has it.
void TestWhoisLookupTab::focusBackOnlyOnTheShownTab() {
    QFETCH(bool, tabShown);
    Tab tab;
    QVERIFY(tab.Listen());
    FakeWhoisServer::Answer answer = quick("Domain: example.de\nStatus: free\n");
    answer.replyDelayMs = 100;
    tab.server.SetDefaultAnswer(answer);
    tab.page.show();
    QVERIFY(QTest::qWaitForWindowActive(&tab.page));
    tab.Type("example.de", ".com");
    // A click made by code does not move the focus, so it is put on the button first, where a
    // user's click would usually leave it. The name box is disabled during the lookup and could
    // not keep it.
    tab.cmdSearch->setFocus();
    tab.cmdSearch->click();
    if (!tabShown)
        tab.LeaveTab();
    QTRY_VERIFY(!tab.Running());
    const QWidget *focused = tab.page.focusWidget();
    // The name box is an editable combo box, and either the box or its inner line edit may be
    // reported as the focus widget, so both count.
    const bool nameBox = focused == tab.txtIn || focused == tab.txtIn->lineEdit();
    QCOMPARE(nameBox, tabShown);
    if (!tabShown)
        QCOMPARE(focused, tab.cmdSearch);
}

void TestWhoisLookupTab::historyKeepsTwentyOne() {
    Tab tab;
    QVERIFY(tab.Listen());
    // The answer's wording does not matter here; it only has to end each lookup.
    tab.server.SetDefaultAnswer(quick("No match\n"));
    auto lookUp = [&](const QString &name) {
        tab.Type(name, ".com");
        tab.cmdSearch->click();
        QTRY_VERIFY(!tab.Running());
    };
    QStringList expected;
    // Names 0 to 24 are looked up and put in front one by one. The first 21 of the 25 are name24
    // down to name4, so name3 to name0 must have been pushed out.
    for (int i = 0; i < 25; ++i) {
        lookUp(QStringLiteral("name%1").arg(i));
        expected.prepend(QStringLiteral("name%1.com").arg(i));
    }
    QCOMPARE(tab.History(), expected.mid(0, 21));

    // A repeat in another letter case moves to the top, as typed.
    lookUp(QStringLiteral("NAME10"));
    // The repeat replaces "name10.com", which was still among the 21, so the size stays the same.
    // The list is then taken over as the base for the next step.
    expected = tab.History();
    QCOMPARE(expected.size(), 21);
    QCOMPARE(expected.first(), QStringLiteral("NAME10.com"));
    QCOMPARE(expected.count(QStringLiteral("name10.com")), 0);

    lookUp(QStringLiteral("newest"));
    QCOMPARE(tab.History().size(), 21);
    QCOMPARE(tab.History().first(), QStringLiteral("newest.com"));
    // The new name takes the top, the first 20 older entries move down by one, and the last of
    // them, "name4.com", drops out.
    QCOMPARE(tab.History().mid(1), expected.mid(0, 20));
    QCOMPARE(tab.txtIn->currentText(), QStringLiteral("newest"));
}

// The rows hold the rule for giving the pointer back. After a registry lookup it stays busy if a
// batch search or an IP lookup is running; after a lookup at an extension's own server only the
// batch search keeps it busy.
void TestWhoisLookupTab::pointerAtTheEnd_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("listBusy");
    QTest::addColumn<bool>("ipLookupRunning");
    QTest::addColumn<bool>("busyAfter");
    QTest::newRow("registry, nothing else runs") << "example.com" << false << false << false;
    QTest::newRow("registry, batch search runs") << "example.com" << true << false << true;
    QTest::newRow("registry, IP lookup runs") << "example.com" << false << true << true;
    QTest::newRow("own server, batch search runs") << "example.de" << true << false << true;
    QTest::newRow("own server, IP lookup runs") << "example.de" << false << true << false;
}

void TestWhoisLookupTab::pointerAtTheEnd() {
    QFETCH(QString, name);
    QFETCH(bool, listBusy);
    QFETCH(bool, ipLookupRunning);
    Tab tab;
    QVERIFY(tab.Listen());
    tab.server.SetDefaultAnswer(quick("No match\n"));
    tab.Type(name, ".com");
    tab.cmdSearch->click();
    // The flags are set after the click and before any event is processed, so the lookup starts
    // without them and must read them when it ends.
    tab.shared.ListBusy = listBusy;
    tab.shared.IPLookupRunning = ipLookupRunning;
    QTRY_VERIFY(!tab.Running());
    QTEST(tab.pointer.IsBusy(), "busyAfter");
}

void TestWhoisLookupTab::refusedConnection() {
    Tab tab;
    { // a port that was free a moment ago and that nobody listens on now
        // The engine gets the port number while this server still holds it. The server is
        // destroyed at the closing brace, which frees the port, so the connection below is
        // refused. Tab's own Listen is deliberately not called here.
        FakeWhoisServer gone;
        QVERIFY(gone.Listen(QHostAddress::LocalHost, 0));
        DomainLookup::Options options;
        options.port = gone.Port();
        tab.engine->SetOptions(options);
    }
    tab.Type("example.com", ".com");
    tab.cmdSearch->click();
    QTRY_VERIFY(!tab.Running());
    QCOMPARE(tab.prompter.Texts(),
             QStringList{"The following Winsock error occurred: Connection is forcefully rejected"});
    QCOMPARE(tab.prompter.Messages().at(0).icon, platform::Prompter::Icon::Exclamation);
    QCOMPARE(tab.cmdSearch->text(), QStringLiteral("&Search"));
    QCOMPARE(tab.cancelButtons.last(), nullptr);
    QVERIFY(!tab.pointer.IsBusy());
    // A failed connection shows a message box and gives no beep.
    QCOMPARE(tab.beeps, 0);
}

// The same amount of text comes in two shapes, because many short lines and one huge line burden
// the layout of a text view in different ways.
void TestWhoisLookupTab::largeAnswerIsShownCut_data() {
    QTest::addColumn<QByteArray>("answer");
    QByteArray lines;
    for (int i = 0; lines.size() < 3'500'000; ++i)
        lines += "Name Server: ns" + QByteArray::number(i) + ".example.com  (registrar record line)\r\n";
    QTest::newRow("3.5 MB of lines") << lines;
    QTest::newRow("3.5 MB on one line") << QByteArray(3'500'000, 'x') + "\r\n";
}

void TestWhoisLookupTab::largeAnswerIsShownCut() {
    // A registrar's answer far larger than the box shows arrives in pieces; the box
    // shows its first 1 MiB under a note, and the window keeps running meanwhile.
    QFETCH(QByteArray, answer);
    Tab tab;
    QVERIFY(tab.Listen());
    const QByteArray registry = "   Domain Name: EXAMPLE.COM\r\n   Registrar WHOIS Server: 127.0.0.1\r\n";
    tab.server.SetAnswer("=example.com", quick(registry));
    FakeWhoisServer::Answer large{answer};
    // At 64 KiB a piece, 3.5 MB reach the engine in more than fifty pieces, so the handling of
    // partial answers is exercised as well.
    large.pieceSize = 64 * 1024;
    tab.server.SetAnswer("example.com", large);
    // The page is shown so that layout and painting take part in the measured time.
    tab.page.show();
    tab.Type("example.com", ".com");
    // The meter starts after the page is shown and just before the click, to keep the opening of
    // the window out of the figure.
    StallMeter meter;
    tab.cmdSearch->click();
    // The usual QTRY limit of five seconds may be short for this much data on a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(!tab.Running(), 30000);
    // The stall is only reported. It depends on the machine, so no check is tied to it.
    qInfo("longest event-loop stall while %lld bytes arrived and were shown: %.1f ms",
          qlonglong(answer.size()), meter.LongestMs());

    // The registry's answer first, then the registrar's, each under its server's line.
    const QByteArray box = DomainLookup::AnswerHeading("127.0.0.1") + ExpandLineFeeds(registry) + "\r\n" +
                           DomainLookup::AnswerHeading("127.0.0.1") + ExpandLineFeeds(answer);
    QVERIFY(tab.prompter.Messages().isEmpty());
    QCOMPARE(tab.engine->State().result, box); // the lookup keeps the whole answer
    const QByteArray shownBytes = ResultBoxShownBytes(box);
    QVERIFY(shownBytes.size() <= ResultBoxShownLimit);
    // Stepping back to a whole character or line end costs at most three bytes, as when a
    // four-byte character is cut after its third. A shorter result would mean that text was
    // dropped without need.
    QVERIFY(shownBytes.size() > ResultBoxShownLimit - 4);
    const QString shown = tab.txtResult->toPlainText();
    const QString note = ResultBoxCutNote(shownBytes.size());
    QVERIFY(shown.startsWith(note + "\n\n"));
    // The 2 skips the two line feeds between the note and the text.
    QCOMPARE(shown.mid(note.size() + 2), ResultBoxText(shownBytes));
    QVERIFY(box.startsWith(shownBytes));
    // Scrolling through the whole of it repaints only what is in view.
    tab.txtResult->verticalScrollBar()->setValue(tab.txtResult->verticalScrollBar()->maximum());
    tab.txtResult->horizontalScrollBar()->setValue(tab.txtResult->horizontalScrollBar()->maximum());
    tab.txtResult->viewport()->repaint();
}

void TestWhoisLookupTab::shownPartEndsOnWholeCharacters_data() {
    QTest::addColumn<QByteArray>("box");
    QTest::addColumn<QByteArray>("shown"); // with a limit of 8 bytes
    QTest::newRow("short enough") << QByteArray("12345678") << QByteArray("12345678");
    QTest::newRow("plain cut") << QByteArray("123456789") << QByteArray("12345678");
    // The character occupies bytes 8 and 9. Keeping byte 8 alone would leave half a character, so
    // seven bytes remain.
    QTest::newRow("two-byte character across the cut")
        << QByteArray("1234567\xc3\xbc") << QByteArray("1234567");
    // Bytes 7 and 8 fit but byte 9 does not, so the cut steps back over both and six bytes remain.
    QTest::newRow("three-byte character across the cut")
        << QByteArray("123456\xe2\x82\xac") << QByteArray("123456");
    QTest::newRow("three-byte character cut after two")
        << QByteArray("1234567\xe2\x82\xac") << QByteArray("1234567");
    // CR CR LF is treated as one unit at bytes 7 to 9. Both CRs would fit, yet they are dropped
    // with the LF, or the shown part would end in a broken line end.
    QTest::newRow("line end across the cut") << QByteArray("123456\r\r\nx") << QByteArray("123456");
    // 0xFC cannot be part of a UTF-8 character, so it stands for a letter by itself and the cut
    // stays at exactly eight bytes.
    QTest::newRow("Windows-1252 letters") << QByteArray("1234567\xfc\xfc") << QByteArray("1234567\xfc");
}

void TestWhoisLookupTab::shownPartEndsOnWholeCharacters() {
    QFETCH(QByteArray, box);
    QTEST(ResultBoxShownBytes(box, 8), "shown");
    const bool cut = box.size() > 8;
    // The note gives the number of bytes shown, not the limit: 7 for the two-byte row. A box of
    // exactly eight bytes is shown whole and must have no note.
    QCOMPARE(ResultBoxShownText(box, 8).startsWith(ResultBoxCutNote(ResultBoxShownBytes(box, 8).size())),
             cut);
}

// An RDAP answer shows as readable text; the result box's context-menu entry shows
// its raw JSON instead and back; a WHOIS answer leaves the entry disabled.
void TestWhoisLookupTab::rdapJsonOnRequest() {
    Tab t;
    QAction *json = t.binding->ShowRdapJsonAction();
    QVERIFY(!json->isEnabled());
    // This is a reference to the engine's live state. The test plays the part of a finished lookup
    // by writing to it, since RDAP is switched off in Tab and no server is listening.
    DomainLookupState &state = t.engine->State();
    state.result = "Domain Name: taken.info\r\n";
    state.rdapJson = "{\"objectClassName\":\"domain\"}";
    // Each changed value has its serial raised before the signal goes out, and both changes go out
    // in a single signal. Anything that changes the state should keep that order, so that the tab
    // meets the new text and the new JSON together.
    ++state.serials.result;
    ++state.serials.rdapJson;
    emit t.engine->StateChanged();
    QVERIFY(json->isEnabled());
    QVERIFY(!json->isChecked());
    QCOMPARE(t.txtResult->toPlainText(), "Domain Name: taken.info\n");
    json->trigger();
    QCOMPARE(t.txtResult->toPlainText(), "{\"objectClassName\":\"domain\"}");
    json->trigger();
    QCOMPARE(t.txtResult->toPlainText(), "Domain Name: taken.info\n");
    // This leaves the JSON view switched on, so the next answer has to switch it off by itself.
    json->trigger();
    // The next answer (a WHOIS one) is shown as it is, and the entry is off.
    state.result = "Status: free\r\n";
    state.rdapJson.clear();
    ++state.serials.result;
    ++state.serials.rdapJson;
    // The checks follow without a wait, so the tab has to handle the signal directly during the
    // emit.
    emit t.engine->StateChanged();
    QVERIFY(!json->isEnabled());
    QVERIFY(!json->isChecked());
    QCOMPARE(t.txtResult->toPlainText(), "Status: free\n");
}

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc output
// has to be included at the end, after the class is known.
QTEST_MAIN(TestWhoisLookupTab)
#include "tst_whoislookuptab.moc"
