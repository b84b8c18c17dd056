#pragma once

#include <QString>

// The waits between attempts to reach a server that cannot be reached: the first
// wait, doubled after each failure up to a longest wait.
class RetrySchedule {
public:
    static constexpr int FirstWaitMs = 1000;
    static constexpr int LongestWaitMs = 10 * 60 * 1000;

    // firstMs 0: no retry at all.
    explicit RetrySchedule(int firstMs = FirstWaitMs, int longestMs = LongestWaitMs);

    bool Retries() const { return m_firstMs > 0; }
    // The wait before the next attempt; each call doubles the one after it.
    int NextWaitMs();

    // A wait as the status log says it: "1 second", "4 seconds", "2 minutes 8 seconds",
    // "10 minutes"; a wait below a second in milliseconds.
    static QString WaitText(int milliseconds);

private:
    int m_firstMs;
    int m_longestMs;
    int m_nextMs;
};
