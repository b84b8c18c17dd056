/*
 * Runs the IP Lookup page with its real engine against local whois servers and checks history,
 * captions, focus, progress text and the result box. A typed query goes through the search button,
 * and an address from the finder goes through AddrscopeLookup(), which may also switch tabs and
 * replace a running lookup. Both lead to the engine, whose shared state tells whether a lookup is
 * running. The servers record their queries and can delay an answer, which holds a lookup at a
 * known stage while the widgets are examined.
 */
#include "main/iplookup/IpLookupPage.h"
#include "main/iplookup/IpLookupTab.h"
#include "main/lookup/AnswerText.h"
#include "main/lookup/AnswerTextView.h"
#include "platform/MousePointer.h"
#include "platform/ScriptedPrompter.h"
#include "tests/gui/StallMeter.h"
#include "tests/support/FakeWhoisServer.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

// The IP Lookup tab's binding on standalone widgets, against fake servers on
// loopback (127.0.0.1 as ARIN, 127.0.0.2 as RIPE, one free port for both).
class TestIpLookupTab : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void history_data();
    void history();
    void clearedHistoryStaysCleared();
    void blankQuery_data();
    void blankQuery();
    void controlCharactersAreNeverSent_data();
    void controlCharactersAreNeverSent();
    void addrscopeWhileStopShowsStops();
    void addrscopeFromAnotherTabStartsAnew();
    void widgetsThroughRedirect();
    void tabRulesCaptionIsNotUndone();
    void answerDecodedForDisplay_data();
    void answerDecodedForDisplay();
    void largeOneLineAnswerIsShownCut();
};

namespace {

QByteArray fixture(const QString &name) {
    return FakeWhoisServer::ReadFixture(QStringLiteral("ip/") + name);
}

// ARIN's referral to RIPE, pointing at the fake RIPE's address.
QByteArray referralToFakeRipe() {
    // Only the host name is exchanged, so the engine still has to find the referral in a real
    // answer's layout, but then connects to loopback.
    return fixture(QStringLiteral("arin-referral-ripe-two-blanks.txt"))
        .replace("whois.ripe.net", "127.0.0.2");
}

// One minute is longer than any wait in these tests, so such a lookup stays running until it is
// replaced or torn down. The text is what the server would have answered.
FakeWhoisServer::Answer stalled(const QByteArray &text = QByteArray()) {
    FakeWhoisServer::Answer answer{text};
    answer.replyDelayMs = 60000;
    return answer;
}

QStringList hosts(int count) {
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("host%1.example").arg(i));
    return list;
}

QStringList itemsOf(const QComboBox &box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items.append(box.itemText(i));
    return items;
}

// The IP Lookup page and what the window around it does: it tells the page which
// tab is shown.
struct Tab {
    QWidget window;
    platform::ScriptedPrompter prompter;
    platform::MousePointer pointer;
    SharedState shared;
    ServerSettings servers;
    // Has to stay below the prompter, the shared state and the servers: members are built in the
    // order of declaration, and the engine's initialiser uses all three.
    IpLookup engine;
    QPushButton *cancelButton = nullptr;
    IpLookupPage *page = nullptr;
    IpLookupTab *tab = nullptr;
    QComboBox *txtIn2 = nullptr;
    QPushButton *cmdSearch2 = nullptr;
    QComboBox *Combo3 = nullptr;
    AnswerTextView *txtResult2 = nullptr;
    QLabel *lblProgress = nullptr;
    bool tabShown = true;

