/*
 * Doubles the wait on each request until a ceiling holds it, and puts waits into words. The
 * constructor raises a negative first wait to 0 and the ceiling to at least the first wait.
 */
#include "main/vendor/RetrySchedule.h"

#include <algorithm>

RetrySchedule::RetrySchedule(int firstMs, int longestMs)
    : m_firstMs(std::max(0, firstMs)), m_longestMs(std::max(m_firstMs, longestMs)), m_nextMs(m_firstMs) {}

int RetrySchedule::NextWaitMs() {
    const int wait = m_nextMs;
    // Comparing with half the ceiling keeps the doubling from overflowing: under 600000, 256000
    // becomes 512000, and 512000 becomes 600000.
    m_nextMs = m_nextMs > m_longestMs / 2 ? m_longestMs : m_nextMs * 2;
    return wait;
}

QString RetrySchedule::WaitText(int milliseconds) {
    if (milliseconds < 1000)
        return QStringLiteral("%1 ms").arg(milliseconds);
    const int total = milliseconds / 1000;
    const int minutes = total / 60;
    const int seconds = total % 60;
    const auto unit = [](int count, const char *one, const char *many) {
        return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
    };
    if (minutes == 0)
        return unit(seconds, "second", "seconds");
    if (seconds == 0)
        return unit(minutes, "minute", "minutes");
    return unit(minutes, "minute", "minutes") + QLatin1Char(' ') + unit(seconds, "second", "seconds");
}
