/** @file The built Media.Plix the tests run on: where it is, mounting it and taking it down again.
 *  A test on the whole game brings the package up with GamePackage.h instead. */
#pragma once

#include "package/PackageFiles.h"
#include "resources/PallixResources.h"

#include <cstdlib>
#include <filesystem>
#include <string>

/// TOLVEK_TEST_PACKAGE when it names a file, else "": the tests on the package skip while it is not built.
inline std::string TestPackagePath() {
    const char* package = std::getenv("TOLVEK_TEST_PACKAGE");
    if (package == nullptr || !std::filesystem::exists(package))
        return {};
    return package;
}

/// Mounts the built package; false (and nothing mounted) when there is none.
inline bool MountTestPackage() {
    const std::string package = TestPackagePath();
    if (package.empty())
        return false;
    MountPackage(package);
    return true;
}

/// The built package mounted on its own, after registerClasses has registered the resource classes
/// the test reads, with every definition file loaded: its path, or "" (nothing done) when there is none.
template <typename F>
std::string MountTestPackageDefinitions(F&& registerClasses) {
    const std::string package = TestPackagePath();
    if (package.empty())
        return package;
    UnmountAllPackages();
    registerClasses();
    MountPackage(package);
    LoadAllResourceDefinitions();
    return package;
}

/// Frees every resource and unmounts every package.
inline void TakeDownTestPackage() {
    FreeAllResources();
    UnmountAllPackages();
}
