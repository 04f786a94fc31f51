/** @file The NQN picture codec, bound at run time from libnqn.so by its ten entry points. */
#pragma once

#include <functional>
#include <string>

/// The codec's entry points; null until bound.
struct tNQNFunctions {
    void* (*CreateContext)() = nullptr;
    void (*FreeContext)(void* context) = nullptr;
    int (*SetARGBImage)(void* context, const void* pixels, int width, int height, int strideBytes) = nullptr;
    int (*SetRGB32Image)(void* context, const void* pixels, int width, int height, int strideBytes) = nullptr;
    int (*GetARGBImage)(void* context, void* pixels, int width, int height, int strideBytes) = nullptr;
    int (*SaveImage)(void* context, const char* fileName) = nullptr;
    int (*LoadImage)(void* context, const char* fileName) = nullptr;
    void* (*Load)(const char* fileName) = nullptr;
    void* (*LoadFromMemory)(const void* data, unsigned int size) = nullptr;
    int (*GetInfo)(void* context, int* width, int* height, int* channels) = nullptr;
};

/// True once all ten entry points are bound.
extern bool NQNAvailable;
extern tNQNFunctions NQN;

/// Shows the start-up message when the codec is missing; the platform layer puts its message box
/// here. By default the text goes to stderr.
extern std::function<void(const std::string& text)> NQNMessageBoxHook;

/// The file name of the codec library.
inline constexpr const char* NQNLibraryName = "libnqn.so";

/// Binds the codec: libnqn.so beside the executable first, then on the library path. Without it,
/// one line on stderr, the message box "NQN not found", and NQNAvailable stays false. Calling it
/// again re-binds.
void InitNQN();
/// Binds the codec from the given file only (tests, tools). Returns NQNAvailable.
bool BindNQNLibrary(const std::string& path);
/// Drops the binding: NQNAvailable false, entries null.
void UnbindNQN();
