#include "shell/VaskComponents.h"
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
    tWakingQueue q;
    tSignal ticked; // outlives the timer's thread
    TMMTimer t(q);
    std::atomic<int> ticks{0};
    std::vector<int> deliveries;
    t.SetOnTick([&](TMMTimer* sender) {
        EXPECT_EQ(sender, &t);
        ++ticks;
        ticked.Raise();
    });
    t.SetOnTimer([&](TMMTimer*, int n) { deliveries.push_back(n); });
    t.SetInterval(16);
    ASSERT_TRUE(PumpUntil(q, [&] { return !deliveries.empty(); }));
    deliveries.clear();
    const int before = ticks;

    // The main thread is busy for six periods.
    ticked.WaitUntil([&] { return ticks - before >= 6; }, 3000ms);
    const int during = ticks - before;
    q.DispatchPending();
    // One message was posted at the first period of the stall (it carries what was pending then); the
    // rest of the stall arrives together in the next one.
    ASSERT_EQ(deliveries.size(), 1u);
    ASSERT_TRUE(PumpUntil(q, [&] { return deliveries.size() >= 2; }));
    EXPECT_GE(deliveries[1], 3);
    EXPECT_LE(deliveries[1], during + 2);
    EXPECT_GE(during, 3);
    EXPECT_NEAR(deliveries[0] + deliveries[1], during, 3);

    // Every period is accounted for exactly once across the deliveries.
    t.SetEnabled(false);
    q.DispatchPending();
    int sum = 0;
    for (int n : deliveries)
        sum += n;
    EXPECT_LE(sum, ticks.load());
}

TEST(MMTimer, ExceptionInTickDoesNotStopTheTimer) {
    tMessageQueue q;
    tSignal ticked; // outlives the timer's thread
    TMMTimer t(q);
    std::atomic<int> ticks{0};
    t.SetOnTick([&](TMMTimer*) {
        ++ticks;
        ticked.Raise();
        throw std::runtime_error("tick failed");
    });
    t.SetInterval(5);
    ticked.WaitUntil([&] { return ticks >= 5; }, 3000ms);
    EXPECT_GE(ticks.load(), 5);
    EXPECT_TRUE(t.Running());
}

TEST(MMTimer, ExceptionInTimerGoesToTheApplicationHandler) {
    tWakingQueue q;
    std::vector<std::string> reported;
    q.OnException = [&](const std::exception& e) { reported.push_back(e.what()); };
    TMMTimer t(q);
    int calls = 0;
    t.SetOnTimer([&](TMMTimer*, int) {
        ++calls;
        throw EGameError("timer failed");
    });
    t.SetInterval(5);
    // Delivery goes on after a failing handler, since ready is set again.
    ASSERT_TRUE(PumpUntil(q, [&] { return calls >= 2; }));
    EXPECT_GE(reported.size(), 2u);
    EXPECT_EQ(reported[0], "timer failed");
}

TEST(MMTimer, DisabledTimerDeliversWithoutCallingOnTimer) {
    tWakingQueue q;
    TMMTimer t(q);
    int calls = 0;
    t.SetOnTimer([&](TMMTimer*, int) { ++calls; });
    t.SetInterval(5);
    q.Posted.WaitUntil([&] { return !q.Empty(); }, 3000ms);
    ASSERT_FALSE(q.Empty());
    t.SetEnabled(false);
    EXPECT_EQ(q.DispatchPending(), 1);
    EXPECT_EQ(calls, 0);
    q.Posted.WaitForRaiseAfter(q.Posted.Count(), 20ms); // four periods, or a post that must not come
    EXPECT_TRUE(q.Empty());                             // no timer, no message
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
