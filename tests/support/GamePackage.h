/** @file The built media package brought up as the game brings it up at start-up, for tests that
 *  run the whole game on it. */
#pragma once

#include "game/GameStartUp.h"
#include "graphics/NQN.h"
#include "graphics/PallixFonts32.h"
#include "graphics/PallixImages32.h"
#include "graphics/PallixSprites32.h"
#include "level/CreatureU.h"
#include "level/LevelU.h"
#include "level/PickupU.h"
#include "level/PlayerU.h"
#include "levelsets/RuntimeCreatedResourcesU.h"
#include "package/PackageFiles.h"
#include "resources/PallixResources.h"
#include "sound/MusicU.h"
#include "sound/PallixSound.h"
#include "support/TestPackage.h"

/// Mounts TOLVEK_TEST_PACKAGE, registers every resource and entity class, starts the sound system (on
/// the silent output unless a back end is given), loads every definition and builds the run-time
/// resources. False when there is no package.
inline bool BringUpGamePackage(tAudioBackend* audio = nullptr) {
    if (!MountTestPackage())
        return false;
    InitialiseUnits();
    SetAudioBackend(audio);
    StartSound();
    LoadAllResourceDefinitions();
    MakeRuntimeResources([](int) {});
    return true;
}

/// Undoes BringUpGamePackage.
inline void TakeDownGamePackage() {
    FreeAllMusic();
    StopSound();
    TakeDownTestPackage();
}
