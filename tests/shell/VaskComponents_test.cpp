#include "shell/VaskComponents.h"
#include "support/ManualClock.h"
#include "support/Signal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A queue that raises Posted at every message posted to it, as the platform's event loop is woken.
struct tWakingQueue : tMessageQueue {
    tSignal Posted;
    tWakingQueue() {
        Wake = [this] { Posted.Raise(); };
    }
};

// Dispatches the queue on this (the "main") thread at every message posted until pred holds or the
// time runs out.
template <class Pred>
bool PumpUntil(tWakingQueue& q, Pred pred, std::chrono::milliseconds limit = 3000ms) {
    return q.Posted.WaitUntil(
        [&] {
            q.DispatchPending();
            return pred();
        },
        limit);
}

TEST(MMTimer, StartsOnlyWhenASetterRuns) {
    tMessageQueue q;
    TMMTimer t(q);
    EXPECT_TRUE(t.Enabled());
    EXPECT_EQ(t.Interval(), 1000);
    EXPECT_EQ(t.Resolution(), 1);
    EXPECT_FALSE(t.Running());
    t.SetInterval(16);
    EXPECT_TRUE(t.Running());
}

TEST(MMTimer, SettersRestartOnlyOnChange) {
    tMessageQueue q;
    TMMTimer t(q);
    t.SetInterval(16);
    const int restarts = t.RestartCount();
    t.SetResolution(1);
    t.SetInterval(16);
    t.SetEnabled(true);
    EXPECT_EQ(t.RestartCount(), restarts);
    t.SetInterval(0);
    EXPECT_FALSE(t.Running());
    t.SetInterval(20);
    EXPECT_TRUE(t.Running());
    t.SetEnabled(false);
    EXPECT_FALSE(t.Running());
    t.SetResolution(5); // restarts, but stays stopped while disabled
    EXPECT_FALSE(t.Running());
}

TEST(MMTimer, BlockedMainThreadGetsOneCoalescedEvent) {
    tMessageQueue q;
    tManualClock clock;
    TMMTimer t(q, clock);
    std::atomic<int> ticks{0};
    std::vector<int> deliveries;
    t.SetOnTick([&](TMMTimer* sender) {
        EXPECT_EQ(sender, &t);
        ++ticks;
    });
    t.SetOnTimer([&](TMMTimer*, int n) { deliveries.push_back(n); });
    t.SetInterval(16);
    ASSERT_TRUE(clock.WaitForSleeper());

    // The main thread is busy for six periods. One message was posted at the first (it carries what
    // was pending then); the rest of the stall arrives together in the next one.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(clock.Step(16ms));
    EXPECT_EQ(ticks.load(), 6);
    EXPECT_EQ(q.DispatchPending(), 1);
    EXPECT_EQ(deliveries, std::vector<int>{1});
    ASSERT_TRUE(clock.Step(16ms));
    EXPECT_EQ(q.DispatchPending(), 1);
    EXPECT_EQ(deliveries, (std::vector<int>{1, 6}));
    // Back to one period a message while the main thread keeps up.
    ASSERT_TRUE(clock.Step(16ms));
    EXPECT_EQ(q.DispatchPending(), 1);
    EXPECT_EQ(deliveries, (std::vector<int>{1, 6, 1}));
    EXPECT_EQ(ticks.load(), 8);
}

TEST(MMTimer, KeepsItsPeriodAndSkipsALongStall) {
    // Periods of 10 ms from the start; the tick handler may take time itself, the thread may wake late.
    struct tCase {
        const char* What;
        std::chrono::milliseconds WorkPerTick, Late;
        int Ticks; // by the time the clock shows 10 ms + Late
    };
    const tCase cases[] = {
        {"on time", 0ms, 0ms, 1},
        {"a tick that takes 3 ms does not push the next one back", 3ms, 10ms, 2},
        {"a stall of four periods is made up", 0ms, 40ms, 5},
        {"after a long stall the timer starts afresh instead of firing a burst", 0ms, 1000ms, 1},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        tMessageQueue q;
        tManualClock clock;
        TMMTimer t(q, clock);
        std::atomic<int> ticks{0};
        t.SetOnTick([&](TMMTimer*) {
            ++ticks;
            clock.Advance(c.WorkPerTick);
        });
        t.SetInterval(10);
        ASSERT_TRUE(clock.WaitForSleeper());
        ASSERT_TRUE(clock.Step(10ms + c.Late - c.WorkPerTick));
        EXPECT_EQ(ticks.load(), c.Ticks);
        // Then one tick a period again.
        const auto past = clock.Now() % 10ms;
        ASSERT_TRUE(clock.Step(10ms - past));
        EXPECT_EQ(ticks.load(), c.Ticks + 1);
        q.DispatchPending();
    }
}

