/** @file Scores rendered with FluidSynth through a General MIDI soundfont (no audio device: the synth
 * writes straight into memory) and encoded as Ogg Vorbis. */
#pragma once

#include "MusicScore.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int MusicRate = 44100;

/// Stereo frames, interleaved left and right, scaled to full scale 1.0.
struct RenderedMusic {
    std::vector<float> Frames;
    std::size_t Count() const { return Frames.size() / 2; }
};

/// Plays the score through the soundfont. A looping piece is exactly its loop long, with the ring-out
/// of its last bars mixed back into its start so that it joins seamlessly; any other piece keeps its
/// tail and fades out at the very end. The level is set by the score (peaks stay below full scale).
RenderedMusic RenderScore(const Score& score, const std::string& soundFont);

/// An Ogg Vorbis file (quality 0.4) with a fixed stream serial, so the same frames give the same bytes.
std::vector<std::uint8_t> EncodeOggVorbis(const RenderedMusic& music, std::uint32_t serial,
                                          const std::string& title);
