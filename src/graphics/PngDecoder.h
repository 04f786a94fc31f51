/** @file PNG files of every colour type and bit depth, interlaced or not, into 32-bit bitmaps;
 * transparency (alpha channel or tRNS) becomes the bitmap's alpha. */
#pragma once

#include "graphics/Bitmap32.h"

#include <cstdint>
#include <span>

/// Replaces bitmap by the picture; EInvalidGraphic (bitmap left empty) on damaged data.
void DecodePng(std::span<const std::uint8_t> data, tBitmap32& bitmap);
