/** @file The back buffer, the display mode switch and the per-frame presentation. */
#pragma once

#include "core/GameError.h"
#include "graphics/Bitmap32.h"

#include <string>

/// The window the display presents into. The platform layer implements it; tests install fakes, so
/// this unit stays free of any platform call.
class tDisplayBackend {
public:
    virtual ~tDisplayBackend() = default;
    /// Full screen: the desktop's own mode with width x height scaled to fit and letterboxed.
    /// Raise EDirectDraw on failure.
    virtual void EnterFullScreen(int width, int height) = 0;
    /// Windowed: caption, a client area of width x height, centred on the screen, not topmost.
    virtual void EnterWindowed(int width, int height) = 0;
    /// Shows width x height pixels ($AARRGGBB, rows top first, no gaps); waitForVBlank asks for the
    /// next frame to wait for the vertical blank.
    virtual void Present(const tColor32* pixels, int width, int height, bool waitForVBlank) = 0;
    /// The display's refresh rate in hertz, 0 when it is not known.
    virtual int RefreshRate() = 0;
};

/// The frame every picture is drawn into and presented from. Its pixel memory is the base's own; the
/// presentation hands it to the display without an intermediate copy of our own.
class tWindowsBitmap32 : public tBitmap32 {
public:
    tWindowsBitmap32() = default;
    tWindowsBitmap32(int width, int height) : tBitmap32(width, height) {}
};

/// A failure of the display; the message is the cause, a carriage return, then the fixed text.
class EDirectDraw : public EGameError {
public:
    EDirectDraw(long code, const std::string& description, const std::string& text)
        : EGameError(description + "\r" + text), Code(code) {}
    long Code;
};

/// Waits for the vertical blank before each presented frame (Ctrl+V toggles it).
extern bool WaitForVBlank;

/// The window presentation goes to before the first mode switch (the loading picture).
void SetPresentationWindow(tDisplayBackend* window);
tDisplayBackend* PresentationWindow();
/// Tears down any full-screen state and builds the requested mode; returns fullScreen.
bool SwitchDisplayMode(tDisplayBackend* window, int width, int height, bool fullScreen);
/// Leaves the full-screen state (the window's mode is changed by the next switch).
void ReleaseDirectDraw();
bool IsFullScreen();
void PresentFrame(const tBitmap32& backBuffer);
/// The same, waiting for the vertical blank or not whatever WaitForVBlank says (the loading frames).
void PresentFrame(const tBitmap32& backBuffer, bool waitForVBlank);
/// The refresh rate while full screen is active, else -1.
int GetMonitorFrequency();
