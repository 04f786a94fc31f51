// Any bytes through the Bmp decoder: a picture or EInvalidGraphic, never a crash or a hang.
#include "graphics/BmpDecoder.h"
#include "graphics/ImageErrors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tBitmap32 bitmap;
    try {
        DecodeBmp({data, size}, bitmap);
    } catch (const EInvalidGraphic&) {
        if (!bitmap.Empty())
            __builtin_trap(); // a failed decode leaves the bitmap empty
    }
    return 0;
}
