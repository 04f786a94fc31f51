#include "platform/SdlWindow.h"

#include "platform/X11Desktop.h"

#include <algorithm>
#include <cmath>

std::unique_ptr<tSdlWindow> tSdlWindow::Create(const char* caption, int width, int height,
                                               std::string& error) {
    std::unique_ptr<tSdlWindow> w(new tSdlWindow());
    w->FBufferWidth = width;
    w->FBufferHeight = height;
    w->FWindow = SDL_CreateWindow(caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    if (!w->FWindow) {
        error = SDL_GetError();
        return nullptr;
    }
    // Smooth scaling for the letterboxed full screen, whose factor is rarely a whole number.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    w->FRenderer = SDL_CreateRenderer(w->FWindow, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!w->FRenderer)
        w->FRenderer = SDL_CreateRenderer(w->FWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!w->FRenderer) {
        error = SDL_GetError();
        return nullptr;
    }
    w->EnsureTexture(width, height);
    if (!w->FTexture) {
        error = SDL_GetError();
        return nullptr;
    }
    w->FPointer =
        std::make_unique<tSdlPointer>(w->FWindow, tSdlPointer::TrackingFor(SDL_GetCurrentVideoDriver()));
    // The game draws its own pointer.
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StopTextInput();
    return w;
}

tSdlWindow::~tSdlWindow() {
    FPointer.reset(); // frees the cursor
    if (FTexture)
        SDL_DestroyTexture(FTexture);
    if (FRenderer)
        SDL_DestroyRenderer(FRenderer);
    if (FWindow)
        SDL_DestroyWindow(FWindow);
}

void tSdlWindow::EnsureTexture(int width, int height) {
    if (FTexture && width == FTextureWidth && height == FTextureHeight)
        return;
    if (FTexture)
        SDL_DestroyTexture(FTexture);
    FTexture =
        SDL_CreateTexture(FRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (FTexture)
        SDL_SetTextureBlendMode(FTexture, SDL_BLENDMODE_NONE);
    FTextureWidth = FTexture ? width : 0;
    FTextureHeight = FTexture ? height : 0;
}

void tSdlWindow::EnterFullScreen(int width, int height) {
    FBufferWidth = width;
    FBufferHeight = height;
    if (SDL_SetWindowFullscreen(FWindow, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        throw EDirectDraw(-1, SDL_GetError(), "SetDisplayMode failed");
    CoverDisplayWithoutWindowManager(FWindow);
    SDL_RenderSetLogicalSize(FRenderer, width, height);
    FFullScreen = true;
}

void tSdlWindow::EnterWindowed(int width, int height) {
    FBufferWidth = width;
    FBufferHeight = height;
    SDL_SetWindowFullscreen(FWindow, 0);
    SDL_RestoreWindow(FWindow);
    SDL_SetWindowBordered(FWindow, SDL_TRUE);
    SDL_SetWindowSize(FWindow, width, height);
    SDL_SetWindowPosition(FWindow, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    // Windowed, the picture is stretched over the client area, as the mouse mapping assumes.
    SDL_RenderSetLogicalSize(FRenderer, 0, 0);
    FFullScreen = false;
}

void tSdlWindow::Present(const tColor32* pixels, int width, int height, bool waitForVBlank) {
    if (waitForVBlank != FVSync) {
        SDL_RenderSetVSync(FRenderer, waitForVBlank ? 1 : 0);
        FVSync = waitForVBlank;
    }
    EnsureTexture(width, height);
    if (!FTexture)
        return;
    SDL_UpdateTexture(FTexture, nullptr, pixels, width * static_cast<int>(sizeof(tColor32)));
    SDL_SetRenderDrawColor(FRenderer, 0, 0, 0, 255);
    SDL_RenderClear(FRenderer);
    SDL_RenderCopy(FRenderer, FTexture, nullptr, nullptr);
    SDL_RenderPresent(FRenderer);
}

int tSdlWindow::RefreshRate() {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(FWindow);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0)
        return 0;
    return mode.refresh_rate;
}

namespace {
struct tLetterbox {
    double Scale, OffsetX, OffsetY;
};

// Where the back buffer lands in a window of winW x winH: scaled to fit, centred.
tLetterbox Letterbox(int winW, int winH, int bufW, int bufH) {
    if (winW <= 0 || winH <= 0 || bufW <= 0 || bufH <= 0)
        return {1.0, 0.0, 0.0};
    const double scale = std::min(static_cast<double>(winW) / bufW, static_cast<double>(winH) / bufH);
    return {scale, (winW - bufW * scale) / 2.0, (winH - bufH * scale) / 2.0};
}
} // namespace

tPoint tSdlWindow::WindowToBuffer(int x, int y) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(FWindow, &w, &h);
    const tLetterbox box = Letterbox(w, h, FBufferWidth, FBufferHeight);
    // The buffer pixel under the window pixel's centre.
    return {static_cast<int>(std::floor((x + 0.5 - box.OffsetX) / box.Scale)),
            static_cast<int>(std::floor((y + 0.5 - box.OffsetY) / box.Scale))};
}

tPoint tSdlWindow::BufferToWindow(int x, int y) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(FWindow, &w, &h);
    const tLetterbox box = Letterbox(w, h, FBufferWidth, FBufferHeight);
    // The centre of the buffer pixel, so that the way back lands on the same pixel.
    return {static_cast<int>(std::floor(box.OffsetX + (x + 0.5) * box.Scale)),
            static_cast<int>(std::floor(box.OffsetY + (y + 0.5) * box.Scale))};
}

void tSdlWindow::HandleEvent(const SDL_Event& e) {
    FPointer->HandleEvent(e);
}

tPoint tSdlWindow::CursorClientPos() {
    const SDL_Point p = FPointer->Position();
    return FFullScreen ? WindowToBuffer(p.x, p.y) : tPoint{p.x, p.y};
}

tPoint tSdlWindow::ClientSize() {
    if (FFullScreen)
        return {FBufferWidth, FBufferHeight};
    int w = 0, h = 0;
    SDL_GetWindowSize(FWindow, &w, &h);
    return {w, h};
}

void tSdlWindow::MoveCursorToClient(tPoint p) {
    const tPoint w = FFullScreen ? BufferToWindow(p.X, p.Y) : p;
    FPointer->MoveTo({w.X, w.Y});
}

bool tSdlWindow::IsMinimised() {
    return (SDL_GetWindowFlags(FWindow) & SDL_WINDOW_MINIMIZED) != 0;
}

bool tSdlWindow::IsApplicationActive() {
    return (SDL_GetWindowFlags(FWindow) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void tSdlWindow::ConfineCursor(bool toClientArea) {
    FPointer->Confine(toClientArea);
}

std::uint32_t tSdlWindow::MultimediaTime() {
    return SDL_GetTicks();
}

std::int64_t tSdlWindow::PerformanceCounter() {
    return static_cast<std::int64_t>(SDL_GetPerformanceCounter());
}
