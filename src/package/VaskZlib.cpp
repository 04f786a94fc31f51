#include "package/VaskZlib.h"

#include <zlib.h>

#include <algorithm>

namespace {
const char* const InvalidOperation = "Invalid stream operation";
}

TVaskCustomZlibStream::TVaskCustomZlibStream(TStream& source)
    : FStrm(source), FStrmPos(source.Position()), FZRec(std::make_unique<z_stream_s>()) {
    *FZRec = z_stream_s{};
    FZRec->next_in = FBuffer.data();
    FZRec->avail_in = 0;
}

TVaskCustomZlibStream::~TVaskCustomZlibStream() = default;

TPKDecompressionStream::TPKDecompressionStream(TStream& source)
    : TVaskCustomZlibStream(source), FStartPos(FStrmPos) {
    // Negative window bits: raw deflate with the 32 KB window, no zlib header or trailer.
    if (inflateInit2(FZRec.get(), -15) != Z_OK) {
        throw EVaskDecompressionError("error");
    }
}

TPKDecompressionStream::~TPKDecompressionStream() {
    inflateEnd(FZRec.get());
}

std::size_t TPKDecompressionStream::Read(void* buffer, std::size_t count) {
    std::uint8_t* out = static_cast<std::uint8_t*>(buffer);
    std::size_t room = count;
    if (FStrm.Position() != FStrmPos) {
        FStrm.SetPosition(FStrmPos);
    }
    while (room > 0 && !FEnded) {
        if (FZRec->avail_in == 0) {
            const std::size_t got = FStrm.Read(FBuffer.data(), FBuffer.size());
            if (got == 0) {
                break;
            }
            FZRec->next_in = FBuffer.data();
            FZRec->avail_in = static_cast<uInt>(got);
            FStrmPos = FStrm.Position();
        }
        // zlib counts room in 32 bits; hand it at most 1 GB per step.
        const std::size_t step = std::min<std::size_t>(room, 1u << 30);
        FZRec->next_out = out;
        FZRec->avail_out = static_cast<uInt>(step);
        const int result = inflate(FZRec.get(), Z_NO_FLUSH);
        const std::size_t produced = step - FZRec->avail_out;
        out += produced;
        room -= produced;
        if (result < 0) {
            FDelivered += static_cast<std::int64_t>(count - room);
            throw EVaskDecompressionError("error");
        }
        // Bytes after the end of the deflate data are never inflated; without this a member with
        // trailing bytes would be stepped forever.
        if (result == Z_STREAM_END) {
            FEnded = true;
        }
    }
    FDelivered += static_cast<std::int64_t>(count - room);
    return count - room;
}

std::size_t TPKDecompressionStream::Write(const void*, std::size_t) {
    throw EVaskDecompressionError(InvalidOperation);
}

std::int64_t TPKDecompressionStream::Seek(std::int64_t offset, tSeekOrigin origin) {
    if (offset == 0 && origin == soBeginning) {
        if (inflateReset(FZRec.get()) != Z_OK) {
            throw EVaskDecompressionError("error");
        }
        FZRec->next_in = FBuffer.data();
        FZRec->avail_in = 0;
        // Back to where the data began (the start of a ZIP member's copy, so 0 there).
        FStrm.SetPosition(FStartPos);
        FStrmPos = FStartPos;
        FDelivered = 0;
        FEnded = false;
        return 0;
    }
    std::int64_t skip;
    if (origin == soCurrent && offset >= 0) {
        skip = offset;
    } else if (origin == soBeginning && offset > FDelivered) {
        skip = offset - FDelivered;
    } else {
        throw EVaskDecompressionError(InvalidOperation);
    }
    std::uint8_t scratch[4096];
    while (skip > 0) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(skip, sizeof scratch));
        ReadBuffer(scratch, n);
        skip -= static_cast<std::int64_t>(n);
    }
    return FDelivered;
}
