/** @file The mounted media packages, the loose-file override and tPackageFileStream: the one way
 * the game opens a media file by its relative path. */
#pragma once

#include "core/GameError.h"
#include "package/Streams.h"
#include "package/ZipFiles.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class EFileMissing : public EGameError {
public:
    using EGameError::EGameError;
};
class EWriteToPackage : public EGameError {
public:
    using EGameError::EGameError;
};

/// Mounts the archive at path if a file is there (nothing happens when there is none). A file that
/// is no archive raises the archive reader's errors.
void MountPackage(const std::string& path);
/// Closes every mounted package (shut-down, tests).
void UnmountAllPackages();
const std::vector<std::unique_ptr<tZipFile>>& MountedPackages();

/// The search folders: "" (the current folder), then the executable's folder with a trailing '/'.
const std::vector<std::string>& SearchFolders();
/// Replaces the second search folder (the executable's own is found at start-up).
void SetExecutableFolder(const std::string& folder);
/// A folder whose loose files win over those of the search folders and over the packages (a level
/// designer's scratch folder); an empty name takes it away.
void SetLooseFileFolder(const std::string& folder);

/// Looks for a loose file on disk: the loose-file folder + name, each search folder + name, then each search
/// folder + a mounted package's name without extension + '/' + name. On success name becomes the path found.
/// '\' counts as '/', and a name differing only in letter case is found too.
bool FindLooseFile(std::string& name);
/// The first entry of the mounted packages matching name (blanks around it ignored, any case, '\' as '/').
tZippedFile* FindPackageEntry(const std::string& name);
bool PackageFileExists(const std::string& name);
/// Appends the names of the packaged files (never loose ones) with that extension, packages in
/// mount order, each in its directory order.
void ListPackageFiles(const std::string& extension, std::vector<std::string>& list);
std::vector<std::string> ListPackageFiles(const std::string& extension);

/// The whole uncompressed contents of an entry; EReadError when the member holds fewer bytes than
/// its directory record promises.
std::vector<std::uint8_t> ReadZippedEntry(const tZippedFile& entry);

/// A media file read completely into memory, from a loose file or a package member. Read-only.
class tPackageFileStream : public TStream {
public:
    /// Raises EFileMissing "File Missing '<name>'." when the name is found nowhere.
    explicit tPackageFileStream(const std::string& name);

    std::size_t Read(void* buffer, std::size_t count) override { return FMemory.Read(buffer, count); }
    /// Always raises EWriteToPackage.
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, tSeekOrigin origin) override {
        return FMemory.Seek(offset, origin);
    }
    std::int64_t Size() override { return FMemory.Size(); }

    /// The whole file, whatever the position.
    const std::vector<std::uint8_t>& Bytes() const { return FMemory.Bytes(); }
    const std::uint8_t* Memory() const { return FMemory.Memory(); }

private:
    TMemoryStream FMemory;
};

/// The constructor as a plain function (the bitmap loader's file-open hook).
std::unique_ptr<tPackageFileStream> OpenPackageFile(const std::string& name);
/// The whole file as bytes.
std::vector<std::uint8_t> ReadPackageFile(const std::string& name);
