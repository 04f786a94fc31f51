/** @file A small ZIP writer for tests: stored and deflated members, and the byte offsets needed to
 * damage the result on purpose. */
#pragma once

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

inline std::vector<std::uint8_t> Bytes(const std::string& s) {
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

/// Raw deflate (no zlib header), as ZIP members hold it.
inline std::vector<std::uint8_t> RawDeflate(const std::vector<std::uint8_t>& data, int level = 6) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2");
    }
    std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())) + 16);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (result != Z_STREAM_END) {
        throw std::runtime_error("deflate");
    }
    return out;
}

inline void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

struct tTestZipMember {
    tTestZipMember(std::string name, std::vector<std::uint8_t> data = {}, bool deflate = false)
        : Name(std::move(name)), Data(std::move(data)), Deflate(deflate) {}

    std::string Name;
    std::vector<std::uint8_t> Data;
    bool Deflate = false;
    std::string Extra;                 ///< the same extra field in the local and the central header
    std::string Comment;               ///< the member's comment in the central directory
    std::vector<std::uint8_t> Trailer; ///< bytes appended to the stored member data (counted in its size)
};

/// The archive's bytes and where each part of it starts.
struct tTestZip {
    std::vector<std::uint8_t> Data;
    std::vector<std::size_t> LocalOffsets;   ///< local header of each member
    std::vector<std::size_t> CentralOffsets; ///< central record of each member
    std::size_t EndOffset = 0;               ///< end-of-central-directory record
};

inline tTestZip BuildZip(const std::vector<tTestZipMember>& members, const std::string& archiveComment = "") {
    tTestZip zip;
    std::vector<std::uint8_t>& b = zip.Data;
    auto append = [&b](std::size_t n) {
        const std::size_t at = b.size();
        b.resize(at + n);
        return at;
    };
    auto appendText = [&b](const std::string& s) { b.insert(b.end(), s.begin(), s.end()); };
    std::vector<std::vector<std::uint8_t>> stored;
    for (const tTestZipMember& m : members) {
        std::vector<std::uint8_t> payload = m.Deflate ? RawDeflate(m.Data) : m.Data;
        payload.insert(payload.end(), m.Trailer.begin(), m.Trailer.end());
        const uLong crc = crc32(0, m.Data.data(), static_cast<uInt>(m.Data.size()));
        const std::size_t at = append(30);
        zip.LocalOffsets.push_back(at);
        Put32(b, at, 0x04034B50);
        Put16(b, at + 4, 20);
        Put16(b, at + 8, m.Deflate ? 8 : 0);
        Put32(b, at + 14, static_cast<std::uint32_t>(crc));
        Put32(b, at + 18, static_cast<std::uint32_t>(payload.size()));
        Put32(b, at + 22, static_cast<std::uint32_t>(m.Data.size()));
        Put16(b, at + 26, static_cast<std::uint32_t>(m.Name.size()));
        Put16(b, at + 28, static_cast<std::uint32_t>(m.Extra.size()));
        appendText(m.Name);
        appendText(m.Extra);
        b.insert(b.end(), payload.begin(), payload.end());
        stored.push_back(std::move(payload));
    }
    const std::size_t directory = b.size();
    for (std::size_t i = 0; i < members.size(); ++i) {
        const tTestZipMember& m = members[i];
        const std::size_t at = append(46);
        zip.CentralOffsets.push_back(at);
        Put32(b, at, 0x02014B50);
        Put16(b, at + 4, 20);
        Put16(b, at + 6, 20);
        Put16(b, at + 10, m.Deflate ? 8 : 0);
        Put32(b, at + 16,
              static_cast<std::uint32_t>(crc32(0, m.Data.data(), static_cast<uInt>(m.Data.size()))));
        Put32(b, at + 20, static_cast<std::uint32_t>(stored[i].size()));
        Put32(b, at + 24, static_cast<std::uint32_t>(m.Data.size()));
        Put16(b, at + 28, static_cast<std::uint32_t>(m.Name.size()));
        Put16(b, at + 30, static_cast<std::uint32_t>(m.Extra.size()));
        Put16(b, at + 32, static_cast<std::uint32_t>(m.Comment.size()));
        Put32(b, at + 42, static_cast<std::uint32_t>(zip.LocalOffsets[i]));
        appendText(m.Name);
        appendText(m.Extra);
        appendText(m.Comment);
    }
    const std::size_t end = append(22);
    zip.EndOffset = end;
    Put32(b, end, 0x06054B50);
    Put16(b, end + 8, static_cast<std::uint32_t>(members.size()));
    Put16(b, end + 10, static_cast<std::uint32_t>(members.size()));
    Put32(b, end + 12, static_cast<std::uint32_t>(end - directory));
    Put32(b, end + 16, static_cast<std::uint32_t>(directory));
    Put16(b, end + 20, static_cast<std::uint32_t>(archiveComment.size()));
    appendText(archiveComment);
    return zip;
}

inline void WriteFile(const std::string& path, const std::vector<std::uint8_t>& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

/// Bytes that compress well but are not all alike.
inline std::vector<std::uint8_t> PatternBytes(std::size_t n, std::uint32_t seed = 1) {
    std::vector<std::uint8_t> v(n);
    std::uint32_t x = seed;
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        v[i] = static_cast<std::uint8_t>((i / 7) % 32 + ((x >> 28) & 3));
    }
    return v;
}