    // serversFor() fills in the loopback addresses before the engine receives the settings.
    explicit Tab(quint16 port) : engine(prompter, shared, serversFor(servers), {}) {
        shared.pointer = &pointer;
        // One port serves for all registries, which is why the fakes listen on different addresses
        // but on the same port.
        engine.SetWhoisPort(port);
        page = new IpLookupPage(
            engine, [this](QPushButton *b) { cancelButton = b; }, &window);
        (new QVBoxLayout(&window))->addWidget(page);
        tab = &page->Binding();
        txtIn2 = page->txtIn2;
        cmdSearch2 = page->cmdSearch2;
        Combo3 = page->Combo3;
        txtResult2 = page->txtResult2;
        lblProgress = page->lblProgress;
        // Called when the engine wants its tab in front. Nothing happens if it is shown already;
        // otherwise the switch takes place at once, before the call returns.
        engine.SetTabSelector([this] {
            if (!tabShown)
                ShowTab(2);
        });
        page->setActive(true);
        window.show();
    }
    static const ServerSettings &serversFor(ServerSettings &s) {
        s.ArinServer = QStringLiteral("127.0.0.1");
        s.RipeServer = QStringLiteral("127.0.0.2");
        // No fake server listens on this address.
        s.ApnicServer = QStringLiteral("127.0.0.3");
        return s;
    }
    void ShowTab(int index) {
        // Index 2 is the IP Lookup tab; any other index makes the page inactive.
        tabShown = index == 2;
        page->setActive(tabShown);
    }
    // Takes the user's way, text first and then the button. The tests call it while idle, as the
    // button reads Stop during a lookup.
    void Search(const QString &query) {
        txtIn2->setEditText(query);
        cmdSearch2->click();
    }
    bool Idle() const { return !shared.IPLookupRunning; }
};

} // namespace

// Made anew for each test and each data row, so query and connection counts start at zero.
static std::unique_ptr<FakeWhoisServer> arin, ripe;

void TestIpLookupTab::init() {
    arin = std::make_unique<FakeWhoisServer>();
    // Port 0 lets the system choose a free port, which the second server then has to take over; so
    // this one must listen first.
    QVERIFY(arin->Listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    ripe = std::make_unique<FakeWhoisServer>();
    QVERIFY(ripe->Listen(QHostAddress(QStringLiteral("127.0.0.2")), arin->Port()));
    arin->SetDefaultAnswer({fixture(QStringLiteral("arin-noreferral.txt"))});
}

void TestIpLookupTab::cleanup() {
    arin.reset();
    ripe.reset();
}

void TestIpLookupTab::history_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("after");
    // The box holds at most 21 entries. Before the search they are host0 to host20; the new query
    // goes on top and host20 drops out.
    QTest::newRow("21 entries: the oldest goes")
        << hosts(21) << "192.0.2.7" << (QStringList{"192.0.2.7"} + hosts(20));
    // The old entry at index 7 goes and the new spelling takes the top, so the count stays 21 and
    // host20 is kept.
    QStringList moved = hosts(21);
    moved.removeAt(7);
    QTest::newRow("repeat in other letter case moves to the top")
        << hosts(21) << "HOST7.Example" << (QStringList{"HOST7.Example"} + moved);
    // Blanks count in the comparison, so the two spellings are separate entries.
    QTest::newRow("blanks kept") << QStringList{"192.0.2.7"} << " 192.0.2.7 "
                                 << QStringList{" 192.0.2.7 ", "192.0.2.7"};
}

void TestIpLookupTab::history() {
    QFETCH(QStringList, before);
    QFETCH(QString, query);
    Tab t(arin->Port());
    t.txtIn2->addItems(before);
    t.Search(query);
    QTRY_VERIFY_WITH_TIMEOUT(t.Idle(), 10000);
    QTEST(itemsOf(*t.txtIn2), "after");
    QCOMPARE(t.txtIn2->currentText(), query);
    // The server must receive the query as typed, surrounding blanks included.
    QCOMPARE(arin->Queries(), QList<QByteArray>{query.toUtf8()});
}

