#include "package/Streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

std::int64_t TStream::Size() {
    const std::int64_t position = Seek(0, soCurrent);
    const std::int64_t size = Seek(0, soEnd);
    Seek(position, soBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, std::size_t count) {
    if (count != 0 && Read(buffer, count) != count) {
        throw EReadError();
    }
}

void TStream::WriteBuffer(const void* buffer, std::size_t count) {
    if (count != 0 && Write(buffer, count) != count) {
        throw EWriteError();
    }
}

std::vector<std::uint8_t> TStream::ReadToEnd() {
    std::vector<std::uint8_t> result;
    std::size_t got = 0;
    constexpr std::size_t chunk = 64 * 1024;
    for (;;) {
        result.resize(got + chunk);
        const std::size_t n = Read(result.data() + got, chunk);
        got += n;
        if (n == 0) {
            break;
        }
    }
    result.resize(got);
    return result;
}

namespace {
/// The position a seek asks for, or nothing if it does not fit.
std::int64_t SeekTarget(std::int64_t offset, tSeekOrigin origin, std::int64_t position, std::int64_t size) {
    std::int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? position : size;
    if ((offset > 0 && base > std::numeric_limits<std::int64_t>::max() - offset) ||
        (offset < 0 && base < std::numeric_limits<std::int64_t>::min() - offset)) {
        return position;
    }
    return base + offset;
}

std::size_t ReadFromMemory(const std::uint8_t* data, std::size_t size, std::int64_t& position, void* buffer,
                           std::size_t count) {
    if (position < 0 || static_cast<std::uint64_t>(position) >= size) {
        return 0;
    }
    const std::size_t n = std::min(count, size - static_cast<std::size_t>(position));
    if (n != 0) {
        std::memcpy(buffer, data + position, n);
    }
    position += static_cast<std::int64_t>(n);
    return n;
}
} // namespace

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
    return ReadFromMemory(FData.data(), FData.size(), FPosition, buffer, count);
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
    if (FPosition < 0 || count == 0) {
        return 0;
    }
    const std::size_t at = static_cast<std::size_t>(FPosition);
    if (at + count > FData.size()) {
        FData.resize(at + count);
    }
    std::memcpy(FData.data() + at, buffer, count);
    FPosition += static_cast<std::int64_t>(count);
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, tSeekOrigin origin) {
    FPosition = SeekTarget(offset, origin, FPosition, Size());
    return FPosition;
}

void TMemoryStream::Clear() {
    FData.clear();
    FData.shrink_to_fit();
    FPosition = 0;
}

std::size_t TMemoryViewStream::Read(void* buffer, std::size_t count) {
    return ReadFromMemory(FData, FSize, FPosition, buffer, count);
}

std::int64_t TMemoryViewStream::Seek(std::int64_t offset, tSeekOrigin origin) {
    FPosition = SeekTarget(offset, origin, FPosition, Size());
    return FPosition;
}

TFileStream::TFileStream(const std::string& path) {
    FFile = std::fopen(path.c_str(), "rb");
    if (!FFile) {
        throw EFOpenError("Cannot open file \"" + path + "\". " + std::strerror(errno));
    }
}

TFileStream::~TFileStream() {
    std::fclose(FFile);
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
    return std::fread(buffer, 1, count, FFile);
}

std::int64_t TFileStream::Seek(std::int64_t offset, tSeekOrigin origin) {
    const int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
    // A seek before the start fails and leaves the position where it was.
    fseeko(FFile, static_cast<off_t>(offset), whence);
    std::clearerr(FFile);
    return static_cast<std::int64_t>(ftello(FFile));
}
