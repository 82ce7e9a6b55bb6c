#pragma once
// Time waited, read from the machine's clock of the day.
#include "platform/platform.h"

namespace launcher {

// Seconds from `start`, an earlier reading of secondsSinceMidnight(), to now; a wait that
// passes midnight goes on counting.
inline double secondsSince(platform::Platform& machine, double start) {
    constexpr double kSecondsPerDay = 86400.0;
    double now = machine.secondsSinceMidnight();
    if (now < start) now += kSecondsPerDay;
    return now - start;
}

}  // namespace launcher
