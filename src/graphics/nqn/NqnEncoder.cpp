/** @file The NQN picture format: row filters over colour-decorrelated pixels, then deflate. */
#include "graphics/nqn/NqnEncoder.h"

#include <zlib.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace nqn {
namespace {

constexpr std::array<std::uint8_t, 4> Magic = {'N', 'Q', 'N', 0x1A};
constexpr std::uint8_t Version = 1;
// Deflate expands at most about 1032 times; a header that claims more than that lies.
constexpr std::uint64_t MaxInflateRatio = 1032;

void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t GetU32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

std::uint8_t Paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return static_cast<std::uint8_t>(a);
    return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// The predictor of byte i of a row for a filter; prev is the row above (zeros for the first).
inline std::uint8_t Predict(int filter, const std::uint8_t* cur, const std::uint8_t* prev, std::size_t i,
                            int bpp) {
    int a = i >= static_cast<std::size_t>(bpp) ? cur[i - bpp] : 0;
    int b = prev[i];
    int c = i >= static_cast<std::size_t>(bpp) ? prev[i - bpp] : 0;
    switch (filter) {
    case 1:
        return static_cast<std::uint8_t>(a);
    case 2:
        return static_cast<std::uint8_t>(b);
    case 3:
        return static_cast<std::uint8_t>((a + b) / 2);
    case 4:
        return Paeth(a, b, c);
    default:
        return 0;
    }
}

bool Fail(std::string* error, const char* why) {
    if (error)
        *error = why;
    return false;
}

} // namespace

std::vector<std::uint8_t> Encode(const std::uint32_t* argb, int width, int height, int stridePixels) {
    if (width < 0 || height < 0 || width > MaxSide || height > MaxSide ||
        std::uint64_t(width) * std::uint64_t(height) > MaxPixels)
        throw std::invalid_argument("NQN: picture size out of range");
    if (stridePixels < width)
        throw std::invalid_argument("NQN: row stride shorter than a row");
    if ((width > 0 && height > 0) && !argb)
        throw std::invalid_argument("NQN: no pixels");

    bool opaque = true;
    for (int y = 0; y < height && opaque; ++y)
        for (int x = 0; x < width; ++x)
            if ((argb[std::size_t(y) * stridePixels + x] >> 24) != 0xFF) {
                opaque = false;
                break;
            }
    const int bpp = opaque ? 3 : 4;
    const std::size_t rowBytes = std::size_t(width) * bpp;

    std::vector<std::uint8_t> raw;
    raw.reserve((rowBytes + 1) * height);
    std::vector<std::uint8_t> prev(rowBytes, 0), cur(rowBytes), best(rowBytes), trial(rowBytes);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* src = argb + std::size_t(y) * stridePixels;
        for (int x = 0; x < width; ++x) {
            std::uint32_t p = src[x];
            std::uint8_t r = p >> 16, g = p >> 8, b = p;
            std::uint8_t* d = &cur[std::size_t(x) * bpp];
            d[0] = static_cast<std::uint8_t>(r - g);
            d[1] = g;
            d[2] = static_cast<std::uint8_t>(b - g);
            if (bpp == 4)
                d[3] = static_cast<std::uint8_t>(p >> 24);
        }
        // The filter whose residues look smallest as signed bytes, as PNG encoders do.
        std::uint64_t bestCost = std::numeric_limits<std::uint64_t>::max();
        int bestFilter = 0;
        for (int f = 0; f <= 4; ++f) {
            std::uint64_t cost = 0;
            for (std::size_t i = 0; i < rowBytes; ++i) {
                trial[i] = static_cast<std::uint8_t>(cur[i] - Predict(f, cur.data(), prev.data(), i, bpp));
                cost += static_cast<std::uint64_t>(
                    std::abs(static_cast<int>(static_cast<std::int8_t>(trial[i]))));
            }
            if (cost < bestCost) {
                bestCost = cost;
                bestFilter = f;
                best.swap(trial);
            }
        }
        raw.push_back(static_cast<std::uint8_t>(bestFilter));
        raw.insert(raw.end(), best.begin(), best.end());
        prev.swap(cur);
    }

    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> out(HeaderSize + packedSize);
    if (compress2(out.data() + HeaderSize, &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) !=
        Z_OK)
        throw std::runtime_error("NQN: deflate failed");
    out.resize(HeaderSize + packedSize);
    std::memcpy(out.data(), Magic.data(), Magic.size());
    out[4] = Version;
    out[5] = static_cast<std::uint8_t>(bpp);
    out[6] = out[7] = 0;
    PutU32(out, 8, static_cast<std::uint32_t>(width));
    PutU32(out, 12, static_cast<std::uint32_t>(height));
    PutU32(out, 16, static_cast<std::uint32_t>(packedSize));
    return out;
}

