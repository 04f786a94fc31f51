/** @file Byte streams: the abstract stream, memory streams and read-only file streams. */
#pragma once

#include "core/GameError.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum tSeekOrigin { soBeginning, soCurrent, soEnd };

class EStreamError : public EGameError {
public:
    using EGameError::EGameError;
};
/// A read that could not deliver the bytes asked for.
class EReadError : public EStreamError {
public:
    EReadError() : EStreamError("Stream read error") {}
};
class EWriteError : public EStreamError {
public:
    EWriteError() : EStreamError("Stream write error") {}
};
/// A file that could not be opened.
class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

/// A sequence of bytes with a position. Read returns what it could deliver; ReadBuffer insists.
class TStream {
public:
    virtual ~TStream() = default;
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
    /// Returns the new position.
    virtual std::int64_t Seek(std::int64_t offset, tSeekOrigin origin) = 0;
    /// By default found by seeking to the end and back.
    virtual std::int64_t Size();

    std::int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(std::int64_t position) { Seek(position, soBeginning); }
    /// Reads exactly count bytes or raises EReadError.
    void ReadBuffer(void* buffer, std::size_t count);
    void WriteBuffer(const void* buffer, std::size_t count);
    /// Everything from the current position to the end, read in chunks (never trusts a size up front).
    std::vector<std::uint8_t> ReadToEnd();
};

/// A growable in-memory stream; the position may lie beyond the end (reads there deliver nothing).
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<std::uint8_t> bytes) : FData(std::move(bytes)) {}

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, tSeekOrigin origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(FData.size()); }

    void SetSize(std::size_t size) { FData.resize(size); }
    void Clear();
    const std::uint8_t* Memory() const { return FData.data(); }
    std::vector<std::uint8_t>& Bytes() { return FData; }
    const std::vector<std::uint8_t>& Bytes() const { return FData; }

private:
    std::vector<std::uint8_t> FData;
    std::int64_t FPosition = 0;
};

/// A read-only stream over bytes owned by someone else, who keeps them alive.
class TMemoryViewStream : public TStream {
public:
    TMemoryViewStream(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void*, std::size_t) override { throw EWriteError(); }
    std::int64_t Seek(std::int64_t offset, tSeekOrigin origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(FSize); }

private:
    const std::uint8_t* FData;
    std::size_t FSize;
    std::int64_t FPosition = 0;
};

/// A disk file opened for reading only.
class TFileStream : public TStream {
public:
    /// Raises EFOpenError when the file cannot be opened.
    explicit TFileStream(const std::string& path);
    ~TFileStream() override;

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void*, std::size_t) override { throw EWriteError(); }
    std::int64_t Seek(std::int64_t offset, tSeekOrigin origin) override;

private:
    std::FILE* FFile = nullptr;
};
