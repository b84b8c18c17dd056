/*
 * Checks the status window against a log with a fixed clock and locale, so each stamp in the
 * expected lines is known. Every test builds its own window on the log that init() made, then
 * compares the list's items, the widget places or the visibility. Log lines are added before,
 * during and after the window is shown, and the list has to match the log each time. Places are
 * worked out in twips and converted to pixels, as the layout is specified in twips.
 */
#include "main/status/StatusLog.h"
#include "main/status/frmStatus.h"
#include "main/common/Twips.h"

#include <QApplication>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

class TestFrmStatus : public QObject {
    Q_OBJECT
private slots:
    void init();
    void designPlaces();
    void showsEarlierAndLaterLines();
    void resize_data();
    void resize();
    void tooLowKeepsLastValidListHeight();
    void escapeCloses();
    void closeHidesAndKeepsCollecting();

private:
    QStringList itemTexts(const frmStatus &window) const;
    StatusLog *m_log = nullptr;
    QScopedPointer<StatusLog> m_ownedLog;
};

// Qt Test runs this before each test and each data row, so no lines carry over. The windows are
// locals of the tests and are gone before reset() deletes the log they were built on.
void TestFrmStatus::init() {
    m_ownedLog.reset(new StatusLog);
    m_log = m_ownedLog.get();
    m_log->SetLocale(QLocale(QStringLiteral("en_US")));
    // With the en_US locale this moment prints as 11/3/2003 2:05:09 PM, the stamp expected below.
    m_log->SetClock([] { return QDateTime(QDate(2003, 11, 3), QTime(14, 5, 9)); });
}

QStringList TestFrmStatus::itemTexts(const frmStatus &window) const {
    QStringList texts;
    for (int i = 0; i < window.lstStatus->count(); ++i)
        texts.append(window.lstStatus->item(i)->text());
    return texts;
}

void TestFrmStatus::designPlaces() {
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    const QIcon icon(picture);
    frmStatus window(*m_log, icon);
    QCOMPARE(window.windowTitle(), QStringLiteral("Tarnlook Status"));
    QVERIFY(window.isWindow());
    QVERIFY(!window.windowIcon().isNull());
    // Copies of one QIcon share a cache key, so equal keys show that the window took this very
    // icon and not some default.
    QCOMPARE(window.windowIcon().cacheKey(), icon.cacheKey());
    QCOMPARE(window.size(), QSize(Twips::ToPixelsX(6360), Twips::ToPixelsY(4680)));
    QCOMPARE(window.cmdClose->text(), QStringLiteral("Close"));
    // The window is still hidden, and a layout otherwise waits for the show to place its widgets;
    // without this the geometries below would be stale.
    window.layout()->activate();
    const QSize client = window.size();
    QCOMPARE(window.lstStatus->geometry(),
             QRect(0, 0, client.width(), client.height() - Twips::ToPixelsY(520)));
    QCOMPARE(window.cmdClose->size(), QSize(Twips::ToPixelsX(1455), Twips::ToPixelsY(375)));
    // Height and margin are converted one by one, as rounding their sum could differ by a pixel.
    // At 15 twips to the pixel this is 312 - 25 - 6 = 281.
    QCOMPARE(window.cmdClose->y(), client.height() - Twips::ToPixelsY(375) - Twips::ToPixelsY(90));
    // Whole-pixel rounding needs the tolerance: a button 97 wide in 424 starts at 163 and has its
    // centre at 211, while half the width is 212.
    QVERIFY(qAbs(window.cmdClose->geometry().center().x() - client.width() / 2) <= 1);
    QVERIFY(!window.isVisible()); // created hidden
}

