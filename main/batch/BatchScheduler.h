#pragma once

#include <QString>

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <vector>

// Decides which row of a batch search is asked next, and where, from what the
// servers did so far. It holds one queue of rows per server and obeys each server's
// limits: a server that refuses for too many queries pauses (for the time it names,
// else for a pause that doubles up to a cap), one that resets or drops connections
// while several are open gets fewer at once, and one that fails several exchanges in
// a row without answering in between is given up with its rows. A row may name a
// second server (an RDAP service) that takes it when its own is given up or paused
// for long. Pure: no sockets and no timers, the time is always an argument.
class BatchScheduler {
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;
    using Duration = std::chrono::milliseconds;

    struct Limits {
        int exchanges = 5;       // exchanges in flight at once, over every server
        int maxAttempts = 4;     // exchanges per row, retries included
        int maxFailedAttempts = 2; // ... when the server could not be reached
        Duration firstPause{1000};
        Duration maxPause{30000};
        Duration longPause{10000}; // a pause this long sends rows that can go elsewhere there
        int deadAfter = 3;         // failed exchanges in a row that give a server up
        int networkDownAfter = 3;  // distinct servers failing to connect before any answer
    };

    // How one exchange ended, as far as its server's health goes.
    enum class Outcome {
        Answered,     // the server answered (whatever the answer said about the name)
        Throttled,    // the server declined for a limit: pause, then ask again
        Dropped,      // a reset, or a close without a byte: too many at once, or a quota
        Failed,       // connected, then silence or a drip past the limit
        Unreachable,  // the connection was refused, timed out or found no route
        NameNotFound, // the server's name does not resolve: no exchange will ever reach it
    };

    struct Ask {
        qint32 row = 0;
        QString server;
        bool second = false; // the row is asked of its second server
    };

    // What the engine does after an outcome.
    struct Report {
        bool retried = false;         // the row is queued again (its own server or its second)
        bool pausedNow = false;       // the server was paused by this outcome
        TimePoint pausedUntil{};      // ... until then
        bool lowered = false;         // the server gets fewer exchanges at once
        int concurrency = 0;          // ... this many
        bool serverGivenUp = false;   // the server is given up
        std::vector<qint32> abandoned; // rows of a given-up server with nowhere else to go
        bool networkDown = false;     // nothing answers at all: the machine has no network
    };

    BatchScheduler();
    explicit BatchScheduler(Limits limits);

    // Queues a row behind the rows of its server; `second` is empty or the server
    // that takes the row when its own cannot.
    void Add(qint32 row, const QString &server, const QString &second = QString());

    // The row that may be asked now, taken out of its queue and counted in flight:
    // of the servers that are neither paused, given up nor at their limit, the one
    // whose first row comes first in the list. None while every slot is busy.
    std::optional<Ask> Next(TimePoint now);
    // When the next paused server with queued rows resumes; none when no row waits.
    std::optional<TimePoint> NextWake() const;
    // Paused servers whose pause has ended at `now`, each returned once.
    std::vector<QString> Resumed(TimePoint now);

    // The exchange for `row` (taken by Next) ended. A named wait comes with Throttled.
    Report Record(qint32 row, Outcome outcome, TimePoint now, std::optional<Duration> namedWait = {});

    // Sends a row whose exchange is over (recorded) to its second server, as a second
    // opinion on an answer that could not be read. False when it has none left.
    bool AskSecond(qint32 row);

    int InFlight() const { return m_inFlight; }
    bool HasQueued() const { return m_queued > 0; }
    bool Done() const { return m_inFlight == 0 && m_queued == 0; }
    int Attempts(qint32 row) const;
    int Concurrency(const QString &server) const;
    bool GivenUp(const QString &server) const;
    std::optional<TimePoint> PausedUntil(const QString &server, TimePoint now) const;

private:
    struct Server {
        std::deque<qint32> queue; // in list order
        int open = 0;
        int concurrency = 0;
        int answersSinceChange = 0;
        TimePoint pausedUntil{};
        bool pauseAnnounced = false;
        Duration nextPause{};
        int failStreak = 0;
        bool givenUp = false;
    };
    // A queued row's servers, as the names that key m_servers (whose nodes stay put).
    struct Row {
        const QString *server = nullptr; // null: no such row
        const QString *second = nullptr; // null: none
        int attempts = 0;
        bool onSecond = false;
    };

    Server &server(const QString &name);
    void enqueue(qint32 row, Server &target);
    void pause(Server &s, TimePoint until, Report &report);
    // Rows of `s` that can go to their second server move there; with `all` the
    // others are returned (the server is given up), else they stay.
    std::vector<qint32> moveToSecond(Server &s, bool all);
    void giveUp(Server &s, Report &report);
    void requeueOrDrop(qint32 row, Row &info, Server &s, Report &report);

    Limits m_limits;
    std::map<QString, Server> m_servers;
    std::vector<Row> m_rows; // by position: a long list costs a few bytes a row
    const QString *intern(const QString &name);
    Row *rowAt(qint32 row);
    int m_inFlight = 0;
    int m_queued = 0;
    bool m_anyAnswer = false;
    std::set<QString> m_known;           // servers rows may be asked at
    std::set<QString> m_failedToConnect; // before any answer
};
