/** @file Game controllers through SDL's game-controller API, plugged in or out at any moment, turned
 *  into the game's keys: the left stick and the d-pad are the arrow keys, A and B are Space (jump,
 *  and choose in menus and popups, which take Space as they take Enter), Start is P (pause) and
 *  Back is Esc. */
#pragma once

#include "platform/GameKeyRouter.h"

#include <SDL.h>

#include <bitset>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>

/// The game keys a controller holds, by virtual-key code.
using tPadKeys = std::bitset<256>;

class tSdlGamepads {
public:
    tSdlGamepads() = default;
    ~tSdlGamepads();
    tSdlGamepads(const tSdlGamepads&) = delete;
    tSdlGamepads& operator=(const tSdlGamepads&) = delete;

    /// Adds the mappings of a gamecontrollerdb.txt when the file exists; a file SDL cannot read is
    /// reported on log. SDL's game-controller subsystem must be up.
    static void LoadMappings(const std::string& Path, std::ostream& Log);

    /// Handles the controller events (a pad added, removed or remapped, a button or an axis); false
    /// for every other event. Changes of the keys held go to Keys.
    bool HandleEvent(const SDL_Event& e, tGameKeyRouter& Keys);
    /// Called when a controller that was open goes away (after its keys were let go).
    std::function<void()> OnUnplugged;

    /// The open controllers.
    int Count() const { return static_cast<int>(FPads.size()); }
    /// The keys one controller holds now; Before (its previous keys) keeps a stick that is on its
    /// way back held until it is near the middle.
    static tPadKeys KeysOf(SDL_GameController* Pad, const tPadKeys& Before);
    /// Closes every controller, letting go of their keys.
    void CloseAll(tGameKeyRouter& Keys);

private:
    struct tPad {
        SDL_GameController* Controller = nullptr;
        tPadKeys Held;
    };
    void Open(int DeviceIndex);
    /// Reads every pad again and passes on what changed in the keys they hold together.
    void Update(tGameKeyRouter& Keys);

    std::map<SDL_JoystickID, tPad> FPads;
    tPadKeys FHeld;
};

/// What a controller pulled out does to the game in State: in a level (2) or the coin game (3) it
/// pauses it as a press of P would; anywhere else (menus, or the pause screen, which any key would
/// leave) nothing happens.
void PauseForLostPad(int State, const tGameKeyRouter& Keys);
