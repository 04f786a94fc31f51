/** @file The input device: keyboard and mouse events turned into per-tick snapshots the game reads. */
#pragma once

#include "graphics/Bitmap32.h"

#include <cstdint>
#include <functional>

/// Key arrays are indexed by Windows virtual-key code; the mouse buttons are codes 1, 2 and 4.
constexpr int InputKeyCount = 262;

/// The main window as the input device sees it; the platform layer implements it.
class tPointerWindow {
public:
    virtual ~tPointerWindow() = default;
    /// The cursor in the window's client coordinates (it may lie outside the client area).
    virtual tPoint CursorClientPos() = 0;
    /// The client area's size; full screen reports the back buffer's 800 x 600.
    virtual tPoint ClientSize() = 0;
    /// Moves the system cursor to a client point.
    virtual void MoveCursorToClient(tPoint p) = 0;
};

class tInputDevice {
public:
    std::uint8_t KeyDown[InputKeyCount] = {};
    std::uint8_t KeyHit[InputKeyCount] = {};
    std::uint8_t AnyKeyHit = 0;
    std::uint8_t Held[InputKeyCount] = {};
    std::uint8_t Pressed[InputKeyCount] = {};
    std::int32_t MouseX = 0, MouseY = 0;
    std::uint8_t MouseMoved = 0;
    std::uint8_t AnyKey = 0;

    /// A key-down event or mouse-button press; auto-repeat of a held key adds no press.
    void KeyPress(int Code);
    void KeyRelease(int Code);
    /// Start of every game tick: takes the snapshots and reads the mouse.
    void Tick();
    /// Moves the mouse to a point in game coordinates.
    void SetMousePosition(int X, int Y);

    /// The window the mouse is read from; none reads as a cursor that stays put.
    void SetWindow(tPointerWindow* Window) { FWindow = Window; }
    tPointerWindow* Window() const { return FWindow; }
    /// Everything back to the start-of-run state (the window stays).
    void Reset();

    /// Called at the end of every Tick with the snapshots taken (the replay recorder listens here).
    std::function<void()> OnTick;

private:
    tPointerWindow* FWindow = nullptr;
};

/// The one input device of the game.
extern tInputDevice* const InputDevice;
