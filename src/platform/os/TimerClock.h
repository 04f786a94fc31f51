/** @file The clock a periodic thread paces itself by: the time now, and a sleep until a point in time.
 *  The system's (SystemClock) counts the monotonic clock and sleeps to absolute points on it, so that
 *  a thread that adds its period to the last point never drifts by the time its own work took; tests
 *  give a clock of their own that moves only when they say. */
#pragma once

#include <atomic>
#include <chrono>

class tTimerClock {
public:
    /// Time since the clock's own origin.
    using tTime = std::chrono::nanoseconds;

    virtual ~tTimerClock() = default;
    virtual tTime Now() = 0;
    /// Returns once Now() has reached when, or earlier once stop is set and Interrupt has been called
    /// after it, where the clock can end a sleep early: the caller looks at stop before it goes on.
    virtual void SleepUntil(tTime when, const std::atomic<bool>& stop) = 0;
    /// Ends early the sleeps whose stop is set, where the clock can. The system's cannot: its sleeps
    /// end on time.
    virtual void Interrupt() {}
};

/// CLOCK_MONOTONIC: not set back or forward with the time of day, and not counting while the machine
/// is suspended.
tTimerClock& SystemClock();
