/** @file JPEG through libjpeg-turbo, decoded from memory straight into the bitmap's rows. */
#include "graphics/JpegDecoder.h"

#include "graphics/ImageErrors.h"
#include "graphics/ImageLimits.h"

#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

namespace {

/// libjpeg's error manager with a way back to the reader and room for the message.
struct tJpegErrors {
    jpeg_error_mgr Base;
    jpeg_progress_mgr Progress;
    std::jmp_buf Back;
    char Message[JMSG_LENGTH_MAX];
};

// Progressive files can demand a scan count that takes minutes to decode; real ones have a dozen.
constexpr int MaxScans = 256;

[[noreturn]] void OnError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<tJpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->Message);
    std::longjmp(err->Back, 1);
}

void OnMessage(j_common_ptr cinfo, int level) {
    // A file cut short is padded by libjpeg with a warning; for us it is damaged.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        OnError(cinfo);
}

void OnProgress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > MaxScans) {
        auto* err = reinterpret_cast<tJpegErrors*>(cinfo->err);
        std::snprintf(err->Message, sizeof err->Message, "more than %d scans", MaxScans);
        std::longjmp(err->Back, 1);
    }
}

// Only plain data lives in this frame: libjpeg's errors leave it by longjmp.
bool ReadJpeg(jpeg_decompress_struct& cinfo, tJpegErrors& err, std::span<const std::uint8_t> data,
              tBitmap32& bitmap) {
    if (setjmp(err.Back))
        return false;
    jpeg_create_decompress(&cinfo);
    err.Progress.progress_monitor = OnProgress;
    cinfo.progress = &err.Progress;
    cinfo.mem->max_memory_to_use = 512L << 20;
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    if (!ImageSizeAcceptable(cinfo.image_width, cinfo.image_height)) {
        std::strcpy(err.Message, "picture size out of range");
        return false;
    }
    // Every 8 x 8 block costs at least one bit: a header claiming more blocks than the file could
    // hold is refused before the pixels are allocated.
    if (std::uint64_t(cinfo.image_width) * cinfo.image_height > std::uint64_t(data.size()) * 1024 + 65536) {
        std::strcpy(err.Message, "picture larger than its data");
        return false;
    }
    cinfo.out_color_space = JCS_EXT_BGRA; // $AARRGGBB in memory, alpha 255
    jpeg_start_decompress(&cinfo);
    bitmap.SetSize(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(bitmap.ScanLine(static_cast<int>(cinfo.output_scanline)));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

} // namespace

void DecodeJpeg(std::span<const std::uint8_t> data, tBitmap32& bitmap) {
    bitmap.SetSize(0, 0);
    if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8)
        throw EInvalidGraphic("JPEG: not a JPEG file");
    jpeg_decompress_struct cinfo;
    tJpegErrors err;
    std::memset(&cinfo, 0, sizeof cinfo);
    std::memset(&err, 0, sizeof err);
    cinfo.err = jpeg_std_error(&err.Base);
    err.Base.error_exit = OnError;
    err.Base.emit_message = OnMessage;
    bool ok = ReadJpeg(cinfo, err, data, bitmap);
    jpeg_destroy_decompress(&cinfo);
    if (!ok) {
        bitmap.SetSize(0, 0);
        throw EInvalidGraphic(std::string("JPEG: ") + err.Message);
    }
}
