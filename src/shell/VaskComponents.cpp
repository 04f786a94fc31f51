#include "shell/VaskComponents.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <vector>

namespace {
// The timers PollTimers drives (TOLVEK_NO_THREADS only).
std::vector<TMMTimer*>& PolledTimers() {
    static std::vector<TMMTimer*> timers;
    return timers;
}
} // namespace

TMMTimer::TMMTimer(tMessageQueue& Queue, tTimerClock& Clock) : FQueue(Queue), FClock(Clock) {}

TMMTimer::~TMMTimer() {
    FEnabled = false;
    Stop();
    // A message already posted goes away with the timer.
    FQueue.Discard(this);
}

void TMMTimer::SetEnabled(bool Value) {
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    Restart();
}

void TMMTimer::SetInterval(int Value) {
    if (Value == FInterval)
        return;
    FInterval = Value;
    Restart();
}

void TMMTimer::SetResolution(int Value) {
    if (Value == FResolution)
        return;
    FResolution = Value;
    Restart();
}

void TMMTimer::SetOnTimer(TMMTimerEvent Handler) {
    std::lock_guard<std::mutex> lock(FHandlerLock);
    FOnTimer = std::move(Handler);
}

void TMMTimer::SetOnTick(TNotifyEvent Handler) {
    std::lock_guard<std::mutex> lock(FHandlerLock);
    FOnTick = std::move(Handler);
}

void TMMTimer::Stop() {
    if (FPolled) {
        auto& timers = PolledTimers();
        timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
        FPolled = false;
    }
    if (!FThread.joinable())
        return;
    FStopRequested = true;
    FClock.Interrupt();
    FThread.join();
}

void TMMTimer::Restart() {
    ++FRestarts;
    Stop();
    if (FInterval <= 0 || !FEnabled)
        return;
    FStopRequested = false;
#ifdef TOLVEK_NO_THREADS
    FNext = FClock.Now() + std::chrono::milliseconds(FInterval);
    FPolled = true;
    PolledTimers().push_back(this);
    return;
#endif
    try {
        FThread = std::thread(&TMMTimer::Run, this, FInterval);
    } catch (const std::system_error&) {
        throw EOutOfResources("Couldn't Create Timer");
    }
}

void TMMTimer::Run(int intervalMs) {
    const tTimerClock::tTime period = std::chrono::milliseconds(intervalMs);
    tTimerClock::tTime next = FClock.Now() + period;
    for (;;) {
        FClock.SleepUntil(next, FStopRequested);
        if (FStopRequested)
            return;
        Callback();
        next += period;
        // After a long stall (a suspended machine) start afresh instead of firing a burst.
        const tTimerClock::tTime now = FClock.Now();
        if (next + 4 * period < now)
            next = now + period;
    }
}

void TMMTimer::PollTimers() {
    // A handler may stop or start timers: walk a copy and skip the ones that went away.
    const std::vector<TMMTimer*> timers = PolledTimers();
    for (TMMTimer* t : timers) {
        const auto& live = PolledTimers();
        if (std::find(live.begin(), live.end(), t) == live.end())
            continue;
        const tTimerClock::tTime now = t->FClock.Now();
        const tTimerClock::tTime period = std::chrono::milliseconds(t->FInterval);
        if (t->FNext + 4 * period < now)
            t->FNext = now; // after a long stall, start afresh instead of firing a burst
        while (t->FPolled && t->FNext <= now) {
            t->FNext += period;
            t->Callback();
        }
    }
}

void TMMTimer::Callback() {
    FPending.fetch_add(1);
    // Ready is cleared before the post, so the main thread cannot set it again in between.
    if (FReady.exchange(false))
        FQueue.Post(this, {WM_MMTIMER, 0, FPending.exchange(0)});
    try {
        DoTick();
    } catch (...) {
        // A failing tick handler must not stop the timer.
    }
}

void TMMTimer::HandleMessage(const tMessage& message) {
    if (message.Msg != WM_MMTIMER)
        return;
    if (FEnabled) {
        try {
            DoTimer(static_cast<int>(message.LParam));
        } catch (const std::exception& e) {
            FQueue.HandleException(e);
        }
    }
    FReady = true;
}

void TMMTimer::DoTimer(int Ticks) {
    TMMTimerEvent handler;
    {
        std::lock_guard<std::mutex> lock(FHandlerLock);
        handler = FOnTimer;
    }
    if (handler)
        handler(this, Ticks);
}

void TMMTimer::DoTick() {
    std::lock_guard<std::mutex> lock(FHandlerLock);
    if (FOnTick)
        FOnTick(this);
}
