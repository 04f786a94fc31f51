/** @file Decoding sound files held in memory: RIFF WAV (every encoding libsndfile reads) and Ogg Vorbis. */
#pragma once

#include "sound/MixerSample.h"

#include <cstddef>
#include <cstdint>
#include <string>

/// Ogg pieces longer than this many frames stay compressed and are decoded while they play.
constexpr std::uint32_t MaxDecodedOggFrames = 6 * 44100;
/// A WAV sample longer than this (ten minutes at 48 kHz) is refused as damaged rather than held in memory.
constexpr std::uint32_t MaxDecodedWavFrames = 10 * 60 * 48000;

/// Fills out from a whole file (format by its header). Returns seNone or the error code
/// (seFileFormat for an unknown or unsupported format, seFileBad for a truncated or damaged file).
/// For seFileFormat, why (when given) says what the file is, for the error message.
int DecodeSoundFile(const std::uint8_t* data, std::size_t size, tMixerSample& out,
                    std::string* why = nullptr);
int DecodeWav(const std::uint8_t* data, std::size_t size, tMixerSample& out, std::string* why = nullptr);
int DecodeOgg(const std::uint8_t* data, std::size_t size, tMixerSample& out);
