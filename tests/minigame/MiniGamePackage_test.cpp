// The bonus game against the built media package: every name it looks up is there, and a game starts,
// runs and draws with the real pictures.
#include "minigame/MiniGameU.h"

#include "core/RandomU.h"
#include "graphics/PallixDib32.h"
#include "graphics/PallixFonts32.h"
#include "graphics/PallixImages32.h"
#include "graphics/PallixSprites32.h"
#include "package/PackageFiles.h"
#include "shell/GlobalsU.h"
#include "shell/InputU.h"
#include "sound/PallixSound.h"
#include "support/GameState.h"
#include "support/TestPackage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

class MiniGamePackage : public ::testing::Test {
protected:
    void SetUp() override {
        if (TestPackagePath().empty())
            GTEST_SKIP() << "no media package built";
        ResetGameState();
        MountTestPackage();
        InitPallixImages32();
        InitPallixSprites32();
        InitPallixFonts32();
        SetAudioBackend(nullptr); // the silent output
        StartSound();
        LoadAllResourceDefinitions();
    }
    void TearDown() override {
        StopSound();
        TakeDownTestPackage();
    }
};

TEST_F(MiniGamePackage, LoadsStartsPlaysAndDraws) {
    tMiniGame game;
    ASSERT_NO_THROW(game.Load());
    EXPECT_EQ(game.Backdrop->Width(), 800);
    EXPECT_EQ(game.Backdrop->Height(), 600);
    tBitmap32 screen(800, 600);
    tXCanvas canvas(&screen);
    tCurrentCanvasScope scope(canvas);
    SeedRandom(5);
    game.Start();
    for (int tick = 0; tick < 2000; ++tick) {
        InputDevice->Tick();
        game.Update();
    }
    EXPECT_GT(game.Coins + game.Misses, 0);
    ASSERT_NO_THROW(game.Draw());
    EXPECT_EQ(screen.Pixel(0, 0) >> 24, 0xFFu);
}

} // namespace
