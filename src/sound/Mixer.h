/** @file The game's software mixer: 64 channels of samples mixed into 44.1 kHz 16-bit stereo. */
#pragma once

#include "sound/AudioOutput.h"
#include "sound/MixerSample.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class tOggStream;

/// A music module (tracker song). The mixer decodes no module format, so none is ever loaded.
struct tSong;
using tSongCallback = void (*)(tSong* song, int parameter);

/// How the mixer opens, reads and closes sound files; installed by the sound unit so that every file
/// comes from the media package.
struct tSoundFileCallbacks {
    std::function<void*(const std::string& name)> Open; ///< null when the file cannot be opened
    std::function<void(void* handle)> Close;
    std::function<int(void* buffer, int size, void* handle)> Read;
    std::function<void(void* handle, int position, int mode)> Seek; ///< mode 0 start, 1 current, 2 end
    std::function<int(void* handle)> Tell;
};

/// Which output Init opens.
enum class tMixerOutput {
    DefaultDevice, ///< the back end's default device
    OtherDriver,   ///< another driver of the back end
    NoSound,       ///< no device: channels still play in real time, the output is dropped
};

/// Channels are numbered 0 to ChannelCount - 1. Every call may come from any thread; a short lock guards
/// the channel table, which the audio callback holds only while it mixes one block. Ogg pieces that stay
/// compressed are opened and decoded ahead by the mixer's stream thread, never by the caller that plays
/// them nor by the audio callback.
class tMixer final : public tAudioSource {
public:
    static constexpr int ChannelCount = 64;
    static constexpr int MixRate = 44100;
    static constexpr int FreeChannel = -1; ///< PlaySound: pick a free channel
    static constexpr int StereoPan = -1;   ///< SetPan: both speakers at full volume
    static constexpr int CentrePan = 128;  ///< SetPan: full volume on both sides, as StereoPan
    static constexpr int MaxFrequency = 705600;
    static constexpr int BlockFrames = 1024; ///< frames mixed per pass of the accumulator

    tMixer();
    ~tMixer() override;
    tMixer(const tMixer&) = delete;
    tMixer& operator=(const tMixer&) = delete;

    // Start and stop.
    bool Init(tMixerOutput output, tAudioBackend* backend);
    void Close();
    bool Initialized() const { return FInitialized; }
    std::string OutputName() const;
    void SetFileCallbacks(tSoundFileCallbacks callbacks);
    int GetError() const { return FError.load(); }
    /// What the last failed sample load found in the file (its format), or empty.
    const std::string& GetErrorDetail() const { return FErrorDetail; }

    // Samples: owned by the caller until FreeSample; freeing stops the channels that play them.
    tMixerSample* LoadSample(const std::string& name, unsigned mode);
    tMixerSample* LoadSampleFromMemory(const std::uint8_t* data, std::size_t size, unsigned mode);
    /// The sample a file decodes to, without touching the mixer (any thread); null with error (and why)
    /// set to what LoadSampleFromMemory would report.
    static std::unique_ptr<tMixerSample> DecodeSample(const std::uint8_t* data, std::size_t size,
                                                      unsigned mode, int& error, std::string* why = nullptr);
    /// Takes over a sample made by DecodeSample (or a copy of one) as if it had been loaded.
    tMixerSample* AdoptSample(std::unique_ptr<tMixerSample> sample) { return sample.release(); }
    tMixerSample* AllocSample(int length, unsigned mode, int frequency, int volume, int pan, int priority);
    bool UploadSample(tMixerSample* sample, const void* data, unsigned mode);
    void FreeSample(tMixerSample* sample);

    /// Modules: always null; the file is opened to tell a missing file (seFileNotFound) from an
    /// unsupported one (seFileFormat).
    tSong* LoadSong(const std::string& name);
    tSong* LoadSongFromMemory(const void* data, int length);

