// Any bytes through the Jpeg decoder: a picture or EInvalidGraphic, never a crash or a hang.
#include "graphics/ImageErrors.h"
#include "graphics/JpegDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tBitmap32 bitmap;
    try {
        DecodeJpeg({data, size}, bitmap);
    } catch (const EInvalidGraphic&) {
        if (!bitmap.Empty())
            __builtin_trap(); // a failed decode leaves the bitmap empty
    }
    return 0;
}
