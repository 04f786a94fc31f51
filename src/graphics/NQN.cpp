/** @file Binding libnqn.so with dlopen: the entry points are looked up in a fixed order, all or none. */
#include "graphics/NQN.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <iostream>

bool NQNAvailable = false;
tNQNFunctions NQN;
std::function<void(const std::string&)> NQNMessageBoxHook = [](const std::string& text) {
    std::cerr << text << '\n';
};

namespace {

void* LibraryHandle = nullptr;

std::string ExecutableFolder() {
    std::array<char, 4096> buf{};
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0)
        return {};
    std::string path(buf.data(), static_cast<std::size_t>(n));
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

template <typename F>
bool Bind(void* handle, const char* name, F& entry) {
    entry = reinterpret_cast<F>(dlsym(handle, name));
    return entry != nullptr;
}

// All ten or none; the first missing one ends the binding.
bool BindEntries(void* handle) {
    tNQNFunctions f;
    bool ok =
        Bind(handle, "NQN_CreateContext", f.CreateContext) &&
        Bind(handle, "NQN_FreeContext", f.FreeContext) && Bind(handle, "NQN_SetARGBImage", f.SetARGBImage) &&
        Bind(handle, "NQN_SetRGB32Image", f.SetRGB32Image) &&
        Bind(handle, "NQN_GetARGBImage", f.GetARGBImage) && Bind(handle, "NQN_SaveImage", f.SaveImage) &&
        Bind(handle, "NQN_LoadImage", f.LoadImage) && Bind(handle, "NQN_Load", f.Load) &&
        Bind(handle, "NQN_LoadFromMemory", f.LoadFromMemory) && Bind(handle, "NQN_GetInfo", f.GetInfo);
    if (ok)
        NQN = f;
    return ok;
}

bool Adopt(void* handle) {
    if (!BindEntries(handle)) {
        std::cerr << "NQN: " << NQNLibraryName << " lacks an entry point; NQN pictures are not available\n";
        dlclose(handle);
        return false;
    }
    LibraryHandle = handle;
    NQNAvailable = true;
    return true;
}

} // namespace

void UnbindNQN() {
    NQNAvailable = false;
    NQN = {};
    if (LibraryHandle)
        dlclose(LibraryHandle);
    LibraryHandle = nullptr;
}

bool BindNQNLibrary(const std::string& path) {
    UnbindNQN();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle && Adopt(handle);
}

void InitNQN() {
    UnbindNQN();
    // Beside the executable first, so the game's own codec wins over any other on the system.
    void* handle = nullptr;
    std::string beside = ExecutableFolder() + NQNLibraryName;
    if (access(beside.c_str(), F_OK) == 0)
        handle = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        handle = dlopen(NQNLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        std::cerr << "NQN: " << NQNLibraryName << " could not be loaded (" << (why ? why : "not found")
                  << "); NQN pictures are not available\n";
        if (NQNMessageBoxHook)
            NQNMessageBoxHook("NQN not found");
        return;
    }
    Adopt(handle);
}
