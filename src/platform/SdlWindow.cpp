#include "platform/SdlWindow.h"

#include "platform/PictureFit.h"
#include "platform/X11Desktop.h"
#include "shell/GlobalsU.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {
// SDL's own software renderer, or OpenGL rasterised by the processor (Mesa's llvmpipe and the like).
bool DrawsInSoftware(SDL_Renderer* renderer) {
#ifdef __EMSCRIPTEN__
    // The browser paces and shows its canvas itself.
    (void)renderer;
    return false;
#else
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0)
        return false;
    if (info.flags & SDL_RENDERER_SOFTWARE)
        return true;
    if (std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    using tGetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<tGetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(0x1F01) : nullptr; // GL_RENDERER
    if (!name)
        return false;
    const std::string text = reinterpret_cast<const char*>(name);
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader"})
        if (text.find(soft) != std::string::npos)
            return true;
    return false;
#endif
}
} // namespace

std::unique_ptr<tSdlWindow> tSdlWindow::Create(const char* caption, int width, int height,
                                               std::string& error) {
    std::unique_ptr<tSdlWindow> w(new tSdlWindow());
    w->FBufferWidth = width;
    w->FBufferHeight = height;
    // The player may resize or maximise the window; the picture is scaled to it (PictureFit).
    w->FWindow = SDL_CreateWindow(caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_RESIZABLE);
    if (!w->FWindow) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(w->FWindow, width / 4, height / 4);
    // An X server without direct rendering (Xvfb, a machine without a GPU driver) would only
    // rasterise OpenGL on the processor: the window surface is cheaper, and quicker to set up (kept
    // off OpenGL, where SDL would otherwise put it).
    if (!MayRenderOnGpu(w->FWindow) && SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0") &&
        SDL_GetWindowSurface(w->FWindow)) {
        w->FSurfacePresent = true;
    } else {
        w->FRenderer = SDL_CreateRenderer(w->FWindow, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!w->FRenderer)
            w->FRenderer = SDL_CreateRenderer(w->FWindow, -1, SDL_RENDERER_SOFTWARE);
        if (!w->FRenderer) {
            error = SDL_GetError();
            return nullptr;
        }
    }
    if (w->FRenderer && DrawsInSoftware(w->FRenderer)) {
        SDL_DestroyRenderer(w->FRenderer);
        w->FRenderer = nullptr;
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        w->FSurfacePresent = SDL_GetWindowSurface(w->FWindow) != nullptr;
        if (!w->FSurfacePresent && !(w->FRenderer = SDL_CreateRenderer(w->FWindow, -1, 0))) {
            error = SDL_GetError();
            return nullptr;
        }
    }
    if (!w->FSurfacePresent)
        w->EnsureTexture(width, height);
    if (!w->FSurfacePresent && !w->FTexture) {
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
    FTextureSharp = -1;
    FTextureWidth = FTexture ? width : 0;
    FTextureHeight = FTexture ? height : 0;
}

void tSdlWindow::EnterFullScreen(int width, int height) {
    FBufferWidth = width;
    FBufferHeight = height;
    if (SDL_SetWindowFullscreen(FWindow, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        throw EDirectDraw(-1, SDL_GetError(), "SetDisplayMode failed");
    CoverDisplayWithoutWindowManager(FWindow);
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
    FFullScreen = false;
}

void tSdlWindow::PresentToSurface(const tColor32* pixels, int width, int height, bool waitForVBlank) {
    SDL_Surface* target = SDL_GetWindowSurface(FWindow); // a new one after a resize
    if (!target)
        return;
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<tColor32*>(pixels), width, height, 32,
                                                             width * static_cast<int>(sizeof(tColor32)),
                                                             SDL_PIXELFORMAT_ARGB8888);
    if (!source)
        return;
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    const tPictureRect r = PictureRect();
    SDL_Rect dst{r.X, r.Y, r.W, r.H};
    if (r.X == 0 && r.Y == 0 && r.W == width && r.H == height && target->w == width && target->h == height) {
        SDL_BlitSurface(source, nullptr, target, &dst);
    } else {
        SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
        SDL_BlitScaled(source, nullptr, target, &dst);
    }
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurface(FWindow);
    if (!waitForVBlank) {
        FNextFrame = 0;
        return;
    }
    // The vertical blank of a display at its refresh rate: one picture a frame, the rest asleep.
    const std::uint64_t frequency = SDL_GetPerformanceFrequency();
    const int rate = RefreshRate() > 0 ? RefreshRate() : 60;
    const std::uint64_t frame = frequency / static_cast<std::uint64_t>(rate);
    std::uint64_t now = SDL_GetPerformanceCounter();
    if (FNextFrame == 0 || now > FNextFrame + frame)
        FNextFrame = now + frame; // a late frame starts a new beat
    else
        FNextFrame += frame;
    while (now < FNextFrame) {
        const std::uint64_t ms = (FNextFrame - now) * 1000 / frequency;
        SDL_Delay(ms > 1 ? static_cast<Uint32>(ms - 1) : 0);
        if (ms <= 1)
            break;
        now = SDL_GetPerformanceCounter();
    }
}

void tSdlWindow::Present(const tColor32* pixels, int width, int height, bool waitForVBlank) {
    if (FSurfacePresent) {
        PresentToSurface(pixels, width, height, waitForVBlank);
        return;
    }
    if (waitForVBlank != FVSync) {
        SDL_RenderSetVSync(FRenderer, waitForVBlank ? 1 : 0);
        FVSync = waitForVBlank;
    }
    EnsureTexture(width, height);
    if (!FTexture)
        return;
    SDL_UpdateTexture(FTexture, nullptr, pixels, width * static_cast<int>(sizeof(tColor32)));
    // Sharp pixels in whole-number steps when the player chose them for full screen, else smooth.
    const bool sharp = FFullScreen && Video.IntegerScaling;
    if (static_cast<int>(sharp) != FTextureSharp) {
        SDL_SetTextureScaleMode(FTexture, sharp ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        FTextureSharp = sharp;
    }
    SDL_SetRenderDrawColor(FRenderer, 0, 0, 0, 255);
    SDL_RenderClear(FRenderer);
    // The rectangle is worked out in window pixels, where the mouse is; the renderer's output may
    // have more of them (a high-density display).
    int winW = 0, winH = 0, outW = 0, outH = 0;
    SDL_GetWindowSize(FWindow, &winW, &winH);
    SDL_GetRendererOutputSize(FRenderer, &outW, &outH);
    const tPictureRect r = PictureRect();
    SDL_Rect dst{r.X, r.Y, r.W, r.H};
    if (winW > 0 && winH > 0 && (outW != winW || outH != winH)) {
        dst = {r.X * outW / winW, r.Y * outH / winH, r.W * outW / winW, r.H * outH / winH};
    }
    SDL_RenderCopy(FRenderer, FTexture, nullptr, &dst);
    SDL_RenderPresent(FRenderer);
}

int tSdlWindow::RefreshRate() {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(FWindow);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0)
        return 0;
    return mode.refresh_rate;
}

tPictureRect tSdlWindow::PictureRect() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(FWindow, &w, &h);
    return FitPicture(w, h, FBufferWidth, FBufferHeight, FFullScreen && Video.IntegerScaling);
}

tPoint tSdlWindow::WindowToBuffer(int x, int y) const {
    return WindowToPicture(PictureRect(), FBufferWidth, FBufferHeight, x, y);
}

tPoint tSdlWindow::BufferToWindow(int x, int y) const {
    return PictureToWindow(PictureRect(), FBufferWidth, FBufferHeight, x, y);
}

void tSdlWindow::HandleEvent(const SDL_Event& e) {
    FPointer->HandleEvent(e);
}

tSdlWindow::tPlace tSdlWindow::Place() const {
    tPlace place;
    SDL_GetWindowPosition(FWindow, &place.X, &place.Y);
    place.Picture = PictureRect();
    return place;
}

tPoint tSdlWindow::CursorClientPos() {
    const tPlace place = Place();
    if (FHaveCursor && !(place == FCursorPlace)) {
        // The window has moved or changed its size (full screen and back) under a cursor that stayed
        // where it was on the screen: the game finds its pointer where it left it, and the switch is
        // not taken for a movement of the mouse.
        FPointer->Forget();
        MoveCursorToClient(FCursor);
        return FCursor;
    }
    const SDL_Point p = FPointer->Read();
    FCursor = WindowToBuffer(p.x, p.y);
    FCursorPlace = place;
    FHaveCursor = true;
    return FCursor;
}

tPoint tSdlWindow::ClientSize() {
    return {FBufferWidth, FBufferHeight};
}

void tSdlWindow::MoveCursorToClient(tPoint p) {
    FCursor = p;
    FCursorPlace = Place();
    FHaveCursor = true;
    const tPoint w = BufferToWindow(p.X, p.Y);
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
