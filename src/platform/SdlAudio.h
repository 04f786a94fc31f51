/** @file The sound device on SDL audio: 44100 Hz 16-bit stereo, pulled by the mixer's callback. */
#pragma once

#include "sound/AudioOutput.h"

#include <string>

/// Opens the default SDL audio driver and device, or any other available driver. The file-writing and
/// dummy drivers are never picked as "another" driver: the silent fallback is the mixer's own.
class tSdlAudioBackend final : public tAudioBackend {
public:
    std::unique_ptr<tAudioOutput> Open(tAudioOutputKind kind, int rate, tAudioSource& source) override;
    std::vector<std::string> TriedDrivers() const override { return FTried; }

private:
    std::string FDefaultDriver; ///< the driver the default attempt used, skipped as "another"
    std::vector<std::string> FTried;
};
