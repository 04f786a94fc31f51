/** @file The NQN picture format: lossless ARGB, encoder and decoder.
 *
 * Layout (all numbers little-endian):
 *   0  4 bytes  magic "NQN" 0x1A
 *   4  u8       version (1)
 *   5  u8       channels: 3 = opaque RGB (alpha is 255 everywhere), 4 = RGB with alpha
 *   6  u16      reserved, 0
 *   8  u32      width
 *  12  u32      height
 *  16  u32      payload size in bytes
 *  20  payload: one zlib stream of height rows, each a filter byte (0 none, 1 sub, 2 up, 3 average,
 *      4 paeth, as in PNG, over whole pixels) followed by width pixels of R-G, G, B-G [, A] bytes.
 * Bytes after the payload are ignored. Sizes are checked before anything is allocated from them.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nqn {

constexpr int MaxSide = 32768;                              ///< widest or tallest picture accepted
constexpr std::uint64_t MaxPixels = std::uint64_t{1} << 26; ///< 64 megapixels, 256 MB decoded
constexpr std::size_t HeaderSize = 20;

struct Info {
    int Width = 0;
    int Height = 0;
    int Channels = 0; ///< 3 or 4
};

/// Encodes width x height pixels $AARRGGBB, rows stridePixels apart. Throws std::invalid_argument for
/// sizes beyond the limits. The same pixels always give the same bytes.
std::vector<std::uint8_t> Encode(const std::uint32_t* argb, int width, int height, int stridePixels);
inline std::vector<std::uint8_t> Encode(const std::vector<std::uint32_t>& argb, int width, int height) {
    return Encode(argb.data(), width, height, width);
}

/// Reads and checks the header only. False (with a reason in error, if given) when it is not NQN data.
bool ReadInfo(const void* data, std::size_t size, Info& info, std::string* error = nullptr);

/// Decodes to width x height pixels $AARRGGBB, top row first. False (with a reason) on damaged data;
/// argb is then left empty.
bool Decode(const void* data, std::size_t size, Info& info, std::vector<std::uint32_t>& argb,
            std::string* error = nullptr);

} // namespace nqn
