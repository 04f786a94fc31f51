#include "game/GameStartUp.h"

#include "game/GameU.h"
#include "graphics/NQN.h"
#include "graphics/PallixFonts32.h"
#include "graphics/PallixImages32.h"
#include "graphics/PallixSprites32.h"
#include "level/CreatureU.h"
#include "level/LevelU.h"
#include "level/PickupU.h"
#include "level/PlayerU.h"
#include "package/PackageFiles.h"
#include "sound/MusicU.h"
#include "sound/PallixSound.h"

void InitialiseUnits() {
    InitNQN();
    InitPallixImages32();
    InitPallixSprites32();
    RegisterSoundResourceClasses();
    InitPallixFonts32();
    // The input device and the random seed come up with their units.
    InitLevelU();
    InitPlayerU();
    InitCreatureU();
    InitPickupU();
}

void SetSharedStartUpHooks(tStartUpHooks& hooks) {
    hooks.LoadLoadingPicture = [](tBitmap32& b) {
        tPackageFileStream stream("Media/UI/Loading.jpg");
        LoadFromJPEGStream(b, stream);
        return true;
    };
    hooks.LoadLoadingBar = [](tBitmap32& b) {
        tPackageFileStream stream("Media/UI/loading-bar-gold.nqn");
        LoadFromNQNStream(b, stream);
        return true;
    };
    hooks.StartTitleMusic = [] { StartMusic(TitleMusicFile, TitleMusicLoops, 1); };
    hooks.FindAnimation = [](const std::string& name) { FindAnimation(name); };
}
