/** @file Sound test helpers: WAV and Ogg Vorbis files made in memory, a hand-driven output, temp files. */
#pragma once

#include "sound/AudioOutput.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

/// A RIFF WAV file of PCM frames (8-bit values are given as signed 16-bit and converted).
std::vector<std::uint8_t> MakeWav(const std::vector<std::int16_t>& interleaved, int channels, int rate,
                                  int bits);
/// An Ogg Vorbis file (fixed stream serial, so the bytes repeat) of interleaved float frames in [-1, 1].
std::vector<std::uint8_t> MakeOgg(const std::vector<float>& interleaved, int channels, int rate);
/// frames of a sine at hertz, amplitude, for channels (same on each).
std::vector<float> Sine(int frames, double hertz, int rate, int channels, double amplitude = 0.5);
std::vector<std::int16_t> ToPcm16(const std::vector<float>& samples);

/// Outputs that exist but never call the source: the test mixes by hand with RenderAudio.
class tManualBackend final : public tAudioBackend {
public:
    bool DefaultWorks = true;
    bool OtherWorks = true;
    int Opened = 0;
    std::unique_ptr<tAudioOutput> Open(tAudioOutputKind kind, int rate, tAudioSource& source) override;
    std::vector<std::string> TriedDrivers() const override { return {"manual default", "manual other"}; }
};

/// A fresh folder under the system's temp folder, removed with the object.
class tTempFolder {
public:
    tTempFolder();
    ~tTempFolder();
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    std::string Path(const std::string& name) const { return (FPath / name).string(); }

private:
    std::filesystem::path FPath;
};
