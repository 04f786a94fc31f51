/** @file How many processors the builder may run its workers on. */
#pragma once

#include <sched.h>

#include <algorithm>
#include <thread>

/// The processors this process may run on (its affinity mask, as `taskset` sets it), at least 1. The
/// machine's total is only the fallback: a build limited to two cores must not start a worker per core
/// of the whole machine.
inline unsigned UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0)
            return unsigned(n);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}
