#pragma once

namespace platform {

// The application-wide mouse pointer: the arrow with hourglass while work runs. This
// form only keeps the state (what a program without windows needs); BusyCursor shows it.
class MousePointer {
public:
    virtual ~MousePointer() = default;
    virtual void SetBusy() { m_busy = true; }
    virtual void SetDefault() { m_busy = false; }
    bool IsBusy() const { return m_busy; }

private:
    bool m_busy = false;
};

} // namespace platform
