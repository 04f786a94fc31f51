/** @file tManualClock: a clock that moves only when the test moves it, for a thread that paces itself
 *  by a tTimerClock (the multimedia timer): the test steps time and waits until the thread has done what
 *  was due and sleeps again, so that what the thread did by then is exact. */
#pragma once

#include "platform/os/TimerClock.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

class tManualClock final : public tTimerClock {
public:
    tTime Now() override {
        std::lock_guard<std::mutex> lock(FLock);
        return FNow;
    }
    void SleepUntil(tTime when, const std::atomic<bool>& stop) override {
        std::unique_lock<std::mutex> lock(FLock);
        FSleepers.push_back(when);
        FChanged.notify_all();
        FChanged.wait(lock, [&] { return FNow >= when || stop; });
        FSleepers.erase(std::find(FSleepers.begin(), FSleepers.end(), when));
    }
    void Interrupt() override {
        std::lock_guard<std::mutex> lock(FLock);
        FChanged.notify_all();
    }

    void Advance(tTime by) {
        std::lock_guard<std::mutex> lock(FLock);
        FNow += by;
        FChanged.notify_all();
    }
    /// Waits until a thread sleeps until a point later than now: it has done all that was due. False
    /// when none does within limit (of real time).
    bool WaitForSleeper(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock<std::mutex> lock(FLock);
        return FChanged.wait_for(lock, limit, [&] {
            return std::any_of(FSleepers.begin(), FSleepers.end(), [&](tTime t) { return t > FNow; });
        });
    }
    /// Advance by a step, then WaitForSleeper.
    bool Step(tTime by) {
        Advance(by);
        return WaitForSleeper();
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    tTime FNow{};
    std::vector<tTime> FSleepers;
};
