/** @file An Ogg Vorbis piece decoded from memory into a ring of frames while it plays. */
#pragma once

#include <vorbis/vorbisfile.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

/// Read position over compressed bytes that the caller keeps alive.
struct tOggMemory {
    const std::uint8_t* Data = nullptr;
    std::size_t Size = 0;
    std::size_t Position = 0;
};

/// Opens file over memory with seekable callbacks; returns libvorbisfile's result (0 = success).
int OpenOggMemory(OggVorbis_File& file, tOggMemory& memory);

/// Decoding happens on the mixer's stream thread (Fill); the audio callback only takes frames out of the
/// ring (Peek / Consume). One producer, one consumer, no locks between them. The ring is sized when the
/// stream is made, so the consumer never sees it change.
class tOggStream {
public:
    static constexpr std::uint32_t RingFrames = 32768; ///< about 0.7 s at 44.1 kHz

    /// Opens a stream over bytes (which must outlive it) and fills the ring once. Null if the data is not
    /// a one- or two-channel Vorbis stream.
    static std::unique_ptr<tOggStream> Open(const std::vector<std::uint8_t>& bytes, bool loop);
    /// A stream whose headers are read, and first frames decoded, by its first Fill (the producer's
    /// thread), so that starting a piece costs the caller nothing; until then no frame is available.
    /// channels is the piece's channel count, known from its sample; a piece that does not open, or
    /// opens with another count, ends there.
    static std::unique_ptr<tOggStream> OpenLater(const std::vector<std::uint8_t>& bytes, bool loop,
                                                 int channels);
    ~tOggStream();
    tOggStream(const tOggStream&) = delete;
    tOggStream& operator=(const tOggStream&) = delete;

    /// Producer: decodes until the ring is full or the piece has ended (or, looping, starts over).
    void Fill();

    int Channels() const { return FChannels; }
    /// Consumer: number of frames ready and a pointer to the ring (index with Mask()).
    std::uint32_t Available() const;
    std::uint32_t ReadIndex() const { return FRead.load(std::memory_order_relaxed); }
    const std::int16_t* Ring() const { return FRing.data(); }
    static constexpr std::uint32_t Mask() { return RingFrames - 1; }
    void Consume(std::uint32_t frames);
    /// True once the decoder has delivered the last frame of a piece that does not loop.
    bool Ended() const { return FEnded.load(std::memory_order_acquire); }

    std::atomic<bool> Loop{false};

private:
    tOggStream() = default;
    /// Reads the headers (producer); false if the data is not a Vorbis stream of FChannels channels.
    bool OpenFile();

    OggVorbis_File FFile{};
    bool FOpen = false;
    bool FOpenFailed = false;
    tOggMemory FMemory;
    int FChannels = 1;
    std::vector<std::int16_t> FRing;
    std::atomic<std::uint32_t> FWrite{0};
    std::atomic<std::uint32_t> FRead{0};
    std::atomic<bool> FEnded{false};
};
