/** @file The music player: pieces played on reserved channels, each with its own volume envelope,
 * stepped every 16 ms by the multimedia timer's thread. */
#pragma once

#include "sound/PallixSound.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

/// One playing piece. Its fields are shared with the timer thread: touch them only through the
/// unit's functions, which hold the music lock.
class tMusic {
public:
    enum : std::uint8_t { mdPlaying = 0, mdFadingIn = 1, mdFadingOut = 2, mdPaused = 3, mdWaiting = 4 };

    /// Loads (or, shared, finds) the sample and starts it on a reserved channel at volume 0; raises the
    /// sample's errors, in which case nothing is left playing.
    tMusic(const std::string& fileName, bool shared, std::uint8_t mode, bool loop);
    virtual ~tMusic();
    tMusic(const tMusic&) = delete;
    tMusic& operator=(const tMusic&) = delete;

    /// One timer period of the envelope.
    virtual void Update();

    float Volume = 0.0f; ///< envelope 0 to 1
    int Channel = -1;
    tSample* Sample = nullptr; ///< owned unless Shared
    bool Finished = false;
    std::uint8_t Mode = mdPlaying;
    int Delay = 0; ///< periods left while waiting
    bool Shared = false;
};

/// The music volume 0 to 1 (options and settings); read by the timer thread.
extern std::atomic<float> MusicVolume;

/// A piece with a shared sample (loaded once per run). The game starts pieces fading in (mode 1).
void StartMusic(const std::string& fileName, bool loop, int mode);
/// A piece with its own sample that waits delay periods before it plays (jingles).
void QueueMusic(const std::string& fileName, bool loop, int delay);
/// Reads a piece now and decodes it on a worker thread, so that starting or queueing it later costs
/// the caller no decoding: StartMusic takes it as its shared sample, QueueMusic a copy of its frames
/// for each piece. A file that cannot be read is left to fail where it is played (main thread).
void PrepareMusic(const std::string& fileName);
void FadeOutAllMusic();
/// Steps every piece; the multimedia timer calls it every 16 ms on its own thread.
void UpdateAllMusic();
/// Destroys the finished pieces, keeping the order of the rest (main thread).
void RemoveFinishedMusic();
int MusicCount();
/// The shared sample loaded from exactly this name (case-sensitive), or null.
tSample* FindSharedSample(const std::string& fileName);
/// Shows every piece, in list order, under the music lock (debug display, tests).
void InspectMusic(const std::function<void(const tMusic&)>& visit);
/// Destroys every piece and shared sample (shut-down and tests).
void FreeAllMusic();
