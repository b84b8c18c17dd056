/*
 * Moves a frame number back and forth between two ends on one timer, whose interval also serves as
 * state: at an end, the long interval means the pause has already been taken.
 */
#include "main/batch/SearchAnimation.h"

namespace {

constexpr int kFastInterval = 50;
constexpr int kPauseInterval = 500;

} // namespace

SearchAnimation::SearchAnimation(QObject *parent) : QObject(parent) {
    m_timer.setInterval(kFastInterval);
    connect(&m_timer, &QTimer::timeout, this, &SearchAnimation::Tick);
}

void SearchAnimation::SetRunning(bool running) {
    if (running == m_timer.isActive())
        return;
    if (running) {
        m_timer.start();
        return;
    }
    m_timer.stop();
    // Only the picture returns to rest; position, direction and interval are kept, so the next run
    // carries on from there.
    show(RestFrame);
}

void SearchAnimation::Tick() {
    if (m_frame == 0)
        m_frame = RestFrame;
    if (m_frame == LastFrame && m_timer.interval() == kPauseInterval) {
        m_timer.setInterval(kFastInterval);
        // The shared step below still runs, so 113 is followed by 111 and 112 is skipped.
        m_frame = LastFrame - 1;
        m_backward = true;
    } else if (m_frame == LastFrame && m_timer.interval() == kFastInterval) {
        // This tick only lengthens the wait; the next one turns the direction.
        m_timer.setInterval(kPauseInterval);
        return;
    } else if (m_frame == RestFrame && m_backward && m_timer.interval() == kPauseInterval) {
        m_timer.setInterval(kFastInterval);
        m_frame = RestFrame + 1;
        m_backward = false;
    } else if (m_frame == RestFrame && m_backward && m_timer.interval() == kFastInterval) {
        m_timer.setInterval(kPauseInterval);
        return;
    }
    m_frame += m_backward ? -1 : 1;
    show(m_frame);
}

void SearchAnimation::show(int frame) {
    if (frame == m_shown)
        return;
    m_shown = frame;
    emit FrameChanged(frame);
}
