#include "graphics/PallixDirectDraw32.h"

bool WaitForVBlank = true;

namespace {
// Full screen is the desktop mode scaled, standing in for an exclusive mode: "active" between the
// switch into it and its release, as an exclusive display object would be.
bool DirectDrawActive = false;
bool ExclusiveRequested = false;
bool FullScreenActive = false;
tDisplayBackend* Window = nullptr;
} // namespace

void SetPresentationWindow(tDisplayBackend* window) {
    Window = window;
}
tDisplayBackend* PresentationWindow() {
    return Window;
}

void ReleaseDirectDraw() {
    DirectDrawActive = false;
}

bool SwitchDisplayMode(tDisplayBackend* window, int width, int height, bool fullScreen) {
    ReleaseDirectDraw();
    Window = window;
    if (fullScreen) {
        ExclusiveRequested = true;
        if (Window)
            Window->EnterFullScreen(width, height);
        DirectDrawActive = true;
    } else if (Window) {
        Window->EnterWindowed(width, height);
    }
    FullScreenActive = fullScreen;
    return fullScreen;
}

bool IsFullScreen() {
    return FullScreenActive;
}

void PresentFrame(const tBitmap32& backBuffer) {
    PresentFrame(backBuffer, WaitForVBlank);
}

void PresentFrame(const tBitmap32& backBuffer, bool waitForVBlank) {
    if (!Window || backBuffer.Empty())
        return;
    if (!ExclusiveRequested || !DirectDrawActive) {
        Window->Present(backBuffer.Bits(), backBuffer.Width(), backBuffer.Height(), waitForVBlank);
        return;
    }
    if (FullScreenActive)
        Window->Present(backBuffer.Bits(), backBuffer.Width(), backBuffer.Height(), waitForVBlank);
    // A released full screen that has not been switched again shows nothing.
}

int GetMonitorFrequency() {
    if (!DirectDrawActive || !Window)
        return -1;
    return Window->RefreshRate();
}
