// Times the search list of the Domain Search tab at its old limit of 32,767 rows, in
// the window's widgets on the offscreen platform: adding them with "All", sorting by
// the menu and by column header, and a search run that judges every row against a
// local fake WHOIS server (bench_whois_server, started here on 127.0.0.1:43, so run this
// inside tests/e2e/run-in-netns.sh). While the run goes on, a 5 ms timer measures the
// longest time the event loop was kept busy, i.e. how responsive the window stays.

#include "bench/BenchSupport.h"
#include "main/batch/DomainSearchTab.h"
#include "tests/support/BatchTestKit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// The count is chosen so that the rows come to 32,765 + 2 = 32,767, which is also the largest
// signed 16-bit number.
constexpr int kEntries = 32765; // "All" adds .com, .net and one row per entry: 32,767 rows

// Builds the extension table in memory: a "#1" line, then one tab-separated line per entry. The
// number is padded to five digits, so entry 7 becomes "x00007" and the names stay distinct and
// equally long. arg() fills the %1 and leaves %{DOMAIN} as it is, because no digit follows that
// percent sign.
QByteArray bigTable() {
    QByteArray text = "#1\r\n";
    for (int i = 0; i < kEntries; ++i)
        text += QStringLiteral("x%1\t127.0.0.1\tNo match\thttps://reg.test/?d=%{DOMAIN}\r\n")
                    .arg(i, 5, 10, QLatin1Char('0'))
                    .toLatin1();
    return text;
}

