/** @file Image resources: pictures declared in definition files and decoded on first use, pictures
 * made by code, colour remap tables, the look-up by name, and the bitmap's own load-from-file with
 * its two replaceable file hooks. */
#pragma once

#include "graphics/Bitmap32.h"
#include "package/Streams.h"
#include "resources/PallixResources.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

/// A picture file of the package, decoded on first use and kept.
class tBitmap32Resource : public tResource {
    PUBLISHED_CLASS(tBitmap32Resource, tResource)
public:
    tBitmap32Resource() = default;
    ~tBitmap32Resource() override;

    /// The picture file, normally relative to the definition file's folder.
    std::string filename;
    /// The decoded picture (owned); exists once Load has run.
    std::unique_ptr<tBitmap32> Bitmap;

    /// Decodes the file once. A failure leaves the resource loaded with an empty bitmap and is raised.
    void Load() override;
    void Unload() override;
    /// Load, then Bitmap.
    tBitmap32* GetBitmap();

    static void Publish(tPublisher<tBitmap32Resource>& p);
};

/// A picture made by code: its bitmap exists from construction; Load and Unload do nothing. Not
/// declared in definition files.
class tBitmap32RuntimeResource : public tBitmap32Resource {
    PUBLISHED_CLASS(tBitmap32RuntimeResource, tBitmap32Resource)
public:
    tBitmap32RuntimeResource();
    ~tBitmap32RuntimeResource() override;
    void Load() override {}
    void Unload() override {}
};

/// 256 colours read from a file of RGB triples; entry i is $00RRGGBB.
class tRemapTableResource : public tResource {
    PUBLISHED_CLASS(tRemapTableResource, tResource)
public:
    std::string filename;
    std::array<tColor32, 256> Table{};

    /// Reads the table anew on every call.
    void Load() override;
    void Unload() override {}

    static void Publish(tPublisher<tRemapTableResource>& p);
};

/// The bitmap of the image resource of that name, loaded. EResourceNotFound "Couldn't find resource "
/// + name when there is none; EInvalidCast when the name belongs to a resource of another class.
tBitmap32* FindBitmap(const std::string& name);

/// fileName stripped of everything up to its last '\' or ':', in the folder of the resource's
/// definition file, if the package has that file; otherwise fileName unchanged.
std::string ResolveMediaPath(const tResource& resource, const std::string& fileName);

/// Decoders: replace bitmap by the picture read from stream's position to its end.
void LoadFromBMPStream(tBitmap32& bitmap, TStream& stream);
void LoadFromJPEGStream(tBitmap32& bitmap, TStream& stream);
void LoadFromPNGStream(tBitmap32& bitmap, TStream& stream);
/// Through the bound NQN codec. Data the codec refuses, or no codec at all, leave bitmap unchanged.
void LoadFromNQNStream(tBitmap32& bitmap, TStream& stream);

/// The bitmap's load-from-file: name if FileExistsHook finds it (decoder by extension; an unknown
/// one loads nothing), else its ".nqn" twin; neither: EFOpenError
/// "tBitmap32.LoadFromFile No file found : " + name. The same as DecodePictureFile(ReadPictureFile).
void LoadFromFile(tBitmap32& bitmap, const std::string& name);

/// A picture file's bytes as LoadFromFile finds them, read ahead so that the decoding can happen
/// later and on another thread (the file hooks are used on one thread only).
struct tPictureFile {
    std::string Name; ///< the file read: the name asked for or its ".nqn" twin
    std::vector<std::uint8_t> Bytes;
};
/// Reads the file LoadFromFile would decode; EFOpenError as LoadFromFile when there is none.
tPictureFile ReadPictureFile(const std::string& name);
/// Replaces bitmap by the picture in file, by the decoder LoadFromFile would choose. Touches nothing
/// but bitmap, so any thread may call it.
void DecodePictureFile(tBitmap32& bitmap, const tPictureFile& file);

/// The file hooks of LoadFromFile; by default the disk. InitPallixImages32 points them at the package.
extern std::function<bool(const std::string& name)> FileExistsHook;
extern std::function<std::unique_ptr<TStream>(const std::string& name)> FileOpenHook;

/// Installs the package as the file hooks and registers tBitmap32Resource and tRemapTableResource.
void InitPallixImages32();
