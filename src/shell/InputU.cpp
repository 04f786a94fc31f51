#include "shell/InputU.h"

#include "graphics/PallixDirectDraw32.h"

#include <cstring>

namespace {
tInputDevice TheInputDevice;

bool ValidCode(int Code) {
    return Code >= 0 && Code < InputKeyCount;
}
} // namespace

tInputDevice* const InputDevice = &TheInputDevice;

void tInputDevice::KeyPress(int Code) {
    if (!ValidCode(Code) || KeyDown[Code])
        return;
    KeyDown[Code] = 1;
    KeyHit[Code] = 1;
    AnyKeyHit = 1;
}

void tInputDevice::KeyRelease(int Code) {
    if (ValidCode(Code))
        KeyDown[Code] = 0;
}

void tInputDevice::Tick() {
    std::memcpy(Held, KeyDown, sizeof Held);
    std::memcpy(Pressed, KeyHit, sizeof Pressed);
    AnyKey = AnyKeyHit;
    AnyKeyHit = 0;
    std::memset(KeyHit, 0, sizeof KeyHit);
    if (!FWindow) {
        MouseMoved = 0;
        if (OnTick)
            OnTick();
        return;
    }
    tPoint p = FWindow->CursorClientPos();
    if (!IsFullScreen()) {
        const tPoint client = FWindow->ClientSize();
        if (client.X > 0 && client.Y > 0) {
            p.X = static_cast<int>(static_cast<std::int64_t>(p.X) * 800 / client.X);
            p.Y = static_cast<int>(static_cast<std::int64_t>(p.Y) * 600 / client.Y);
        }
    }
    MouseMoved = (p.X != MouseX || p.Y != MouseY) ? 1 : 0;
    MouseX = p.X;
    MouseY = p.Y;
    if (OnTick)
        OnTick();
}

void tInputDevice::SetMousePosition(int X, int Y) {
    MouseX = X;
    MouseY = Y;
    if (!FWindow)
        return;
    const tPoint client = FWindow->ClientSize();
    FWindow->MoveCursorToClient({static_cast<int>(static_cast<std::int64_t>(X) * client.X / 800),
                                 static_cast<int>(static_cast<std::int64_t>(Y) * client.Y / 600)});
}

void tInputDevice::Reset() {
    tPointerWindow* w = FWindow;
    std::function<void()> onTick = std::move(OnTick);
    *this = tInputDevice();
    FWindow = w;
    OnTick = std::move(onTick);
}
