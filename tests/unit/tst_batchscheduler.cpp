/*
 * Drives BatchScheduler through short scripts of steps and compares each reply with a short text.
 * Add puts in rows, Next asks which row may be sent, and Record reports how it ended, which can
 * pause a server, lower its concurrency or give it up. The rows of a case share one scheduler, so
 * each step depends on the ones before it. Times are offsets from one start point, so long pauses
 * are tested without waiting. NamedWait, which reads a wait out of a refusal's text, is tested
 * apart from that.
 */
#include "main/batch/BatchScheduler.h"
#include "main/batch/ThrottleWait.h"

#include <QTest>

using Outcome = BatchScheduler::Outcome;
using ms = std::chrono::milliseconds;

namespace {

// One step of a case: something happens at time t (ms after the start), and what
// the scheduler answers is compared with what is expected.
struct Step {
    // Only Next and Record use the time t; the other operations take no time from the step.
    enum Op { Add, Next, Record, Wake, Second } op;
    int t = 0;
    qint32 row = 0;
    QString server;      // Add: the row's server; Next: the server expected
    QString second;      // Add: the row's second server
    Outcome outcome = Outcome::Answered;
    // A negative value means that no wait was named, so that 0 remains usable as a real wait.
    int namedWaitMs = -1; // Record: the wait a refusal named
    QString expect;       // Next: "row@server" or "none"; Record: the report; Wake: "t" or "none"
};

// These helpers fill Step by position. Moving or inserting a field there means changing all five
// of them.
Step add(qint32 row, const QString &server, const QString &second = {}) {
    return {Step::Add, 0, row, server, second, Outcome::Answered, -1, {}};
}
Step next(int t, const QString &expect) {
    return {Step::Next, t, 0, {}, {}, Outcome::Answered, -1, expect};
}
Step record(int t, qint32 row, Outcome outcome, const QString &expect, int namedWaitMs = -1) {
    return {Step::Record, t, row, {}, {}, outcome, namedWaitMs, expect};
}
Step wake(const QString &expect) {
    return {Step::Wake, 0, 0, {}, {}, Outcome::Answered, -1, expect};
}
Step second(qint32 row, const QString &expect) {
    return {Step::Second, 0, row, {}, {}, Outcome::Answered, -1, expect};
}

// A report in a few words: "retried paused:1000 lowered:2 givenup abandoned:3,4 down".
QString describe(const BatchScheduler::Report &report, BatchScheduler::TimePoint start) {
    // The words are added in a fixed order, and an expected text must follow it. The pause is
    // given as its end counted from the start of the case, not as its length.
    QStringList words;
    if (report.retried)
        words << QStringLiteral("retried");
    if (report.pausedNow)
        words << QStringLiteral("paused:%1")
                     .arg(std::chrono::duration_cast<ms>(report.pausedUntil - start).count());
    if (report.lowered)
        words << QStringLiteral("lowered:%1").arg(report.concurrency);
    if (report.serverGivenUp)
        words << QStringLiteral("givenup");
    if (!report.abandoned.empty()) {
        QStringList rows;
        for (const qint32 row : report.abandoned)
            rows << QString::number(row);
        words << QStringLiteral("abandoned:") + rows.join(QLatin1Char(','));
    }
    if (report.networkDown)
        words << QStringLiteral("down");
    return words.join(QLatin1Char(' '));
}

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TestBatchScheduler : public QObject {
    Q_OBJECT
private slots:
    void cases_data();
    void cases();
    void namedWaits_data();
    void namedWaits();
};

void TestBatchScheduler::cases_data() {
    QTest::addColumn<QList<Step>>("steps");
    const auto answered = Outcome::Answered;
    const auto throttled = Outcome::Throttled;
    const auto dropped = Outcome::Dropped;
    const auto failed = Outcome::Failed;
    const auto unreachable = Outcome::Unreachable;
    const auto notFound = Outcome::NameNotFound;

    // Five open exchanges are the limit for one server at the start. Row 2 ending frees one place,
    // which row 6 takes. NextWake has nothing to give, since no server is paused and only an
    // answer can move things on.
    QTest::newRow("one server: five at once, in list order, the sixth when one ends")
        << QList<Step>{add(1, "a"),          add(2, "a"),          add(3, "a"),      add(4, "a"),
                       add(5, "a"),          add(6, "a"),          next(0, "1@a"),   next(0, "2@a"),
                       next(0, "3@a"),       next(0, "4@a"),       next(0, "5@a"),   next(0, "none"),
                       record(5, 2, answered, ""), next(5, "6@a"), next(5, "none"),  wake("none")};

    // The named 2000 ms become a pause until 2050, so 50 ms are added to what the server asked
    // for. Server b is served meanwhile, and 2049 and 2050 check the exact end of the pause.
    QTest::newRow("a refusal naming its wait pauses that server only")
        << QList<Step>{add(1, "a"),        add(2, "a"),    add(3, "b"),     next(0, "1@a"),
                       record(0, 1, throttled, "retried paused:2050", 2000), next(0, "3@b"),
                       next(0, "none"),    wake("2050"),   next(2049, "none"), next(2050, "1@a"),
                       next(2050, "2@a")};

    // The pauses last 1000, 2000, 4000 and 8000 ms, which gives the ends 1000, 3000, 7000 and
    // 15000. Row 1 is tried four times; its last report has no "retried", but the server is still
    // paused. After the answer to row 2 the next pause is back at 1000 ms.
    QTest::newRow("refusals without a wait double the pause up to the cap")
        << QList<Step>{add(1, "a"), add(2, "a"), add(3, "a"), next(0, "1@a"),
                       record(0, 1, throttled, "retried paused:1000"), next(999, "none"), next(1000, "1@a"),
                       record(1000, 1, throttled, "retried paused:3000"), next(3000, "1@a"),
                       record(3000, 1, throttled, "retried paused:7000"), next(7000, "1@a"),
                       // the fourth try was the last: the row ends with its refusal
                       record(7000, 1, throttled, "paused:15000"), next(15000, "2@a"),
                       record(15000, 2, answered, ""), next(15000, "3@a"),
                       // an answer starts the pauses over
                       record(15000, 3, throttled, "retried paused:16000")};

    QList<Step> resets;
    // Eleven rows leave one waiting at the end, so the last "none" comes from the limit of four
    // and not from an empty list.
    for (qint32 row = 1; row <= 11; ++row)
        resets << add(row, "a");
    // With five open, the reset of row 5 lowers the limit to 4 while four are still open, so
    // nothing may go out. The reset of row 4 does the same at 3. Only when row 1 is answered is
    // there room, and row 4 goes again before the untouched row 6.
    resets << next(0, "1@a") << next(0, "2@a") << next(0, "3@a") << next(0, "4@a") << next(0, "5@a")
           << record(0, 5, dropped, "retried lowered:4") << next(0, "none")
           << record(1, 4, dropped, "retried lowered:3") << next(1, "none")
           // three allowed: one answer lets one more out
           << record(2, 1, answered, "") << next(2, "4@a") << next(2, "none") << record(2, 2, answered, "")
           << record(3, 3, answered, "") << next(3, "5@a") << next(3, "6@a") << next(3, "none")
           // six answers at three win a fourth exchange back
           << record(4, 4, answered, "") << record(4, 5, answered, "") << record(4, 6, answered, "")
           << next(4, "7@a") << next(4, "8@a") << next(4, "9@a") << next(4, "10@a") << next(4, "none");
    QTest::newRow("resets while several are open lower the server's concurrency; answers raise it") << resets;

    // With no other exchange open there is no concurrency to blame or lower, so the same outcome
    // leads to a pause of 1000 ms.
    QTest::newRow("a close without an answer and nothing else open pauses the server")
        << QList<Step>{add(1, "a"), next(0, "1@a"), record(0, 1, dropped, "retried paused:1000"),
                       next(500, "none"), next(1000, "1@a")};

    // The third silent row gives the server up. Row 6, not yet asked, is abandoned in that report;
    // rows 4 and 5 are still open then and end with their own empty reports. Server b is not
    // touched.
    QTest::newRow("a silent server costs one wait: silent rows are not asked again, its other rows end at once")
        << QList<Step>{add(1, "a"),  add(2, "a"),  add(3, "a"),  add(4, "a"),  add(5, "a"),  add(6, "a"),
                       add(7, "b"),  next(0, "1@a"), next(0, "2@a"), next(0, "3@a"), next(0, "4@a"),
                       next(0, "5@a"), record(60000, 1, failed, ""),
                       record(60000, 2, failed, ""), record(60000, 3, failed, "givenup abandoned:6"),
                       record(60000, 4, failed, ""), record(60000, 5, failed, ""), next(60000, "7@b"),
                       next(60000, "none")};

    // One failed name lookup is enough here. Rows 1 and 2 move to r as each one's own failure
    // comes in, while row 4 has no second server and simply ends. Nothing is listed as abandoned
    // because no row of a was still waiting.
    QTest::newRow("an unresolvable server is given up at once; its rows go to their second way")
        << QList<Step>{add(1, "a", "r"), add(2, "a", "r"), add(3, "b"), add(4, "a"), next(0, "1@a"),
                       next(0, "2@a"), next(0, "3@b"), next(0, "4@a"), record(1, 3, answered, ""),
                       record(2, 1, notFound, "retried givenup"), next(2, "1@r"),
                       record(3, 2, notFound, "retried"), record(3, 4, notFound, ""), next(3, "2@r")};

    // The first failure only earns a retry. The second leaves no server that could be reached, so
    // the report says "down" and does not offer row 2 another try.
    QTest::newRow("every server failing to connect before any answer: no network")
        << QList<Step>{add(1, "a"), add(2, "b"), next(0, "1@a"), next(0, "2@b"),
                       record(1, 1, unreachable, "retried"), record(2, 2, unreachable, "down")};

    // The answer to row 1 proves that the network works, so b's failures count against b alone.
    // The third one gives b up, and row 3, waiting for its retry, is abandoned.
    QTest::newRow("once something answered, a refused server fails in its rows only")
        << QList<Step>{add(1, "a"), add(2, "b"), add(3, "b"), next(0, "1@a"), next(0, "2@b"),
                       next(0, "3@b"), record(1, 1, answered, ""), record(2, 2, unreachable, "retried"),
                       record(2, 3, unreachable, "retried"), next(2, "2@b"),
                       record(3, 2, unreachable, "givenup abandoned:3")};

    // Rows 1 and 2 do not sit out the minute but go to r at once. Row 3 has no second server, so
    // it stays with a until the pause ends at 60050.
    QTest::newRow("a long named pause sends the server's rows to their second way")
        << QList<Step>{add(1, "a", "r"), add(2, "a", "r"), add(3, "a"), next(0, "1@a"),
                       record(0, 1, throttled, "retried paused:60050", 60000), next(0, "1@r"), next(0, "2@r"),
                       next(0, "none"), wake("60050"), next(60050, "3@a")};

    // AskSecond puts row 1 back into the list for r, ahead of row 2. It says no once that way has
    // been used, and also for a row that never had one.
    QTest::newRow("an answer without a verdict asks the second way once")
        << QList<Step>{add(1, "a", "r"), add(2, "a"), next(0, "1@a"), record(0, 1, answered, ""),
                       second(1, "yes"), next(0, "1@r"), record(0, 1, answered, ""), second(1, "no"),
                       next(0, "2@a"), record(0, 2, answered, ""), second(2, "no")};

    QTest::newRow("a row of a given-up server added later goes to its second way")
        << QList<Step>{add(1, "a", "r"), add(2, "b"), next(0, "1@a"), next(0, "2@b"),
                       record(0, 2, answered, ""), record(0, 1, notFound, "retried givenup"), add(3, "a", "r"),
                       next(0, "1@r"), next(0, "3@r")};
}

void TestBatchScheduler::cases() {
    QFETCH(QList<Step>, steps);
    BatchScheduler scheduler;
    // The clock is read once and the steps only add to it, so the pauses can be compared to the
    // exact millisecond.
    const BatchScheduler::TimePoint start = BatchScheduler::Clock::now();
    for (int i = 0; i < steps.size(); ++i) {
        const Step &step = steps.at(i);
        const auto at = start + ms(step.t);
        // The step's index, counted from 0, goes into the message, as one script has many steps of
        // the same kind.
        const QByteArray where = QByteArray("step ") + QByteArray::number(i);
        switch (step.op) {
        case Step::Add:
            scheduler.Add(step.row, step.server, step.second);
            break;
        case Step::Next: {
            const auto ask = scheduler.Next(at);
            const QString got = ask ? QStringLiteral("%1@%2").arg(ask->row).arg(ask->server) : QStringLiteral("none");
            QVERIFY2(got == step.expect, where + ": asked " + got.toUtf8() + ", expected " + step.expect.toUtf8());
            break;
        }
        case Step::Record: {
            const std::optional<ms> wait = step.namedWaitMs >= 0 ? std::optional<ms>(step.namedWaitMs) : std::nullopt;
            const QString got = describe(scheduler.Record(step.row, step.outcome, at, wait), start);
            QVERIFY2(got == step.expect, where + ": report '" + got.toUtf8() + "', expected '" + step.expect.toUtf8() + "'");
            break;
        }
        case Step::Wake: {
            const auto wakeAt = scheduler.NextWake();
            const QString got = wakeAt ? QString::number(std::chrono::duration_cast<ms>(*wakeAt - start).count())
                                       : QStringLiteral("none");
            QVERIFY2(got == step.expect, where + ": wakes at " + got.toUtf8() + ", expected " + step.expect.toUtf8());
            break;
        }
        case Step::Second: {
            const QString got = scheduler.AskSecond(step.row) ? QStringLiteral("yes") : QStringLiteral("no");
            QVERIFY2(got == step.expect, where + ": second way " + got.toUtf8());
            break;
        }
        }
    }
}

void TestBatchScheduler::namedWaits_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("waitMs");
    // The fraction of a second must survive the change to milliseconds: 0.141 seconds is 141 ms.
    // The digits of the address before it must not be taken for the wait.
    QTest::newRow("Nominet quota") << QByteArray("Error for \"internet.co.uk\".\r\n\r\nthe WHOIS query quota for "
                                                 "2003:00fe::1 has been exceeded\r\nand will be replenished in "
                                                 "0.141 seconds\r\n")
                                   << 141;
    QTest::newRow("try again in seconds") << QByteArray("% Too many requests. Try again in 5 seconds.\r\n") << 5000;
    QTest::newRow("wait minutes") << QByteArray("Rate limit exceeded, please wait 2 minutes\n") << 120000;
    QTest::newRow("retry after s") << QByteArray("Query limit reached; retry after 30s\n") << 30000;
    // The long error number is no wait, although the answer is a refusal. The scheduler then
    // chooses the pause itself.
    QTest::newRow("no wait named") << QByteArray("% Error: 55000000002 Connection refused; access control limit "
                                                 "reached.\r\n")
                                   << -1;
    QTest::newRow("a registered answer's dates are no wait")
        << QByteArray("Domain Name: EXAMPLE.DE\r\nChanged: 2024-01-02T10:00:00+02:00\r\nexpires in 30 days\r\n")
        << -1;
}

void TestBatchScheduler::namedWaits() {
    QFETCH(QByteArray, answer);
    QFETCH(int, waitMs);
    const auto wait = NamedWait(answer);
    // A missing wait is turned into -1, so it cannot be confused with a wait of 0.
    QCOMPARE(wait ? int(wait->count()) : -1, waitMs);
}

QTEST_GUILESS_MAIN(TestBatchScheduler)
#include "tst_batchscheduler.moc"
