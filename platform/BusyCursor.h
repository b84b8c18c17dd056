#pragma once

#include "platform/MousePointer.h"

namespace platform {

// The mouse pointer of a program with windows: the busy state shown as the
// application's override cursor.
class BusyCursor final : public MousePointer {
public:
    void SetBusy() override;
    void SetDefault() override;
};

} // namespace platform
