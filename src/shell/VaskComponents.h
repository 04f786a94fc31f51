/** @file TMMTimer: a periodic millisecond timer with a direct and a coalesced main-thread event. */
#pragma once

#include "core/GameError.h"
#include "platform/os/TimerClock.h"
#include "shell/MessageQueue.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

/// The system could not give what was asked for (here: the timer's thread).
class EOutOfResources : public EGameError {
public:
    using EGameError::EGameError;
};

class TMMTimer;
/// Ticks: the timer periods since the previous delivery.
using TMMTimerEvent = std::function<void(TMMTimer* Sender, int Ticks)>;
using TNotifyEvent = std::function<void(TMMTimer* Sender)>;

/// OnTick runs on the timer's own thread at every period; OnTimer runs on the main thread through the
/// message queue, at most one outstanding, with the number of periods it covers. The timer starts
/// when a property setter runs with Enabled true and Interval above 0, not in the constructor. Its
/// thread sleeps on Clock from one period's point in time to the next; stopping waits for the sleep
/// under way to end (at most one period) unless the clock can interrupt it.
class TMMTimer : public tMessageTarget {
public:
    explicit TMMTimer(tMessageQueue& Queue, tTimerClock& Clock = SystemClock());
    ~TMMTimer() override;
    TMMTimer(const TMMTimer&) = delete;
    TMMTimer& operator=(const TMMTimer&) = delete;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    /// Milliseconds between periods.
    int Interval() const { return FInterval; }
    void SetInterval(int Value);
    /// Kept for what is stored with the form; a thread on the monotonic clock has no resolution to choose.
    int Resolution() const { return FResolution; }
    void SetResolution(int Value);
    void SetOnTimer(TMMTimerEvent Handler);
    void SetOnTick(TNotifyEvent Handler);

    bool Running() const { return FThread.joinable() || FPolled; }
    /// How often the timer was (re)started or stopped by a setter; lets tests see a restart.
    int RestartCount() const { return FRestarts; }

    void HandleMessage(const tMessage& message) override;

    /// Where there are no threads (TOLVEK_NO_THREADS), the main loop calls this often: every
    /// running timer fires the periods that are due. Elsewhere it does nothing.
    static void PollTimers();

protected:
    virtual void DoTimer(int Ticks);
    virtual void DoTick();

private:
    void Restart();
    void Stop();
    void Run(int intervalMs);
    void Callback();

    tMessageQueue& FQueue;
    tTimerClock& FClock;
    bool FEnabled = true;
    int FInterval = 1000;
    int FResolution = 1;
    int FRestarts = 0;
    std::mutex FHandlerLock;
    TMMTimerEvent FOnTimer;
    TNotifyEvent FOnTick;
    std::atomic<int> FPending{0};
    std::atomic<bool> FReady{true};

    std::thread FThread;
    std::atomic<bool> FStopRequested{false};
    bool FPolled = false; // running from PollTimers
    tTimerClock::tTime FNext{};
};
