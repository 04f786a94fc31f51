// The creatures of the game's own thirty levels, from the built media package: each level is played for
// a while with the hero left standing where he lands, and the creatures must keep to their floors and
// do their work.
#include "core/RandomU.h"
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
#include "shell/GlobalsU.h"
#include "shell/InputU.h"
#include "sound/MusicU.h"
#include "sound/PallixSound.h"
#include "support/GamePackage.h"
#include "support/GameState.h"
#include "support/KeyCodes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

class CreaturesInLevels : public ::testing::Test {
protected:
    static inline bool Ready = false;
    static inline std::unique_ptr<tLevelSet> Levels;

    static void SetUpTestSuite() {
        if (!BringUpGamePackage()) {
            return;
        }
        LoadLevelSounds();
        Levels = std::make_unique<tLevelSet>(LevelCount);
        tPackageFileStream stream("Media\\VaskBackGrounds.txt");
        Levels->LoadFromStream(stream);
        Ready = true;
    }

    static void TearDownTestSuite() {
        Levels.reset();
        if (Ready) {
            TakeDownGamePackage();
        }
        Ready = false;
    }

    void SetUp() override {
        if (!Ready) {
            GTEST_SKIP() << "no media package built";
        }
    }
};

constexpr int FloorY = 500;

/// Scripted play in a painted level: one floor, the real hero steered through the input device.
class CreatureReplay : public CreaturesInLevels {
protected:
    void SetUp() override {
        CreaturesInLevels::SetUp();
        if (IsSkipped()) {
            return;
        }
        ResetGameState();
        TurnHelpPopupsOff();
        Progress.Lives = 3;
        Progress.LettersCollected = AllLetters;
        SeedRandom(7);
        Level = std::make_unique<tLevel>();
        Level->AttributeMap->SetSize(800, 600);
        Level->AttributeMap->Clear(0xFF000000);
        Level->AttributeMap->FillRectS(0, FloorY, 800, 600, 0xFFFFFFFF);
        Level->EntityLines.Clear();
        Level->LevelType = ltEggRescue; // no goal that ends the round by itself
        Level->StartX = 400;
        Level->StartY = FloorY;
    }

    void TearDown() override {
        if (Level) {
            Level->Entities.clear();
        }
        Level.reset();
        InputDevice->Reset();
        FreeAllMusic();
    }

    void Tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            InputDevice->Tick();
            Level->Update();
        }
    }
    bool TickUntil(const std::function<bool()>& done, int limit = 5000) {
        for (int i = 0; i < limit && !done(); ++i) {
            Tick();
        }
        return done();
    }
    /// A restart: the balloon waits at the start and the hero jumps out onto the floor.
    void Start(std::initializer_list<const char*> lines) {
        for (const char* line : lines) {
            Level->EntityLines.Add(line);
        }
        Level->Reset(false);
        ASSERT_TRUE(TickUntil([&] { return Hero().OnFloor && Hero().State == psStop; }));
    }
    template <class T>
    T* First() {
        for (auto& e : Level->Entities) {
            if (auto* t = dynamic_cast<T*>(e.get())) {
                return t;
            }
        }
        return nullptr;
    }
    tplayer& Hero() { return *Level->Player; }
    /// Whether e is still one of the level's entities (the level frees the dead ones).
    bool Alive(const tLevelEntity* e) const {
        for (auto& x : Level->Entities) {
            if (x.get() == e) {
                return true;
            }
        }
        return false;
    }

    std::unique_ptr<tLevel> Level;
};

TEST_F(CreatureReplay, TheHeroFallingOntoAFrogStunsItAndBouncesOff) {
    Start({"Sentry=600,500"});
    tSentry* frog = First<tSentry>();
    ASSERT_NE(frog, nullptr);
    Tick();
    Hero().X = frog->X;
    Hero().Y = frog->Y - 100;
    Hero().OnFloor = false;
    Hero().SetState(psJump);
    float lowestVY = 0;
    ASSERT_TRUE(TickUntil(
        [&] {
            lowestVY = std::min(lowestVY, Hero().VY);
            return frog->Stunned || Hero().State == psDead;
        },
        300));
    EXPECT_TRUE(frog->Stunned);
    EXPECT_NE(Hero().State, psDead);
    EXPECT_EQ(Progress.Score, 100);
    Tick();
    EXPECT_LT(std::min(lowestVY, Hero().VY), 0); // he bounced
    ASSERT_TRUE(TickUntil([&] { return Hero().OnFloor; }, 500));
    Tick(10);
    EXPECT_NE(Hero().State, psDead); // a stunned frog is harmless
}