void TestFrmStatus::showsEarlierAndLaterLines() {
    m_log->AddLogEntry(QStringLiteral("Started program."));
    m_log->AddLogEntry(QStringLiteral("two\tfields\r\nand a line break"));
    frmStatus window(*m_log);
    // An empty entry still makes a line, with the stamp, colon and tab but nothing after them. It
    // is added after the window exists, so it tests live updating where the first two test the
    // initial fill.
    m_log->AddLogEntry(QString());
    const QStringList expected = {QStringLiteral("11/3/2003 2:05:09 PM:\tStarted program."),
                                  QStringLiteral("11/3/2003 2:05:09 PM:\ttwo\tfields\r\nand a line break"),
                                  QStringLiteral("11/3/2003 2:05:09 PM:\t")};
    QCOMPARE(itemTexts(window), expected);
    QCOMPARE(m_log->Lines(), expected);
}

// Sizes in twips of the client area: the list takes all but the bottom 520 twips, the
// button stays centred 90 twips above the bottom.
void TestFrmStatus::resize_data() {
    QTest::addColumn<int>("clientWidth");
    QTest::addColumn<int>("clientHeight");
    QTest::newRow("design size") << 6360 << 4680;
    QTest::newRow("larger") << 12000 << 9000;
    QTest::newRow("wide and low") << 9000 << 2500;
}

void TestFrmStatus::resize() {
    QFETCH(int, clientWidth);
    QFETCH(int, clientHeight);
    frmStatus window(*m_log);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSize client(Twips::ToPixelsX(clientWidth), Twips::ToPixelsY(clientHeight));
    window.resize(client);
    // The window system may apply a resize later, so the size is polled before any widget is
    // measured.
    QTRY_COMPARE(window.size(), client);

    const int buttonWidth = Twips::ToPixelsX(1455);
    const int buttonHeight = Twips::ToPixelsY(375);
    QCOMPARE(window.lstStatus->geometry(),
             QRect(0, 0, client.width(), client.height() - Twips::ToPixelsY(520)));
    QCOMPARE(window.cmdClose->geometry(),
             QRect((client.width() - buttonWidth) / 2, client.height() - buttonHeight - Twips::ToPixelsY(90),
                   buttonWidth, buttonHeight));
}

// The window cannot be made smaller than keeps the list and the button whole.
void TestFrmStatus::tooLowKeepsLastValidListHeight() {
    frmStatus window(*m_log);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Narrower than the 1455-twip button and lower than the 520-twip strip below the list, so the
    // minimum size has to take over.
    window.resize(Twips::ToPixelsX(900), Twips::ToPixelsY(300));
    QTRY_COMPARE(window.size(), window.minimumSize());
    QVERIFY(window.lstStatus->height() > 0);
    QVERIFY(window.rect().contains(window.cmdClose->geometry()));
    // QRect::bottom() is the last row inside the rectangle, so the list may touch the button but
    // not overlap it.
    QVERIFY(window.lstStatus->geometry().bottom() < window.cmdClose->y());
    QVERIFY(window.width() >= window.cmdClose->sizeHint().width());
}

// Escape hides the window as Close does.
void TestFrmStatus::escapeCloses() {
    frmStatus window(*m_log);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.lstStatus->setFocus();
    // The key goes to the list, not to the window, so Escape has to work while a child widget has
    // the focus.
    QTest::keyClick(window.lstStatus, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

void TestFrmStatus::closeHidesAndKeepsCollecting() {
    frmStatus window(*m_log);
    m_log->AddLogEntry(QStringLiteral("before"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(window.cmdClose, Qt::LeftButton);
    QVERIFY(!window.isVisible());
    m_log->AddLogEntry(QStringLiteral("while hidden"));
    window.show();
    QVERIFY(window.isVisible());
    QCOMPARE(itemTexts(window), m_log->Lines());
    // Two, not more: showing the window again must not add the earlier lines a second time.
    QCOMPARE(window.lstStatus->count(), 2);

    // The close box hides it too; the window and its lines stay.
    QVERIFY(window.close());
    QVERIFY(!window.isVisible());
    m_log->AddLogEntry(QStringLiteral("after the close box"));
    QCOMPARE(itemTexts(window), m_log->Lines());
    QCOMPARE(window.lstStatus->count(), 3);
}

QTEST_MAIN(TestFrmStatus)
#include "tst_frmstatus.moc"
