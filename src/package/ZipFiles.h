/** @file The ZIP archive: its central directory, entry look-up and entry streams. */
#pragma once

#include "core/GameError.h"
#include "package/Streams.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ENotZipFile : public EGameError {
public:
    using EGameError::EGameError;
};
class EZipError : public EGameError {
public:
    using EGameError::EGameError;
};

class tZip;

/// One central-directory record: the 46 fixed bytes as read, then the name and the comment.
class tZippedFile {
public:
    static constexpr std::size_t HeaderSize = 46;

    std::array<std::uint8_t, HeaderSize> Header{};
    std::string FileName;
    std::string Comment;
    tZip* Owner = nullptr;

    std::uint16_t CompressionMethod() const { return Word(10); }
    std::uint32_t Crc32() const { return Long(16); }
    std::uint32_t CompressedSize() const { return Long(20); }
    std::uint32_t UncompressedSize() const { return Long(24); }
    std::uint16_t FileNameLength() const { return Word(28); }
    std::uint16_t ExtraFieldLength() const { return Word(30); }
    std::uint16_t FileCommentLength() const { return Word(32); }
    std::uint32_t LocalHeaderOffset() const { return Long(42); }

private:
    std::uint16_t Word(std::size_t at) const;
    std::uint32_t Long(std::size_t at) const;
};

/// An archive whose bytes come from some stream. Owns its entries, in central-directory order.
class tZip {
public:
    tZip() = default;
    virtual ~tZip() = default;
    tZip(const tZip&) = delete;
    tZip& operator=(const tZip&) = delete;

    std::vector<std::unique_ptr<tZippedFile>> Entries;

    /// Reads the central directory from stream into Entries (entries read before a failure stay).
    virtual void ReadDirectory(TStream& stream);
    /// A fresh stream over the archive's bytes, for one entry opening; the caller frees it.
    virtual std::unique_ptr<TStream> OpenArchiveStream() = 0;

    /// Case-insensitive match of the whole name, with '\' read as '/'; the first match wins.
    tZippedFile* FindEntry(const std::string& name) const;
    /// Appends the stored names of all entries ending in extension ('.' added if missing, any case).
    void ListByExtension(const std::string& extension, std::vector<std::string>& list) const;
};

/// An archive in a disk file; the file is open only while the directory is read or an entry opened.
class tZipFile : public tZip {
public:
    explicit tZipFile(const std::string& path);

    std::string FileName; ///< the path as given

    std::unique_ptr<TStream> OpenArchiveStream() override;
};

/// An archive held in memory (tools and fuzzing).
class tZipMemory : public tZip {
public:
    explicit tZipMemory(std::vector<std::uint8_t> bytes);

    std::unique_ptr<TStream> OpenArchiveStream() override;

private:
    std::vector<std::uint8_t> FBytes;
};

/// A read stream over one entry. The compressed member is copied into memory when it opens; deflated
/// members are inflated as they are read (forward only), stored ones read and seek freely.
class tZippedStream : public TStream {
public:
    explicit tZippedStream(const tZippedFile& entry);
    ~tZippedStream() override;

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, tSeekOrigin origin) override;
    /// The entry's uncompressed size.
    std::int64_t Size() override { return FSize; }

private:
    std::unique_ptr<TMemoryStream> FCompressed;
    std::unique_ptr<TStream> FDataStream; ///< the inflater, or null when FCompressed is read directly
    std::uint32_t FSize = 0;
    TStream& Data() { return FDataStream ? *FDataStream : *FCompressed; }
};
