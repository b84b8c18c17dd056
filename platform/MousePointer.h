#pragma once

namespace platform {

// The application-wide mouse pointer: the arrow with hourglass while work runs.
class MousePointer {
public:
    virtual ~MousePointer() = default;
    virtual void SetBusy();
    virtual void SetDefault();
    bool IsBusy() const { return m_busy; }

private:
    bool m_busy = false;
};

} // namespace platform
