/*
 * Holds one ordered queue of rows per server and picks from them by the time passed in. Add puts a
 * row in a queue, Next takes one out and counts it in flight, and Record ends that exchange: it
 * updates the server's pause, concurrency and failure streak, then queues the row again, moves it
 * to its second server or lets it end. Each Next needs its Record, or the in-flight count stays up
 * and Done never turns true. m_queued is the sum of the queue lengths, so code that moves rows
 * must keep it in step.
 */
#include "main/batch/BatchScheduler.h"

#include <algorithm>

BatchScheduler::BatchScheduler() : BatchScheduler(Limits{}) {}

BatchScheduler::BatchScheduler(Limits limits) : m_limits(limits) {}

// Creates the entry at the first mention of a name, with full concurrency and the shortest pause.
// References stay valid when other names are added, since std::map does not move its nodes; Record
// relies on this while it queues rows elsewhere.
BatchScheduler::Server &BatchScheduler::server(const QString &name) {
    auto [it, created] = m_servers.try_emplace(name);
    if (created) {
        it->second.concurrency = m_limits.exchanges;
        it->second.nextPause = m_limits.firstPause;
    }
    return it->second;
}

void BatchScheduler::enqueue(qint32 row, Server &target) {
    // Queues stay in list order, so a retried row goes back before the rows after it.
    target.queue.insert(std::upper_bound(target.queue.begin(), target.queue.end(), row), row);
    ++m_queued;
}

// Returns the map's own key, so a row stores a pointer instead of a copy of the name. The pointer
// holds because entries are not erased from m_servers.
const QString *BatchScheduler::intern(const QString &name) {
    server(name);
    return &m_servers.find(name)->first;
}

// Null also for a gap: adding row 7 to an empty table resizes it to 8, and rows 0 to 6 have no
// server.
BatchScheduler::Row *BatchScheduler::rowAt(qint32 row) {
    if (row < 0 || size_t(row) >= m_rows.size() || !m_rows[size_t(row)].server)
        return nullptr;
    return &m_rows[size_t(row)];
}

void BatchScheduler::Add(qint32 row, const QString &serverName, const QString &second) {
    if (row < 0)
        return;
    if (size_t(row) >= m_rows.size())
        m_rows.resize(size_t(row) + 1);
    Row &info = m_rows[size_t(row)];
    info = Row{intern(serverName), second.isEmpty() ? nullptr : intern(second), 0, false};
    Server &own = server(serverName);
    m_known.insert(serverName);
    if (!second.isEmpty())
        m_known.insert(second);
    if (own.givenUp) {
        // A row added after its server was given up goes straight to its second.
        if (!second.isEmpty()) {
            info.onSecond = true;
            enqueue(row, server(second));
            return;
        }
    }
    enqueue(row, own);
}

std::optional<BatchScheduler::Ask> BatchScheduler::Next(TimePoint now) {
    if (m_inFlight >= m_limits.exchanges || m_queued == 0)
        return std::nullopt;
    Server *best = nullptr;
    const QString *bestName = nullptr;
    // A server's queue is sorted, so comparing the first rows is enough to find the lowest row
    // that may be asked now.
    for (auto &[name, s] : m_servers) {
        if (s.queue.empty() || s.givenUp || s.open >= s.concurrency || s.pausedUntil > now)
            continue;
        if (!best || s.queue.front() < best->queue.front()) {
            best = &s;
            bestName = &name;
        }
    }
    if (!best)
        return std::nullopt;
    const qint32 row = best->queue.front();
    best->queue.pop_front();
    --m_queued;
    ++best->open;
    ++m_inFlight;
    Row &info = m_rows[size_t(row)];
    // Counted when the row is handed out, so during Record the number already includes the
    // exchange that just ended.
    ++info.attempts;
    return Ask{row, *bestName, info.onSecond};
}

