/*
 * Checks at what time BatchSearchPacing lets each query be written, given how long earlier answers
 * took. The times are made up and passed in, so nothing waits and the results are exact. A write
 * is reported with WriteTime and its answer with Answered; the answers then decide the spacing of
 * the next writes until Reset.
 */
#include "main/batch/BatchSearchPacing.h"

#include <QTest>

using namespace std::chrono_literals;
using Clock = BatchSearchPacing::Clock;

Q_DECLARE_METATYPE(std::chrono::microseconds)

class TestBatchPacing : public QObject {
    Q_OBJECT
private slots:
    void writeTimes_data();
    void writeTimes();
    void resetForgetsThePace();
};

// Five answers of the given length come back, then five queries are ready together
// at `gap` apart: the offsets at which they are written.
void TestBatchPacing::writeTimes_data() {
    QTest::addColumn<int>("answerMs");
    QTest::addColumn<std::chrono::microseconds>("gap");
    QTest::addColumn<QList<int>>("offsetsUs");
    QTest::newRow("instant answers are never held") << 0 << 0us << QList<int>{0, 0, 0, 0, 0};
    QTest::newRow("answers under 10 ms are never held") << 9 << 0us << QList<int>{0, 0, 0, 0, 0};
    QTest::newRow("slow answers ready together go a millisecond apart")
        << 20 << 0us << QList<int>{0, 1000, 2000, 3000, 4000};
    // The queries are ready at 0, 300, 600, 900 and 1200 us, but each must follow the previous
    // write by 1000 us. Ten milliseconds already counts as slow, while nine does not.
    QTest::newRow("slow answers ready 300 us apart are spaced to a millisecond")
        << 10 << 300us << QList<int>{0, 1000, 2000, 3000, 4000};
    QTest::newRow("slow answers already apart are not held")
        << 20 << 4000us << QList<int>{0, 4000, 8000, 12000, 16000};
}

void TestBatchPacing::writeTimes() {
    QFETCH(int, answerMs);
    QFETCH(std::chrono::microseconds, gap);
    QFETCH(QList<int>, offsetsUs);
    BatchSearchPacing pacing;
    Clock::time_point now = Clock::time_point() + 1h;
    // The first five queries of a run know no pace: all leave at once.
    for (int socket = 0; socket < 5; ++socket)
        QCOMPARE(pacing.WriteTime(socket, now), now);
    now += std::chrono::milliseconds(answerMs);
    for (int socket = 0; socket < 5; ++socket)
        pacing.Answered(socket, now);
    // Without this jump, the earlier writes could still hold back the first new query.
    now += 1s; // well after the last write
    for (int socket = 0; socket < 5; ++socket) {
        const Clock::time_point ready = now + gap * socket;
        const auto offset =
            std::chrono::duration_cast<std::chrono::microseconds>(pacing.WriteTime(socket, ready) - now);
        QCOMPARE(int(offset.count()), offsetsUs.at(socket));
    }
}

void TestBatchPacing::resetForgetsThePace() {
    BatchSearchPacing pacing;
    Clock::time_point now = Clock::time_point() + 1h;
    pacing.WriteTime(0, now);
    pacing.Answered(0, now + 50ms);
    now += 1s;
    QCOMPARE(pacing.WriteTime(0, now), now);
    QCOMPARE(pacing.WriteTime(1, now), now + 1ms);
    pacing.Reset();
    // The write at now + 1ms was already given out, yet after Reset neither it nor the slow answer
    // holds these two back.
    QCOMPARE(pacing.WriteTime(2, now), now);
    QCOMPARE(pacing.WriteTime(3, now), now);
}

QTEST_GUILESS_MAIN(TestBatchPacing)
#include "tst_batchpacing.moc"
