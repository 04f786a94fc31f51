// Every level of the built media package played by the game's own kinds, when there is a package.
#include "core/RandomU.h"
#include "graphics/NQN.h"
#include "graphics/PallixDib32.h"
#include "graphics/PallixFonts32.h"
#include "graphics/PallixImages32.h"
#include "graphics/PallixSprites32.h"
#include "level/CreatureU.h"
#include "level/LevelEntityU.h"
#include "level/LevelU.h"
#include "level/PickupU.h"
#include "level/PlayerU.h"
#include "levelsets/ImageConstructorU.h"
#include "levelsets/RuntimeCreatedResourcesU.h"
#include "package/PackageFiles.h"
#include "shell/GlobalsU.h"
#include "shell/InputU.h"
#include "sound/MusicU.h"
#include "sound/PallixSound.h"
#include "support/GamePackage.h"
#include "support/GameState.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

class PackageLevel : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (const char* bin = std::getenv("TOLVEK_BIN_DIR")) {
            SetExecutableFolder(std::string(bin) + "/");
        }
        if (!BringUpGamePackage()) {
            return;
        }
        LoadLevelSounds();
        Levels = new tLevelSet(100);
        tPackageFileStream stream("Media\\VaskBackGrounds.txt");
        Levels->LoadFromStream(stream);
        Ready = true;
    }
    static void TearDownTestSuite() {
        delete Levels;
        Levels = nullptr;
        if (Ready) {
            TakeDownGamePackage();
        }
        Ready = false;
    }
    void SetUp() override {
        if (!Ready) {
            GTEST_SKIP() << "no media package built";
        }
        FreshGame();
    }
    /// A new game's state with the help popups off.
    static void FreshGame() {
        ResetGameState();
        TurnHelpPopupsOff();
        Progress.Lives = 3;
    }
    void TearDown() override { FreeAllMusic(); }

    /// Plays level index (zero-based) for ticks ticks from a fixed seed, the hero walking right and jumping
    /// now and then, in a new level object; returns one line per 10 ticks of the hero's and every entity's
    /// position.
    static std::string Play(int index, int ticks, bool* started = nullptr) {
        FreshGame();
        FreeAllMusic();
        tLevel level;
        SeedRandom(4242);
        SetLcgSeed(0);
        level.LoadLevel(*Levels->GetLevel(index),
                        "Media/Attributes/LevelAttr-" + std::to_string(index + 1) + ".png");
        level.Reset(true);
        std::ostringstream trace;
        std::vector<std::int16_t> Mix(2 * 221);
        tBitmap32 target(800, 600);
        tXCanvas canvas(&target);
        tCurrentCanvasScope scope(canvas);
        for (int t = 0; t < ticks; ++t) {
            if (t % 300 == 250) {
                InputDevice->KeyPress(39); // right
            }
            if (t % 300 == 0) {
                InputDevice->KeyRelease(39);
            }
            if (t % 97 == 0) {
                InputDevice->KeyPress(32);
                InputDevice->KeyRelease(32);
            }
            InputDevice->Tick();
            level.Update();
            // The mixer's channels run on, so sounds end and free their channels as in the game.
            SoundMixer().RenderAudio(Mix.data(), 221);
            if (t % 3 == 0) {
                UpdateAllMusic(); // the multimedia timer's 16 ms, near enough
                RemoveFinishedMusic();
            }
            if (t % 10 == 0) {
                trace << t << ":";
                for (auto& e : level.Entities) {
                    trace << " " << e->ClassName() << "(" << e->X << "," << e->Y << ")";
                }
                trace << "\n";
            }
            if (t % 100 == 0) {
                level.Draw();
            }
        }
        if (started != nullptr) {
            *started = level.Started;
        }
        return trace.str();
    }

    /// The first line in which two traces differ, both versions; empty when they are equal.
    static std::string FirstDifference(const std::string& a, const std::string& b) {
        std::istringstream sa(a), sb(b);
        std::string la, lb;
        while (true) {
            bool ha = static_cast<bool>(std::getline(sa, la)), hb = static_cast<bool>(std::getline(sb, lb));
            if (!ha && !hb) {
                return "";
            }
            if (!ha || !hb || la != lb) {
                return "first run:  " + la + "\nsecond run: " + lb;
            }
        }
    }

    static inline tLevelSet* Levels = nullptr;
    static inline bool Ready = false;
};

TEST_F(PackageLevel, EveryLevelLoadsWithItsEntitiesHeroAndBalloon) {
    tLevel level;
    for (int i = 0; i < LevelCount; ++i) {
        tImagePropList* description = Levels->GetLevel(i);
        int placeable = 0;
        for (const std::string& line : description->EntityLines) {
            placeable += FindLevelEntityClass("t" + line.substr(0, line.find('=')), true) != nullptr;
        }
        level.LoadLevel(*description, "Media/Attributes/LevelAttr-" + std::to_string(i + 1) + ".png");
        SCOPED_TRACE("level " + std::to_string(i + 1));
        EXPECT_EQ(level.AttributeMap->Width(), 800);
        EXPECT_EQ(level.AttributeMap->Height(), 600);
        EXPECT_EQ(level.LevelType, description->LevelType);
        ASSERT_NE(level.Player, nullptr);
        ASSERT_NE(level.Balloon, nullptr);
        EXPECT_EQ(static_cast<int>(level.Entities.size()), placeable + 2);
        if (level.LevelType == ltBossRound) {
            EXPECT_NE(level.Boss, nullptr);
        }
        EXPECT_EQ(CurrentLevel(), &level);
    }
}

TEST_F(PackageLevel, EveryLevelPlaysAndReplaysExactly) {
    for (int i = 0; i < LevelCount; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        bool started = false;
        std::string first = Play(i, 1500, &started);
        EXPECT_TRUE(started) << "the hero has jumped out of the balloon";
        std::string second = Play(i, 1500);
        EXPECT_EQ(FirstDifference(first, second), "") << "the same seed and input give the same game";
    }
}

} // namespace
