/** @file PNG through libpng, read from memory row by row straight into the bitmap. */
#include "graphics/PngDecoder.h"

#include "graphics/ImageErrors.h"
#include "graphics/ImageLimits.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace {

/// What libpng's callbacks share with the reader: the bytes and the first error message.
struct tPngSource {
    const std::uint8_t* Data;
    std::size_t Size;
    std::size_t Pos;
    char Message[160];
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* src = static_cast<tPngSource*>(png_get_io_ptr(png));
    if (count > src->Size - src->Pos)
        png_error(png, "file cut short");
    std::memcpy(out, src->Data + src->Pos, count);
    src->Pos += count;
}

void OnError(png_structp png, png_const_charp message) {
    auto* src = static_cast<tPngSource*>(png_get_error_ptr(png));
    std::strncpy(src->Message, message ? message : "unknown error", sizeof src->Message - 1);
    src->Message[sizeof src->Message - 1] = 0;
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Only plain data lives in this frame: libpng's errors leave it by longjmp.
bool ReadPng(png_structp png, png_infop info, tBitmap32& bitmap, tPngSource& src) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &src, ReadBytes);
    png_set_user_limits(png, MaxImageSide, MaxImageSide);
    png_set_chunk_malloc_max(png, 8u << 20);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
    if (!ImageSizeAcceptable(width, height))
        png_error(png, "picture size out of range");
    // Deflate packs at most about 1032 bytes into one: a header claiming more rows than the file
    // could hold is refused before the pixels are allocated.
    if (std::uint64_t(height) * (png_get_rowbytes(png, info) + 1) > std::uint64_t(src.Size) * 1032 + 1024)
        png_error(png, "picture larger than its data");

    // Everything becomes 8-bit B, G, R, A bytes, which is $AARRGGBB in memory.
    if (depth == 16)
        png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4)
        png_error(png, "unexpected row layout");

    bitmap.SetSize(static_cast<int>(width), static_cast<int>(height));
    // Interlaced pictures: every pass refines the same rows in place.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, reinterpret_cast<png_bytep>(bitmap.ScanLine(static_cast<int>(y))), nullptr);
    png_read_end(png, nullptr);
    return true;
}

} // namespace

void DecodePng(std::span<const std::uint8_t> data, tBitmap32& bitmap) {
    bitmap.SetSize(0, 0);
    if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0)
        throw EInvalidGraphic("PNG: not a PNG file");
    tPngSource src{data.data(), data.size(), 0, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, OnError, OnWarning);
    if (!png)
        throw EInvalidGraphic("PNG: out of memory");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw EInvalidGraphic("PNG: out of memory");
    }
    bool ok = ReadPng(png, info, bitmap, src);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        bitmap.SetSize(0, 0);
        throw EInvalidGraphic(std::string("PNG: ") + src.Message);
    }
}
