/** @file Image resources, the decoder choice by file ending, and the bitmap's load-from-file. */
#include "graphics/PallixImages32.h"

#include "graphics/BmpDecoder.h"
#include "graphics/ImageErrors.h"
#include "graphics/JpegDecoder.h"
#include "graphics/NQN.h"
#include "graphics/PngDecoder.h"
#include "package/PackageFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <span>

namespace {

bool EndsWithNoCase(const std::string& text, std::string_view ending) {
    if (text.size() < ending.size())
        return false;
    return std::equal(ending.begin(), ending.end(), text.end() - ending.size(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

/// The name with its extension (from the last '.' of the file part) replaced, or added if it has none.
std::string ChangeFileExt(const std::string& name, const std::string& extension) {
    auto dot = name.find_last_of(".\\/:");
    if (dot == std::string::npos || name[dot] != '.')
        return name + extension;
    return name.substr(0, dot) + extension;
}

std::string UpperExtension(const std::string& name) {
    auto dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

} // namespace

// Decoders --------------------------------------------------------------------------------------

void LoadFromBMPStream(tBitmap32& bitmap, TStream& stream) {
    auto bytes = stream.ReadToEnd();
    DecodeBmp(bytes, bitmap);
}

void LoadFromJPEGStream(tBitmap32& bitmap, TStream& stream) {
    auto bytes = stream.ReadToEnd();
    DecodeJpeg(bytes, bitmap);
}

void LoadFromPNGStream(tBitmap32& bitmap, TStream& stream) {
    auto bytes = stream.ReadToEnd();
    DecodePng(bytes, bitmap);
}

void LoadFromNQNStream(tBitmap32& bitmap, TStream& stream) {
    auto bytes = stream.ReadToEnd();
    if (!NQNAvailable || bytes.size() > 0xFFFFFFFFu)
        return;
    void* context = NQN.LoadFromMemory(bytes.data(), static_cast<unsigned int>(bytes.size()));
    if (!context)
        return;
    int width = 0, height = 0, channels = 0;
    NQN.GetInfo(context, &width, &height, &channels);
    bitmap.SetSize(width, height);
    NQN.GetARGBImage(context, bitmap.Bits(), width, height, width * 4);
    NQN.FreeContext(context);
}

// File hooks and load-from-file -----------------------------------------------------------------

namespace {

std::string InFile(const std::string& name) {
    return " in \"" + name + "\"";
}

} // namespace

std::function<bool(const std::string&)> FileExistsHook = [](const std::string& name) {
    std::error_code ec;
    return std::filesystem::is_regular_file(name, ec);
};

std::function<std::unique_ptr<TStream>(const std::string&)> FileOpenHook = [](const std::string& name) {
    return std::unique_ptr<TStream>(std::make_unique<TFileStream>(name));
};

tPictureFile ReadPictureFile(const std::string& name) {
    std::string found = name;
    if (!FileExistsHook(found)) {
        found = ChangeFileExt(name, ".nqn");
        if (!FileExistsHook(found))
            throw EFOpenError("tBitmap32.LoadFromFile No file found : " + name);
    }
    std::unique_ptr<TStream> stream = FileOpenHook(found);
    return {found, stream->ReadToEnd()};
}

void DecodePictureFile(tBitmap32& bitmap, const tPictureFile& file) {
    TMemoryViewStream stream(file.Bytes.data(), file.Bytes.size());
    const std::string ext = UpperExtension(file.Name);
    try {
        if (ext == ".BMP")
            LoadFromBMPStream(bitmap, stream);
        else if (ext == ".PNG")
            LoadFromPNGStream(bitmap, stream);
        else if (ext == ".JPG")
            LoadFromJPEGStream(bitmap, stream);
        else if (ext == ".NQN")
            LoadFromNQNStream(bitmap, stream);
    } catch (EInvalidGraphic& e) {
        e.AddContext(InFile(file.Name));
        throw;
    }
}

void LoadFromFile(tBitmap32& bitmap, const std::string& name) {
    DecodePictureFile(bitmap, ReadPictureFile(name));
}

// Resources -------------------------------------------------------------------------------------

std::string ResolveMediaPath(const tResource& resource, const std::string& fileName) {
    const std::string& source = resource.SourceFile;
    auto slash = source.find_last_of("/\\");
    // Without a folder the candidate would start at the file system's root: nothing to try there.
    if (slash == std::string::npos)
        return fileName;
    auto cut = fileName.find_last_of("\\:");
    std::string path =
        source.substr(0, slash) + "/" + (cut == std::string::npos ? fileName : fileName.substr(cut + 1));
    return PackageFileExists(path) ? path : fileName;
}

void tBitmap32Resource::Publish(tPublisher<tBitmap32Resource>& p) {
    p.String("filename", &tBitmap32Resource::filename);
}

tBitmap32Resource::~tBitmap32Resource() {
    Unload();
}

void tBitmap32Resource::Load() {
    if (Loaded)
        return;
    Loaded = true;
    Bitmap = std::make_unique<tBitmap32>();
    std::string path = ResolveMediaPath(*this, filename);
    if (NQNAvailable && !PackageFileExists(path))
        path = ResolveMediaPath(*this, ChangeFileExt(filename, ".nqn"));
    tPackageFileStream stream(path);
    try {
        if (EndsWithNoCase(path, ".bmp"))
            LoadFromBMPStream(*Bitmap, stream);
        else if (EndsWithNoCase(path, ".jpg") || EndsWithNoCase(path, ".jpeg"))
            LoadFromJPEGStream(*Bitmap, stream);
        else if (EndsWithNoCase(path, ".png"))
            LoadFromPNGStream(*Bitmap, stream);
        else if (EndsWithNoCase(path, ".nqn"))
            LoadFromNQNStream(*Bitmap, stream);
        else
            throw EInvalidGraphic("Image " + filename + " of unknown type.");
    } catch (EInvalidGraphic& e) {
        Bitmap->SetSize(0, 0);
        if (e.Message().find(filename) == std::string::npos) // the unknown-type message names it already
            e.AddContext(InFile(path));
        throw;
    } catch (...) {
        Bitmap->SetSize(0, 0);
        throw;
    }
}

void tBitmap32Resource::Unload() {
    Bitmap.reset();
    Loaded = false;
}

tBitmap32* tBitmap32Resource::GetBitmap() {
    Load();
    return Bitmap.get();
}

tBitmap32RuntimeResource::tBitmap32RuntimeResource() {
    Bitmap = std::make_unique<tBitmap32>();
    Loaded = true;
}

tBitmap32RuntimeResource::~tBitmap32RuntimeResource() = default;

void tRemapTableResource::Publish(tPublisher<tRemapTableResource>& p) {
    p.String("filename", &tRemapTableResource::filename);
}

void tRemapTableResource::Load() {
    tPackageFileStream stream(filename);
    Table.fill(0);
    const auto& bytes = stream.Bytes();
    std::size_t n = std::min<std::size_t>(256, bytes.size() / 3);
    for (std::size_t i = 0; i < n; ++i)
        Table[i] = tColor32{bytes[3 * i]} << 16 | tColor32{bytes[3 * i + 1]} << 8 | bytes[3 * i + 2];
    Loaded = true;
}

tBitmap32* FindBitmap(const std::string& name) {
    auto& resource = FindTypedResource<tBitmap32Resource>(name, "Couldn't find resource ");
    return resource.GetBitmap();
}

void InitPallixImages32() {
    FileOpenHook = [](const std::string& name) { return std::unique_ptr<TStream>(OpenPackageFile(name)); };
    FileExistsHook = [](const std::string& name) { return PackageFileExists(name); };
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterResourceClass<tBitmap32Resource>();
    RegisterResourceClass<tRemapTableResource>();
}
