/** @file Fuzzes the WAV and Ogg Vorbis decoders with whole files held in memory. */
#include "sound/SampleDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tMixerSample sample;
    if (DecodeSoundFile(data, size, sample) == 0 && !sample.Streamed) {
        // A decoded sample must hold exactly the frames it claims.
        if (sample.Pcm.size() != static_cast<std::size_t>(sample.Length) * sample.Channels) {
            __builtin_trap();
        }
    }
    return 0;
}
