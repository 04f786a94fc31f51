/** @file tSignal: what a test on another thread's work waits on, with a time limit, instead of sleeping
 *  and looking again. */
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

/// A count that any thread raises; a waiting thread wakes at each raise.
class tSignal {
public:
    void Raise() {
        {
            std::lock_guard<std::mutex> lock(FLock);
            ++FCount;
        }
        FRaised.notify_all();
    }
    int Count() const {
        std::lock_guard<std::mutex> lock(FLock);
        return FCount;
    }
    /// Waits until the count is no longer seen (a Count() taken earlier); false when the time ran out.
    bool WaitForRaiseAfter(int seen, std::chrono::steady_clock::time_point deadline) {
        std::unique_lock<std::mutex> lock(FLock);
        return FRaised.wait_until(lock, deadline, [&] { return FCount != seen; });
    }
    bool WaitForRaiseAfter(int seen, std::chrono::milliseconds limit) {
        return WaitForRaiseAfter(seen, std::chrono::steady_clock::now() + limit);
    }
    /// Waits, raise by raise, until done() holds (it is looked at after each raise); false when the time
    /// ran out first.
    template <class Done>
    bool WaitUntil(Done done, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const int seen = Count();
            if (done())
                return true;
            if (!WaitForRaiseAfter(seen, deadline))
                return done();
        }
    }

private:
    mutable std::mutex FLock;
    std::condition_variable FRaised;
    int FCount = 0;
};
