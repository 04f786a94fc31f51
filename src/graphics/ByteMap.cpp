/** @file 8-bit maps and their conversions from and to 32-bit bitmaps. */
#include "graphics/ByteMap.h"

#include <algorithm>

namespace {

int ChannelShift(tConversionType c) {
    switch (c) {
    case ctRed:
        return 16;
    case ctGreen:
        return 8;
    case ctBlue:
        return 0;
    default:
        return 24;
    }
}

} // namespace

void tByteMap::SetSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == 0 || height == 0) {
        width = height = 0;
    }
    FWidth = width;
    FHeight = height;
    FBits.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
}

std::uint8_t tByteMap::ValueS(int x, int y, std::uint8_t outer) const {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) {
        return outer;
    }
    return Value(x, y);
}

void tByteMap::SetValueS(int x, int y, std::uint8_t v) {
    if (x >= 0 && y >= 0 && x < FWidth && y < FHeight) {
        Value(x, y) = v;
    }
}

void tByteMap::Clear(std::uint8_t v) {
    std::fill(FBits.begin(), FBits.end(), v);
}

void tByteMap::FillRows(int top, int bottom, std::uint8_t v) {
    FillRect({0, top, FWidth, bottom}, v);
}

void tByteMap::FillRect(const tRect& r, std::uint8_t v) {
    const tRect c = IntersectRects(r, {0, 0, FWidth, FHeight});
    for (int y = c.Top; y < c.Bottom; ++y) {
        std::fill_n(ScanLine(y) + c.Left, c.Width(), v);
    }
}

void tByteMap::ReadFrom(const tBitmap32& source, tConversionType conversion) {
    SetSize(source.Width(), source.Height());
    const std::size_t n = FBits.size();
    const tColor32* s = source.Bits();
    for (std::size_t i = 0; i < n; ++i) {
        const tColor32 c = s[i];
        const std::uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        std::uint32_t v;
        switch (conversion) {
        case ctUniformRGB:
            v = (r + g + b + 1) / 3;
            break;
        case ctWeightedRGB:
            v = (61 * r + 174 * g + 21 * b + 128) >> 8;
            break;
        default:
            v = (c >> ChannelShift(conversion)) & 0xFF;
            break;
        }
        FBits[i] = static_cast<std::uint8_t>(v);
    }
}

void tByteMap::WriteTo(tBitmap32& dest, tConversionType conversion) const {
    if (dest.Width() != FWidth || dest.Height() != FHeight) {
        dest.SetSize(FWidth, FHeight);
        dest.Clear(0);
    }
    const std::size_t n = FBits.size();
    tColor32* d = dest.Bits();
    if (conversion == ctUniformRGB || conversion == ctWeightedRGB) {
        for (std::size_t i = 0; i < n; ++i) {
            d[i] = 0xFF000000u | std::uint32_t{FBits[i]} * 0x010101u;
        }
        return;
    }
    const int shift = ChannelShift(conversion);
    const tColor32 keep = ~(tColor32{0xFF} << shift);
    for (std::size_t i = 0; i < n; ++i) {
        d[i] = (d[i] & keep) | tColor32{FBits[i]} << shift;
    }
}