TEST_F(CreatureReplay, APelicanCarriesTheHeroUntilHeJumpsOff) {
    Start({"Pelican=300,430:100,700"});
    tPelican* pelican = First<tPelican>();
    ASSERT_NE(pelican, nullptr);
    Tick();
    Hero().X = pelican->X + Tuning.PelicanFlySpeed;
    Hero().Y = pelican->Y - 1;
    Hero().OnFloor = false;
    Hero().VY = 0.5f;
    Hero().SetState(psJump);
    Tick();
    ASSERT_EQ(Hero().Carrier, pelican);
    const float heroX = Hero().X, heroY = Hero().Y;
    Tick(200);
    EXPECT_EQ(Hero().Carrier, pelican);
    EXPECT_FLOAT_EQ(Hero().X, heroX); // neither moved nor drawn while riding
    EXPECT_FLOAT_EQ(Hero().Y, heroY);
    EXPECT_EQ(pelican->Animation->Name(), "TolvekFlyRight");
    InputDevice->KeyPress(VkSpace);
    InputDevice->KeyRelease(VkSpace);
    Tick();
    EXPECT_EQ(Hero().Carrier, nullptr);
    EXPECT_EQ(Hero().State, psJump);
    EXPECT_NEAR(Hero().X, pelican->X, 2);
    ASSERT_TRUE(TickUntil([&] { return Hero().OnFloor && Hero().State == psStop; }, 1000));
    EXPECT_NEAR(Hero().Y, FloorY, 2);
    EXPECT_EQ(pelican->Animation->Name(), "PelicanFlyRight");
}

TEST_F(CreatureReplay, ARoundThatEndsWhileAPelicanCarriesTheHeroLetsHimGoForTheEndPose) {
    Level->LevelType = ltBonusRound;
    Start({"Pelican=300,430:100,700", "PineApple=700,200"});
    tPelican* pelican = First<tPelican>();
    tPineApple* pineapple = First<tPineApple>();
    ASSERT_NE(pelican, nullptr);
    ASSERT_NE(pineapple, nullptr);
    Tick();
    Hero().X = pelican->X + Tuning.PelicanFlySpeed;
    Hero().Y = pelican->Y - 1;
    Hero().OnFloor = false;
    Hero().VY = 0.5f;
    Hero().SetState(psJump);
    Tick();
    ASSERT_EQ(Hero().Carrier, pelican);
    Tick(50);
    pineapple->Dead = true; // the last pineapple is gone: the round is won
    ASSERT_TRUE(TickUntil([&] { return Hero().State == psHappy; }, 3));
    EXPECT_EQ(Hero().Carrier, nullptr);
    EXPECT_FALSE(pelican->Carrying);
    EXPECT_NEAR(Hero().X, pelican->X, 2);
    Tick();
    EXPECT_EQ(pelican->Animation->Name(), "PelicanFlyRight"); // without him
    ASSERT_TRUE(TickUntil([&] { return Hero().GroundBelow(Hero().X, Hero().Y + 1); }, 200));
    EXPECT_NEAR(Hero().Y, FloorY, 2);
    EXPECT_EQ(Hero().Animation->Name(), "TolvekHappy");
}

TEST_F(CreatureReplay, AChickFollowsTheHeroRepeatsHisJumpAndIsRescuedAtTheBalloon) {
    Level->LevelType = ltChickRescue;
    Level->StartX = 100;
    Start({"Chick=300,500"});
    tChick* chick = First<tChick>();
    ASSERT_NE(chick, nullptr);
    InputDevice->KeyPress(VkRight);
    ASSERT_TRUE(TickUntil([&] { return chick->Following; }, 1000));
    InputDevice->KeyRelease(VkRight);
    EXPECT_EQ(chick->Leader, Level->Player);
    EXPECT_EQ(Level->ChainTail, chick);

    // Back to the balloon, with a jump on the way.
    InputDevice->KeyPress(VkLeft);
    Tick(40);
    InputDevice->KeyPress(VkSpace);
    InputDevice->KeyRelease(VkSpace);
    bool pending = false, jumped = false;
    float chickTop = FloorY;
    ASSERT_TRUE(TickUntil(
        [&] {
            if (Level->ChicksRescued == 1 || !Alive(chick)) {
                return true; // and the chick is gone
            }
            pending = pending || chick->FollowMode == tChick::cfJumpPending;
            jumped = jumped || chick->FollowMode == tChick::cfJumping;
            chickTop = std::min(chickTop, chick->Y);
            return !chick->Following;
        },
        3000));
    EXPECT_EQ(Level->ChicksRescued, 1);
    EXPECT_TRUE(pending);
    EXPECT_TRUE(jumped);
    EXPECT_LT(chickTop, FloorY - 60);
    EXPECT_EQ(Progress.Score, 50);
    Tick();
    EXPECT_EQ(Hero().State, psHappy); // no chick left
}

