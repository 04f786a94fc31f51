#include "package/ZipFiles.h"

#include "core/Text.h"
#include "package/VaskZlib.h"

#include <algorithm>

namespace {
constexpr std::uint32_t EndOfDirectorySignature = 0x06054B50;
constexpr std::uint32_t LocalFileSignature = 0x04034B50;
constexpr std::size_t EndOfDirectorySize = 22;
constexpr std::size_t LocalHeaderSize = 30;

std::uint16_t GetWord(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t GetLong(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

/// Reads a text field of length bytes, but only once the stream shows it holds them.
std::string ReadText(TStream& stream, std::size_t length, std::int64_t streamSize) {
    if (length == 0) {
        return {};
    }
    if (stream.Position() + static_cast<std::int64_t>(length) > streamSize) {
        throw EReadError();
    }
    std::string text(length, '\0');
    stream.ReadBuffer(text.data(), length);
    return text;
}
} // namespace

std::uint16_t tZippedFile::Word(std::size_t at) const {
    return GetWord(Header.data() + at);
}
std::uint32_t tZippedFile::Long(std::size_t at) const {
    return GetLong(Header.data() + at);
}

void tZip::ReadDirectory(TStream& stream) {
    const std::int64_t size = stream.Size();
    if (size < static_cast<std::int64_t>(EndOfDirectorySize)) {
        throw EReadError();
    }
    std::uint8_t record[EndOfDirectorySize];
    stream.SetPosition(size - static_cast<std::int64_t>(EndOfDirectorySize));
    stream.ReadBuffer(record, sizeof record);
    if (GetLong(record) != EndOfDirectorySignature) {
        throw ENotZipFile("File is not Zip file.");
    }
    const std::uint16_t count = GetWord(record + 8);
    stream.SetPosition(GetLong(record + 16));
    for (std::uint16_t i = 0; i < count; ++i) {
        auto entry = std::make_unique<tZippedFile>();
        entry->Owner = this;
        tZippedFile& e = *entry;
        Entries.push_back(std::move(entry));
        stream.ReadBuffer(e.Header.data(), tZippedFile::HeaderSize);
        e.FileName = ReadText(stream, e.FileNameLength(), size);
        stream.Seek(e.ExtraFieldLength(), soCurrent);
        e.Comment = ReadText(stream, e.FileCommentLength(), size);
    }
}

tZippedFile* tZip::FindEntry(const std::string& name) const {
    std::string wanted = name;
    std::replace(wanted.begin(), wanted.end(), '\\', '/');
    for (const auto& entry : Entries) {
        if (SameText(entry->FileName, wanted)) {
            return entry.get();
        }
    }
    return nullptr;
}

void tZip::ListByExtension(const std::string& extension, std::vector<std::string>& list) const {
    if (extension.empty()) {
        return;
    }
    const std::string ext = extension[0] == '.' ? extension : "." + extension;
    for (const auto& entry : Entries) {
        const std::string& name = entry->FileName;
        if (name.size() >= ext.size() &&
            SameText(std::string_view(name).substr(name.size() - ext.size()), ext)) {
            list.push_back(name);
        }
    }
}

tZipFile::tZipFile(const std::string& path) : FileName(path) {
    TFileStream stream(path);
    ReadDirectory(stream);
}

std::unique_ptr<TStream> tZipFile::OpenArchiveStream() {
    return std::make_unique<TFileStream>(FileName);
}

tZipMemory::tZipMemory(std::vector<std::uint8_t> bytes) : FBytes(std::move(bytes)) {
    TMemoryViewStream stream(FBytes.data(), FBytes.size());
    ReadDirectory(stream);
}

std::unique_ptr<TStream> tZipMemory::OpenArchiveStream() {
    return std::make_unique<TMemoryViewStream>(FBytes.data(), FBytes.size());
}

tZippedStream::tZippedStream(const tZippedFile& entry) {
    std::unique_ptr<TStream> archive = entry.Owner->OpenArchiveStream();
    FSize = entry.UncompressedSize();
    std::uint8_t local[LocalHeaderSize];
    archive->SetPosition(entry.LocalHeaderOffset());
    archive->ReadBuffer(local, sizeof local);
    if (GetLong(local) != LocalFileSignature) {
        throw EZipError("LocalFile Signature not found");
    }
    archive->Seek(GetWord(local + 26) + GetWord(local + 28), soCurrent);

    // The member is copied whole; a size beyond what the archive still holds is refused before
    // anything is allocated for it.
    const std::uint32_t compressed = entry.CompressedSize();
    FCompressed = std::make_unique<TMemoryStream>();
    if (compressed != 0) {
        const std::int64_t position = archive->Position();
        if (position < 0 || archive->Size() - position < static_cast<std::int64_t>(compressed)) {
            throw EReadError();
        }
        FCompressed->SetSize(compressed);
        archive->ReadBuffer(FCompressed->Bytes().data(), compressed);
    }
    FCompressed->SetPosition(0);
    if (entry.CompressionMethod() != 0) {
        FDataStream = std::make_unique<TPKDecompressionStream>(*FCompressed);
    }
}

tZippedStream::~tZippedStream() {
    FDataStream.reset(); // the inflater reads from the copy, so it goes first
}

std::size_t tZippedStream::Read(void* buffer, std::size_t count) {
    return Data().Read(buffer, count);
}

std::size_t tZippedStream::Write(const void* buffer, std::size_t count) {
    return Data().Write(buffer, count);
}

std::int64_t tZippedStream::Seek(std::int64_t offset, tSeekOrigin origin) {
    return Data().Seek(offset, origin);
}