void TestIpLookupTab::clearedHistoryStaysCleared() {
    // "Clear Search History" empties the box while a lookup runs; the lookup's end
    // must not bring the entries back.
    FakeWhoisServer::Answer slow{fixture(QStringLiteral("arin-noreferral.txt"))};
    // Long enough to empty the box while the lookup is still waiting for its answer.
    slow.replyDelayMs = 300;
    arin->SetDefaultAnswer(slow);
    Tab t(arin->Port());
    t.txtIn2->addItems(hosts(3));
    t.Search(QStringLiteral("192.0.2.7"));
    // Three old entries and the new one: the query enters the history when the search starts, not
    // when it ends.
    QCOMPARE(t.txtIn2->count(), 4);
    t.txtIn2->clear();
    t.txtIn2->clearEditText();
    QTRY_VERIFY_WITH_TIMEOUT(t.Idle(), 10000);
    QCOMPARE(t.txtIn2->count(), 0);
    QCOMPARE(t.txtIn2->currentText(), QString());
}

void TestIpLookupTab::blankQuery_data() {
    QTest::addColumn<bool>("running");
    QTest::newRow("idle") << false;
    QTest::newRow("while &Stop shows") << true;
}

void TestIpLookupTab::blankQuery() {
    QFETCH(bool, running);
    arin->SetDefaultAnswer(stalled());
    Tab t(arin->Port());
    if (running) {
        t.Search(QStringLiteral("192.0.2.7"));
        // Waits until the server has the query, so the lookup is really under way before the blank
        // one arrives.
        QTRY_COMPARE(arin->Queries().size(), 1);
    }
    // Caption and history are taken before the call and compared after it, so one check serves for
    // both the idle and the running row.
    const QString caption = t.cmdSearch2->text();
    const QStringList history = itemsOf(*t.txtIn2);
    t.tab->AddrscopeLookup(QStringLiteral("   "));
    QCOMPARE(t.prompter.Texts(), QStringList{QStringLiteral("You did not enter a query to be searched.")});
    QCOMPARE(t.prompter.Messages().first().icon, platform::Prompter::Icon::Exclamation);
    QCOMPARE(t.cmdSearch2->text(), caption);
    QCOMPARE(t.shared.IPLookupRunning, running);
    QCOMPARE(t.txtIn2->isEnabled(), !running);
    QCOMPARE(itemsOf(*t.txtIn2), history);
    // That no connection comes can't be polled for, so an unwanted one is given a moment to show
    // up before the count.
    QTest::qWait(50);
    QCOMPARE(arin->ConnectionCount(), running ? 1 : 0);
    // The stalled connection must still be open: refusing the blank query may not disturb the
    // running lookup.
    QCOMPARE(arin->OpenConnections(), running ? 1 : 0);
}

// A query holding a control character gets the message and sends nothing; a lookup
// already running goes on.
void TestIpLookupTab::controlCharactersAreNeverSent_data() {
    QTest::addColumn<bool>("running");
    QTest::newRow("idle") << false;
    QTest::newRow("while &Stop shows") << true;
}

void TestIpLookupTab::controlCharactersAreNeverSent() {
    QFETCH(bool, running);
    arin->SetDefaultAnswer(stalled());
    Tab t(arin->Port());
    if (running) {
        t.Search(QStringLiteral("192.0.2.7"));
        QTRY_COMPARE(arin->Queries().size(), 1);
    }
    const QStringList history = itemsOf(*t.txtIn2);
    // The character stands in the middle, where trimming the ends would not remove it. The message
    // names it as U+001B instead of printing it.
    t.tab->AddrscopeLookup(QStringLiteral("192.0.2.8\x1b[2Jhelp"));
    QCOMPARE(t.prompter.Texts(),
             QStringList{QStringLiteral("You have entered an invalid query (it holds the control character "
                                        "U+001B). The search will now end.")});
    QCOMPARE(t.prompter.Messages().first().icon, platform::Prompter::Icon::Information);
    QCOMPARE(t.Idle(), !running);
    QCOMPARE(t.txtIn2->isEnabled(), !running);
    // The caption follows the running lookup and is not reset by the refused query.
    QCOMPARE(t.cmdSearch2->text(), running ? QStringLiteral("&Stop") : QStringLiteral("&Search"));
    QCOMPARE(itemsOf(*t.txtIn2), history);
    QTest::qWait(50);
    QCOMPARE(arin->ConnectionCount(), running ? 1 : 0);
}

