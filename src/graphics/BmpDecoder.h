/** @file Windows BMP files (1, 4, 8, 24 and 32 bits, uncompressed) into opaque 32-bit bitmaps. */
#pragma once

#include "graphics/Bitmap32.h"

#include <cstdint>
#include <span>

/// Replaces bitmap by the picture; EInvalidGraphic (bitmap left empty) on damaged or unsupported data.
void DecodeBmp(std::span<const std::uint8_t> data, tBitmap32& bitmap);
