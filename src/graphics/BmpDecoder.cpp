/** @file Our own BMP reader: the file and info headers, palettes, bit fields, RLE4 and RLE8, bottom-up and
 * top-down rows. */
#include "graphics/BmpDecoder.h"

#include "graphics/ImageErrors.h"
#include "graphics/ImageLimits.h"

#include <array>
#include <bit>
#include <iterator>
#include <string>

namespace {

constexpr std::uint32_t BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitFields = 3;

std::uint32_t U16(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8;
}
std::uint32_t U32(const std::uint8_t* p) {
    return U16(p) | U16(p + 2) << 16;
}

[[noreturn]] void Fail(const std::string& why) {
    throw EInvalidGraphic("BMP: " + why);
}

/// One colour channel of a bit-field pixel, widened to 8 bits.
struct tChannel {
    std::uint32_t Mask = 0;
    int Shift = 0;
    int Bits = 0;
    void Set(std::uint32_t mask) {
        Mask = mask;
        Shift = mask ? std::countr_zero(mask) : 0;
        Bits = std::popcount(mask);
    }
    std::uint32_t Get(std::uint32_t pixel) const {
        if (Bits == 0)
            return 0;
        std::uint32_t v = (pixel & Mask) >> Shift;
        if (Bits >= 8)
            return v >> (Bits - 8);
        std::uint32_t max = (1u << Bits) - 1; // contiguous masks; anything else still stays in range
        return v > max ? 255 : (v * 255 + max / 2) / max;
    }
};

std::string CompressionName(std::uint32_t compression) {
    static const char* const names[] = {
        "none", "RLE8", "RLE4", "bit fields", "JPEG", "PNG", "alpha bit fields"};
    const std::string number = std::to_string(compression);
    return compression < std::size(names) ? number + " (" + names[compression] + ")" : number;
}

/// Run-length coded pixels of 4 or 8 bits, bottom row first: runs of one index (alternating two
/// nibbles for RLE4), absolute runs padded to a 16-bit boundary, end of line, end of picture and
/// deltas. Pixels that no code reaches keep palette entry 0 and codes past the right edge are dropped;
/// the picture ends at its end code or past its last row, and data that runs out before either is damaged.
void DecodeRle(const std::uint8_t* p, std::size_t size, int bpp, bool topDown,
               const std::array<tColor32, 256>& palette, tBitmap32& bitmap) {
    const int width = bitmap.Width(), height = bitmap.Height();
    for (int y = 0; y < height; ++y) {
        tColor32* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = palette[0];
    }
    std::size_t at = 0;
    std::int64_t x = 0, y = 0; // y counts rows from the first one stored
    auto put = [&](std::uint32_t index) {
        if (x < width && y < height)
            bitmap.ScanLine(static_cast<int>(topDown ? y : height - 1 - y))[x] = palette[index];
        ++x;
    };
    while (y < height) {
        if (at + 2 > size)
            Fail("run-length data cut short");
        const std::uint32_t count = p[at], value = p[at + 1];
        at += 2;
        if (count > 0) {
            for (std::uint32_t i = 0; i < count && x < width; ++i)
                put(bpp == 8 ? value : (i & 1) ? (value & 15) : (value >> 4));
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of picture
            break;
        } else if (value == 2) { // delta
            if (at + 2 > size)
                Fail("run-length data cut short");
            x += p[at];
            y += p[at + 1];
            at += 2;
        } else { // absolute run of value pixels
            const std::size_t bytes = bpp == 8 ? value : (value + 1) / 2;
            if (at + bytes > size)
                Fail("run-length data cut short");
            for (std::uint32_t i = 0; i < value; ++i)
                put(bpp == 8 ? p[at + i] : (i & 1) ? (p[at + i / 2] & 15) : (p[at + i / 2] >> 4));
            at += bytes + (bytes & 1);
        }
    }
}

} // namespace

