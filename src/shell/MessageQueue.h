/** @file The main thread's queue of posted messages: any thread posts, the main loop dispatches. */
#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>

/// The private messages of the main window and its timer.
enum : std::uint32_t {
    WM_MMTIMER = 0x7800,         ///< the multimedia timer's hand-over to the main thread
    WM_STARTLOADING = 0x7818,    ///< posted by the window's creation: run the loading stages
    WM_APPLYDISPLAYMODE = 0x7819 ///< posted by the options popup: apply FullScreen
};

struct tMessage {
    std::uint32_t Msg = 0;
    std::intptr_t WParam = 0;
    std::intptr_t LParam = 0;
};

/// Whoever messages are posted to (the main window, a timer's hidden window).
class tMessageTarget {
public:
    virtual ~tMessageTarget() = default;
    virtual void HandleMessage(const tMessage& message) = 0;
};

class tMessageQueue {
public:
    /// Thread-safe; Wake (if set) is called after the message is queued so a sleeping loop sees it.
    void Post(tMessageTarget* target, const tMessage& message);
    /// Main thread: handles every message queued before the call; returns how many.
    int DispatchPending();
    /// Drops the messages still queued for target (a target that goes away).
    void Discard(tMessageTarget* target);
    bool Empty() const;

    /// Set by the platform layer to wake its event loop (it must be callable from any thread).
    std::function<void()> Wake;
    /// The application's handler for an exception a message handler passes on; default: one line
    /// on stderr.
    std::function<void(const std::exception&)> OnException;
    void HandleException(const std::exception& e);

private:
    struct tEntry {
        tMessageTarget* Target = nullptr;
        tMessage Message;
    };
    mutable std::mutex FLock;
    std::deque<tEntry> FQueue;
};
