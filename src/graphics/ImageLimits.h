/** @file The largest pictures the decoders accept, checked before any pixel memory is allocated. */
#pragma once

#include <cstdint>

constexpr int MaxImageSide = 32768;
constexpr std::uint64_t MaxImagePixels = std::uint64_t{1} << 26; ///< 64 megapixels, 256 MB as ARGB

inline bool ImageSizeAcceptable(std::uint64_t width, std::uint64_t height) {
    return width <= std::uint64_t(MaxImageSide) && height <= std::uint64_t(MaxImageSide) &&
           width * height <= MaxImagePixels;
}
