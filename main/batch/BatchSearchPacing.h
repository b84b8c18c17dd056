#pragma once

#include <array>
#include <chrono>

// Keeps the five exchanges of a batch search out of step. Started together, five
// queries are answered together and closed together, and from then on every socket
// waits for the whole burst on both sides. While recent answers are slow enough for
// it to matter (10 ms or more), a query is written at least a millisecond after the
// one before it, so the five drift apart and stay apart; fast answers are never held.
class BatchSearchPacing {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kSlowAnswer = std::chrono::milliseconds(10);
    static constexpr auto kSpacing = std::chrono::milliseconds(1);

    // When the query of `socket`, ready at `now`, is to be written.
    Clock::time_point WriteTime(int socket, Clock::time_point now) {
        Clock::time_point at = now;
        if (recentAnswersSlow() && m_lastWrite + kSpacing > at)
            at = m_lastWrite + kSpacing;
        m_lastWrite = at;
        m_writtenAt[size_t(socket)] = at;
        return at;
    }

    // The answer to the query of `socket` ended at `now`.
    void Answered(int socket, Clock::time_point now) {
        m_recent[m_next] = now - m_writtenAt[size_t(socket)];
        m_next = (m_next + 1) % m_recent.size();
        if (m_samples < m_recent.size())
            ++m_samples;
    }

    // A new run learns the server's pace afresh.
    void Reset() { *this = BatchSearchPacing(); }

private:
    bool recentAnswersSlow() const {
        if (m_samples == 0)
            return false;
        Clock::duration sum{};
        for (size_t i = 0; i < m_samples; ++i)
            sum += m_recent[i];
        return sum / Clock::rep(m_samples) >= kSlowAnswer;
    }

    std::array<Clock::time_point, 5> m_writtenAt{};
    std::array<Clock::duration, 5> m_recent{};
    size_t m_next = 0;
    size_t m_samples = 0;
    Clock::time_point m_lastWrite{};
};
