/*
 * Drives the address finder window through its own controls and checks what it shows, enables,
 * asks and sends. Finder builds the window over a local TCP server with scripted replies, and
 * Standalone builds it inside the separate program; both replace messages, owner lookups or
 * program starts with records. A test fills the boxes or scripts a reply, clicks, lets the event
 * loop run and compares the records. The owner dialog is modal and holds up the click that opens
 * it, so whenDialogRuns must be called before that click.
 */
#include "finder/AddressRules.h"
#include "finder/frmAddrscope.h"
#include "finder/frmFindOwner.h"
#include "finder/standalone/StandaloneFinder.h"
#include "finder/standalone/frmAbout.h"
#include "main/common/Twips.h"
#include "main/iplookup/IpLookup.h"
#include "main/window/MainMenu.h"
#include "platform/ScriptedPrompter.h"
#include "tests/gui/FakeIpReportServer.h"
#include "tests/gui/MainWindowHarness.h"
#include "tests/support/FakeWhoisServer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using platform::Prompter;

namespace {

// Compared byte for byte with what the server received. The host line carries the server name
// without the port, though the tests connect to a port chosen at run time.
const QByteArray kRequest = "GET /tarnlook/ip_report_plain.php HTTP/1.1\r\nHOST: 127.0.0.1\r\n\r\n";

// The line end belongs to the reply: an address line that lacks it is not read, as
// replyWithoutAddressLine shows.
QByteArray report(const QByteArray &address) {
    return FakeIpReportServer::Whole("IP-Address: " + address + "\r\n");
}

// A prompter that records each message with what the results list held when it came.
class WatchingPrompter final : public Prompter {
public:
    struct Shown {
        Message message;
        // Lets a test prove the order of steps: whether the list was cleared or filled before the
        // message came up.
        QStringList listAtThatTime;
    };
    // Returns the message's default answer at once, so no message box stops the test.
    Answer Show(const Message &message) override {
        shown.append({message, listNow ? listNow() : QStringList()});
        return message.defaultAnswer;
    }
    QStringList Texts() const {
        QStringList texts;
        for (const Shown &each : shown)
            texts.append(each.message.text);
        return texts;
    }
    // Set by Finder once the window exists. Left unset, as in connectionFailsLater, each message
    // is recorded with an empty list.
    std::function<QStringList()> listNow;
    QList<Shown> shown;
};

QStringList listTexts(const QListWidget *list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

// A finder window as a program builds it, on a fake IP report server.
struct Finder {
    // The order of the members matters. The window is declared last and so destroyed first, while
    // the server, the prompter and the strings its callbacks refer to still exist.
    FakeIpReportServer server;
    WatchingPrompter prompter;
    // Read through a callback at the time of the lookup, so a test may change it after the window
    // is built.
    QString localAddress = QStringLiteral("192.168.0.5");
    QStringList owners; // addresses handed to the owner lookup
    std::unique_ptr<frmAddrscope> window;

    explicit Finder(const QString &title = QStringLiteral("Tarnlook"), const QString &host = "127.0.0.1") {
        FinderProgram program;
        program.prompter = &prompter;
        program.vendorServer = host;
        // The server is already listening here, since members are built before the constructor's
        // body runs.
        program.httpPort = server.Port();
        program.localIP = [this] { return localAddress; };
        program.messageTitle = title;
        program.lookUpOwner = [this](const QString &address) { owners.append(address); };
        window = std::make_unique<frmAddrscope>(std::move(program));
        prompter.listNow = [this] { return listTexts(window->lstResults); };
    }

    // Runs a lookup to its end; false when it did not end.
    bool Lookup() {
        // The button is disabled while a lookup runs, so its return to enabled marks the end. A
        // lookup that fails inside the click is over before the wait begins and passes at once.
        window->cmdLookupIP->click();
        return QTest::qWaitFor([this] { return window->cmdLookupIP->isEnabled(); }, 5000);
    }

    struct Commands {
        bool owner, copyLocal, copyInternet, lookup;
        // Lets QCOMPARE compare the four flags as one value.
        bool operator==(const Commands &) const = default;
    };
    Commands State() const {
        const bool owner = window->cmdLookupOwner->isEnabled();
        // Each command exists as a button and as a menu item, which must agree. If they differ,
        // the result is four times false, which no test expects, so the comparison fails.
        if (owner != window->mnuIPOwner->isEnabled() ||
            window->cmdLookupIP->isEnabled() != window->mnuIPRefresh->isEnabled())
            return {false, false, false, false}; // button and menu item disagree: never valid
        return {owner, window->mnuIPCopyLocal->isEnabled(), window->mnuIPCopyInternet->isEnabled(),
                window->cmdLookupIP->isEnabled()};
    }
};

// Takes the design's twips and compares the exact pixel rectangle. A mismatch fails the test but
// leaves only this helper, so the caller goes on to its next line.
void compareGeometry(const QWidget *widget, int left, int top, int width, int height) {
    QCOMPARE(widget->geometry(), Twips::ToPixels(left, top, width, height));
}

// Acts on the modal dialog the owner lookup opens, once it runs.
void whenDialogRuns(const frmAddrscope &window, std::function<void(frmFindOwner &)> action) {
    // The zero timer fires inside the dialog's own event loop, while the click that opened it is
    // still waiting. The action is copied because this function has returned by then; the window
    // is held by reference and must outlive the timer. The action has to close the dialog, or the
    // click does not return.
    QTimer::singleShot(0, [&window, action] {
        frmFindOwner *dialog = window.FindOwnerDialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        action(*dialog);
    });
}

// Starts and opens nothing: both overrides record the request and return a flag that a test can
// turn to false to play a failure.
class SpawningShell final : public platform::Shell {
public:
    using Shell::Shell;
    bool spawnWorks = true;
    bool launchWorks = true; // false: the desktop has no program for what it is given
    QList<QStringList> spawned;
    QStringList opened;

protected:
    bool Launch(const QUrl &url) override {
        opened.append(url.toString());
        return launchWorks;
    }
    bool Spawn(const QString &program, const QStringList &arguments) override {
        // The program comes first and its arguments follow in the same list, so a start without
        // arguments is a list of one.
        spawned.append(QStringList{program} + arguments);
        return spawnWorks;
    }
};

// The finder holds pointers to the prompter and the shell; declared after them, it is destroyed
// before them.
struct Standalone {
    QTemporaryDir dir;
    platform::ScriptedPrompter prompter;
    SpawningShell shell{dir.path()};
    std::unique_ptr<addrscope::StandaloneFinder> finder;
    // None of the tests on this struct runs an IP lookup, so nothing connects to this host and
    // port.
    explicit Standalone(const QString &host = QStringLiteral("127.0.0.1"), quint16 port = 1) {
        ServerSettings servers;
        servers.VendorServer = host;
        finder = std::make_unique<addrscope::StandaloneFinder>(addrscope::StandaloneFinder::Setup{
            dir.path(), &prompter, &shell, servers, port, [] { return QStringLiteral("10.0.0.5"); }, {}});
    }
    frmAddrscope &window() { return finder->Window(); }
};

} // namespace

class TestAddrscope : public QObject {
    Q_OBJECT
private slots:
    void layoutInTwips();
    void menus();
    void opensEmptyWithOnlyLookupEnabled();
    void commandsFollowTheBoxes_data();
    void commandsFollowTheBoxes();
    void lookupSendsRequestAndDisablesLookupWhileRunning();
    void summaryOfAddressPairs_data();
    void summaryOfAddressPairs();
    void replyInPiecesIsReadWhenWhole();
    void lowerCaseLabelAndSpaces();
    void secondLookupReadsOnlyNewReply();
    void replyWithoutAddressLine_data();
    void replyWithoutAddressLine();
    void onlyAnAddressIsTakenFromTheReply();
    void connectFailsAtOnce_data();
    void connectFailsAtOnce();
    void connectionFailsLater();
    void copyItems();
    void ownerGate_data();
    void ownerGate();

