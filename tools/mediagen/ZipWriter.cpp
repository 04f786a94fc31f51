#include "ZipWriter.h"

#include <zlib.h>

#include <stdexcept>

namespace {

constexpr std::uint16_t DosTime = 0;                       // 00:00:00
constexpr std::uint16_t DosDate = (0 << 9) | (1 << 5) | 1; // 1980-01-01

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

} // namespace

std::vector<std::uint8_t> RawDeflate(const std::vector<std::uint8_t>& data) {
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflate does not start");
    std::vector<std::uint8_t> out(deflateBound(&z, uLong(data.size())) + 16);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    int result = deflate(&z, Z_FINISH);
    deflateEnd(&z);
    if (result != Z_STREAM_END)
        throw std::runtime_error("deflate failed");
    out.resize(z.total_out);
    return out;
}

std::vector<std::uint8_t> WriteZip(const std::map<std::string, std::vector<std::uint8_t>>& members) {
    if (members.size() > 0xffff)
        throw std::runtime_error("too many members for one ZIP directory");
    std::vector<std::uint8_t> out, directory;
    for (const auto& [name, data] : members) {
        if (data.size() > 0xffffffffu || name.size() > 0xffff)
            throw std::runtime_error("member too large: " + name);
        std::uint32_t crc = std::uint32_t(crc32(0, data.data(), uInt(data.size())));
        std::vector<std::uint8_t> packed = RawDeflate(data);
        bool deflated = packed.size() < data.size();
        const std::vector<std::uint8_t>& body = deflated ? packed : data;
        std::uint16_t method = deflated ? 8 : 0;
        std::uint32_t offset = std::uint32_t(out.size());

        Put32(out, 0x04034b50);
        Put16(out, 20);
        Put16(out, 0);
        Put16(out, method);
        Put16(out, DosTime);
        Put16(out, DosDate);
        Put32(out, crc);
        Put32(out, std::uint32_t(body.size()));
        Put32(out, std::uint32_t(data.size()));
        Put16(out, std::uint32_t(name.size()));
        Put16(out, 0);
        out.insert(out.end(), name.begin(), name.end());
        out.insert(out.end(), body.begin(), body.end());

        Put32(directory, 0x02014b50);
        Put16(directory, 20);
        Put16(directory, 20);
        Put16(directory, 0);
        Put16(directory, method);
        Put16(directory, DosTime);
        Put16(directory, DosDate);
        Put32(directory, crc);
        Put32(directory, std::uint32_t(body.size()));
        Put32(directory, std::uint32_t(data.size()));
        Put16(directory, std::uint32_t(name.size()));
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put32(directory, 0);
        Put32(directory, offset);
        directory.insert(directory.end(), name.begin(), name.end());
        if (out.size() > 0xffffffffu)
            throw std::runtime_error("package larger than 4 GB");
    }
    std::uint32_t directoryOffset = std::uint32_t(out.size());
    out.insert(out.end(), directory.begin(), directory.end());
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, std::uint32_t(members.size()));
    Put16(out, std::uint32_t(members.size()));
    Put32(out, std::uint32_t(directory.size()));
    Put32(out, directoryOffset);
    Put16(out, 0);
    return out;
}