// The finder's owner lookup while a lookup runs starts its own in place of it.
void TestIpLookupTab::addrscopeWhileStopShowsStops() {
    // Answers are set per query: the first address never gets its reply in time, the second is
    // answered at once, so only the second lookup can finish by itself.
    arin->SetAnswer("192.0.2.7", stalled());
    arin->SetAnswer("198.51.100.1", {fixture(QStringLiteral("arin-noreferral.txt"))});
    Tab t(arin->Port());
    t.Search(QStringLiteral("192.0.2.7"));
    QTRY_COMPARE(arin->Queries().size(), 1);
    QCOMPARE(t.cmdSearch2->text(), QStringLiteral("&Stop"));
    QCOMPARE(t.cancelButton, t.cmdSearch2);
    // Only the start is compared, as the time that follows changes with each run.
    QVERIFY(t.lblProgress->text().startsWith(QStringLiteral("Asking 127.0.0.1 since ")));

    // Blanks around an address from the finder are removed, unlike those of a typed query, which
    // are kept.
    t.tab->AddrscopeLookup(QStringLiteral("  198.51.100.1 "));
    QCOMPARE(t.txtIn2->currentText(), QStringLiteral("198.51.100.1"));
    QTRY_VERIFY_WITH_TIMEOUT(t.Idle(), 10000);
    // Both queries reached the server in this order, so the second was sent as a lookup of its own
    // and the first was not repeated.
    QCOMPARE(arin->Queries(), (QList<QByteArray>{"192.0.2.7", "198.51.100.1"}));
    QCOMPARE(t.cmdSearch2->text(), QStringLiteral("&Search"));
    QVERIFY(t.lblProgress->text().isEmpty());
    QVERIFY(t.txtIn2->isEnabled());
    QCOMPARE(t.cancelButton, nullptr);
    QVERIFY(!t.pointer.IsBusy());
    // Replacing the first lookup must not show a message about its broken end.
    QVERIFY(t.prompter.Messages().isEmpty());
}

void TestIpLookupTab::addrscopeFromAnotherTabStartsAnew() {
    // With another tab shown, the address selects the IP Lookup tab and starts a new
    // lookup in place of the running one.
    arin->SetAnswer("192.0.2.7", stalled(fixture(QStringLiteral("arin-referral-apnic.txt"))));
    arin->SetAnswer("198.51.100.1", {fixture(QStringLiteral("arin-noreferral.txt"))});
    Tab t(arin->Port());
    t.Search(QStringLiteral("192.0.2.7"));
    QTRY_COMPARE(arin->Queries().size(), 1);
    // Leaving the tab gives up the Escape button but not the lookup, whose caption stays Stop.
    t.ShowTab(0);
    QCOMPARE(t.cmdSearch2->text(), QStringLiteral("&Stop"));
    QCOMPARE(t.cancelButton, nullptr); // Esc on another tab leaves the lookup alone

    t.tab->AddrscopeLookup(QStringLiteral("198.51.100.1"));
    // Checked without waiting: the tab is selected within the call.
    QVERIFY(t.tabShown);
    QCOMPARE(t.cmdSearch2->text(), QStringLiteral("&Stop"));
    QTRY_VERIFY_WITH_TIMEOUT(t.Idle(), 10000);
    QCOMPARE(arin->Queries(), (QList<QByteArray>{"192.0.2.7", "198.51.100.1"}));
    // Only the second answer may be in the box; nothing of the replaced lookup's text is left.
    QCOMPARE(t.txtResult2->toPlainText(),
             QString::fromLatin1(fixture(QStringLiteral("arin-noreferral.txt"))));
    QCOMPARE(itemsOf(*t.txtIn2), (QStringList{QStringLiteral("198.51.100.1"), QStringLiteral("192.0.2.7")}));
}

