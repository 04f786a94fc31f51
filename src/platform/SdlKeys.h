/** @file SDL keys and buttons as the game's Windows virtual-key codes: the one translation table. */
#pragma once

#include "shell/Unit1.h"

#include <SDL.h>

/// The virtual-key code for an SDL key, 0 for a key the game has no code for.
int VirtualKeyFromSdl(SDL_Keycode key);
/// Shift, Alt and Ctrl from SDL's modifier state.
tShiftState ShiftStateFromSdl(Uint16 mod);
/// 1 left, 2 right, 4 middle; 0 for other buttons.
int MouseButtonCode(Uint8 button);
