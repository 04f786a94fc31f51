/** @file Raw inflate of ZIP members through zlib, as a forward-only read stream. */
#pragma once

#include "core/GameError.h"
#include "package/Streams.h"

#include <array>
#include <cstdint>
#include <memory>

class EVaskZlibError : public EGameError {
public:
    using EGameError::EGameError;
};
class EVaskCompressionError : public EVaskZlibError {
public:
    using EVaskZlibError::EVaskZlibError;
};
class EVaskDecompressionError : public EVaskZlibError {
public:
    using EVaskZlibError::EVaskZlibError;
};

struct z_stream_s;

/// What compressing and decompressing streams share: the source (not owned), the source position
/// last left by this stream, the zlib state and an input buffer.
class TVaskCustomZlibStream : public TStream {
public:
    ~TVaskCustomZlibStream() override;

protected:
    explicit TVaskCustomZlibStream(TStream& source);

    TStream& FStrm;
    std::int64_t FStrmPos;
    std::unique_ptr<z_stream_s> FZRec;
    std::array<std::uint8_t, 8192> FBuffer{};
};

/// Inflates raw deflate data (no zlib header or trailer) read from the source, which must stand at
/// the first byte of that data. Forward only: rewinding to 0 restarts, forward seeks skip.
class TPKDecompressionStream : public TVaskCustomZlibStream {
public:
    explicit TPKDecompressionStream(TStream& source);
    ~TPKDecompressionStream() override;

    std::size_t Read(void* buffer, std::size_t count) override;
    /// Always raises EVaskDecompressionError "Invalid stream operation".
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, tSeekOrigin origin) override;

private:
    std::int64_t FStartPos;      ///< where the deflate data begins in the source
    std::int64_t FDelivered = 0; ///< bytes handed out since the start: the stream's position
    bool FEnded = false;         ///< the deflate data has ended
};
