/** @file The game's one window on SDL: presentation, display modes, the cursor, focus and the clock. */
#pragma once

#include "graphics/PallixDirectDraw32.h"
#include "platform/PictureFit.h"
#include "platform/SdlPointer.h"
#include "shell/InputU.h"
#include "shell/Unit1.h"

#include <SDL.h>

#include <memory>
#include <string>

class tSdlWindow : public tDisplayBackend, public tPointerWindow, public tFormWindow {
public:
    /// Opens a window with a renderer and the back buffer's texture; null and error set on failure.
    /// SDL's video subsystem must be initialised.
    static std::unique_ptr<tSdlWindow> Create(const char* caption, int width, int height, std::string& error);
    ~tSdlWindow() override;
    tSdlWindow(const tSdlWindow&) = delete;
    tSdlWindow& operator=(const tSdlWindow&) = delete;

    // tDisplayBackend
    void EnterFullScreen(int width, int height) override;
    void EnterWindowed(int width, int height) override;
    void Present(const tColor32* pixels, int width, int height, bool waitForVBlank) override;
    int RefreshRate() override;

    // tPointerWindow: client coordinates are those of the back buffer as the window shows it, scaled
    // and letterboxed to the window's size (at 800 x 600 windowed, the window's own).
    tPoint CursorClientPos() override;
    tPoint ClientSize() override;
    void MoveCursorToClient(tPoint p) override;

    // tFormWindow
    bool IsMinimised() override;
    bool IsApplicationActive() override;
    void ConfineCursor(bool toClientArea) override;
    void CloseWindow() override { FCloseRequested = true; }
    tDisplayBackend* Display() override { return this; }
    std::uint32_t MultimediaTime() override;
    std::int64_t PerformanceCounter() override;

    /// The window's own events (the mouse, the focus); every event may be given.
    void HandleEvent(const SDL_Event& e);
    tSdlPointer& Pointer() { return *FPointer; }
    /// Another way of finding the cursor than the one chosen for the video driver (tests).
    void SetPointerTracking(tSdlPointer::tTracking tracking) {
        FPointer = std::make_unique<tSdlPointer>(FWindow, tracking);
    }

    bool CloseRequested() const { return FCloseRequested; }
    bool FullScreenShown() const { return FFullScreen; }
    SDL_Window* Handle() const { return FWindow; }
    /// Window pixels to back-buffer pixels (the letterboxed picture); may lie outside.
    tPoint WindowToBuffer(int x, int y) const;
    tPoint BufferToWindow(int x, int y) const;
    /// Where the picture is shown in the window now.
    tPictureRect PictureRect() const;

private:
    /// Where the window is and where it shows the picture: what turns window pixels into the
    /// back buffer's.
    struct tPlace {
        int X = 0, Y = 0;
        tPictureRect Picture{};
        bool operator==(const tPlace& o) const {
            return X == o.X && Y == o.Y && Picture.X == o.Picture.X && Picture.Y == o.Picture.Y &&
                   Picture.W == o.Picture.W && Picture.H == o.Picture.H;
        }
    };
    tPlace Place() const;

    tSdlWindow() = default;
    void EnsureTexture(int width, int height);
    void PresentToSurface(const tColor32* pixels, int width, int height, bool waitForVBlank);

    SDL_Window* FWindow = nullptr;
    SDL_Renderer* FRenderer = nullptr;
    SDL_Texture* FTexture = nullptr;
    std::unique_ptr<tSdlPointer> FPointer;
    int FTextureWidth = 0, FTextureHeight = 0;
    int FTextureSharp = -1; // the texture's scale mode: unknown, smooth (0) or sharp (1)
    int FBufferWidth = 800, FBufferHeight = 600;
    bool FFullScreen = false;
    bool FVSync = true;
    /// OpenGL drawn by the processor (no GPU, as under Xvfb) costs more than it saves: the picture
    /// goes to the window surface instead, and the wait for the vertical blank is a sleep.
    bool FSurfacePresent = false;
    std::uint64_t FNextFrame = 0; // performance counter
    bool FCloseRequested = false;
    // Where the game last found or put the cursor, in back-buffer pixels, and the place it was then.
    tPoint FCursor{0, 0};
    tPlace FCursorPlace{};
    bool FHaveCursor = false;
};
