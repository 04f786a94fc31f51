/** @file The "no sound" output: pulls the mixer at the real-time rate and drops what it mixed. */
#pragma once

#include "sound/AudioOutput.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

/// Keeps channels advancing (sounds end, looping music keeps its place) on machines without a device.
class tNullAudioOutput final : public tAudioOutput {
public:
    tNullAudioOutput(int rate, tAudioSource& source);
    ~tNullAudioOutput() override;
    std::string Name() const override { return "no sound"; }

private:
    void Run();

    int FRate;
    tAudioSource& FSource;
    std::vector<std::int16_t> FScratch;
    std::mutex FLock;
    std::condition_variable FWake;
    bool FStop = false;
    std::thread FThread;
};