std::optional<BatchScheduler::TimePoint> BatchScheduler::NextWake() const {
    std::optional<TimePoint> wake;
    for (const auto &[name, s] : m_servers) {
        // A time point of zero means the server was never paused; its rows wait for a free slot
        // and not for a time.
        if (s.queue.empty() || s.givenUp || s.pausedUntil == TimePoint{})
            continue;
        if (!wake || s.pausedUntil < *wake)
            wake = s.pausedUntil;
    }
    return wake;
}

std::vector<QString> BatchScheduler::Resumed(TimePoint now) {
    std::vector<QString> resumed;
    for (auto &[name, s] : m_servers) {
        if (s.pauseAnnounced && s.pausedUntil <= now && !s.givenUp) {
            s.pauseAnnounced = false;
            resumed.push_back(name);
        }
    }
    return resumed;
}

void BatchScheduler::pause(Server &s, TimePoint until, Report &report) {
    // Exchanges that were open together may each report a refusal; the later end wins, so a short
    // wait cannot cut a longer one.
    s.pausedUntil = std::max(s.pausedUntil, until);
    s.pauseAnnounced = true;
    report.pausedNow = true;
    report.pausedUntil = s.pausedUntil;
}

std::vector<qint32> BatchScheduler::moveToSecond(Server &s, bool all) {
    std::deque<qint32> kept;
    std::vector<qint32> left;
    for (const qint32 row : s.queue) {
        Row &info = m_rows[size_t(row)];
        // The row leaves the count first because enqueue adds it again. A moved or kept row nets
        // zero, and one returned in `left` lowers m_queued by one.
        --m_queued;
        if (!info.onSecond && info.second) {
            info.onSecond = true;
            enqueue(row, server(*info.second));
        } else if (all) {
            left.push_back(row);
        } else {
            kept.push_back(row);
            ++m_queued;
        }
    }
    s.queue = std::move(kept);
    return left;
}

void BatchScheduler::giveUp(Server &s, Report &report) {
    s.givenUp = true;
    report.serverGivenUp = true;
    const std::vector<qint32> left = moveToSecond(s, true);
    report.abandoned.insert(report.abandoned.end(), left.begin(), left.end());
}

// The row goes back to a queue when it has tries left (to its second server when
// its own is given up), else it ends with what its last exchange said.
void BatchScheduler::requeueOrDrop(qint32 row, Row &info, Server &s, Report &report) {
    // Where the row is neither moved nor queued, report.retried stays false, which tells the
    // caller that the row is finished.
    const bool canMove = !info.onSecond && info.second;
    if (s.givenUp || info.attempts >= m_limits.maxAttempts) {
        if (canMove) {
            info.onSecond = true;
            info.attempts = 0;
            enqueue(row, server(*info.second));
            report.retried = true;
        }
        return;
    }
    enqueue(row, s);
    report.retried = true;
}

