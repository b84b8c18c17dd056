#include "main/batch/BatchSearch.h"
#include "main/batch/DomainSearch.h"
#include "main/batch/DomainSearchPage.h"
#include "tests/support/BatchTestKit.h"
#include "tests/support/FakeWhoisServer.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QByteArray kTable = "#1\r\nde\twhois.denic.de\tStatus: free\thttps://reg.test/de?d=%{DOMAIN}\r\n";
constexpr int kDotCom = 3; // Combo1 item ".com"

// The Domain Search page over a list of many .com names, the registry's server on
// its real address and port 43 answering each after a short wait.
struct Page {
    Page() : kit(kTable) {
        if (!registry.Listen(QHostAddress(QStringLiteral("127.0.0.2")), 43))
            qFatal("cannot listen on 127.0.0.2:43");
        FakeWhoisServer::Answer answer{FakeWhoisServer::ReadFixture("batch/verisign-com-registered.txt")};
        answer.replyDelayMs = 5;
        registry.SetDefaultAnswer(answer);
        for (int i = 0; i < kRows; ++i)
            kit.Add(QStringLiteral("name%1").arg(i, 2, 10, QLatin1Char('0')), kDotCom);
        (new QVBoxLayout(&window))->addWidget(page);
        window.resize(600, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    bool RowInView(int row) const {
        const QRect shown = page->ListView1->visualRect(page->ListView1->model()->index(row, 0));
        return page->ListView1->viewport()->rect().contains(shown);
    }

    static constexpr int kRows = 40;
    FakeWhoisServer registry;
    BatchKit kit;
    QWidget window;
    QPushButton *cancel = nullptr;
    DomainSearchPage *page = new DomainSearchPage(
        kit.search, {}, [this](QPushButton *b) { cancel = b; }, &window);
};

} // namespace

class TestSearchPageE2e : public QObject {
    Q_OBJECT
private slots:
    void countAndListFollowTheRun();
    void listStaysWhereTheUserScrolled();
};

// While the run goes on the page shows "n of N" with n moving up, Command1 reads
// "&Stop" and has the cancel role, and the list keeps the row judged last in view.
void TestSearchPageE2e::countAndListFollowTheRun() {
    Page p;
    QStringList counts;
    connect(&p.kit.search, &DomainSearch::RowJudged, p.page, [&](qint32 position) {
        // The page shows the state once the engine reports it.
        QTimer::singleShot(0, p.page, [&, position] {
            if (p.kit.search.Engine().Running()) {
                counts.append(p.page->lblProgress->text());
                QVERIFY2(p.RowInView(position), qPrintable(QString::number(position)));
            }
        });
    });
    p.page->Command1->click();
    QCOMPARE(p.page->Command1->text(), QStringLiteral("&Stop"));
    QCOMPARE(p.cancel, p.page->Command1);
    QVERIFY(QTest::qWaitFor([&] { return !p.kit.search.Engine().Running(); }, 20000));
    QVERIFY(counts.size() > 5);
    int last = 0;
    for (const QString &count : std::as_const(counts)) {
        QVERIFY2(count.endsWith(QStringLiteral(" of 40")), qPrintable(count));
        const int n = count.section(QLatin1Char(' '), 0, 0).toInt();
        QVERIFY(n >= last && n > 0 && n <= 40);
        last = n;
    }
    QVERIFY(last > 30);
    QVERIFY(p.RowInView(Page::kRows - 1));
    QCOMPARE(p.page->Command1->text(), QStringLiteral("&Search"));
    QVERIFY(p.page->lblProgress->text().isEmpty());
    QCOMPARE(p.cancel, nullptr);
}

// Once the user scrolls the list during a run, it stays where the user put it.
void TestSearchPageE2e::listStaysWhereTheUserScrolled() {
    Page p;
    QScrollBar *bar = p.page->ListView1->verticalScrollBar();
    bool scrolled = false;
    connect(&p.kit.search, &DomainSearch::RowJudged, p.page, [&](qint32 position) {
        if (!scrolled && position >= 20) {
            bar->triggerAction(QAbstractSlider::SliderToMinimum);
            scrolled = true;
        }
    });
    p.page->Command1->click();
    QVERIFY(QTest::qWaitFor([&] { return !p.kit.search.Engine().Running(); }, 20000));
    QVERIFY(scrolled);
    QCOMPARE(bar->value(), bar->minimum());
    QVERIFY(p.RowInView(0));
    QVERIFY(!p.RowInView(Page::kRows - 1));
}

QTEST_MAIN(TestSearchPageE2e)
#include "tst_searchpage_e2e.moc"