void DecodeBmp(std::span<const std::uint8_t> data, tBitmap32& bitmap) {
    bitmap.SetSize(0, 0);
    const std::uint8_t* p = data.data();
    const std::size_t size = data.size();
    if (size < 14 + 12 || p[0] != 'B' || p[1] != 'M')
        Fail("not a Windows bitmap file");
    const std::uint32_t offBits = U32(p + 10);
    const std::uint32_t headerSize = U32(p + 14);
    if (headerSize < 12 || headerSize > size - 14)
        Fail("bad info header");
    const std::uint8_t* h = p + 14;

    std::int64_t width, height;
    std::uint32_t bpp, compression = BiRgb, colorsUsed = 0;
    bool core = headerSize < 40;
    if (core) {
        width = U16(h + 4);
        height = U16(h + 6);
        bpp = U16(h + 10);
    } else {
        width = static_cast<std::int32_t>(U32(h + 4));
        height = static_cast<std::int32_t>(U32(h + 8));
        bpp = U16(h + 14);
        compression = U32(h + 16);
        colorsUsed = U32(h + 32);
    }
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (width <= 0 || height <= 0 || !ImageSizeAcceptable(width, height))
        Fail("picture size out of range");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        Fail("unsupported bit count " + std::to_string(bpp));
    const bool rle = (compression == BiRle8 && bpp == 8) || (compression == BiRle4 && bpp == 4);
    if (compression != BiRgb && !rle && !(compression == BiBitFields && (bpp == 16 || bpp == 32)))
        Fail("unsupported compression " + CompressionName(compression) + " at " + std::to_string(bpp) +
             " bits");

    // Colour masks of 16- and 32-bit pixels: in the header from its version 2, after a plain
    // 40-byte header otherwise; 5-5-5 and 8-8-8 without bit fields.
    std::size_t tableAt = 14 + std::size_t(headerSize);
    std::array<tChannel, 3> rgb;
    if (compression == BiBitFields) {
        const std::uint8_t* m = h + 40;
        if (headerSize < 52) {
            if (tableAt + 12 > size)
                Fail("bit fields cut short");
            m = p + tableAt;
            tableAt += 12;
        }
        for (int i = 0; i < 3; ++i)
            rgb[i].Set(U32(m + 4 * i));
    } else if (bpp == 16) {
        rgb[0].Set(0x7C00);
        rgb[1].Set(0x03E0);
        rgb[2].Set(0x001F);
    } else {
        rgb[0].Set(0xFF0000);
        rgb[1].Set(0x00FF00);
        rgb[2].Set(0x0000FF);
    }

    std::array<tColor32, 256> palette{};
    palette.fill(0xFF000000);
    if (bpp <= 8) {
        std::uint32_t count = colorsUsed ? colorsUsed : (1u << bpp);
        if (count > 256)
            Fail("palette too large");
        const std::size_t entry = core ? 3 : 4;
        if (tableAt + count * entry > size)
            Fail("palette cut short");
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* e = p + tableAt + i * entry;
            palette[i] = 0xFF000000u | std::uint32_t{e[2]} << 16 | std::uint32_t{e[1]} << 8 | e[0];
        }
    }

    if (rle) {
        if (offBits > size)
            Fail("pixel data cut short");
        bitmap.SetSize(static_cast<int>(width), static_cast<int>(height));
        try {
            DecodeRle(p + offBits, size - offBits, static_cast<int>(bpp), topDown, palette, bitmap);
        } catch (const EInvalidGraphic&) {
            bitmap.SetSize(0, 0); // a damaged picture leaves nothing half decoded behind
            throw;
        }
        return;
    }

    const std::uint64_t stride = (std::uint64_t(width) * bpp + 31) / 32 * 4;
    const std::uint64_t lastRow = (std::uint64_t(width) * bpp + 7) / 8;
    if (offBits > size || stride * std::uint64_t(height - 1) + lastRow > size - offBits)
        Fail("pixel data cut short");

    bitmap.SetSize(static_cast<int>(width), static_cast<int>(height));
    for (std::int64_t y = 0; y < height; ++y) {
        const std::uint8_t* row = p + offBits + stride * std::uint64_t(y);
        tColor32* dst = bitmap.ScanLine(static_cast<int>(topDown ? y : height - 1 - y));
        for (std::int64_t x = 0; x < width; ++x) {
            tColor32 c;
            switch (bpp) {
            case 1:
                c = palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                c = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
                break;
            case 8:
                c = palette[row[x]];
                break;
            case 24:
                c = 0xFF000000u | std::uint32_t{row[3 * x + 2]} << 16 | std::uint32_t{row[3 * x + 1]} << 8 |
                    row[3 * x];
                break;
            default: {
                std::uint32_t v = bpp == 16 ? U16(row + 2 * x) : U32(row + 4 * x);
                c = 0xFF000000u | rgb[0].Get(v) << 16 | rgb[1].Get(v) << 8 | rgb[2].Get(v);
            }
            }
            dst[x] = c;
        }
    }
}