BatchScheduler::Report BatchScheduler::Record(qint32 row, Outcome outcome, TimePoint now,
                                              std::optional<Duration> namedWait) {
    Report report;
    Row *found = rowAt(row);
    if (!found)
        return report;
    Row &info = *found;
    const QString name = info.onSecond ? *info.second : *info.server;
    // The exchange is booked on the server that was asked, which is the second one once onSecond
    // is set.
    Server &s = server(name);
    const int openBefore = s.open;
    s.open = std::max(0, s.open - 1);
    m_inFlight = std::max(0, m_inFlight - 1);

    switch (outcome) {
    case Outcome::Answered:
        m_anyAnswer = true;
        s.failStreak = 0;
        // One answer ends the doubling. To regain concurrency at 2 with a limit of 5, four answers
        // lead to 3, then six more to 4.
        s.nextPause = m_limits.firstPause;
        // Answers win back what resets took, one exchange at a time.
        if (s.concurrency < m_limits.exchanges && ++s.answersSinceChange >= 2 * s.concurrency) {
            ++s.concurrency;
            s.answersSinceChange = 0;
        }
        break;
    case Outcome::Throttled: {
        m_anyAnswer = true;
        s.failStreak = 0;
        // Without a named wait the default pauses run 1, 2, 4, 8, 16 and then 30 seconds. A named
        // wait leaves that series where it was.
        Duration wait = s.nextPause;
        if (namedWait) {
            // A named wait is taken as given, with a little room for clock steps.
            wait = std::max(*namedWait, Duration(0)) + Duration(50);
        } else {
            s.nextPause = std::min(s.nextPause * 2, m_limits.maxPause);
        }
        pause(s, now + wait, report);
        // The row is queued before the long-pause check below, so it can move to its second server
        // together with the rows that were waiting.
        requeueOrDrop(row, info, s, report);
        if (wait >= m_limits.longPause)
            moveToSecond(s, false);
        break;
    }
    case Outcome::Dropped:
        // With concurrency 5 and three open, a drop leaves 2. The count before this exchange ended
        // is used, as s.open is already one lower.
        if (openBefore > 1) {
            // Several at once were too many: one fewer from now on.
            s.concurrency = std::max(1, std::min(s.concurrency, openBefore) - 1);
            s.answersSinceChange = 0;
            report.lowered = true;
            report.concurrency = s.concurrency;
        } else {
            // Dropped with nothing else open: a quota that closes; wait as for a refusal.
            pause(s, now + s.nextPause, report);
            s.nextPause = std::min(s.nextPause * 2, m_limits.maxPause);
        }
        requeueOrDrop(row, info, s, report);
        break;
    case Outcome::Failed:
    case Outcome::Unreachable:
    case Outcome::NameNotFound:
        // Until something answers, distinct servers that cannot be connected to are collected. The
        // threshold shrinks to the number of known servers, so with a single server one such
        // failure reports the network as down, and the row is not queued again.
        if (!m_anyAnswer && outcome != Outcome::Failed) {
            m_failedToConnect.insert(name);
            const int needed =
                std::min<int>(m_limits.networkDownAfter, int(std::max<size_t>(m_known.size(), 1)));
            if (int(m_failedToConnect.size()) >= needed) {
                report.networkDown = true;
                return report;
            }
        }
        // An unresolved name gives the server up at once, other failures after deadAfter in a row.
        // This comes before requeueOrDrop, which must see givenUp to send the row elsewhere.
        if (outcome == Outcome::NameNotFound || ++s.failStreak >= m_limits.deadAfter) {
            if (!s.givenUp)
                giveUp(s, report);
        }
        // A silent exchange is not tried again where it was silent: each try costs
        // the whole wait. A refused one is tried once more.
        if (outcome == Outcome::Failed || info.attempts >= m_limits.maxFailedAttempts)
            info.attempts = m_limits.maxAttempts;
        // With the default limits, a first refused connection leaves attempts at 1 and the row is
        // queued again; the second raises it to 4, which sends the row to its second server or
        // ends it.
        requeueOrDrop(row, info, s, report);
        break;
    }
    return report;
}

bool BatchScheduler::AskSecond(qint32 row) {
    Row *found = rowAt(row);
    if (!found || found->onSecond || !found->second)
        return false;
    found->onSecond = true;
    // The second server gets a full set of tries, whatever the first one used up.
    found->attempts = 0;
    enqueue(row, server(*found->second));
    return true;
}

int BatchScheduler::Attempts(qint32 row) const {
    if (row < 0 || size_t(row) >= m_rows.size())
        return 0;
    return m_rows[size_t(row)].attempts;
}

int BatchScheduler::Concurrency(const QString &name) const {
    const auto found = m_servers.find(name);
    return found == m_servers.end() ? m_limits.exchanges : found->second.concurrency;
}

bool BatchScheduler::GivenUp(const QString &name) const {
    const auto found = m_servers.find(name);
    return found != m_servers.end() && found->second.givenUp;
}

std::optional<BatchScheduler::TimePoint> BatchScheduler::PausedUntil(const QString &name, TimePoint now) const {
    const auto found = m_servers.find(name);
    if (found == m_servers.end() || found->second.pausedUntil <= now)
        return std::nullopt;
    return found->second.pausedUntil;
}