    // Channels. Play returns the channel or -1 (GetError tells why).
    /// paused: start the channel paused, so that its volume, pan and frequency can be set before it sounds.
    int PlaySound(int channel, tMixerSample* sample, bool paused = false);
    bool StopSound(int channel);
    bool SetVolume(int channel, int volume);
    int GetVolume(int channel) const;
    bool SetFrequency(int channel, int frequency);
    int GetFrequency(int channel) const;
    bool SetPan(int channel, int pan);
    int GetPan(int channel) const;
    bool SetPaused(int channel, bool paused);
    bool GetPaused(int channel) const;
    bool SetLoopMode(int channel, unsigned mode);
    bool SetReserved(int channel, bool reserved);
    bool GetReserved(int channel) const;
    bool IsPlaying(int channel) const;
    /// Frames played so far on channel (of its sample, wrapping when it loops).
    std::uint32_t GetPosition(int channel) const;
    int ChannelsPlaying() const;
    bool SetSFXMasterVolume(int volume);
    int GetSFXMasterVolume() const { return FMasterVolume.load(); }

    /// Tops up every stream's decode-ahead once, as a pass of the stream thread does (tests, benchmarks).
    void PumpStreams();

    /// Mixes the next frames (the output's thread, or a test).
    void RenderAudio(std::int16_t* interleaved, int frames) override;
    /// Called on the output's thread after each RenderAudio, for whoever waits on the mix to move on
    /// (tests); null for none. Once the call that clears it returns, the old one is not running.
    void SetOnMixed(std::function<void()> handler);

private:
    struct tChannel {
        tMixerSample* Sample = nullptr;
        tOggStream* Stream = nullptr; // owned, for a Streamed sample
        bool Active = false;
        bool Paused = false;
        bool Reserved = false;
        bool Loop = false;
        int Volume = 255;
        int Pan = CentrePan;
        int Frequency = MixRate;
        std::uint64_t Position = 0; // frames in 32.32 fixed point
        std::uint64_t Started = 0;  // order of starting, for stealing the oldest
        // Interpolation state of a stream: the two frames around Position.
        float StreamA[2] = {0, 0};
        float StreamB[2] = {0, 0};
        std::uint64_t StreamFrac = 0; // 32.32 distance from StreamA
        bool StreamPrimed = false;
    };

    bool Fail(int code) const;
    bool ValidChannel(int channel) const;
    int PickChannel(int priority) const;
    /// Detaches the stream of a channel; the caller deletes it outside the channel lock.
    std::unique_ptr<tOggStream> DetachStream(tChannel& c);
    void RetireStream(std::unique_ptr<tOggStream> stream);
    void StreamThread();
    void MixBlock(float* accumulator, int frames);
    void MixPcm(tChannel& c, float* accumulator, int frames, float gainL, float gainR);
    void MixStream(tChannel& c, float* accumulator, int frames, float gainL, float gainR);

    mutable std::mutex FLock; // the channel table
    std::array<tChannel, ChannelCount> FChannels;
    std::uint64_t FStartCounter = 0;
    mutable std::atomic<int> FError{0};
    mutable std::string FErrorDetail; // main thread only, like the loads that set it
    std::atomic<int> FMasterVolume{255};
    std::atomic<bool> FInitialized{false};
    std::unique_ptr<tAudioOutput> FOutput;
    tSoundFileCallbacks FFiles;
    std::vector<float> FAccumulator;
    std::function<void()> FOnMixed; // under FLock

    // Streams being played, decoded ahead by the stream thread. FStreamLock guards the list and is held
    // only briefly; the decoding itself runs under FFillLock (one producer at a time), and a stream in
    // FFilling is not freed until its pass is over.
    std::mutex FStreamLock;
    std::condition_variable FStreamWake;
    std::vector<tOggStream*> FStreams;
    std::mutex FFillLock;
    std::vector<tOggStream*> FFilling;
    std::condition_variable FFillDone;
    void FillPass();
    bool FStreamStop = false;
    std::thread FStreamThread;
};
