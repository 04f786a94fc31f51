#include "sound/NullAudioOutput.h"

#include <algorithm>
#include <chrono>

namespace {
constexpr int ChunkFrames = 1024;
}

tNullAudioOutput::tNullAudioOutput(int rate, tAudioSource& source)
    : FRate(rate), FSource(source), FScratch(static_cast<std::size_t>(ChunkFrames) * 2) {
#ifndef TOLVEK_NO_THREADS
    FThread = std::thread([this] { Run(); }); // without threads nothing is played, as nothing is heard
#endif
}

tNullAudioOutput::~tNullAudioOutput() {
    {
        std::lock_guard<std::mutex> lock(FLock);
        FStop = true;
    }
    FWake.notify_all();
    if (FThread.joinable())
        FThread.join();
}

void tNullAudioOutput::Run() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    std::int64_t rendered = 0;
    std::unique_lock<std::mutex> lock(FLock);
    while (!FStop) {
        FWake.wait_for(lock, std::chrono::milliseconds(10));
        if (FStop)
            break;
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        const std::int64_t due = elapsed * FRate / 1000000;
        lock.unlock();
        while (rendered < due) {
            const int n = static_cast<int>(std::min<std::int64_t>(ChunkFrames, due - rendered));
            FSource.RenderAudio(FScratch.data(), n);
            rendered += n;
        }
        lock.lock();
    }
}
