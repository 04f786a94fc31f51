#include "game/GameStartUp.h"

#include "game/GameU.h"
#include "graphics/PallixImages32.h"
#include "graphics/PallixSprites32.h"
#include "package/PackageFiles.h"
#include "sound/MusicU.h"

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
