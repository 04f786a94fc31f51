/** @file A new game's state for a test: the game-wide variables and the input device as at start-up. */
#pragma once

#include "shell/GlobalsU.h"
#include "shell/InputU.h"

#include <algorithm>
#include <iterator>

/// The game-wide variables as at start-up, and the input device with no key held and no window.
inline void ResetGameState() {
    ResetGlobals();
    InputDevice->Reset();
    InputDevice->SetWindow(nullptr);
}

/// A test that plays a level without stopping for the help popups of its round or of the letters.
inline void TurnHelpPopupsOff() {
    std::fill(std::begin(Help.ShowRoundHelp), std::end(Help.ShowRoundHelp), false);
    Help.ShowLetterHelp = false;
}