bool ReadInfo(const void* data, std::size_t size, Info& info, std::string* error) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    if (!p || size < HeaderSize)
        return Fail(error, "NQN: shorter than its header");
    if (std::memcmp(p, Magic.data(), Magic.size()) != 0)
        return Fail(error, "NQN: not an NQN picture");
    if (p[4] != Version)
        return Fail(error, "NQN: unknown version");
    if (p[5] != 3 && p[5] != 4)
        return Fail(error, "NQN: bad channel count");
    std::uint32_t w = GetU32(p + 8), h = GetU32(p + 12), packed = GetU32(p + 16);
    if (w > std::uint32_t(MaxSide) || h > std::uint32_t(MaxSide) || std::uint64_t(w) * h > MaxPixels)
        return Fail(error, "NQN: picture size out of range");
    if (packed > size - HeaderSize)
        return Fail(error, "NQN: payload cut short");
    std::uint64_t rawSize = std::uint64_t(h) * (1 + std::uint64_t(w) * p[5]);
    if (rawSize > std::uint64_t(packed) * MaxInflateRatio + 64)
        return Fail(error, "NQN: payload too small for the picture size");
    info.Width = static_cast<int>(w);
    info.Height = static_cast<int>(h);
    info.Channels = p[5];
    return true;
}

bool Decode(const void* data, std::size_t size, Info& info, std::vector<std::uint32_t>& argb,
            std::string* error) {
    argb.clear();
    Info head;
    if (!ReadInfo(data, size, head, error))
        return false;
    const auto* p = static_cast<const std::uint8_t*>(data);
    const int bpp = head.Channels;
    const std::size_t rowBytes = std::size_t(head.Width) * bpp;
    const std::size_t rawSize = std::size_t(head.Height) * (rowBytes + 1);
    const std::uint32_t packed = GetU32(p + 16);

    std::vector<std::uint8_t> raw(rawSize);
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return Fail(error, "NQN: inflate failed to start");
    z.next_in = const_cast<Bytef*>(p + HeaderSize);
    z.avail_in = packed;
    std::uint8_t spare = 0;
    z.next_out = rawSize ? raw.data() : &spare;
    z.avail_out = static_cast<uInt>(rawSize);
    int rc = inflate(&z, Z_FINISH);
    std::size_t produced = rawSize - z.avail_out;
    if ((rc == Z_BUF_ERROR || rc == Z_OK) && z.avail_out == 0) {
        // Output full but the stream has not ended: it may end right here or carry more than it claims.
        z.next_out = &spare;
        z.avail_out = 1;
        rc = inflate(&z, Z_FINISH);
        if (z.avail_out == 0)
            rc = Z_DATA_ERROR;
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END)
        return Fail(error, rc == Z_DATA_ERROR ? "NQN: damaged payload" : "NQN: payload cut short");
    if (produced != rawSize)
        return Fail(error, "NQN: payload shorter than the picture");

    argb.resize(std::size_t(head.Width) * head.Height);
    std::vector<std::uint8_t> zero(rowBytes, 0);
    const std::uint8_t* prev = zero.data();
    for (int y = 0; y < head.Height; ++y) {
        std::uint8_t* row = &raw[std::size_t(y) * (rowBytes + 1)];
        int filter = row[0];
        if (filter > 4) {
            argb.clear();
            return Fail(error, "NQN: bad row filter");
        }
        std::uint8_t* cur = row + 1;
        if (filter != 0)
            for (std::size_t i = 0; i < rowBytes; ++i)
                cur[i] = static_cast<std::uint8_t>(cur[i] + Predict(filter, cur, prev, i, bpp));
        std::uint32_t* dst = argb.data() + std::size_t(y) * head.Width;
        for (int x = 0; x < head.Width; ++x) {
            const std::uint8_t* s = cur + std::size_t(x) * bpp;
            std::uint32_t g = s[1];
            std::uint32_t r = static_cast<std::uint8_t>(s[0] + g);
            std::uint32_t b = static_cast<std::uint8_t>(s[2] + g);
            std::uint32_t a = bpp == 4 ? s[3] : 0xFF;
            dst[x] = a << 24 | r << 16 | g << 8 | b;
        }
        prev = cur;
    }
    info = head;
    return true;
}

} // namespace nqn
