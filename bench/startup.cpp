// Time from nothing to a shown main window, against a peer measured in the same
// process: a bare QMainWindow with a menu bar and a tab control. Prints both and
// their ratio; it never fails.
#include "main/common/Settings.h"
#include "main/window/frmNewWhois.h"
#include "platform/ScriptedPrompter.h"
#include "platform/Shell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenuBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Makes, shows and waits for a new window in each run and returns the middle time; 15 runs give
// times[7], the eighth smallest. The window is destroyed at the end of the round, after its time
// was taken, so closing it is not measured. runs must be at least 1.
template <typename Make> double medianMs(int runs, Make make) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        auto window = make();
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    const QString dataDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QCoreApplication::applicationDirPath();
    QTemporaryDir home;
    // The variable, the settings file and the user folder all point into a temporary folder, which
    // is removed when main ends. It is set before the objects below are created.
    qputenv("HIVELODE_HOME", home.path().toLocal8Bit());
    platform::ScriptedPrompter prompter;
    platform::Shell shell(dataDir);
    const Settings settings(home.filePath("tarnlook.ini"));
    const int runs = 15;

    // Measured first, so what Qt sets up on first use falls into the peer's early runs; the median
    // keeps a single slow run from deciding the result.
    const double peer = medianMs(runs, [] {
        auto window = std::make_unique<QMainWindow>();
        window->menuBar()->addMenu("&File");
        auto *tabs = new QTabWidget;
        tabs->addTab(new QWidget, "&Domain Search");
        window->setCentralWidget(tabs);
        return window;
    });
    const double tarnlook = medianMs(runs, [&] {
        // Built anew for each run because it is moved into the window, and so it counts towards
        // the time. The prompter, shell and settings are passed as pointers and outlive each
        // window, since they belong to main.
        frmNewWhois::Setup setup{platform::Paths(dataDir, home.filePath("user")), &prompter, &shell,
                                 ServerSettings(), &settings, [] { return false; }, [] {}};
        auto window = std::make_unique<frmNewWhois>(std::move(setup));
        window->Start(QString());
        return window;
    });
    std::printf("window shown, median of %d runs on the %s platform:\n", runs,
                qPrintable(QGuiApplication::platformName()));
    std::printf("  bare main window (peer): %8.2f ms\n", peer);
    std::printf("  Tarnlook main window:    %8.2f ms (extension table of %s)\n", tarnlook,
                qPrintable(dataDir + "/domains42.tlr"));
    std::printf("  ratio Tarnlook / peer:   %8.2f\n", tarnlook / peer);
    return 0;
}
