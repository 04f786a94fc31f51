// The builder's worker count follows the processors the process may run on, not the machine's total.
#include "Cores.h"

#include <gtest/gtest.h>

#include <sched.h>

TEST(MediagenCores, FollowTheAffinityMask) {
    cpu_set_t original;
    CPU_ZERO(&original);
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    EXPECT_EQ(UsableCores(), unsigned(CPU_COUNT(&original)));

    // Narrowed to the first one and then the first two allowed processors, as `taskset -c` does.
    for (int wanted : {1, 2}) {
        cpu_set_t narrow;
        CPU_ZERO(&narrow);
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < wanted; ++cpu)
            if (CPU_ISSET(cpu, &original)) {
                CPU_SET(cpu, &narrow);
                ++taken;
            }
        if (taken < wanted)
            break; // a one-processor machine
        ASSERT_EQ(sched_setaffinity(0, sizeof narrow, &narrow), 0);
        EXPECT_EQ(UsableCores(), unsigned(wanted));
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
}
