#include "platform/GameFolders.h"

#include <filesystem>

#include <unistd.h>

namespace {
bool HasPackage(const std::filesystem::path& folder) {
    std::error_code ec;
    return std::filesystem::is_regular_file(folder / "Media.Plix", ec);
}
} // namespace

std::string FindGameFolder(const std::string& exeFolder, const std::string& dataFromBin) {
    namespace fs = std::filesystem;
    if (HasPackage(exeFolder) || dataFromBin.empty())
        return exeFolder;
    const fs::path installed = (fs::path(exeFolder) / dataFromBin).lexically_normal();
    if (!HasPackage(installed))
        return exeFolder;
    std::string folder = installed.string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

bool FolderWritable(const std::string& folder) {
    return !folder.empty() && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string TuningFilePath(const std::string& exeFolder, const std::string& gameFolder,
                           const std::string& settingsFolder) {
    const bool beside = gameFolder == exeFolder && FolderWritable(gameFolder);
    const std::filesystem::path folder = beside ? gameFolder : settingsFolder;
    return (folder / "Globals.txt").string();
}
