// The creatures of the game's own thirty levels, from the built media package: each level is played for
// a while with the hero left standing where he lands, and the creatures must keep to their floors and
// do their work.
#include "graphics/NQN.h"
#include "graphics/PallixFonts32.h"
#include "graphics/PallixImages32.h"
#include "graphics/PallixSprites32.h"
#include "level/CreatureU.h"
#include "level/LevelU.h"
#include "level/PickupU.h"
#include "level/PlayerU.h"
#include "levelsets/ImageConstructorU.h"
#include "levelsets/RuntimeCreatedResourcesU.h"
#include "package/PackageFiles.h"
#include "physics/RandomU.h"
#include "shell/GlobalsU.h"
#include "shell/InputU.h"
#include "sound/MusicU.h"
#include "sound/PallixSound.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

class CreaturesInLevels : public ::testing::Test {
protected:
    static inline bool Ready = false;
    static inline std::unique_ptr<tLevelSet> Levels;

    static void SetUpTestSuite() {
        const char* package = std::getenv("TOLVEK_TEST_PACKAGE");
        if (package == nullptr || !std::filesystem::exists(package)) {
            return;
        }
        MountPackage(package);
        InitNQN();
        InitPallixImages32();
        InitPallixSprites32();
        InitPallixFonts32();
        RegisterSoundResourceClasses();
        LoadAllResourceDefinitions();
        MakeRuntimeResources(nullptr);
        StartSound();
        InitLevelU();
        InitPlayerU();
        InitCreatureU();
        InitPickupU();
        LoadLevelSounds();
        Levels = std::make_unique<tLevelSet>(LevelCount);
        tPackageFileStream stream("Media\\VaskBackGrounds.txt");
        Levels->LoadFromStream(stream);
        Ready = true;
    }

    static void TearDownTestSuite() {
        Levels.reset();
        FreeAllMusic();
        StopSound();
        FreeAllResources();
        UnmountAllPackages();
    }

    void SetUp() override {
        if (!Ready) {
            GTEST_SKIP() << "no media package built";
        }
    }
};

struct tTrack {
    std::string Kind;
    float StartX = 0, StartY = 0;
    float LowestY = 0;
    int TicksOnFloor = 0, Ticks = 0;
};

TEST_F(CreaturesInLevels, WalkersKeepToTheirFloorsAndTheBruteThrows) {
    int walkersSeen = 0, brutesSeen = 0;
    for (int index = 0; index < LevelCount; ++index) {
        SCOPED_TRACE(testing::Message() << "level " << index + 1);
        ResetGlobals();
        Lives = 3;
        std::fill(std::begin(ShowRoundHelp), std::end(ShowRoundHelp), false);
        ShowLetterHelp = false;
        LettersCollected = AllLetters;
        InputDevice->Reset();
        SeedRandom(index + 1);
        auto level = std::make_unique<tLevel>();
        level->LoadLevel(*Levels->GetLevel(index),
                         "Media/Attributes/LevelAttr-" + std::to_string(index + 1) + ".png");
        level->Reset(true);

        std::map<const tLevelEntity*, tTrack> tracks;
        for (auto& e : level->Entities) {
            if (dynamic_cast<tFricket*>(e.get()) != nullptr || dynamic_cast<tChick*>(e.get()) != nullptr) {
                tracks[e.get()] = {e->ClassName(), e->X, e->Y, e->Y};
            }
        }
        tBrute* brute = level->Boss;
        int attacks = 0;
        std::uint8_t lastState = 0;
        for (int tick = 0; tick < 3000; ++tick) {
            InputDevice->Tick();
            level->Update();
            for (auto& e : level->Entities) {
                auto found = tracks.find(e.get());
                if (found == tracks.end()) {
                    continue;
                }
                tTrack& t = found->second;
                t.LowestY = std::max(t.LowestY, e->Y);
                t.Ticks += 1;
                t.TicksOnFloor += e->OnFloor ? 1 : 0;
            }
            if (brute != nullptr) {
                if (brute->State != lastState &&
                    (brute->State == tBrute::bsAttackLeft || brute->State == tBrute::bsAttackRight)) {
                    ++attacks;
                }
                lastState = brute->State;
            }
            if (level->Player->IsEnded()) {
                break;
            }
        }
        for (auto& [entity, t] : tracks) {
            SCOPED_TRACE(testing::Message() << t.Kind << " from " << t.StartX << "," << t.StartY);
            ++walkersSeen;
            // Nothing sinks through its floor or falls out of the level.
            EXPECT_LT(t.LowestY, 600);
            if (t.Kind != "tNinja") { // ninjas leap about, down from ledges too
                EXPECT_LE(t.LowestY, t.StartY + 100);
                EXPECT_GT(t.TicksOnFloor, t.Ticks / 2);
            }
        }
        if (brute != nullptr && level->FruitRequired > 0) {
            ++brutesSeen;
            EXPECT_GT(attacks, 0);
            EXPECT_TRUE(brute->OnFloor);
        }
        level->Entities.clear();
        level.reset();
        FreeAllMusic();
    }
    EXPECT_GT(walkersSeen, 0);
    EXPECT_GT(brutesSeen, 0);
}

} // namespace
