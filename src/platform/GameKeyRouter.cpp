#include "platform/GameKeyRouter.h"

namespace {
bool InRange(int key) {
    return key > 0 && key < 256;
}
} // namespace

bool tGameKeyRouter::Held(int Key) const {
    if (!InRange(Key))
        return false;
    for (const auto& holds : FHolds)
        if (holds[static_cast<std::size_t>(Key)])
            return true;
    return false;
}

void tGameKeyRouter::Press(int Source, int Key, tShiftState Shift, bool Repeat) {
    if (!InRange(Key))
        return;
    auto& count = FHolds[static_cast<std::size_t>(Source)][static_cast<std::size_t>(Key)];
    if (!Repeat && count < 255)
        ++count;
    if (Down) {
        int key = Key;
        Down(key, Shift);
    }
}

void tGameKeyRouter::Release(int Source, int Key) {
    if (!InRange(Key))
        return;
    auto& count = FHolds[static_cast<std::size_t>(Source)][static_cast<std::size_t>(Key)];
    if (count > 0)
        --count;
    // Two keys bound to one game key, or a key and a pad, hold it until the last lets go.
    if (!Held(Key) && Up)
        Up(Key);
}

void tGameKeyRouter::KeyboardDown(int Code, tShiftState Shift, bool Repeat) {
    if (!InRange(Code))
        return;
    auto& as = FPressedAs[static_cast<std::size_t>(Code)];
    if (as >= 0) {
        // Still down: a repeat, or a press whose release never came.
        Press(kKeyboard, as, Shift, true);
        return;
    }
    as = static_cast<std::int16_t>(Shift & ssAlt ? Code : Bindings.Map(Code));
    Press(kKeyboard, as, Shift, Repeat);
}

void tGameKeyRouter::KeyboardUp(int Code) {
    if (!InRange(Code))
        return;
    auto& as = FPressedAs[static_cast<std::size_t>(Code)];
    const int key = as >= 0 ? as : Bindings.Map(Code);
    as = -1;
    Release(kKeyboard, key);
}

void tGameKeyRouter::PadDown(int Key) {
    Press(kPad, Key, 0, false);
}

void tGameKeyRouter::PadUp(int Key) {
    Release(kPad, Key);
}
