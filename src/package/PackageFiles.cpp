#include "package/PackageFiles.h"

#include "core/Text.h"
#include "platform/os/System.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
struct tPackageState {
    std::vector<std::unique_ptr<tZipFile>> Packages;
    std::vector<std::string> SearchFolders;
    std::string LooseFileFolder;
};

// Kept for the whole run (shut-down closes the packages explicitly), so no destructor runs at exit.
tPackageState& State() {
    static tPackageState* state = [] {
        auto* s = new tPackageState;
        s->SearchFolders = {"", ExecutableFolder()};
        return s;
    }();
    return *state;
}

bool IsFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

/// The entry of folder whose name equals part; failing that, the first (in name order) that equals it
/// ignoring letter case, as the file systems the game was made for would find it.
bool FindChild(const fs::path& folder, const std::string& part, fs::path& child) {
    std::error_code ec;
    if (fs::exists(folder / part, ec)) {
        child = folder / part;
        return true;
    }
    std::string best;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (SameText(name, part) && (best.empty() || name < best)) {
            best = name;
        }
    }
    if (best.empty()) {
        return false;
    }
    child = folder / best;
    return true;
}

/// Finds a file on disk by a path with '/' or '\' separators, letter case ignored where the exact
/// spelling is not there.
bool ResolveDiskFile(std::string path, std::string& found) {
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty()) {
        return false;
    }
    if (IsFile(path)) {
        found = path;
        return true;
    }
    fs::path current = path[0] == '/' ? fs::path("/") : fs::path();
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            current /= part;
            continue;
        }
        fs::path child;
        if (!FindChild(current, part, child)) {
            return false;
        }
        current = child;
    }
    if (!IsFile(current)) {
        return false;
    }
    found = current.string();
    return true;
}

bool IsBlankOrControl(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

/// The package's file name without its extension, plus a separator ("Media.Plix" gives "Media/").
std::string PackageFolder(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of("/\\");
    const std::size_t dot = fileName.rfind('.');
    std::string base = fileName;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        base.resize(dot);
    }
    return base + "/";
}
} // namespace

void MountPackage(const std::string& path) {
    std::string found;
    if (!ResolveDiskFile(path, found)) {
        return;
    }
    State().Packages.push_back(std::make_unique<tZipFile>(found));
}

void UnmountAllPackages() {
    State().Packages.clear();
}

const std::vector<std::unique_ptr<tZipFile>>& MountedPackages() {
    return State().Packages;
}

const std::vector<std::string>& SearchFolders() {
    return State().SearchFolders;
}

void SetExecutableFolder(const std::string& folder) {
    std::string f = folder;
    if (!f.empty() && f.back() != '/' && f.back() != '\\') {
        f += '/';
    }
    State().SearchFolders = {"", f};
}

void SetLooseFileFolder(const std::string& folder) {
    std::string f = folder;
    if (!f.empty() && f.back() != '/' && f.back() != '\\') {
        f += '/';
    }
    State().LooseFileFolder = f;
}

bool FindLooseFile(std::string& name) {
    std::string found;
    if (!State().LooseFileFolder.empty() && ResolveDiskFile(State().LooseFileFolder + name, found)) {
        name = found;
        return true;
    }
    for (const std::string& folder : State().SearchFolders) {
        if (ResolveDiskFile(folder + name, found)) {
            name = found;
            return true;
        }
    }
    for (const auto& package : State().Packages) {
        const std::string base = PackageFolder(package->FileName);
        for (const std::string& folder : State().SearchFolders) {
            if (ResolveDiskFile(folder + base + name, found)) {
                name = found;
                return true;
            }
        }
    }
    return false;
}

tZippedFile* FindPackageEntry(const std::string& name) {
    std::size_t first = 0, last = name.size();
    while (first < last && IsBlankOrControl(name[first])) {
        ++first;
    }
    while (last > first && IsBlankOrControl(name[last - 1])) {
        --last;
    }
    const std::string trimmed = name.substr(first, last - first);
    for (const auto& package : State().Packages) {
        for (const std::string& folder : State().SearchFolders) {
            if (tZippedFile* entry = package->FindEntry(folder + trimmed)) {
                return entry;
            }
        }
    }
    return nullptr;
}

bool PackageFileExists(const std::string& name) {
    std::string path = name;
    return FindLooseFile(path) || FindPackageEntry(name) != nullptr;
}

void ListPackageFiles(const std::string& extension, std::vector<std::string>& list) {
    for (const auto& package : State().Packages) {
        package->ListByExtension(extension, list);
    }
}

std::vector<std::string> ListPackageFiles(const std::string& extension) {
    std::vector<std::string> list;
    ListPackageFiles(extension, list);
    return list;
}

std::vector<std::uint8_t> ReadZippedEntry(const tZippedFile& entry) {
    tZippedStream stream(entry);
    const std::size_t size = entry.UncompressedSize();
    // Grown as the bytes arrive, so a directory record that lies about the size costs no memory.
    constexpr std::size_t chunk = 1 << 20;
    std::vector<std::uint8_t> bytes;
    std::size_t got = 0;
    while (got < size) {
        const std::size_t want = std::min(chunk, size - got);
        bytes.resize(got + want);
        const std::size_t n = stream.Read(bytes.data() + got, want);
        got += n;
        if (n != want) {
            throw EReadError();
        }
    }
    return bytes;
}

tPackageFileStream::tPackageFileStream(const std::string& name) {
    std::string path = name;
    if (FindLooseFile(path)) {
        TFileStream file(path);
        FMemory.Bytes() = file.ReadToEnd();
    } else if (tZippedFile* entry = FindPackageEntry(name)) {
        FMemory.Bytes() = ReadZippedEntry(*entry);
    } else {
        throw EFileMissing("File Missing '" + name + "'.");
    }
    FMemory.SetPosition(0);
}

std::size_t tPackageFileStream::Write(const void*, std::size_t) {
    throw EWriteToPackage("Attempted to write to a Packaged file");
}

std::unique_ptr<tPackageFileStream> OpenPackageFile(const std::string& name) {
    return std::make_unique<tPackageFileStream>(name);
}

std::vector<std::uint8_t> ReadPackageFile(const std::string& name) {
    return tPackageFileStream(name).Bytes();
}