void TestIpLookupTab::widgetsThroughRedirect() {
    arin->SetDefaultAnswer({referralToFakeRipe()});
    FakeWhoisServer::Answer slowRipe{fixture(QStringLiteral("ripe-answer.txt"))};
    // Keeps the lookup between the two servers for half a second, so the state after the redirect
    // can be examined.
    slowRipe.replyDelayMs = 500;
    ripe->SetDefaultAnswer(slowRipe);
    Tab t(arin->Port());
    // Each search starts at ARIN, so this choice has to be replaced at once by the next line's
    // search.
    t.Combo3->setCurrentIndex(2); // the registry asked last time
    t.Search(QStringLiteral("130.66.76.222"));
    QCOMPARE(t.Combo3->currentText(), QStringLiteral("ARIN"));
    // The query box is disabled during a lookup, so the focus moves to the Stop button.
    // QWidget::focusWidget() works within the window and doesn't need it to be active.
    QCOMPARE(t.window.focusWidget(), t.cmdSearch2);
    QVERIFY(!t.txtIn2->isEnabled());
    QVERIFY(!t.Combo3->isEnabled());
    QCOMPARE(t.cancelButton, t.cmdSearch2);

    // Once RIPE has the query the redirect is complete, and the delayed answer can't yet have
    // replaced the notice.
    QTRY_COMPARE_WITH_TIMEOUT(ripe->Queries().size(), 1, 10000);
    QCOMPARE(t.Combo3->currentText(), QStringLiteral("RIPE"));
    QCOMPARE(t.txtResult2->toPlainText(), QStringLiteral("IP resides on RIPE network, redirecting..."));
    QCOMPARE(t.cmdSearch2->text(), QStringLiteral("&Stop"));
    QVERIFY(!t.txtIn2->isEnabled());

    QTRY_VERIFY_WITH_TIMEOUT(t.Idle(), 10000);
    // CR CR LF in the box shows as one line break, as the answer's own lines.
    QCOMPARE(t.txtResult2->toPlainText(), QString::fromLatin1(fixture(QStringLiteral("ripe-answer.txt"))));
    // The box keeps the registry that gave the answer and doesn't return to ARIN.
    QCOMPARE(t.Combo3->currentText(), QStringLiteral("RIPE"));
    QCOMPARE(t.cmdSearch2->text(), QStringLiteral("&Search"));
    QVERIFY(t.txtIn2->isEnabled());
    QVERIFY(t.Combo3->isEnabled());
    QCOMPARE(t.cancelButton, nullptr);
    QCOMPARE(t.window.focusWidget(), t.txtIn2);
}

void TestIpLookupTab::tabRulesCaptionIsNotUndone() {
    // The caption follows the lookup whichever tab is shown, through a redirect, and
    // the end of a lookup on another tab takes no focus.
    FakeWhoisServer::Answer slowArin{referralToFakeRipe()};
    // Leaves time to switch tabs before the referral arrives, so the redirect happens while the
    // page is inactive.
    slowArin.replyDelayMs = 200;
    arin->SetDefaultAnswer(slowArin);
    FakeWhoisServer::Answer slowRipe{fixture(QStringLiteral("ripe-answer.txt"))};
    slowRipe.replyDelayMs = 500;
    ripe->SetDefaultAnswer(slowRipe);
    Tab t(arin->Port());
    t.Search(QStringLiteral("130.66.76.222"));
    t.ShowTab(0);
    QTRY_COMPARE_WITH_TIMEOUT(ripe->Queries().size(), 1, 10000);
    QCOMPARE(t.txtResult2->toPlainText(), QStringLiteral("IP resides on RIPE network, redirecting..."));
    QCOMPARE(t.cmdSearch2->text(), QStringLiteral("&Stop"));
    // The progress text names the server being asked now, so after the redirect it has the second
    // address.
    QVERIFY(t.lblProgress->text().startsWith(QStringLiteral("Asking 127.0.0.2 since ")));
    QTRY_VERIFY_WITH_TIMEOUT(t.Idle(), 10000);
    QCOMPARE(t.cmdSearch2->text(), QStringLiteral("&Search"));
    QVERIFY(t.window.focusWidget() != t.txtIn2);
}

