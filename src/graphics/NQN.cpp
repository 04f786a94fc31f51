/** @file Binding libnqn.so at run time: the entry points are looked up in a fixed order, all or none. */
#include "graphics/NQN.h"

#include "platform/os/System.h"

#include <cstdio>
#include <iostream>

bool NQNAvailable = false;
tNQNFunctions NQN;
std::function<void(const std::string&)> NQNMessageBoxHook = [](const std::string& text) {
    std::cerr << text << '\n';
};

namespace {

void* LibraryHandle = nullptr;

template <typename F>
bool Bind(void* handle, const char* name, F& entry) {
    entry = reinterpret_cast<F>(SharedLibrarySymbol(handle, name));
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
        CloseSharedLibrary(handle);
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
    CloseSharedLibrary(LibraryHandle);
    LibraryHandle = nullptr;
}

bool BindNQNLibrary(const std::string& path) {
    UnbindNQN();
    void* handle = OpenSharedLibrary(path);
    return handle && Adopt(handle);
}

void InitNQN() {
    UnbindNQN();
    // Beside the executable first, so the game's own codec wins over any other on the system.
    void* handle = nullptr;
    std::string beside = ExecutableFolder() + NQNLibraryName;
    if (FileExists(beside))
        handle = OpenSharedLibrary(beside);
    if (!handle)
        handle = OpenSharedLibrary(NQNLibraryName);
    if (!handle) {
        std::cerr << "NQN: " << NQNLibraryName << " could not be loaded (" << SharedLibraryError()
                  << "); NQN pictures are not available\n";
        if (NQNMessageBoxHook)
            NQNMessageBoxHook("NQN not found");
        return;
    }
    Adopt(handle);
}
