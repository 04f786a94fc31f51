/** @file libnqn: the NQN codec as a C library with a small context API. */
#include "graphics/nqn/NqnEncoder.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <vector>

#define NQN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

/// One picture held by the library: what was loaded or set, ready to hand out or save.
struct tNqnContext {
    nqn::Info Info;
    std::vector<std::uint32_t> Pixels;
};

tNqnContext* FromMemory(const void* data, std::size_t size) {
    auto* ctx = new (std::nothrow) tNqnContext;
    if (!ctx)
        return nullptr;
    try {
        if (nqn::Decode(data, size, ctx->Info, ctx->Pixels))
            return ctx;
    } catch (...) {
    }
    delete ctx;
    return nullptr;
}

bool ReadWholeFile(const char* fileName, std::vector<char>& bytes) {
    if (!fileName)
        return false;
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int SetImage(void* context, const void* pixels, int width, int height, int strideBytes, bool keepAlpha) {
    auto* ctx = static_cast<tNqnContext*>(context);
    if (!ctx || width < 0 || height < 0 || width > nqn::MaxSide || height > nqn::MaxSide ||
        std::uint64_t(width) * std::uint64_t(height) > nqn::MaxPixels || strideBytes < width * 4 ||
        (!pixels && width > 0 && height > 0))
        return 0;
    try {
        std::vector<std::uint32_t> copy(std::size_t(width) * height);
        bool opaque = true;
        for (int y = 0; y < height && width > 0; ++y) {
            const auto* row = static_cast<const unsigned char*>(pixels) + std::size_t(y) * strideBytes;
            std::memcpy(copy.data() + std::size_t(y) * width, row, std::size_t(width) * 4);
            for (int x = 0; x < width; ++x) {
                std::uint32_t& p = copy[std::size_t(y) * width + x];
                if (!keepAlpha)
                    p |= 0xFF000000u;
                opaque = opaque && (p >> 24) == 0xFF;
            }
        }
        ctx->Pixels.swap(copy);
        ctx->Info = {width, height, opaque ? 3 : 4};
        return 1;
    } catch (...) {
        return 0;
    }
}

} // namespace

/// A new empty context, or null when out of memory.
NQN_EXPORT void* NQN_CreateContext() {
    return new (std::nothrow) tNqnContext;
}

NQN_EXPORT void NQN_FreeContext(void* context) {
    delete static_cast<tNqnContext*>(context);
}

/// Takes a copy of width x height pixels $AARRGGBB, rows strideBytes apart. 1 on success.
NQN_EXPORT int NQN_SetARGBImage(void* context, const void* pixels, int width, int height, int strideBytes) {
    return SetImage(context, pixels, width, height, strideBytes, true);
}

/// Like NQN_SetARGBImage for pixels whose top byte is undefined: the picture is stored opaque.
NQN_EXPORT int NQN_SetRGB32Image(void* context, const void* pixels, int width, int height, int strideBytes) {
    return SetImage(context, pixels, width, height, strideBytes, false);
}

/// Writes the picture, top row first, as $AARRGGBB into rows strideBytes apart. width and height must
/// be the picture's. 1 on success.
NQN_EXPORT int NQN_GetARGBImage(void* context, void* pixels, int width, int height, int strideBytes) {
    auto* ctx = static_cast<tNqnContext*>(context);
    if (!ctx || width != ctx->Info.Width || height != ctx->Info.Height || strideBytes < width * 4 ||
        (!pixels && width > 0 && height > 0))
        return 0;
    for (int y = 0; y < height && width > 0; ++y)
        std::memcpy(static_cast<unsigned char*>(pixels) + std::size_t(y) * strideBytes,
                    ctx->Pixels.data() + std::size_t(y) * width, std::size_t(width) * 4);
    return 1;
}

/// Encodes the context's picture into fileName. 1 on success.
NQN_EXPORT int NQN_SaveImage(void* context, const char* fileName) {
    auto* ctx = static_cast<tNqnContext*>(context);
    if (!ctx || !fileName)
        return 0;
    try {
        auto bytes = nqn::Encode(ctx->Pixels.data(), ctx->Info.Width, ctx->Info.Height, ctx->Info.Width);
        std::FILE* f = std::fopen(fileName, "wb");
        if (!f)
            return 0;
        bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        ok = std::fclose(f) == 0 && ok;
        return ok ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

/// Replaces the context's picture by the one decoded from fileName. 1 on success; on failure the
/// context keeps what it had.
NQN_EXPORT int NQN_LoadImage(void* context, const char* fileName) {
    auto* ctx = static_cast<tNqnContext*>(context);
    std::vector<char> bytes;
    if (!ctx || !ReadWholeFile(fileName, bytes))
        return 0;
    tNqnContext* loaded = FromMemory(bytes.data(), bytes.size());
    if (!loaded)
        return 0;
    ctx->Info = loaded->Info;
    ctx->Pixels.swap(loaded->Pixels);
    delete loaded;
    return 1;
}

/// A new context holding the picture of fileName, or null.
NQN_EXPORT void* NQN_Load(const char* fileName) {
    std::vector<char> bytes;
    if (!ReadWholeFile(fileName, bytes))
        return nullptr;
    return FromMemory(bytes.data(), bytes.size());
}

/// A new context holding the picture decoded from size bytes at data, or null if they are no NQN data.
NQN_EXPORT void* NQN_LoadFromMemory(const void* data, unsigned int size) {
    return FromMemory(data, size);
}

/// The picture's width, height and channel count (3 opaque, 4 with alpha). 1 on success.
NQN_EXPORT int NQN_GetInfo(void* context, int* width, int* height, int* channels) {
    auto* ctx = static_cast<tNqnContext*>(context);
    if (!ctx)
        return 0;
    if (width)
        *width = ctx->Info.Width;
    if (height)
        *height = ctx->Info.Height;
    if (channels)
        *channels = ctx->Info.Channels;
    return 1;
}
