/** @file The NQN codec in the browser: linked into the game, bound by the same ten names. */
#ifdef __EMSCRIPTEN__
#include "graphics/NQN.h"

#include <iostream>

extern "C" {
void* NQN_CreateContext();
void NQN_FreeContext(void* context);
int NQN_SetARGBImage(void* context, const void* pixels, int width, int height, int strideBytes);
int NQN_SetRGB32Image(void* context, const void* pixels, int width, int height, int strideBytes);
int NQN_GetARGBImage(void* context, void* pixels, int width, int height, int strideBytes);
int NQN_SaveImage(void* context, const char* fileName);
int NQN_LoadImage(void* context, const char* fileName);
void* NQN_Load(const char* fileName);
void* NQN_LoadFromMemory(const void* data, unsigned int size);
int NQN_GetInfo(void* context, int* width, int* height, int* channels);
}

bool NQNAvailable = false;
tNQNFunctions NQN;
std::function<void(const std::string&)> NQNMessageBoxHook = [](const std::string& text) {
    std::cerr << text << '\n';
};

void UnbindNQN() {
    NQNAvailable = false;
    NQN = {};
}

// There is no other file to load a codec from: any path binds the linked-in one.
bool BindNQNLibrary(const std::string&) {
    InitNQN();
    return NQNAvailable;
}

void InitNQN() {
    NQN = {NQN_CreateContext, NQN_FreeContext, NQN_SetARGBImage, NQN_SetRGB32Image,  NQN_GetARGBImage,
           NQN_SaveImage,     NQN_LoadImage,   NQN_Load,         NQN_LoadFromMemory, NQN_GetInfo};
    NQNAvailable = true;
}
#endif
