#include "platform/os/TimerClock.h"

#include <cerrno>
#include <ctime>

namespace {

constexpr long NanosecondsPerSecond = 1000000000L;

class tMonotonicClock final : public tTimerClock {
public:
    tTime Now() override {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    }
    void SleepUntil(tTime when, const std::atomic<bool>&) override {
        const long long ns = when.count();
        if (ns <= 0)
            return;
        timespec t{};
        t.tv_sec = static_cast<time_t>(ns / NanosecondsPerSecond);
        t.tv_nsec = static_cast<long>(ns % NanosecondsPerSecond);
        // An absolute point: a signal that cuts the sleep short costs nothing when it is taken up again.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
        }
    }
};

} // namespace

tTimerClock& SystemClock() {
    static tMonotonicClock clock;
    return clock;
}
