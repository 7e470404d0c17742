// The monotonic clock in milliseconds (POSIX): for deadlines and timeouts,
// which a change of the wall clock must not move.
#pragma once

#include <time.h>

inline long long monotonicMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
