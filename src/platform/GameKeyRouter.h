/** @file Where the game's key events come from: the keyboard, through the player's bindings, and the
 *  game controllers, merged so that a game key stays down while any of them holds it. */
#pragma once

#include "platform/KeyBindings.h"
#include "shell/Unit1.h"

#include <array>
#include <cstdint>
#include <functional>

class tGameKeyRouter {
public:
    /// The player's Keys.txt.
    tKeyBindings Bindings;
    /// Where the merged events go (the main form's key handlers).
    std::function<void(int, tShiftState)> Down;
    std::function<void(int)> Up;

    /// A keyboard key went down (Code: its own virtual-key code). Auto-repeat is passed on, as the
    /// window's own keys act on every key-down. With Alt held the key is not bound, so the window's
    /// Alt keys stay where they are; a key goes up as the game key it went down as.
    void KeyboardDown(int Code, tShiftState Shift, bool Repeat);
    void KeyboardUp(int Code);
    /// A controller started or stopped holding a game key.
    void PadDown(int Key);
    void PadUp(int Key);

    /// A game key is held by some source.
    bool Held(int Key) const;
    /// Forgets every hold without passing anything on.
    void Reset() {
        FHolds = {};
        FPressedAs = MakeUp();
    }

private:
    enum { kKeyboard, kPad, kSources };
    void Press(int Source, int Key, tShiftState Shift, bool Repeat);
    void Release(int Source, int Key);

    std::array<std::array<std::uint8_t, 256>, kSources> FHolds{};
    /// The game key each keyboard key went down as; -1 while it is up.
    std::array<std::int16_t, 256> FPressedAs = MakeUp();
    static std::array<std::int16_t, 256> MakeUp() {
        std::array<std::int16_t, 256> a{};
        a.fill(-1);
        return a;
    }
};