// Goes through nanoseconds because elapsed() would give whole milliseconds and lose the fraction
// that is printed.
double ms(const QElapsedTimer &timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

// The steps build on one another: the sorts need the rows that "All" added, and the header sorts
// at the end work on the rows as the search run left them. The kit is declared before the window
// and the tab, so it is destroyed after them.
int main(int argc, char *argv[]) {
    bench::DrawOffscreenByDefault();
    QApplication app(argc, argv);

    BatchKit kit(bigTable());
    kit.servers.RegistryServer = QStringLiteral("127.0.0.1");

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *Text1 = new QComboBox;
    auto *Combo1 = new QComboBox;
    auto *Check1 = new QCheckBox;
    auto *Command1 = new QPushButton(QStringLiteral("&Search"));
    auto *Command2 = new QPushButton(QStringLiteral("&Register..."));
    auto *Command3 = new QPushButton(QStringLiteral("&Add"));
    auto *Command4 = new QPushButton(QStringLiteral("&Launch Site..."));
    auto *ListView1 = new QTreeView;
    auto *Image1 = new QLabel;
    // The list type is spelled out because the pointers have different types and none could be
    // deduced from the braces. Adding a widget to the layout also makes the window its parent,
    // which deletes it in the end.
    for (QWidget *w : std::initializer_list<QWidget *>{Text1, Combo1, Check1, Command1, Command2, Command3,
                                                       Command4, ListView1, Image1})
        layout->addWidget(w);
    Text1->setEditable(true);
    auto *mnuEdit = new QMenu(&window);
    QAction *actions[6];
    for (QAction *&action : actions)
        action = mnuEdit->addAction(QStringLiteral("entry"));
    // The members are filled by position, and the sort timings below rely on the same places:
    // actions[2] sorts by name, [3] by order added, [4] ascending and [5] descending.
    DomainSearchWidgets widgets{Text1,      Combo1,     Check1,     Command1,  Command2,   Command3,
                                Command4,   ListView1,  Image1,     mnuEdit,   actions[0], actions[1],
                                actions[2], actions[3], actions[4], actions[5]};
    DomainSearchTab tab(widgets, kit.search, nullptr);
    window.resize(760, 560);
    window.show();
    // Handles the events that showing the window has queued, so that they do not count towards the
    // first timing.
    QApplication::processEvents();

    std::printf("search list of the Domain Search tab, %d extensions in the table\n", kEntries);
    QElapsedTimer timer;

    Text1->setEditText(QStringLiteral("benchmark"));
    Combo1->setCurrentIndex(0); // "All"
    timer.start();
    Command3->click();
    QApplication::processEvents();
    std::printf("  add with \"All\"            %6d rows  %9.1f ms\n", kit.search.Model().Count(), ms(timer));

    // Restarts the shared timer, sorts, and handles the pending events before reading it, so
    // queued layout and paint work counts as part of the sort. The empty %11s stands where the
    // other lines print "%6d rows", which keeps the milliseconds in one column.
    const auto timeSort = [&](const char *what, const std::function<void()> &sort) {
        timer.start();
        sort();
        QApplication::processEvents();
        std::printf("  %-26s %11s %9.1f ms\n", what, "", ms(timer));
    };
    timeSort("sort by name (menu)", [&] { actions[2]->trigger(); });
    timeSort("descending (menu)", [&] { actions[5]->trigger(); });
    timeSort("by order added (menu)", [&] { actions[3]->trigger(); });
    timeSort("ascending (menu)", [&] { actions[4]->trigger(); });

    QProcess server;
    server.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_whois_server"),
                 {QStringLiteral("--address"), QStringLiteral("127.0.0.1")});
    // The server prints its line after it has begun to listen, so the run cannot start too early.
    // Without it the program still ends with 0, as the timings above have already been printed;
    // the run, the header sorts and the memory figure are left out.
    if (!server.waitForReadyRead(5000) || !server.readLine().startsWith("ready")) {
        std::printf("  (no fake WHOIS server on 127.0.0.1:43: run inside tests/e2e/run-in-netns.sh)\n");
        return 0;
    }

    qint64 longestStall = 0;
    QElapsedTimer sinceTick;
    QTimer probe;
    // A coarse timer may shift its ticks by some percent of the interval, which would blur the
    // stalls measured here.
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // Counted in microseconds beyond the 5,000 of the interval: a tick 12 ms after the last
        // one gives 12,000 - 5,000 = 7,000, printed as 7.00 ms. An early tick gives a negative
        // number, which the maximum drops.
        longestStall = std::max(longestStall, sinceTick.nsecsElapsed() / 1000 - 5000);
        sinceTick.restart();
    });
    // The probe ticks in this same loop, on the thread that also serves the window, so whatever
    // holds up the window delays the probe too.
    QEventLoop loop;
    QObject::connect(&kit.search, &DomainSearch::RunFinished, &loop, &QEventLoop::quit);
    // Started before the click, so the work done inside the click itself shows up in the first
    // tick.
    sinceTick.start();
    probe.start();
    timer.start();
    Command1->click();
    loop.exec();
    probe.stop();
    // Read before the rows are counted, so that the count is not part of the run time.
    const double runMs = ms(timer);
    // Counts the rows that ended as "No"; a row with another result lowers the rate. With all
    // 32,767 judged in 4,000 ms, the line shows 8192 rows/s and 122.1 us per row. The lower bound
    // of 1 avoids a division by zero when no row was judged.
    int judged = 0;
    for (qint32 i = 0; i < kit.search.Model().Count(); ++i)
        judged += kit.search.Model().Row(i).available == QLatin1String("No") ? 1 : 0;
    std::printf("  search run                 %6d rows  %9.1f ms  (%.0f rows/s, %.1f us per row)\n", judged,
                runMs, judged / (runMs / 1000.0), runMs * 1000.0 / std::max(judged, 1));
    std::printf("  longest event-loop stall during the run: %.2f ms\n", double(longestStall) / 1000.0);

    // Emits the header's signal directly in place of a mouse click; sections count from 0, so 1 is
    // the second column.
    timeSort("header \"Available?\"", [&] { ListView1->header()->sectionClicked(1); });
    timeSort("header \"Available?\" again", [&] { ListView1->header()->sectionClicked(1); });
    std::printf("  peak memory                %ld KiB\n", bench::PeakKiB());
    // The server runs until it is stopped; waiting afterwards lets QProcess see it end before it
    // is destroyed.
    server.kill();
    server.waitForFinished();
    return 0;
}
