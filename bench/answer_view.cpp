// Times the lookup tabs' answer box on the offscreen platform: showing an answer far
// larger than the box shows (3.5 MB, cut to its first 1 MiB), as many short lines and
// as one long line, then scrolling to its end and back, each repainted as a user
// would see it. The peer is the same box showing a short answer, measured in the same
// run; the ratio says what a huge answer costs over an ordinary one. The same again
// with Word Wrap on.

#include "bench/BenchSupport.h"
#include "main/lookup/AnswerTextView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <cstdio>

namespace {

double showAndScroll(AnswerTextView &view, const QByteArray &answer) {
    QElapsedTimer timer;
    timer.start();
    view.ShowAnswer(answer);
    view.viewport()->repaint();
    for (QScrollBar *bar : {view.verticalScrollBar(), view.horizontalScrollBar()}) {
        bar->setValue(bar->maximum());
        view.viewport()->repaint();
        bar->setValue(bar->maximum() / 2);
        view.viewport()->repaint();
        bar->setValue(0);
        view.viewport()->repaint();
    }
    view.selectAll();
    view.viewport()->repaint();
    view.ShowAnswer(QByteArray());
    view.viewport()->repaint();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[]) {
    bench::DrawOffscreenByDefault();
    QApplication app(argc, argv);

    QByteArray lines;
    for (int i = 0; lines.size() < 3'500'000; ++i)
        lines += "Name Server: ns" + QByteArray::number(i) + ".example.com  (registrar record line)\r\n";
    const QByteArray oneLine = QByteArray(3'500'000, 'x') + "\r\n";
    QByteArray shortAnswer;
    for (int i = 0; i < 40; ++i)
        shortAnswer += "Domain Name: EXAMPLE.COM   Registrar: Example Registrar, Inc.\r\n";

    AnswerTextView view;
    view.resize(600, 400);
    view.show();
    showAndScroll(view, shortAnswer); // warm the font caches

    constexpr int kRounds = 3;
    double peer = 0;
    double many = 0;
    double single = 0;
    for (int i = 0; i < kRounds; ++i) {
        peer += showAndScroll(view, shortAnswer);
        many += showAndScroll(view, lines);
        single += showAndScroll(view, oneLine);
    }
    peer /= kRounds;
    many /= kRounds;
    single /= kRounds;
    std::printf("short answer (peer)      %8.1f ms\n", peer);
    std::printf("3.5 MB of lines          %8.1f ms  ratio %.0f\n", many, many / peer);
    std::printf("3.5 MB on one line       %8.1f ms  ratio %.0f\n", single, single / peer);
    view.SetWordWrap(true);
    double manyWrapped = 0;
    double singleWrapped = 0;
    for (int i = 0; i < kRounds; ++i) {
        manyWrapped += showAndScroll(view, lines);
        singleWrapped += showAndScroll(view, oneLine);
    }
    std::printf("  wrapped, lines         %8.1f ms  ratio %.0f\n", manyWrapped / kRounds,
                manyWrapped / kRounds / peer);
    std::printf("  wrapped, one line      %8.1f ms  ratio %.0f\n", singleWrapped / kRounds,
                singleWrapped / kRounds / peer);
    std::printf("peak resident size       %8ld KiB\n", bench::PeakKiB());
    return 0;
}
