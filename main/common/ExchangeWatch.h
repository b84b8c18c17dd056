#pragma once

#include <QDeadlineTimer>
#include <QString>

#include <algorithm>

// Times one WHOIS exchange: the silence limit is re-armed with every piece of the
// answer, but never past a limit on the whole exchange, so a server that drips a
// byte now and then cannot hold the lookup for ever.
class ExchangeWatch {
public:
    // Default whole-exchange limit: answers take seconds, a drip takes for ever.
    static constexpr int DefaultWholeMs = 90000;

    // The exchange starts now; 0 puts no limit on the whole.
    void Begin(int wholeMs) { m_deadline = wholeMs > 0 ? QDeadlineTimer(wholeMs) : QDeadlineTimer::Forever; }

    // How long the silence timer may run from now: the silence limit (0 for none),
    // or what is left of the whole, whichever ends first; -1 for no limit at all.
    int NextWait(int idleMs) {
        const qint64 left = m_deadline.remainingTime(); // -1 for forever
        m_wholeBounds = left >= 0 && (idleMs <= 0 || left < idleMs);
        if (idleMs <= 0)
            return left < 0 ? -1 : int(left);
        return left < 0 ? idleMs : int(std::min<qint64>(idleMs, left));
    }

    // The status log's line when the wait NextWait gave last ran out: where ("on the
    // IP socket"), the server, and which limit it reached (the silence limit, or the
    // whole exchange's when that ended first).
    QString TimeoutLogLine(const QString &what, const QString &server, int idleMs, int wholeMs) const {
        const auto seconds = [](int ms) { return QString::number(ms / 1000.0); };
        return m_wholeBounds ? QStringLiteral("Timed out %1: %2 did not finish its answer in %3 seconds.")
                                   .arg(what, server, seconds(wholeMs))
                             : QStringLiteral("Timed out %1: %2 sent nothing for %3 seconds.")
                                   .arg(what, server, seconds(idleMs));
    }

private:
    QDeadlineTimer m_deadline = QDeadlineTimer::Forever;
    bool m_wholeBounds = false;
};
