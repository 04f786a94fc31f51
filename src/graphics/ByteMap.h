/** @file 8-bit maps: masks and grey pictures exchanged with the channels of 32-bit bitmaps. */
#pragma once

#include "graphics/Bitmap32.h"

#include <cstdint>
#include <vector>

/// Which part of a 32-bit pixel a byte map reads or writes.
enum tConversionType {
    ctRed,
    ctGreen,
    ctBlue,
    ctAlpha,
    ctUniformRGB,  ///< read: (R + G + B) / 3 rounded; write: opaque grey
    ctWeightedRGB, ///< read: (61 R + 174 G + 21 B + 128) / 256 (the 0.2126/0.7152/0.0722 luma); write: opaque
                   ///< grey
};

class tByteMap {
public:
    tByteMap() = default;
    tByteMap(int width, int height) { SetSize(width, height); }

    /// Resizes to width x height, all values 0; negative sizes count as 0.
    void SetSize(int width, int height);
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Empty() const { return FWidth == 0 || FHeight == 0; }

    std::uint8_t* Bits() { return FBits.data(); }
    const std::uint8_t* Bits() const { return FBits.data(); }
    std::uint8_t* ScanLine(int y) { return FBits.data() + static_cast<std::size_t>(y) * FWidth; }
    const std::uint8_t* ScanLine(int y) const { return FBits.data() + static_cast<std::size_t>(y) * FWidth; }
    /// Unchecked access.
    std::uint8_t& Value(int x, int y) { return FBits[static_cast<std::size_t>(y) * FWidth + x]; }
    std::uint8_t Value(int x, int y) const { return FBits[static_cast<std::size_t>(y) * FWidth + x]; }
    /// Checked read: outer outside the map.
    std::uint8_t ValueS(int x, int y, std::uint8_t outer = 0) const;
    /// Checked write; ignored outside the map.
    void SetValueS(int x, int y, std::uint8_t v);

    void Clear(std::uint8_t v = 0);
    /// Sets the rows top .. bottom - 1 (clipped to the map) to v across the whole width.
    void FillRows(int top, int bottom, std::uint8_t v);
    /// Sets the pixels of the rectangle (right and bottom exclusive, clipped) to v.
    void FillRect(const tRect& r, std::uint8_t v);

    /// Takes source's size and one value per pixel by the conversion.
    void ReadFrom(const tBitmap32& source, tConversionType conversion);
    /// Writes the map into dest: the red, green, blue or alpha channel alone (the other channels
    /// kept), or opaque grey for the RGB conversions. dest takes the map's size first if it differs
    /// (its pixels then start at 0).
    void WriteTo(tBitmap32& dest, tConversionType conversion) const;

private:
    int FWidth = 0, FHeight = 0;
    std::vector<std::uint8_t> FBits;
};
