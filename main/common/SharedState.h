#pragma once

#include "platform/MousePointer.h"

// What the lookups and the batch search read of each other: only for the mouse
// pointer. Owned by the main window (or the command-line face) and passed to engines.
struct SharedState {
    bool ListBusy = false;        // a batch search (or a list action) is running
    bool IPLookupRunning = false; // an IP lookup is running
    platform::MousePointer *pointer = nullptr;

    void SetBusyPointer() const {
        if (pointer)
            pointer->SetBusy();
    }
    void RestorePointer() const {
        if (pointer)
            pointer->SetDefault();
    }
};