TEST(MMTimer, ExceptionInTickDoesNotStopTheTimer) {
    tMessageQueue q;
    tManualClock clock;
    TMMTimer t(q, clock);
    std::atomic<int> ticks{0};
    t.SetOnTick([&](TMMTimer*) {
        ++ticks;
        throw std::runtime_error("tick failed");
    });
    t.SetInterval(5);
    ASSERT_TRUE(clock.WaitForSleeper());
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(clock.Step(5ms));
    EXPECT_EQ(ticks.load(), 5);
    EXPECT_TRUE(t.Running());
}

TEST(MMTimer, ExceptionInTimerGoesToTheApplicationHandler) {
    tMessageQueue q;
    std::vector<std::string> reported;
    q.OnException = [&](const std::exception& e) { reported.push_back(e.what()); };
    tManualClock clock;
    TMMTimer t(q, clock);
    int calls = 0;
    t.SetOnTimer([&](TMMTimer*, int) {
        ++calls;
        throw EGameError("timer failed");
    });
    t.SetInterval(5);
    ASSERT_TRUE(clock.WaitForSleeper());
    // Delivery goes on after a failing handler, since ready is set again.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(clock.Step(5ms));
        EXPECT_EQ(q.DispatchPending(), 1);
    }
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(reported, (std::vector<std::string>{"timer failed", "timer failed"}));
}

TEST(MMTimer, DisabledTimerDeliversWithoutCallingOnTimer) {
    tMessageQueue q;
    tManualClock clock;
    TMMTimer t(q, clock);
    int calls = 0;
    t.SetOnTimer([&](TMMTimer*, int) { ++calls; });
    t.SetInterval(5);
    ASSERT_TRUE(clock.WaitForSleeper());
    ASSERT_TRUE(clock.Step(5ms));
    ASSERT_FALSE(q.Empty());
    t.SetEnabled(false); // stops the thread in its sleep
    EXPECT_FALSE(t.Running());
    EXPECT_EQ(q.DispatchPending(), 1);
    EXPECT_EQ(calls, 0);
    clock.Advance(100ms);
    EXPECT_TRUE(q.Empty()); // no timer, no message
}

TEST(MMTimer, DestructionDropsAPostedMessage) {
    tWakingQueue q;
    {
        TMMTimer t(q);
        t.SetOnTimer([](TMMTimer*, int) { ADD_FAILURE() << "delivered after destruction"; });
        t.SetInterval(2);
        q.Posted.WaitUntil([&] { return !q.Empty(); }, 3000ms);
    }
    EXPECT_TRUE(q.Empty());
    EXPECT_EQ(q.DispatchPending(), 0);
}

TEST(MMTimer, RunsOnTheSystemClock) {
    tWakingQueue q;
    TMMTimer t(q);
    std::vector<int> deliveries;
    t.SetOnTimer([&](TMMTimer*, int n) { deliveries.push_back(n); });
    const tTimerClock::tTime start = SystemClock().Now();
    t.SetInterval(5);
    ASSERT_TRUE(PumpUntil(q, [&] { return deliveries.size() >= 3; }));
    // Three deliveries cover three periods at least.
    EXPECT_GE(SystemClock().Now() - start, 15ms);
}

TEST(SystemClock, SleepsToAPointInTimeAndNotLess) {
    tTimerClock& clock = SystemClock();
    const std::atomic<bool> stop{true}; // the system's sleeps end on time all the same
    tTimerClock::tTime before = clock.Now();
    for (auto step : {0ms, 1ms, 3ms}) {
        const tTimerClock::tTime until = before + step;
        clock.SleepUntil(until, stop);
        const tTimerClock::tTime after = clock.Now();
        EXPECT_GE(after, until);
        EXPECT_GE(after, before); // never back
        before = after;
    }
    clock.SleepUntil(before - 1s, stop); // a point already past: at once
}

TEST(MessageQueue, WakesAndDispatchesInOrder) {
    struct tRecorder : tMessageTarget {
        std::vector<std::uint32_t> Seen;
        void HandleMessage(const tMessage& m) override { Seen.push_back(m.Msg); }
    } a, b;
    tMessageQueue q;
    std::atomic<int> wakes{0};
    q.Wake = [&] { ++wakes; };
    std::thread poster([&] { q.Post(&a, {WM_STARTLOADING, 0, 0}); });
    poster.join();
    q.Post(&b, {WM_APPLYDISPLAYMODE, 0, 0});
    q.Post(&a, {WM_MMTIMER, 0, 3});
    q.Discard(&b);
    EXPECT_EQ(wakes.load(), 3);
    EXPECT_EQ(q.DispatchPending(), 2);
    EXPECT_EQ(a.Seen, (std::vector<std::uint32_t>{WM_STARTLOADING, WM_MMTIMER}));
    EXPECT_TRUE(b.Seen.empty());
}

} // namespace
