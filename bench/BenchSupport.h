#pragma once

#include <QByteArray>

#include <sys/resource.h>

// What the window benchmarks share: where they draw and how much memory they took.
namespace bench {

// The process's peak resident size so far, in KiB.
inline long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Windows are drawn offscreen unless the caller chose a platform.
inline void DrawOffscreenByDefault() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace bench