void TestIpLookupTab::answerDecodedForDisplay_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("shown");
    // The bytes C3 BC form one character in UTF-8, and CR LF is shown as a single line break.
    QTest::newRow("UTF-8") << QByteArray("descr:  Z\xc3\xbcrich\r\n")
                           << QStringLiteral("descr:  Z\u00fcrich\n");
    // FC can't start a character in UTF-8, so the answer is read as Windows-1252, where FC is u
    // with diaeresis and 80 is the euro sign.
    QTest::newRow("Windows-1252") << QByteArray("descr:  Z\xfcrich \x80\n")
                                  << QStringLiteral("descr:  Z\u00fcrich \u20ac\n");
}

void TestIpLookupTab::answerDecodedForDisplay() {
    QFETCH(QByteArray, answer);
    arin->SetDefaultAnswer({answer});
    Tab t(arin->Port());
    t.Search(QStringLiteral("192.0.2.7"));
    QTRY_VERIFY_WITH_TIMEOUT(t.Idle(), 10000);
    QTEST(t.txtResult2->toPlainText(), "shown");
}

void TestIpLookupTab::largeOneLineAnswerIsShownCut() {
    // 7.9 MB on one line, just under the lookup's limit, arriving in pieces: the box
    // shows its first 1 MiB under a note, and the window keeps running meanwhile.
    const QByteArray answer = QByteArray("NetRange: ") + QByteArray(7'900'000, 'a') + "\n";
    FakeWhoisServer::Answer large{answer};
    // The answer of 7,900,011 bytes is sent as 121 pieces, so the page has to cope with many
    // partial arrivals.
    large.pieceSize = 64 * 1024;
    arin->SetDefaultAnswer(large);
    Tab t(arin->Port());
    StallMeter meter;
    t.Search(QStringLiteral("192.0.2.7"));
    QTRY_VERIFY_WITH_TIMEOUT(t.Idle(), 30000);
    // The stall is printed for information; no limit is checked, as it depends on the machine.
    qInfo("longest event-loop stall while %lld bytes arrived and were shown: %.1f ms",
          qlonglong(answer.size()), meter.LongestMs());
    QVERIFY(t.prompter.Messages().isEmpty());
    // Line feeds are expanded before the cut, so the limit applies to the text prepared for the
    // box and not to the raw answer.
    const QByteArray box = ExpandLineFeeds(answer);
    const QByteArray shownBytes = ResultBoxShownBytes(box);
    QCOMPARE(shownBytes.size(), ResultBoxShownLimit);
    const QString note = ResultBoxCutNote(shownBytes.size());
    const QString shown = t.txtResult2->toPlainText();
    QVERIFY(shown.startsWith(note + "\n\n"));
    // The note, two line breaks and the cut text. Bytes and characters can be counted alike
    // because the answer is plain ASCII.
    QCOMPARE(shown.size(), note.size() + 2 + ResultBoxShownLimit);
    // The note, an empty line and the long line. The cut comes before the answer's own line break,
    // so there is no fourth.
    QCOMPARE(t.txtResult2->lineCount(), 3);
    // Goes to the far right and paints at once, so the end of a line of a million characters is
    // really drawn.
    t.txtResult2->horizontalScrollBar()->setValue(t.txtResult2->horizontalScrollBar()->maximum());
    t.txtResult2->viewport()->repaint();
}

QTEST_MAIN(TestIpLookupTab)
#include "tst_iplookuptab.moc"
