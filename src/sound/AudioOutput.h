/** @file The seam between the mixer and whatever plays its output (a sound device, or nothing). */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// Produces interleaved 16-bit stereo frames on demand; called from the output's own thread.
class tAudioSource {
public:
    virtual ~tAudioSource() = default;
    /// Fills frames x 2 samples. Must not allocate or block for long.
    virtual void RenderAudio(std::int16_t* interleaved, int frames) = 0;
};

/// An opened output. Destroying it stops the calls into the source before it returns.
class tAudioOutput {
public:
    virtual ~tAudioOutput() = default;
    /// A short description for diagnostics ("dummy", "pulseaudio", "no sound").
    virtual std::string Name() const = 0;
};

/// Which device a back end should try.
enum class tAudioOutputKind {
    DefaultDevice, ///< the platform's default driver and device
    OtherDriver,   ///< any other available driver that can play
};

/// Opens device outputs; the platform layer installs one with SetAudioBackend (PallixSound.h).
class tAudioBackend {
public:
    virtual ~tAudioBackend() = default;
    /// Opens a 16-bit stereo output at rate that pulls from source; null when it cannot.
    virtual std::unique_ptr<tAudioOutput> Open(tAudioOutputKind kind, int rate, tAudioSource& source) = 0;
    /// The drivers the latest attempts tried, in order, for the player's message when none opened.
    virtual std::vector<std::string> TriedDrivers() const { return {}; }
};
