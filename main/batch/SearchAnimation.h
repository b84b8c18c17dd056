#pragma once

#include <QObject>
#include <QTimer>

// The picture beside the Domain Search list moves while a run goes on: 102 ... 113,
// a pause, 111 ... 101, a pause, 103 ... 113, one frame every 50 ms; at rest it shows
// frame 101. The window runs it from the search's phase; the search knows nothing of it.
class SearchAnimation final : public QObject {
    Q_OBJECT
public:
    static constexpr int RestFrame = 101;
    static constexpr int LastFrame = 113;

    explicit SearchAnimation(QObject *parent = nullptr);

    // Starts or stops the frames; stopping shows the rest frame.
    void SetRunning(bool running);
    bool Running() const { return m_timer.isActive(); }
    // The frame shown now, and the wait before the next step (longer in a pause).
    int Frame() const { return m_shown; }
    int Interval() const { return m_timer.interval(); }
    // One step, as the timer takes it.
    void Tick();

signals:
    void FrameChanged(int frame);

private:
    void show(int frame);

    QTimer m_timer;
    int m_frame = 0; // where the sequence is; kept from one run to the next
    bool m_backward = false;
    int m_shown = RestFrame;
};
