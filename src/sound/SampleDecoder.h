/** @file Decoding sound files held in memory: RIFF WAV (8/16-bit PCM) and Ogg Vorbis. */
#pragma once

#include "sound/MixerSample.h"

#include <cstddef>
#include <cstdint>

/// Ogg pieces longer than this many frames stay compressed and are decoded while they play.
constexpr std::uint32_t MaxDecodedOggFrames = 6 * 44100;

/// Fills out from a whole file (format by its header). Returns seNone or the error code
/// (seFileFormat for an unknown or unsupported format, seFileBad for a truncated or damaged file).
int DecodeSoundFile(const std::uint8_t* data, std::size_t size, tMixerSample& out);
int DecodeWav(const std::uint8_t* data, std::size_t size, tMixerSample& out);
int DecodeOgg(const std::uint8_t* data, std::size_t size, tMixerSample& out);
