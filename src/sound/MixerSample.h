/** @file A sound as the mixer holds it: 16-bit frames in memory, or a compressed piece decoded while it
 * plays. */
#pragma once

#include <cstdint>
#include <vector>

/// Format and loop flags of a sample (AllocSample, Upload, LoadSample, SetLoopMode).
enum tSampleMode : unsigned {
    smLoopOff = 0x01,
    smLoopNormal = 0x02,
    smLoopBidi = 0x04,
    sm8Bits = 0x08,
    sm16Bits = 0x10,
    smMono = 0x20,
    smStereo = 0x40,
    smUnsigned = 0x80,
    smSigned = 0x100,
};

/// The default mode of loaded samples: 16-bit mono signed, no loop. Files with a header keep their own
/// format.
constexpr unsigned smDefaultLoad = sm16Bits | smMono | smSigned;

struct tMixerSample {
    std::vector<std::int16_t> Pcm;        ///< interleaved frames, unless Streamed
    std::vector<std::uint8_t> Compressed; ///< the Ogg Vorbis file of a Streamed piece
    bool Streamed = false;
    int Channels = 1;         ///< 1 or 2
    std::uint32_t Length = 0; ///< in frames
    int Frequency = 44100;    ///< default playback rate in hertz
    int Volume = 255;         ///< default channel volume 0-255
    int Pan = 128;            ///< default pan 0-255
    int Priority = 128;       ///< channel stealing: higher wins
    unsigned Mode = smLoopOff | smDefaultLoad;

    bool Loops() const { return (Mode & smLoopNormal) != 0; }
};
