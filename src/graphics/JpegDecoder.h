/** @file JPEG files into opaque 32-bit bitmaps. */
#pragma once

#include "graphics/Bitmap32.h"

#include <cstdint>
#include <span>

/// Replaces bitmap by the picture; EInvalidGraphic (bitmap left empty) on damaged or cut-short data.
void DecodeJpeg(std::span<const std::uint8_t> data, tBitmap32& bitmap);