    void findOwnerLayout();
    void findOwnerOptions_data();
    void findOwnerOptions();
    void findOwnerPassesChosenAddress();
    void cancelAndEscapeLookNothingUp();

    void mainProgramOpensFinderModeless();
    void mainProgramFindOwnerStartsIpLookup();

    void standaloneMenusAndCaption();
    void standaloneOwnerLookupStartsMainProgram();
    void standaloneMainProgramMatchedWithoutCase();
    void standaloneWhoisItemsStartWithoutArguments();
    void standaloneCannotStartMainProgram();
    void standaloneLicense();
    void standaloneAboutBox();
};

void TestAddrscope::layoutInTwips() {
    Finder f;
    frmAddrscope &w = *f.window;
    QCOMPARE(w.windowTitle(), QStringLiteral("Addrscope"));
    QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    w.show();
    // The sizes below are final only after the window has been laid out and shown.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The design's area is the smallest; the boxes and buttons get at least their
    // designed sizes.
    const QSize design(Twips::ToPixelsX(frmAddrscope::WidthTwips),
                       Twips::ToPixelsY(frmAddrscope::HeightTwips));
    QVERIFY(w.centralWidget()->width() >= design.width() && w.centralWidget()->height() >= design.height());
    // The window opens at the smallest size its layout allows, which may exceed the design's when
    // the fonts need more room. For the same reason the boxes and buttons are checked against
    // lower limits.
    QCOMPARE(w.size(), w.minimumSizeHint().expandedTo(w.minimumSize()));
    QVERIFY(w.txtLocalIP->width() >= Twips::ToPixelsX(3015));
    QVERIFY(w.txtRemoteIP->width() >= Twips::ToPixelsX(3015));
    QVERIFY(w.cmdLookupIP->width() >= Twips::ToPixelsX(1215));
    QVERIFY(w.cmdLookupIP->y() < w.cmdLookupOwner->y());
    QVERIFY(w.famInformation->geometry().bottom() < w.famResults->y());
    QVERIFY(w.famResults->geometry().right() < w.cmdLookupIP->x());
    QCOMPARE(w.txtLocalIP->parentWidget(), w.famInformation);
    QCOMPARE(w.txtRemoteIP->parentWidget(), w.famInformation);
    QCOMPARE(w.lstResults->parentWidget(), w.famResults);
    QCOMPARE(w.famInformation->title(), QStringLiteral("IP Address Information"));
    QCOMPARE(w.famResults->title(), QStringLiteral("Lookup Results"));
    QCOMPARE(w.Label1->text(), QStringLiteral("Local IP Address:"));
    QCOMPARE(w.Label2->text(), QStringLiteral("Internet IP Address:"));
    QCOMPARE(w.cmdLookupIP->text(), QStringLiteral("&Lookup IP"));
    QCOMPARE(w.cmdLookupOwner->text(), QStringLiteral("Lookup &Owner"));
    // The user may type into both boxes; commandsFollowTheBoxes relies on it.
    QVERIFY(!w.txtLocalIP->isReadOnly());
    QVERIFY(!w.txtRemoteIP->isReadOnly());
    // Every control lies whole inside the window's area.
    for (QWidget *control : {static_cast<QWidget *>(w.famInformation), static_cast<QWidget *>(w.famResults),
                             static_cast<QWidget *>(w.cmdLookupIP), static_cast<QWidget *>(w.cmdLookupOwner)})
        QVERIFY(w.centralWidget()->rect().contains(control->geometry()));
    // Centred on the screen.
    const QPoint screenCentre = w.screen()->availableGeometry().center();
    // A small distance is allowed, as halving odd widths and heights rounds.
    QVERIFY((w.frameGeometry().center() - screenCentre).manhattanLength() <= 2);
    // Made larger, the results list takes the room.
    const QSize list = w.lstResults->size();
    w.resize(w.size() + QSize(200, 150));
    // The list grows by exactly what the window gained, so no other control takes a share. The new
    // layout arrives through the event loop, hence the repeated check.
    QTRY_COMPARE(w.lstResults->size(), list + QSize(200, 150));
}

void TestAddrscope::menus() {
    Finder f;
    frmAddrscope &w = *f.window;
    const QList<QAction *> bar = w.menuBar()->actions();
    QCOMPARE(bar.size(), 2);
    QCOMPARE(bar.at(0)->text(), QStringLiteral("&File"));
    QCOMPARE(bar.at(1)->text(), QStringLiteral("I&P"));
    QCOMPARE(w.mnuFile->actions(), QList<QAction *>{w.mnuFileExit});
    QCOMPARE(w.mnuFileExit->text(), QStringLiteral("Clos&e"));
    const QList<QAction *> ip = w.mnuIP->actions();
    QCOMPARE(ip, (QList<QAction *>{w.mnuIPRefresh, w.mnuIPOwner, w.mnuIPSB1, w.mnuIPCopyLocal,
                                   w.mnuIPCopyInternet}));
    QCOMPARE(w.mnuIPRefresh->text(), QStringLiteral("&Lookup IP Information"));
    QCOMPARE(w.mnuIPRefresh->shortcut(), QKeySequence(Qt::Key_F5));
    QCOMPARE(w.mnuIPOwner->text(), QStringLiteral("Lookup &Owner"));
    QVERIFY(w.mnuIPSB1->isSeparator());
    QCOMPARE(w.mnuIPCopyLocal->text(), QStringLiteral("Copy &Local IP"));
    QCOMPARE(w.mnuIPCopyInternet->text(), QStringLiteral("Copy &Internet IP"));

    // F5 runs the lookup; File -> Close closes the window.
    f.server.Script({{{report("203.0.113.9")}}});
    w.show();
    // A shortcut reaches its action only in the active window, so being exposed is not enough
    // here.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_F5);
    QTRY_COMPARE(w.txtRemoteIP->text(), QStringLiteral("203.0.113.9"));
    w.mnuFileExit->trigger();
    // Close takes effect inside the trigger, without a turn of the event loop.
    QVERIFY(!w.isVisible());
}

void TestAddrscope::opensEmptyWithOnlyLookupEnabled() {
    Finder f;
    QVERIFY(f.window->txtLocalIP->text().isEmpty());
    QVERIFY(f.window->txtRemoteIP->text().isEmpty());
    QCOMPARE(f.window->lstResults->count(), 0);
    // The flags are owner, copy local, copy Internet and lookup, in that order.
    QCOMPARE(f.State(), (Finder::Commands{false, false, false, true}));
    QVERIFY(f.server.Requests().isEmpty()); // nothing is looked up until asked
}

void TestAddrscope::commandsFollowTheBoxes_data() {
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("internet");
    QTest::addColumn<bool>("owner");
    QTest::addColumn<bool>("copyLocal");
    QTest::addColumn<bool>("copyInternet");
    // The owner command needs text in either box, while each copy command follows its own box.
    QTest::newRow("both") << "10.0.0.5"
                          << "203.0.113.9" << true << true << true;
    QTest::newRow("local only") << "10.0.0.5"
                                << "" << true << true << false;
    QTest::newRow("internet only") << ""
                                   << "203.0.113.9" << true << false << true;
    // Spaces alone count as an empty box.
    QTest::newRow("blanks are nothing") << "   "
                                        << " " << false << false << false;
    // Text that is no address still enables the commands; enabling looks only at whether something
    // is there.
    QTest::newRow("text counts") << "abc"
                                 << "" << true << true << false;
}

void TestAddrscope::commandsFollowTheBoxes() {
    QFETCH(QString, local);
    QFETCH(QString, internet);
    QFETCH(bool, owner);
    QFETCH(bool, copyLocal);
    QFETCH(bool, copyInternet);
    Finder f;
    // Types real key events, so the commands have to follow the user's editing and not just values
    // set by the program.
    QTest::keyClicks(f.window->txtLocalIP, local);
    QTest::keyClicks(f.window->txtRemoteIP, internet);
    QCOMPARE(f.State(), (Finder::Commands{owner, copyLocal, copyInternet, true}));
    // Emptying the boxes again takes the commands away.
    f.window->txtLocalIP->clear();
    f.window->txtRemoteIP->clear();
    // Lookup IP stays enabled throughout, as it needs no text in the boxes.
    QCOMPARE(f.State(), (Finder::Commands{false, false, false, true}));
}

void TestAddrscope::lookupSendsRequestAndDisablesLookupWhileRunning() {
    Finder f;
    // The header goes first and the address 300 ms later, which leaves time to look at the window
    // while the lookup runs.
    f.server.Script({{{"HTTP/1.1 200 OK\r\n\r\n", "IP-Address: 203.0.113.9\r\n"}, 300}});
    f.window->cmdLookupIP->click();
    // The local address is in its box at once; the Lookup IP commands wait for the reply.
    QCOMPARE(f.window->txtLocalIP->text(), QStringLiteral("192.168.0.5"));
    // The local address alone already enables the owner lookup and its own copy item; the copy of
    // the Internet address waits for the reply.
    QCOMPARE(f.State(), (Finder::Commands{true, true, false, false}));
    QTRY_COMPARE(f.server.Written(), 1);
    // The first piece has been written but holds no address, so the lookup must still be running.
    QVERIFY(!f.window->cmdLookupIP->isEnabled());
    QTRY_VERIFY(f.window->cmdLookupIP->isEnabled());
    // One click sends exactly one request.
    QCOMPARE(f.server.Requests(), QList<QByteArray>{kRequest});
    QCOMPARE(f.window->txtRemoteIP->text(), QStringLiteral("203.0.113.9"));
    QCOMPARE(f.State(), (Finder::Commands{true, true, true, true}));
}

void TestAddrscope::summaryOfAddressPairs_data() {
    QTest::addColumn<QString>("local");
    QTest::addColumn<QByteArray>("internet");
    QTest::addColumn<bool>("told");
    QTest::addColumn<QStringList>("remarks");
    // Different addresses bring the message and the first remark; a local address in 192.168 adds
    // the second.
    QTest::newRow("router") << "192.168.0.5" << QByteArray("203.0.113.9") << true
                            << QStringList{"IP addresses do not match.", "Local IP is a LAN only address."};
    // Both addresses are the same, so there is no message, but the loopback address has a remark
    // of its own.
    QTest::newRow("loopback") << "127.0.0.1" << QByteArray("127.0.0.1") << false
                              << QStringList{
                                     "Local IP, 127.0.0.0 is system IP.  You are not connected to the "
                                     "Internet nor a Local Network."};
    // The LAN remark does not appear for an address starting with 10, unlike the 192.168 row.
    QTest::newRow("ten") << "10.0.0.5" << QByteArray("203.0.113.9") << true
                         << QStringList{"IP addresses do not match."};
    // Equal addresses outside the special ranges: nothing to tell, and the list ends up empty.
    QTest::newRow("direct") << "198.51.100.7" << QByteArray("198.51.100.7") << false << QStringList{};
    // Local text that is no address still counts as different from the Internet address.
    QTest::newRow("local text abc") << "abc" << QByteArray("203.0.113.9") << true
                                    << QStringList{"IP addresses do not match."};
}

void TestAddrscope::summaryOfAddressPairs() {
    QFETCH(QString, local);
    QFETCH(QByteArray, internet);
    QFETCH(bool, told);
    QFETCH(QStringList, remarks);
    Finder f;
    f.localAddress = local;
    // Must be gone in each row, because the whole list is compared with the expected remarks.
    f.window->lstResults->addItem(QStringLiteral("an old remark"));
    f.server.Script({{{report(internet)}}});
    QVERIFY(f.Lookup());
    QCOMPARE(listTexts(f.window->lstResults), remarks);
    if (told) {
        // The addresses differ, so exactly one message is due.
        QCOMPARE(f.prompter.shown.size(), 1);
        const Prompter::Message &message = f.prompter.shown.first().message;
        QCOMPARE(message.text, AddressRules::DifferentAddressesMessage());
        // This message bears the finder's own name, although the program's title here is
        // "Tarnlook"; connection failures use the program's title.
        QCOMPARE(message.title, QStringLiteral("Addrscope"));
        QCOMPARE(message.icon, Prompter::Icon::Information);
        // The list was cleared before the message and filled after it was closed.
        QCOMPARE(f.prompter.shown.first().listAtThatTime, QStringList());
    } else {
        QVERIFY(f.prompter.shown.isEmpty());
    }
}

void TestAddrscope::replyInPiecesIsReadWhenWhole() {
    Finder f;
    // The connection stays open: the address is read from the piece that completes it.
    f.server.Script(
        {{{"HTTP/1.1 200 OK\r\nServer: nginx\r", "\n\r\nIP-Addr", "ess: 203.0.", "113.9\r", "\nthe rest\r\n"},
          40,
          false}});
    f.window->cmdLookupIP->click();
    // The cuts fall inside a line end, the label and the address. The fourth piece ends in
    // "113.9\r", so at this point only the line feed is missing and the address must not be shown
    // yet.
    QTRY_COMPARE(f.server.Written(), 4);
    QVERIFY(!f.window->cmdLookupIP->isEnabled());
    QVERIFY(f.window->txtRemoteIP->text().isEmpty());
    QTRY_COMPARE(f.window->txtRemoteIP->text(), QStringLiteral("203.0.113.9"));
    // The server keeps this connection open, so the lookup ended on the complete address line and
    // not on a close.
    QVERIFY(f.window->cmdLookupIP->isEnabled());
}

void TestAddrscope::lowerCaseLabelAndSpaces() {
    Finder f;
    // The label is matched without regard to case, and the blanks on both sides of the address are
    // dropped.
    f.server.Script({{{FakeIpReportServer::Whole("ip-address:    198.51.100.7   \r\n")}}});
    QVERIFY(f.Lookup());
    QCOMPARE(f.window->txtRemoteIP->text(), QStringLiteral("198.51.100.7"));
}

void TestAddrscope::secondLookupReadsOnlyNewReply() {
    Finder f;
    f.localAddress = QStringLiteral("198.51.100.7");
    f.server.Script(
        {{{report("203.0.113.9")}}, {{"HTTP/1.1 200 OK\r\n\r\n", "IP-Address: 198.51.100.7\r\n"}, 30}});
    QVERIFY(f.Lookup());
    QCOMPARE(f.window->txtRemoteIP->text(), QStringLiteral("203.0.113.9"));
    QVERIFY(f.Lookup());
    QCOMPARE(f.window->txtRemoteIP->text(), QStringLiteral("198.51.100.7"));
    QCOMPARE(f.server.Requests(), (QList<QByteArray>{kRequest, kRequest}));
    // The buffer holds the second reply alone, not both in a row.
    QCOMPARE(f.window->Fetch().RemoteIPReply(),
             QByteArray("HTTP/1.1 200 OK\r\n\r\nIP-Address: 198.51.100.7\r\n"));
    // Equal addresses now: no message this time, the list holds no remark.
    QCOMPARE(f.prompter.shown.size(), 1);
    QCOMPARE(f.window->lstResults->count(), 0);
}

void TestAddrscope::replyWithoutAddressLine_data() {
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::newRow("no label") << QList<QByteArray>{FakeIpReportServer::Whole("Hello\r\n")};
    QTest::newRow("label without line end")
        << QList<QByteArray>{"HTTP/1.1 200 OK\r\n\r\nIP-Address: 1.2.3.4"};
    // No empty line follows the header, so the label stands in the header and not in the body, and
    // does not count.
    QTest::newRow("header never ends") << QList<QByteArray>{"HTTP/1.1 200 OK\r\nIP-Address: 1.2.3.4\r\n"};
    // The server closes without writing anything; the close alone must end the lookup.
    QTest::newRow("nothing at all") << QList<QByteArray>{};
}

// Nothing new is shown; the Lookup IP commands come back so the user can try again.
void TestAddrscope::replyWithoutAddressLine() {
    QFETCH(QList<QByteArray>, pieces);
    Finder f;
    f.window->txtRemoteIP->setText(QStringLiteral("192.0.2.200"));
    f.window->lstResults->addItem(QStringLiteral("kept"));
    f.server.Script({{pieces}});
    // The server closes after its last piece, which ends a lookup that found no address.
    QVERIFY(f.Lookup());
    QCOMPARE(f.window->txtRemoteIP->text(), QStringLiteral("192.0.2.200"));
    // The list is cleared only once an address line has been read, unlike in
    // summaryOfAddressPairs, so the old remark stays.
    QCOMPARE(listTexts(f.window->lstResults), QStringList{QStringLiteral("kept")});
    QVERIFY(f.prompter.shown.isEmpty());
}

void TestAddrscope::onlyAnAddressIsTakenFromTheReply() {
    Finder f;
    f.localAddress = QStringLiteral("10.0.0.5");
    f.window->txtRemoteIP->setText(QStringLiteral("192.0.2.200"));
    // The line is complete and begins with an address, but more text follows it. The value counts
    // as a whole, so not even its first part is taken.
    f.server.Script({{{report("203.0.113.9; xdg-open http://evil.test")}}});
    QVERIFY(f.Lookup());
    // The old address goes as well: a line was read, but it held no address. When no line is found
    // at all, the box keeps its text.
    QCOMPARE(f.window->txtRemoteIP->text(), QString());
    QCOMPARE(f.State(), (Finder::Commands{true, true, false, true}));
}

void TestAddrscope::connectFailsAtOnce_data() {
    QTest::addColumn<QString>("title");
    // The title comes from the program that owns the window, so the same failure is checked under
    // both titles.
    QTest::newRow("main program") << "Tarnlook";
    QTest::newRow("standalone program") << "Tarnlook's Addrscope";
}

void TestAddrscope::connectFailsAtOnce() {
    QFETCH(QString, title);
    // A name with an empty label never resolves, and no name server is asked.
    Finder f(title, QStringLiteral("no..such.host"));
    f.window->txtRemoteIP->setText(QStringLiteral("192.0.2.200"));
    // A connect that fails at once must also give the Lookup IP commands back.
    QVERIFY(f.Lookup());
    QCOMPARE(f.prompter.shown.size(), 1);
    const Prompter::Message &message = f.prompter.shown.first().message;
    // The text names the host and the path that were tried.
    QCOMPARE(message.text, QStringLiteral("Addrscope could not connect to the Tarnlook server at "
                                          "no..such.host/tarnlook/ip_report_plain.php.  Unable to determine "
                                          "your Internet IP address at this time."));
    QCOMPARE(message.title, title);
    QCOMPARE(message.icon, Prompter::Icon::Information);
    // A failed lookup leaves the address found earlier in place.
    QCOMPARE(f.window->txtRemoteIP->text(), QStringLiteral("192.0.2.200"));
}

void TestAddrscope::connectionFailsLater() {
    quint16 closedPort = 0;
    {
        // Takes a free port and gives it up at the end of the block, so that the port is known and
        // nothing listens there. The connect below is then refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    WatchingPrompter prompter;
    // Built without the Finder struct, whose server would be listening. No owner callback is set,
    // as this test does not look one up.
    FinderProgram program;
    program.prompter = &prompter;
    program.vendorServer = QStringLiteral("127.0.0.1");
    program.httpPort = closedPort;
    program.localIP = [] { return QStringLiteral("10.0.0.5"); };
    program.messageTitle = QStringLiteral("Tarnlook's Addrscope");
    frmAddrscope window(program);
    window.txtRemoteIP->setText(QStringLiteral("192.0.2.200"));
    window.cmdLookupIP->click();
    // The refusal is reported through the event loop, after the click has returned.
    QTRY_VERIFY(window.cmdLookupIP->isEnabled());
    // The text is the socket's description of the error, not the longer message that
    // connectFailsAtOnce expects when the name can't be resolved.
    QCOMPARE(prompter.Texts(),
             QStringList{platform::Winsock::DescriptionOf(platform::Winsock::sckConnectionRefused)});
    QCOMPARE(prompter.shown.first().message.title, QStringLiteral("Tarnlook's Addrscope"));
    QCOMPARE(window.txtRemoteIP->text(), QStringLiteral("192.0.2.200"));
}

void TestAddrscope::copyItems() {
    Finder f;
    f.window->txtLocalIP->setText(QStringLiteral("10.0.0.5"));
    f.window->txtRemoteIP->setText(QStringLiteral("203.0.113.9"));
    // A known text first, so a copy that does nothing can't pass on what an earlier test left in
    // the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    f.window->mnuIPCopyLocal->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("10.0.0.5"));
    f.window->mnuIPCopyInternet->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("203.0.113.9"));
}

void TestAddrscope::ownerGate_data() {
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("internet");
    QTest::addColumn<bool>("dialog");
    // With nothing but a 192.168 address there is no owner to look up, so a message replaces the
    // dialog.
    QTest::newRow("lan address only") << "192.168.1.10"
                                      << "" << false;
    // An address starting with 10 passes the gate, just as it gets no LAN remark in the summary.
    QTest::newRow("other local address only") << "10.0.0.5"
                                              << "" << true;
    // The Internet address is enough to open the dialog, whatever the local one is.
    QTest::newRow("lan and internet") << "192.168.1.10"
                                      << "203.0.113.9" << true;
}

void TestAddrscope::ownerGate() {
    QFETCH(QString, local);
    QFETCH(QString, internet);
    QFETCH(bool, dialog);
    Finder f;
    f.window->txtLocalIP->setText(local);
    f.window->txtRemoteIP->setText(internet);
    bool opened = false;
    // Set up only when a dialog is due. Otherwise the timer would fire later, find no dialog and
    // fail the test.
    if (dialog)
        whenDialogRuns(*f.window, [&](frmFindOwner &d) {
            opened = true;
            QVERIFY(d.isModal());
            d.cmdCancel->click();
        });
    f.window->cmdLookupOwner->click();
    // The click returns only after the dialog has closed, so opened already holds its final value.
    QCOMPARE(opened, dialog);
    // Neither the cancelled dialog nor the refused lookup may hand an address on.
    QVERIFY(f.owners.isEmpty());
    if (dialog) {
        QVERIFY(f.prompter.shown.isEmpty());
    } else {
        QCOMPARE(f.prompter.Texts(), QStringList{AddressRules::OnlyLocalNetworkMessage()});
        QCOMPARE(f.prompter.shown.first().message.title, QStringLiteral("Addrscope Owner Lookup"));
        QCOMPARE(f.prompter.shown.first().message.icon, Prompter::Icon::Information);
    }
}

void TestAddrscope::findOwnerLayout() {
    FinderProgram program;
    frmFindOwner d(program, QStringLiteral("10.1.2.3"), QStringLiteral("203.0.113.9"), nullptr);
    QCOMPARE(d.windowTitle(), QStringLiteral("Find IP Owner"));
    // As wide as designed; as high as the explanation needs, every line of it.
    QCOMPARE(d.width(), Twips::ToPixelsX(4530));
    QVERIFY(d.height() >= Twips::ToPixelsY(2190));
    // Equal limits make the size fixed: the user can't resize the dialog.
    QCOMPARE(d.minimumSize(), d.maximumSize());
    QVERIFY(!(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QCOMPARE(d.Image1->size(), Twips::ToPixels(0, 0, 480, 480).size());
    // The explanation wraps, so its height depends on the width. The label must be high enough for
    // all lines at the width it has.
    QVERIFY(d.Label1->height() >= d.Label1->heightForWidth(d.Label1->width()));
    QVERIFY(d.Label1->geometry().bottom() < d.optIP1->y());
    // bottom() is the last row inside the rectangle. With an option at 60 and 20 high it is 79, so
    // the next one may begin at 79 or lower: touching is allowed, and an overlap of one row at
    // most.
    QVERIFY(d.optIP1->geometry().bottom() < d.optIP2->y() + 1);
    QVERIFY(d.optIP2->geometry().bottom() < d.cmdFindOwner->y());
    QVERIFY(d.cmdFindOwner->geometry().right() < d.cmdCancel->x());
    QCOMPARE(d.cmdFindOwner->y(), d.cmdCancel->y());
    for (QWidget *control : std::initializer_list<QWidget *>{d.Image1, d.Label1, d.optIP1, d.optIP2,
                                                             d.cmdFindOwner, d.cmdCancel})
        QVERIFY(d.rect().contains(control->geometry()));
    QCOMPARE(d.Label1->text(),
             QStringLiteral("Addrscope will now launch Tarnlook to determine the owner of your "
                            "IP.    Select the address you would like to lookup and choose "
                            "Find Owner."));
    QCOMPARE(d.cmdFindOwner->text(), QStringLiteral("&Find Owner"));
    QCOMPARE(d.cmdCancel->text(), QStringLiteral("&Cancel"));
    // As the default button it answers the Return key, which findOwnerPassesChosenAddress uses.
    QVERIFY(d.cmdFindOwner->isDefault());
    QVERIFY(!d.Image1->pixmap().isNull());
}

void TestAddrscope::findOwnerOptions_data() {
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("internet");
    QTest::addColumn<QStringList>("shown");   // captions of the shown options, in order
    QTest::addColumn<QString>("selectedTag"); // the address Find Owner passes
    // A 192.168 address is not offered when an Internet address is known, so one option remains.
    QTest::newRow("lan behind router")
        << "192.168.1.10"
        << "203.0.113.9" << QStringList{"Internet IP: 203.0.113.9"} << "203.0.113.9";
    // Here the local address is offered too, in second place; the Internet address stays the one
    // selected.
    QTest::newRow("ten behind router")
        << "10.1.2.3"
        << "203.0.113.9" << QStringList{"Internet IP: 203.0.113.9", "Local IP: 10.1.2.3"} << "203.0.113.9";
    // Equal addresses are shown once, without a prefix, as the one address is both.
    QTest::newRow("same address") << "198.51.100.7"
                                  << "198.51.100.7" << QStringList{"198.51.100.7"} << "198.51.100.7";
    QTest::newRow("local only") << "10.0.0.5"
                                << "" << QStringList{"Local IP: 10.0.0.5"} << "10.0.0.5";
    QTest::newRow("internet only") << ""
                                   << "203.0.113.9" << QStringList{"Internet IP: 203.0.113.9"}
                                   << "203.0.113.9";
}

void TestAddrscope::findOwnerOptions() {
    QFETCH(QString, local);
    QFETCH(QString, internet);
    QFETCH(QStringList, shown);
    QFETCH(QString, selectedTag);
    QStringList owners;
    FinderProgram program;
    program.lookUpOwner = [&](const QString &address) { owners.append(address); };
    frmFindOwner d(program, local, internet, nullptr);
    d.show();
    QStringList captions;
    // isHidden asks whether the option itself was hidden, which does not depend on the state of
    // the dialog around it. Going through the two in order also checks the order of the captions.
    for (QRadioButton *option : {d.optIP1, d.optIP2}) {
        if (!option->isHidden())
            captions.append(option->text());
    }
    QCOMPARE(captions, shown);
    // The selection is on a shown option; design captions never show.
    QRadioButton *selected = d.optIP1->isChecked() ? d.optIP1 : d.optIP2->isChecked() ? d.optIP2 : nullptr;
    QVERIFY(selected);
    // An option that is selected but hidden would pass on an address the user can't see.
    QVERIFY(!selected->isHidden());
    // The tag holds the bare address, while the caption may put "Local IP: " or "Internet IP: "
    // before it.
    QCOMPARE(d.Tag(selected), selectedTag);
    QVERIFY(!captions.contains(QStringLiteral("Local:")) && !captions.contains(QStringLiteral("Internet:")));
    d.cmdFindOwner->click();
    // Exactly one call, with the address alone.
    QCOMPARE(owners, QStringList{selectedTag});
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Accepted));
}

void TestAddrscope::findOwnerPassesChosenAddress() {
    Finder f;
    f.window->txtLocalIP->setText(QStringLiteral("10.1.2.3"));
    f.window->txtRemoteIP->setText(QStringLiteral("203.0.113.9"));
    whenDialogRuns(*f.window, [](frmFindOwner &d) {
        // With both addresses known the Internet one is preselected, so the local one comes out
        // only if the click took effect.
        d.optIP2->click(); // the local address this time
        QTest::keyClick(&d, Qt::Key_Return);
    });
    f.window->mnuIPOwner->trigger();
    QCOMPARE(f.owners, QStringList{QStringLiteral("10.1.2.3")});
    // The window forgets the dialog once it has closed, so no stale pointer remains.
    QVERIFY(f.window->FindOwnerDialog() == nullptr);
}

void TestAddrscope::cancelAndEscapeLookNothingUp() {
    Finder f;
    f.window->txtRemoteIP->setText(QStringLiteral("203.0.113.9"));
    // Each call serves one opening of the dialog, so it is repeated before the second click.
    whenDialogRuns(*f.window, [](frmFindOwner &d) { d.cmdCancel->click(); });
    f.window->cmdLookupOwner->click();
    whenDialogRuns(*f.window, [](frmFindOwner &d) { QTest::keyClick(&d, Qt::Key_Escape); });
    f.window->cmdLookupOwner->click();
    QVERIFY(f.owners.isEmpty());
}

void TestAddrscope::mainProgramOpensFinderModeless() {
    MainWindowHarness h;
    h.window->show();
    QVERIFY(h.window->AddrscopeWindow() == nullptr);
    h.window->Menu().mnuFileAddrscope->trigger();
    // Becomes null when the window is destroyed, which is how the test sees it go after Close.
    QPointer<frmAddrscope> finder = h.window->AddrscopeWindow();
    QVERIFY(finder);
    QVERIFY(finder->isVisible());
    QVERIFY(!finder->isModal());
    // The finder must not block the main window.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(finder->mnuFileExit->text(), QStringLiteral("Clos&e"));
    QCOMPARE(finder->menuBar()->actions().size(), 2); // no Whois or Help menus here
    QCOMPARE(finder->Program().messageTitle, QStringLiteral("Tarnlook"));
    // The menu again brings the same window forward.
    h.window->Menu().mnuFileAddrscope->trigger();
    // The same pointer means that no second finder was made.
    QCOMPARE(h.window->AddrscopeWindow(), finder.data());
    // Close: only the finder goes.
    finder->mnuFileExit->trigger();
    // Checked repeatedly, as the window may be deleted only when control is back in the event
    // loop.
    QTRY_VERIFY(finder.isNull());
    QVERIFY(h.window->isVisible());
    // Closing the finder must not end the main program.
    QCOMPARE(h.ended, 0);
}

void TestAddrscope::mainProgramFindOwnerStartsIpLookup() {
    FakeWhoisServer arin;
    QVERIFY(arin.Listen(QHostAddress::LocalHost, 0));
    arin.SetDefaultAnswer({"NetRange: 203.0.113.0 - 203.0.113.255\r\n"});
    ServerSettings servers;
    // Sends the owner query to the local server; the port is changed on the engine below, before
    // any lookup starts.
    servers.ArinServer = QStringLiteral("127.0.0.1");
    MainWindowHarness h(MainWindowHarness::DefaultTable, true, servers);
    h.window->IpPage().Engine().SetWhoisPort(arin.Port());
    h.window->show();
    // Minimized on purpose: the owner lookup has to bring the main window back for its result to
    // be seen.
    h.window->showMinimized();
    h.window->Menu().mnuFileAddrscope->trigger();
    frmAddrscope *finder = h.window->AddrscopeWindow();
    finder->txtLocalIP->setText(QStringLiteral("192.168.1.10"));
    finder->txtRemoteIP->setText(QStringLiteral("203.0.113.9"));
    whenDialogRuns(*finder, [](frmFindOwner &d) { d.cmdFindOwner->click(); });
    finder->cmdLookupOwner->click();
    // The dialog has closed and passed its address on when the click returns, so the page and its
    // input can be checked at once.
    QCOMPARE(h.t().SSTab1->currentIndex(), int(frmNewWhois::IpLookupTab));
    QCOMPARE(h.t().txtIn2->currentText(), QStringLiteral("203.0.113.9"));
    QVERIFY(!h.window->isMinimized());
    // The query travels over TCP, so it needs the event loop before it reaches the server.
    QTRY_COMPARE(arin.Queries(), QList<QByteArray>{"203.0.113.9"});
    QVERIFY(finder->isVisible()); // the finder stays open
}

void TestAddrscope::standaloneMenusAndCaption() {
    Standalone s;
    frmAddrscope &w = s.window();
    QCOMPARE(w.windowTitle(), QStringLiteral("Addrscope"));
    QStringList bar;
    for (QAction *menu : w.menuBar()->actions())
        bar.append(menu->text());
    QCOMPARE(bar, (QStringList{"&File", "I&P", "&Whois", "&Help"}));
    // The same window class reads "Clos&e" in the main program and has no Whois or Help menu
    // there.
    QCOMPARE(w.mnuFileExit->text(), QStringLiteral("E&xit"));
    const addrscope::StandaloneFinder &f = *s.finder;
    QCOMPARE(f.mnuWhois->actions(), (QList<QAction *>{f.mnuStartTarnlook0, f.mnuStartTarnlook1}));
    QCOMPARE(f.mnuStartTarnlook0->text(), QStringLiteral("Search for Domains"));
    QCOMPARE(f.mnuStartTarnlook1->text(), QStringLiteral("Lookup Domain Information"));
    QCOMPARE(f.mnuHelp->actions(), (QList<QAction *>{f.mnuHelpLicense, f.mnuHelpSB2, f.mnuHelpAbout}));
    QCOMPARE(f.mnuHelpLicense->text(), QStringLiteral("L&icense..."));
    QVERIFY(f.mnuHelpSB2->isSeparator());
    QCOMPARE(f.mnuHelpAbout->text(), QStringLiteral("&About"));
    QCOMPARE(w.Program().messageTitle, QStringLiteral("Tarnlook's Addrscope"));
}

void TestAddrscope::standaloneOwnerLookupStartsMainProgram() {
    Standalone s;
    s.window().txtLocalIP->setText(QStringLiteral("192.168.1.10"));
    // The blanks around the address must not reach the command line.
    s.window().txtRemoteIP->setText(QStringLiteral(" 203.0.113.9 "));
    whenDialogRuns(s.window(), [](frmFindOwner &d) { d.cmdFindOwner->click(); });
    s.window().cmdLookupOwner->click();
    // The folder holds no main program, so the path falls back to the name in small letters. The
    // address goes along as a single argument in the form of a web address.
    QCOMPARE(s.shell.spawned, (QList<QStringList>{{QDir(s.dir.path()).filePath("tarnlook"),
                                                   QStringLiteral("http://203.0.113.9")}}));
    QVERIFY(s.prompter.Messages().isEmpty());
}

void TestAddrscope::standaloneMainProgramMatchedWithoutCase() {
    Standalone s;
    // The folder is otherwise empty, so only a comparison without case finds this file. An empty
    // file will do, because the recording shell starts nothing.
    QFile file(QDir(s.dir.path()).filePath("TarnLook"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(s.finder->MainProgram(), QDir(s.dir.path()).filePath("TarnLook"));
    s.finder->LookUpOwner(QStringLiteral("10.0.0.5"));
    // The start must use the name as it stands on disk, since file names may be case-sensitive.
    QCOMPARE(s.shell.spawned.first(),
             (QStringList{QDir(s.dir.path()).filePath("TarnLook"), QStringLiteral("http://10.0.0.5")}));
}

void TestAddrscope::standaloneWhoisItemsStartWithoutArguments() {
    Standalone s;
    s.finder->mnuStartTarnlook0->trigger();
    s.finder->mnuStartTarnlook1->trigger();
    const QString program = QDir(s.dir.path()).filePath("tarnlook");
    // Both items start the program the same way; the chosen item is not passed on.
    QCOMPARE(s.shell.spawned, (QList<QStringList>{{program}, {program}}));
}

void TestAddrscope::standaloneCannotStartMainProgram() {
    Standalone s;
    // Makes each start fail, so both ways to the main program are tried: a Whois menu item and the
    // owner lookup.
    s.shell.spawnWorks = false;
    s.finder->mnuStartTarnlook0->trigger();
    s.window().txtRemoteIP->setText(QStringLiteral("203.0.113.9"));
    whenDialogRuns(s.window(), [](frmFindOwner &d) { d.cmdFindOwner->click(); });
    s.window().cmdLookupOwner->click();
    // One message for each failed start, with the same text whichever way led there.
    QCOMPARE(s.prompter.Messages().size(), 2);
    for (const Prompter::Message &message : s.prompter.Messages()) {
        QCOMPARE(message.text,
                 QStringLiteral("The Tarnlook application could not be started.   The Tarnlook "
                                "software is necessary for this feature.  You may need to reinstall "
                                "Tarnlook to replace files that have been damaged or removed."));
        QCOMPARE(message.title, QStringLiteral("Addrscope Error"));
        QCOMPARE(message.icon, Prompter::Icon::Critical);
    }
    QVERIFY(s.window().FindOwnerDialog() == nullptr); // the dialog closed; the finder stays usable
    QVERIFY(s.window().cmdLookupOwner->isEnabled());
}

void TestAddrscope::standaloneLicense() {
    Standalone s;
    // No license file exists yet, so the first try must fail.
    s.finder->mnuHelpLicense->trigger();
    QCOMPARE(s.prompter.Texts(),
             QStringList{
                 QStringLiteral("Addrscope cannot open the license file.  The file has either been deleted "
                                "or you do not have a program registered to read RTF files.")});
    QCOMPARE(s.prompter.Messages().first().title, QStringLiteral("Addrscope Error"));
    QCOMPARE(s.prompter.Messages().first().icon, Prompter::Icon::Critical);
    // With the file missing the shell is not even asked to open it.
    QVERIFY(s.shell.opened.isEmpty());

    QFile file(QDir(s.dir.path()).filePath("license.rtf"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\\rtf1 x}");
    file.close();
    // Drops the first message, so that the next check sees only what the second try brings.
    s.prompter.Clear();
    s.finder->mnuHelpLicense->trigger();
    QVERIFY(s.prompter.Messages().isEmpty());
    QCOMPARE(s.shell.opened.size(), 1);
    // The shell receives the file as a URL, so only its end is compared; the temporary folder
    // before it differs from run to run.
    QVERIFY(s.shell.opened.first().endsWith(QStringLiteral("/license.rtf")));

    // A desktop with no program for the file: the failure is named, not swallowed.
    s.shell.launchWorks = false;
    s.finder->mnuHelpLicense->trigger();
    // The file exists this time, so the message gives the desktop's lack of a handler as its
    // reason, and the full path.
    QCOMPARE(s.prompter.Texts(), QStringList{platform::Shell::FailureText(
                                     QStringLiteral("the license"), platform::Shell::NoHandlerReason(),
                                     QDir(s.dir.path()).filePath("license.rtf"))});
}

void TestAddrscope::standaloneAboutBox() {
    Standalone s(QStringLiteral("vendor.example"));
    // Built directly with its own server settings, apart from the one the Help menu opens at the
    // end.
    addrscope::frmAbout about(
        s.shell,
        [] {
            ServerSettings servers;
            servers.VendorServer = QStringLiteral("vendor.example");
            return servers;
        }(),
        &s.window());
    QCOMPARE(about.windowTitle(), QStringLiteral("About Tarnlook Addrscope"));
    QCOMPARE(about.size(), QSize(Twips::ToPixelsX(5415), Twips::ToPixelsY(2970)));
    QCOMPARE(about.lblTitle->text(), QStringLiteral("Tarnlook Addrscope"));
    QCOMPARE(about.lblTitle->font().family(), QStringLiteral("Verdana"));
    QVERIFY(about.lblTitle->font().bold());
    QCOMPARE(about.lblVersion->text(), QStringLiteral("Version 1 (1.0.8)"));
    QCOMPARE(addrscope::frmAbout::VersionLine(QStringLiteral("2.3.4.5")),
             QStringLiteral("Version 1 (2.3.5)"));
    QCOMPARE(about.lblRelease->text(), QStringLiteral("Release: Jan-2002"));
    QVERIFY(about.lblDisclaimer->text().startsWith(
        QStringLiteral("This program retrieves information from various Internet servers.  No guarantees")));
    // The top is negative: the picture begins slightly above the dialog's edge.
    compareGeometry(about.picIcon, 0, -14, 765, 3000);
    compareGeometry(about.lblTitle, 840, 120, 3495, 375);
    compareGeometry(about.lblVersion, 960, 720, 2655, 255);
    compareGeometry(about.lblRelease, 960, 960, 2655, 255);
    compareGeometry(about.lblDisclaimer, 960, 2280, 4215, 705);
    compareGeometry(about.cmdOK, 4200, 120, 1095, 375);
    compareGeometry(about.cmdHomepage, 4200, 600, 1095, 375);
    compareGeometry(about.cmdEmail, 4200, 1080, 1095, 375);
    QVERIFY(!about.picIcon->pixmap().isNull());
    about.cmdHomepage->click();
    about.cmdEmail->click();
    // Both links are built from the configured vendor server, so a change of that setting moves
    // them together.
    QCOMPARE(s.shell.opened,
             (QStringList{"http://vendor.example/tarnlook", "mailto:support@vendor.example"}));
    // Each link the desktop cannot open is named in a message.
    s.shell.launchWorks = false;
    about.cmdHomepage->click();
    about.cmdEmail->click();
    // The messages are compared in the order of the clicks, and each names its link in words and
    // by address.
    QCOMPARE(s.prompter.Texts(),
             (QStringList{platform::Shell::FailureText(QStringLiteral("the Tarnlook home page"),
                                                       platform::Shell::NoHandlerReason(),
                                                       QStringLiteral("http://vendor.example/tarnlook")),
                          platform::Shell::FailureText(QStringLiteral("a message to support@vendor.example"),
                                                       platform::Shell::NoHandlerReason(),
                                                       QStringLiteral("mailto:support@vendor.example"))}));
    // The Help menu shows it modally; OK closes it.
    QTimer::singleShot(0, [] {
        // This is another About box than the one above. The cast gives null if some other modal
        // window is active, and the check then fails.
        auto *shown = qobject_cast<addrscope::frmAbout *>(QApplication::activeModalWidget());
        QVERIFY(shown);
        shown->cmdOK->click();
    });
    // Does not return until the dialog is closed, so the timer that presses OK has to be set
    // first.
    s.finder->mnuHelpAbout->trigger();
}

// Widgets, the clipboard and modal dialogs need the full QApplication that this main creates.
QTEST_MAIN(TestAddrscope)
#include "tst_addrscope.moc"
