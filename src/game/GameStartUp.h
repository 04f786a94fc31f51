/** @file The loading stages' work that is the same wherever the game is brought up (the game's own
 *  main and the headless game of the replay tools): one place, so the two never drift apart. */
#pragma once

#include "shell/Unit1.h"

/// The units' initialisation, in the order the game needs them: the NQN codec, the media units'
/// resource classes (images, sprites, sounds, fonts), the level entity kinds by class name. The
/// package search folders (SetExecutableFolder) come first, for the codec beside the program.
void InitialiseUnits();

/// Sets the hooks for the loading picture and bar, the title music and the preloaded animations.
void SetSharedStartUpHooks(tStartUpHooks& hooks);