TEST_F(CreatureReplay, AChainOfThreeChicksFollowsEveryJumpOntoALedgeAndIsDeliveredTogether) {
    Level->LevelType = ltChickRescue;
    Level->StartX = 100;
    // A ledge 30 pixels above the floor from x 600 to the right edge. A chick repeating a jump flies
    // on some way in the jump's direction, so the jumps on the floor are made well before the ledge.
    Level->AttributeMap->FillRectS(600, FloorY - 30, 800, FloorY - 12, 0xFFFFFFFF);
    Start({"Chick=250,500", "Chick=290,500", "Chick=330,500"});
    std::vector<tChick*> chicks;
    for (auto& e : Level->Entities) {
        if (auto* chick = dynamic_cast<tChick*>(e.get())) {
            chicks.push_back(chick);
        }
    }
    ASSERT_EQ(chicks.size(), 3u);
    auto chained = [&] {
        int n = 0;
        for (const tLevelEntity* e = Level->Player->Follower; e != nullptr; e = e->Follower) {
            ++n;
        }
        return n;
    };
    // Once all three follow, none may drop out until they are delivered.
    bool gathered = false;
    int dropOuts = 0;
    auto until = [&](const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) {
            Tick();
            if (gathered && Level->ChicksRescued == 0 && chained() < 3) {
                ++dropOuts;
                gathered = false;
            }
        }
        return done();
    };
    auto tap = [&](int key) {
        InputDevice->KeyPress(key);
        InputDevice->KeyRelease(key);
    };
    // After each jump the whole chain repeats it and stands again.
    auto settle = [&] {
        return until(
            [&] {
                for (tChick* c : chicks) {
                    if (c->FollowMode != tChick::cfFollowing || !c->OnFloor || c->VY != 0) {
                        return false;
                    }
                }
                return Hero().OnFloor && Hero().State == psStop;
            },
            2000);
    };

    // A jump; then the whole chain repeats it and stands again.
    auto jump = [&] {
        tap(VkSpace);
        ASSERT_TRUE(until([&] { return !Hero().OnFloor; }, 10));
    };

    InputDevice->KeyPress(VkRight);
    ASSERT_TRUE(until([&] { return chained() == 3; }, 1000));
    InputDevice->KeyRelease(VkRight);
    gathered = true;
    ASSERT_TRUE(settle());
    // Two jumps on the floor.
    for (int i = 0; i < 2; ++i) {
        jump();
        ASSERT_TRUE(settle());
    }
    // Up onto the ledge and two jumps there.
    ASSERT_LT(Hero().X, 570);
    InputDevice->KeyPress(VkRight);
    ASSERT_TRUE(until([&] { return Hero().X > 570; }, 400));
    jump();
    until([] { return false; }, 60);
    InputDevice->KeyRelease(VkRight);
    ASSERT_TRUE(settle());
    EXPECT_NEAR(Hero().Y, FloorY - 30, 1.0);
    for (tChick* c : chicks) {
        EXPECT_NEAR(c->Y, FloorY - 30, 3.0);
    }
    for (int i = 0; i < 2; ++i) {
        jump();
        ASSERT_TRUE(settle());
    }
    // Down and home to the balloon: all three arrive in the one chain.
    InputDevice->KeyPress(VkLeft);
    until([&] { return Level->ChicksRescued == 3; }, 4000);
    InputDevice->KeyRelease(VkLeft);
    EXPECT_EQ(dropOuts, 0);
    EXPECT_EQ(Level->ChicksRescued, 3);
    EXPECT_EQ(Progress.Score, 50 + 100 + 150);
}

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
        ResetGameState();
        TurnHelpPopupsOff();
        Progress.Lives = 3;
        Progress.LettersCollected = AllLetters;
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
