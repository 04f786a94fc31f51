// The pickups, projectiles and props in a small level: an 800 x 600 map with a floor from row 500 down,
// the media of the built package, samples that count their plays, a fixed random seed.
#include "level/CreatureU.h"
#include "level/LevelU.h"
#include "level/PickupU.h"
#include "level/PlayerU.h"

#include "core/RandomU.h"
#include "graphics/NQN.h"
#include "graphics/PallixDib32.h"
#include "graphics/PallixFonts32.h"
#include "graphics/PallixImages32.h"
#include "graphics/PallixSprites32.h"
#include "levelsets/RuntimeCreatedResourcesU.h"
#include "package/PackageFiles.h"
#include "physics/ParticleU.h"
#include "physics/VerletU.h"
#include "shell/GlobalsU.h"
#include "shell/InputU.h"
#include "sound/MusicU.h"
#include "sound/PallixSound.h"
#include "support/GamePackage.h"
#include "support/GameState.h"
#include "ui/PopupU.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

namespace {

constexpr int FloorTop = 500;

class tCountingSample : public tSample {
public:
    std::vector<int> PlayTicks;
    std::vector<int> Volumes;
    const int* Clock = nullptr;
    int Play() override {
        PlayTicks.push_back(Clock ? *Clock : 0);
        Volumes.push_back(-1);
        return 0;
    }
    int PlayVolume(int volume) override {
        PlayTicks.push_back(Clock ? *Clock : 0);
        Volumes.push_back(volume);
        return 0;
    }
    int Plays() const { return static_cast<int>(PlayTicks.size()); }
};

bool GPackageReady = false;

class Pickups : public ::testing::Test {
protected:
    static void SetUpTestSuite() { GPackageReady = BringUpGamePackage(); }
    static void TearDownTestSuite() {
        if (GPackageReady)
            TakeDownGamePackage();
        GPackageReady = false;
    }

    void SetUp() override {
        if (!GPackageReady)
            GTEST_SKIP() << "no media package built";
        ResetGameState();
        SeedRandom(1234);
        Level = std::make_unique<tLevel>();
        Level->MakeCurrent();
        if (!Level->Effects)
            Level->Effects = std::make_unique<tEffectList>();
        if (!Level->Bodies)
            Level->Bodies = std::make_unique<tVerletList>();
        Level->AttributeMap = std::make_unique<tBitmap32>(800, 600);
        Level->AttributeMap->Clear(0xFF000000);
        Level->AttributeMap->FillRectS(0, FloorTop, 800, 600, 0xFFFFFFFF);
        Level->AttributeMap->OuterColor = 0xFFFFFFFF;
        Level->Bodies->SetMap(*Level->AttributeMap);
        Level->LevelType = ltBananaRound;
        Level->FruitNeeded = 3;
        Hero = std::make_unique<tplayer>();
        Hero->X = 100;
        Hero->Y = 200;
        Hero->State = psWalk;
        Level->Player = Hero.get();
        for (tCountingSample* s : AllSamples())
            s->Clock = &Level->Ticks;
        LevelSounds = {};
        LevelSounds.CrateHitGroundSound = &CrateHit;
        LevelSounds.CrateSmashSound = &CrateSmash;
        LevelSounds.BananaHitGroundSound = &BananaHit;
        LevelSounds.BalloonFullSound = &BalloonFull;
        LevelSounds.AppleSplatSound = &AppleSplat;
        LevelSounds.AppleThrowSound = &AppleThrow;
        LevelSounds.BombBlastSound = &BombBlast;
        for (int i = 0; i < 6; ++i)
            LevelSounds.RewardSounds[i] = &Reward[i];
    }

    void TearDown() override {
        if (Level) {
            Level->MakeCurrent();
            Level->Popup.reset();
            Level->Entities.clear();
            Level->Effects->Clear();
            Level.reset();
        }
        Hero.reset();
        LevelSounds = {};
    }

    std::vector<tCountingSample*> AllSamples() {
        std::vector<tCountingSample*> all{&CrateHit,   &CrateSmash, &BananaHit, &BalloonFull,
                                          &AppleSplat, &AppleThrow, &BombBlast};
        for (auto& r : Reward)
            all.push_back(&r);
        return all;
    }

    template <class T>
    T* Add(std::unique_ptr<T> Entity) {
        T* result = Entity.get();
        Level->Add(std::move(Entity));
        return result;
    }
    template <class T>
    T* AddAt(float X, float Y) {
        auto e = std::make_unique<T>();
        e->X = X;
        e->Y = Y;
        return Add(std::move(e));
    }

    /// One tick of the level's play, for the entities and effects alone (the hero stands where the test
    /// puts him and is not in the entity list).
    void Tick() {
        tLevel& l = *Level;
        l.MakeCurrent();
        l.Ticks += 1;
        l.LastCrateCount = l.CrateCount;
        l.CrateCount = 0;
        l.PineappleCount = 0;
        SetParticleCollisionMap(l.AttributeMap.get());
        l.Bodies->StepAll();
        const std::size_t n = l.Entities.size();
        for (std::size_t i = 0; i < n; ++i)
            l.Entities[i]->Move();
        l.Effects->UpdateAll();
        SetCurrentEffectList(l.Effects.get());
        l.Effects->RemoveFinished();
        std::erase_if(l.Entities, [](const std::unique_ptr<tLevelEntity>& e) { return e->Dead; });
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i)
            Tick();
    }

    template <class T>
    int CountOf() const {
        return static_cast<int>(
            std::count_if(Level->Entities.begin(), Level->Entities.end(),
                          [](const auto& e) { return dynamic_cast<T*>(e.get()) != nullptr; }));
    }
    template <class T>
    T* FirstOf() const {
        for (const auto& e : Level->Entities)
            if (auto* t = dynamic_cast<T*>(e.get()))
                return t;
        return nullptr;
    }
    bool Contains(const tLevelEntity* e) const {
        return std::any_of(Level->Entities.begin(), Level->Entities.end(),
                           [e](const auto& p) { return p.get() == e; });
    }

    std::unique_ptr<tLevel> Level;
    std::unique_ptr<tplayer> Hero;
    tCountingSample CrateHit, CrateSmash, BananaHit, BalloonFull, AppleSplat, AppleThrow, BombBlast;
    tCountingSample Reward[6];
};

// The balloon ------------------------------------------------------------------------------------

TEST_F(Pickups, BalloonFliesInCarryingTheHeroAndLandsOnItsTarget) {
    Hero->State = psInBalloon;
    auto* balloon = AddAt<tBalloon>(-50, -100);
    balloon->Target = {400, 499};
    Level->Balloon = balloon;
    EXPECT_EQ(balloon->Depth, 111);
    int ticks = 0;
    while (!balloon->Landed && ticks < 5000) {
        Tick();
        ++ticks;
        if (!balloon->Landed) {
            ASSERT_FLOAT_EQ(Hero->X, balloon->X - 10);
            ASSERT_FLOAT_EQ(Hero->Y, balloon->Y - 5);
        }
    }
    ASSERT_TRUE(balloon->Landed);
    EXPECT_GT(ticks, 300);
    EXPECT_NEAR(balloon->X, 400, 5);
    EXPECT_NEAR(balloon->Y, 499, 5);
    EXPECT_EQ(balloon->Depth, 0);
    // He jumped out as it landed.
    EXPECT_EQ(Hero->State, psJump);
    EXPECT_LT(Hero->VY, 0);
    // The roof over the balloon is in the bodies' map, not in the level's.
    const int x = RoundEven(balloon->X), y = RoundEven(balloon->Y);
    EXPECT_TRUE(Level->Bodies->IsSolid(x - 1, y - 89));
    EXPECT_TRUE(Level->Bodies->IsSolid(x + 1, y - 89));
    EXPECT_FALSE(Level->Bodies->IsSolid(x, y - 90)) << "the apex itself is not drawn";
    EXPECT_TRUE(Level->Bodies->IsSolid(x - 29, y - 56));
    EXPECT_TRUE(Level->Bodies->IsSolid(x + 15, y - 73));
    EXPECT_FALSE(Level->Bodies->IsSolid(x, y - 60));
    EXPECT_FALSE(Level->IsSolid(static_cast<float>(x - 1), static_cast<float>(y - 89)));
}

TEST_F(Pickups, BalloonAtItsTargetLandsAtOnceAndABossRoundGetsNoRoof) {
    Level->LevelType = ltBossRound;
    auto* balloon = AddAt<tBalloon>(400, 499);
    balloon->Target = {400, 499};
    Level->Balloon = balloon;
    Tick();
    EXPECT_TRUE(balloon->Landed);
    EXPECT_FALSE(Level->Bodies->IsSolid(400, 499 - 89));
    // A hero already out of the basket is left alone.
    EXPECT_EQ(Hero->State, psWalk);
}

TEST_F(Pickups, BalloonLeavesWithTheHeroOnceTheFruitIsDelivered) {
    auto* balloon = AddAt<tBalloon>(400, 499);
    balloon->Target = {400, 499};
    Level->Balloon = balloon;
    Tick();
    ASSERT_TRUE(balloon->Landed);
    Hero->X = 409.5f;
    Hero->Y = 499;
    Level->FruitNeeded = 1;
    Tick();
    EXPECT_EQ(Hero->State, psWalk) << "fruit still wanted";
    Level->FruitNeeded = 0;
    Hero->X = 410.5f; // 10.5 pixels away: not yet
    Tick();
    EXPECT_EQ(Hero->State, psWalk);
    Hero->X = 409.5f;
    Tick();
    EXPECT_EQ(Hero->State, psLeaving);
    EXPECT_EQ(Hero->Facing, -1);
    EXPECT_FALSE(Hero->OnFloor);
    EXPECT_EQ(balloon->Depth, 111);
    EXPECT_FLOAT_EQ(Hero->X, 390);
    EXPECT_FLOAT_EQ(Hero->Y, 494);
    Ticks(100);
    EXPECT_NEAR(balloon->X, 400 + 100 * 0.2f, 0.01);
    EXPECT_NEAR(balloon->Y, 499 - 100 * 0.5f, 0.01);
    EXPECT_FLOAT_EQ(Hero->X, balloon->X - 10);
    EXPECT_FLOAT_EQ(Hero->Y, balloon->Y - 5);
}

TEST_F(Pickups, BalloonOnlyLeavesInABananaRound) {
    Level->LevelType = ltEggRescue;
    Level->FruitNeeded = 0;
    auto* balloon = AddAt<tBalloon>(400, 499);
    balloon->Target = {400, 499};
    Level->Balloon = balloon;
    Hero->X = 400;
    Hero->Y = 499;
    Ticks(2);
    EXPECT_EQ(Hero->State, psWalk);
}

TEST_F(Pickups, TheLandedBalloonShowsTheFruitStillWantedThenBlinksReadyToGo) {
    auto* balloon = AddAt<tBalloon>(400, 499);
    balloon->Target = {400, 499};
    Level->Balloon = balloon;
    Tick();
    ASSERT_TRUE(balloon->Landed);
    auto picture = [&](std::int32_t fruit, std::int32_t ticks) {
        Level->FruitNeeded = fruit;
        Level->Ticks = ticks;
        tBitmap32 target(800, 600);
        target.Clear(0xFF000000);
        tXCanvas canvas(&target);
        tCurrentCanvasScope scope(canvas);
        balloon->Draw();
        return std::vector<tColor32>(target.Bits(), target.Bits() + 800 * 600);
    };
    const auto bare = picture(0, 64);
    const auto counter = picture(2, 64);
    const auto ready = picture(0, 128);
    EXPECT_NE(counter, bare);
    EXPECT_NE(ready, bare);
    EXPECT_NE(ready, counter);
    EXPECT_EQ(picture(2, 0), counter) << "the number does not blink";
    EXPECT_EQ(picture(-1, 64 + 128), bare) << "the text is off while bit 6 of the tick count is set";
    // The texts hang from 36 pixels above the anchor.
    for (int y = 0; y < 463 - 2; ++y)
        for (int x = 0; x < 800; ++x)
            ASSERT_EQ(ready[y * 800 + x], bare[y * 800 + x]) << x << "," << y;
    Hero->State = psLeaving;
    EXPECT_EQ(picture(0, 128), bare);
    Hero->State = psWalk;
    Level->LevelType = ltEggRescue;
    EXPECT_EQ(picture(2, 0), bare);
}

// Crates -----------------------------------------------------------------------------------------

TEST_F(Pickups, CrateFallsKnocksWithPausesAndCountsItself) {
    auto* crate = AddAt<tBox>(400, 300);
    crate->Kick(0, 2.5f, 0.5f);
    for (int i = 0; i < 600; ++i) {
        Tick();
        ASSERT_EQ(Level->CrateCount, 1);
    }
    // It came to rest on the floor.
    EXPECT_NEAR(crate->Y, FloorTop - 20, 4);
    ASSERT_GE(CrateHit.Plays(), 1);
    for (std::size_t i = 1; i < CrateHit.PlayTicks.size(); ++i)
        EXPECT_GE(CrateHit.PlayTicks[i] - CrateHit.PlayTicks[i - 1], 50);
    for (int v : CrateHit.Volumes)
        EXPECT_GE(v, 32) << "played at Round(Impact x 16) with an impact above 2";
}

TEST_F(Pickups, ACrateThatLandsHardTwiceWithin50TicksKnocksOnce) {
    auto* crate = AddAt<tBox>(400, 300);
    // Thrown down hard; after each landing it is lifted 40 pixels and thrown down again.
    auto throwDown = [&] {
        crate->SetPosition(crate->X, crate->Y - 40);
        crate->Kick(0, 4, 0);
    };
    crate->Kick(0, 4, 0);
    auto landing = [&] {
        const int before = Level->Ticks;
        float lowest = crate->Y;
        for (int i = 0; i < 100; ++i) {
            Tick();
            if (crate->Y >= lowest)
                lowest = crate->Y;
            else
                break; // bounced
        }
        return Level->Ticks - before;
    };
    landing();
    ASSERT_EQ(CrateHit.Plays(), 1);
    const int first = CrateHit.PlayTicks[0];
    throwDown();
    landing();
    EXPECT_LT(Level->Ticks - first, 50);
    EXPECT_EQ(CrateHit.Plays(), 1) << "the second knock within 50 ticks is silent";
    Ticks(100);
    throwDown();
    landing();
    EXPECT_EQ(CrateHit.Plays(), 2);
}

TEST_F(Pickups, AFallingHeroSmashesACrateWithin26Pixels) {
    struct tCase {
        float Distance;
        float HeroVY;
        bool Smashed;
    };
    for (const tCase c :
         {tCase{25, 0.5f, true}, tCase{26, 0.5f, false}, tCase{10, 0, false}, tCase{10, -1, false}}) {
        SCOPED_TRACE(c.Distance);
        Level->Entities.clear();
        Progress.Score = 0;
        CrateSmash.PlayTicks.clear();
        Hero->X = 100;
        Hero->Y = 200;
        auto* crate = AddAt<tBox>(400, 478);
        Ticks(200); // at rest on the floor
        Hero->VY = c.HeroVY;
        const float cx = crate->X;
        Level->Ticks += 1;
        Level->Bodies->StepAll();
        const tVerletVector centre = crate->Body->GetCenter();
        Hero->X = centre.X + c.Distance;
        Hero->Y = centre.Y;
        crate->Move();
        EXPECT_EQ(crate->Dead, c.Smashed);
        std::erase_if(Level->Entities, [](const std::unique_ptr<tLevelEntity>& e) { return e->Dead; });
        if (!c.Smashed) {
            EXPECT_EQ(Hero->VY, c.HeroVY);
            EXPECT_EQ(Progress.Score, 0);
            continue;
        }
        EXPECT_FLOAT_EQ(Hero->VY, -2);
        EXPECT_EQ(Progress.Score, 10);
        EXPECT_EQ(CrateSmash.Plays(), 1);
        EXPECT_EQ(CountOf<tFruit>(), 1);
        EXPECT_EQ(CountOf<tDust>(), 8);
        for (const auto& e : Level->Entities)
            if (auto* d = dynamic_cast<tDust*>(e.get())) {
                EXPECT_LE(std::fabs(d->X - cx), 30);
                EXPECT_GE(d->Animation->Speed, 0.1f);
                EXPECT_LT(d->Animation->Speed, 0.3f + 1e-6f);
            }
        auto* score = FirstOf<tVisualScore>();
        ASSERT_NE(score, nullptr);
        EXPECT_EQ(score->Value, 10);
        auto* fruit = FirstOf<tFruit>();
        EXPECT_FLOAT_EQ(fruit->X, cx);
        bool fragments = false;
        for (int i = 0; i < Level->Effects->Count(); ++i)
            fragments |= dynamic_cast<tBoxFragments*>(Level->Effects->Items(i)) != nullptr;
        EXPECT_TRUE(fragments);
    }
}

// Fruit ------------------------------------------------------------------------------------------

TEST_F(Pickups, FruitDeliveredAtTheBalloonScoresAndTheLastOneFillsIt) {
    auto* balloon = AddAt<tBalloon>(400, 499);
    balloon->Target = {400, 499};
    Level->Balloon = balloon;
    Level->FruitNeeded = 2;
    Round.RewardSoundIndex = 5;
    auto* first = AddAt<tFruit>(380, 480);
    Tick();
    EXPECT_FALSE(Contains(first));
    EXPECT_EQ(Level->FruitNeeded, 1);
    EXPECT_EQ(Progress.Score, 100);
    EXPECT_EQ(BalloonFull.Plays(), 0);
    EXPECT_EQ(Reward[5].Plays(), 1);
    EXPECT_EQ(Round.RewardSoundIndex, 0);
    EXPECT_EQ(Level->Effects->Count() >= 1, true);

    AddAt<tFruit>(420, 480);
    Tick();
    EXPECT_EQ(Level->FruitNeeded, 0);
    EXPECT_EQ(Progress.Score, 200);
    EXPECT_EQ(BalloonFull.Plays(), 1);
    EXPECT_EQ(Reward[0].Plays(), 1);
    EXPECT_EQ(Round.RewardSoundIndex, 1);
    EXPECT_EQ(CountOf<tVisualScore>(), 2);
}

TEST_F(Pickups, PushingFruitOrBombFromTheLeftMovesItRight) {
    for (bool bomb : {false, true}) {
        SCOPED_TRACE(bomb ? "bomb" : "fruit");
        Level->Entities.clear();
        tVerletLevelEntity* thing = bomb ? static_cast<tVerletLevelEntity*>(AddAt<tBomb>(400, 470))
                                         : static_cast<tVerletLevelEntity*>(AddAt<tFruit>(400, 470));
        Ticks(300); // at rest on the floor
        const float restX = thing->X;
        Hero->KickTicks = 50;
        Hero->X = thing->X - 20;
        Hero->Y = thing->Y + 16;
        Tick();
        EXPECT_EQ(Hero->KickTicks, 0);
        Hero->X = -1000; // out of reach again
        Ticks(40);
        EXPECT_GT(thing->X, restX + 0.5f);

        // From the right it goes left.
        Ticks(300);
        const float rest2 = thing->X;
        Hero->X = thing->X + 20;
        Hero->Y = thing->Y + 16;
        Tick();
        Hero->X = -1000;
        Ticks(40);
        EXPECT_LT(thing->X, rest2 - 0.5f);
    }
}

TEST_F(Pickups, FruitIsNotPushedByAHeroWhoIsNotPlaying) {
    auto* fruit = AddAt<tFruit>(400, 470);
    Ticks(300);
    const float restX = fruit->X;
    Hero->State = psDead;
    Hero->KickTicks = 50;
    Hero->X = fruit->X - 20;
    Hero->Y = fruit->Y + 16;
    Ticks(40);
    EXPECT_EQ(Hero->KickTicks, 50);
    EXPECT_NEAR(fruit->X, restX, 1.0f);
}

// Bombs and fireballs ----------------------------------------------------------------------------

TEST_F(Pickups, BombExplodesAfter1901TicksIntoAHarmfulFireballThatBurnsOut) {
    auto* bomb = AddAt<tBomb>(400, 470);
    Ticks(1900);
    ASSERT_TRUE(Contains(bomb));
    EXPECT_EQ(bomb->Age, 1900);
    EXPECT_EQ(CountOf<tFireBall>(), 0);
    EXPECT_EQ(BombBlast.Plays(), 0);
    const float bx = bomb->X, by = bomb->Y;
    Tick();
    EXPECT_FALSE(Contains(bomb));
    auto* fireball = FirstOf<tFireBall>();
    ASSERT_NE(fireball, nullptr);
    EXPECT_EQ(BombBlast.Plays(), 1);
    EXPECT_NEAR(fireball->X, bx, 0.1f);
    EXPECT_NEAR(fireball->Y, by, 0.1f);
    EXPECT_TRUE(fireball->Harmful);
    EXPECT_EQ(fireball->Depth, 200);
    const tEntityRect r = fireball->GetBounds();
    EXPECT_FLOAT_EQ(r.Right - r.Left, 60);
    EXPECT_FLOAT_EQ(r.Bottom - r.Top, 60);
    const int frames = fireball->Animation->GetAnimation()->FrameCount();
    int lived = 0;
    while (Contains(fireball) && lived < 10000) {
        Tick();
        ++lived;
    }
    EXPECT_FALSE(Contains(fireball));
    EXPECT_NEAR(lived, (frames - 1) / 0.15, 2);
}

TEST_F(Pickups, BombSparksMoreOftenWhileItsFuseIsYoung) {
    auto* bomb = AddAt<tBomb>(400, 470);
    int young = 0, old = 0;
    for (int i = 0; i < 1900; ++i) {
        const int before = Level->Effects->Count();
        Tick();
        const int after = Level->Effects->Count();
        if (after > before)
            (bomb->Age <= 1500 ? young : old) += 1;
    }
    // About 10 % of 1500 ticks, about 1 % of 400.
    EXPECT_GT(young, 90);
    EXPECT_LT(young, 220);
    EXPECT_LT(old, 20);
}

TEST_F(Pickups, ABombBesideTheBossHurtsHimWhenItExplodes) {
    Level->LevelType = ltBossRound;
    Round.BossHealth = 120;
    auto brute = std::make_unique<tBrute>();
    tBrute* boss = brute.get();
    Level->Boss = boss;
    // The boss is not moved here; he stands in the air where he is put.
    struct tCase {
        float DX, DY; // bomb centre minus boss anchor
        bool Hurts;
    };
    for (const tCase c :
         {tCase{30, -40, true}, tCase{-49, -40, true}, tCase{0, -90.5f, false}, tCase{50, -40, false}}) {
        SCOPED_TRACE(c.DX);
        Level->Entities.clear();
        Round.BossHealth = 120;
        boss->State = tBrute::bsStill;
        auto* bomb = AddAt<tBomb>(400, 470);
        Ticks(300); // at rest
        bomb->Age = 1900;
        Level->Bodies->StepAll();
        const tVerletVector centre = bomb->Body->GetCenter();
        boss->X = centre.X - c.DX;
        boss->Y = centre.Y - c.DY;
        bomb->Move();
        ASSERT_TRUE(bomb->Dead);
        EXPECT_EQ(Round.BossHealth, c.Hurts ? 110 : 120);
    }
    Level->Boss = nullptr;
}

// Arrows -----------------------------------------------------------------------------------------

TEST_F(Pickups, ArrowsFlyThroughWallsUntilTheyLeaveTheScreen) {
    Level->AttributeMap->FillRectS(200, 0, 220, 600, 0xFFFFFFFF);
    auto* left = AddAt<tArrow>(300, 300);
    left->Velocity = -2;
    auto* right = AddAt<tArrow>(300, 320);
    right->Velocity = 2;
    EXPECT_TRUE(left->Harmful);
    EXPECT_EQ(left->Depth, 200);
    Tick();
    EXPECT_FLOAT_EQ(left->X, 298);
    EXPECT_FLOAT_EQ(right->X, 302);
    EXPECT_EQ(left->Animation->Name(), "Arrow-left");
    EXPECT_EQ(right->Animation->Name(), "Arrow-Right");
    // 300 - 2 n < -100 after 201 ticks; 300 + 2 n > 900 after 301.
    Ticks(199);
    EXPECT_TRUE(Contains(left));
    Tick();
    EXPECT_FALSE(Contains(left));
    Ticks(99);
    EXPECT_TRUE(Contains(right));
    Tick();
    EXPECT_FALSE(Contains(right));
}

TEST_F(Pickups, AnArrowThatHitsTheHeroIsGone) {
    auto* arrow = AddAt<tArrow>(300, 300);
    arrow->Velocity = 2;
    arrow->HitPlayer();
    EXPECT_TRUE(arrow->Dead);
}

// Pineapples -------------------------------------------------------------------------------------

TEST_F(Pickups, PineapplesCountThemselvesAndArePickedUpWithin35Pixels) {
    Level->LevelType = ltBonusRound;
    auto* near = AddAt<tPineApple>(300, 300);
    auto* far = AddAt<tPineApple>(600, 300);
    Hero->X = 300 + 21;
    Hero->Y = 300 + 28.5f; // 35.4 away
    Tick();
    EXPECT_EQ(Level->PineappleCount, 2);
    EXPECT_TRUE(Contains(near));
    Hero->Y = 300 + 27.5f; // 34.6 away
    Hero->State = psDead;
    Tick();
    EXPECT_TRUE(Contains(near)) << "only a playing hero collects";
    Hero->State = psWalk;
    Tick();
    EXPECT_FALSE(Contains(near));
    EXPECT_TRUE(Contains(far));
    EXPECT_EQ(Progress.Score, 1000);
    EXPECT_EQ(Reward[4].Plays(), 1);
    auto* score = FirstOf<tVisualScore>();
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->Value, 1000);
    EXPECT_FLOAT_EQ(score->Y, 300 - 35);
    Tick();
    EXPECT_EQ(Level->PineappleCount, 1);
}

// Letters ----------------------------------------------------------------------------------------

TEST_F(Pickups, ALetterIsNeverOneCollectedOrFloating) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SeedRandom(seed);
        Progress.LettersCollected = {0x15}; // T, L, E
        Round.LettersOnScreen = {0x02};     // O
        auto letter = std::make_unique<tLetterPickup>();
        EXPECT_TRUE(letter->Letter == 3 || letter->Letter == 5) << int(letter->Letter);
        EXPECT_TRUE(Round.LettersOnScreen.Contains(letter->Letter));
        EXPECT_EQ(letter->Animation->Name(), LetterNames[letter->Letter]);
        Level->Effects->Clear();
    }
    Progress.LettersCollected = {0x1F};
    Round.LettersOnScreen = {};
    auto last = std::make_unique<tLetterPickup>();
    EXPECT_EQ(last->Letter, 5);
    EXPECT_EQ(last->Animation->Name(), "Letter-K");
}

TEST_F(Pickups, ALetterWarpsInOnAFreeSpotFadesInAndFloatsInsideTheWalls) {
    Help.ShowLetterHelp = false;
    auto* letter = Add(std::make_unique<tLetterPickup>());
    EXPECT_EQ(letter->Depth, 111);
    EXPECT_EQ(letter->Opacity, 0);
    EXPECT_FALSE(letter->Active);
    ASSERT_NE(letter->Warp, nullptr);
    EXPECT_GE(letter->X, 50);
    EXPECT_LE(letter->X, 749);
    EXPECT_GE(letter->Y, 50);
    EXPECT_LE(letter->Y, FloorTop - 20);
    const float startX = letter->X, startY = letter->Y;
    int ticks = 0;
    while (!letter->Active && ticks < 2000) {
        Tick();
        ++ticks;
        if (!letter->Active) {
            ASSERT_EQ(letter->X, startX) << "still while warping in";
            ASSERT_EQ(letter->Y, startY);
        }
    }
    ASSERT_TRUE(letter->Active);
    EXPECT_EQ(letter->Warp, nullptr);
    for (int t = ticks; t < 1500; ++t) {
        Tick();
        const int a = letter->Age - 1;
        ASSERT_FLOAT_EQ(letter->Opacity, std::clamp((a - 299) / 200.0f, 0.0f, 1.0f)) << a;
        ASSERT_FALSE(Level->IsSolid(letter->X, letter->Y)) << "stays in the open";
        ASSERT_LT(letter->Y, FloorTop);
        const float speed2 = letter->VX * letter->VX + letter->VY * letter->VY;
        ASSERT_LT(speed2, 6 / 0.81f + 0.1f);
    }
    EXPECT_EQ(letter->Opacity, 1.0f);
    EXPECT_FALSE(Level->Popup);
}

TEST_F(Pickups, ALetterPickedUpDuringItsFadeInStillCounts) {
    Help.ShowLetterHelp = false;
    Progress.LettersCollected = {0x1F};
    auto* letter = Add(std::make_unique<tLetterPickup>());
    while (!letter->Active)
        Tick();
    ASSERT_LT(letter->Age, 500);
    Hero->State = psDead; // in any state
    Hero->X = letter->X + 49;
    Hero->Y = letter->Y;
    Tick();
    EXPECT_FALSE(Contains(letter));
    EXPECT_EQ(Progress.LettersCollected, AllLetters);
    EXPECT_TRUE(Round.LettersOnScreen.IsEmpty());
    EXPECT_EQ(Round.LetterFlashTimer, 450);
    EXPECT_EQ(Reward[4].Plays(), 1);
    EXPECT_NEAR(Round.LetterHudPos[5].X, Hero->X - 49, 1);
}

TEST_F(Pickups, TheFirstActiveLetterOpensTheSpellingHelp) {
    Help.ShowLetterHelp = true;
    auto* letter = Add(std::make_unique<tLetterPickup>());
    while (!letter->Active)
        Tick();
    EXPECT_FALSE(Level->Popup);
    Tick();
    ASSERT_TRUE(Level->Popup);
    EXPECT_NE(dynamic_cast<tLevelHelpPopup*>(Level->Popup.get()), nullptr);
    EXPECT_EQ(Level->Popup->Position, (tPoint{400, 260}));
    EXPECT_TRUE(Level->SpellHelpOpen);
}

TEST_F(Pickups, ALetterRemovedBeforeItsWarpEndsLeavesTheWarpHarmless) {
    Help.ShowLetterHelp = false;
    auto* letter = Add(std::make_unique<tLetterPickup>());
    letter->Dead = true;
    Tick();
    ASSERT_FALSE(Contains(letter));
    Ticks(1000); // the warp finishes and its handler finds no letter
    EXPECT_EQ(Level->Effects->Count(), 0);
}

// Tomatoes ---------------------------------------------------------------------------------------

class BossPickups : public Pickups {
protected:
    void SetUp() override {
        Pickups::SetUp();
        if (IsSkipped())
            return;
        Level->LevelType = ltBossRound;
        // A shelf on the left half, the boss on the floor on the right.
        Level->AttributeMap->FillRectS(50, 300, 400, 310, 0xFFFFFFFF);
        Level->Bodies->SetMap(*Level->AttributeMap);
        auto brute = std::make_unique<tBrute>();
        brute->X = 600;
        brute->Y = FloorTop;
        Boss = brute.get();
        Level->Add(std::move(brute));
        Level->Boss = Boss;
        Round.BossHealth = 120;
        Level->FruitNeeded = 0; // the brute stays still
    }
    tBrute* Boss = nullptr;
};

TEST_F(BossPickups, TomatoesSettleOnAFloorAwayFromAboveTheBoss) {
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        SeedRandom(seed);
        auto tomato = std::make_unique<tTomato>();
        EXPECT_TRUE(Level->IsSolid(tomato->X, tomato->Y + 16));
        EXPECT_FALSE(Level->IsSolid(tomato->X, tomato->Y + 15));
        EXPECT_EQ(tomato->Depth, 111);
        EXPECT_EQ(tomato->Opacity, 0);
        EXPECT_FALSE(tomato->Active);
        EXPECT_EQ(tomato->Animation->Name(), "TomatoRest");
        Level->Effects->Clear();
    }
    // Every free spot of this map lies above the boss's feet, so none is within 100 pixels of him.
    SeedRandom(7);
    for (int i = 0; i < 60; ++i) {
        const std::optional<tFloatPoint> spot = FindFreeSpot(true);
        ASSERT_TRUE(spot);
        EXPECT_GE(std::fabs(spot->X - Boss->X), 100);
    }
    // Without the boss rule (letters) they are.
    bool nearBoss = false;
    for (int i = 0; i < 200; ++i) {
        const std::optional<tFloatPoint> spot = FindFreeSpot(false);
        ASSERT_TRUE(spot);
        nearBoss |= std::fabs(spot->X - Boss->X) < 100;
        const float x = static_cast<float>(spot->X), y = static_cast<float>(spot->Y);
        EXPECT_TRUE(x >= 50 && x <= 749 && y >= 50 && y <= 549);
        for (const auto& p : {std::pair{-20, -10},
                              {-20, 10},
                              {20, -10},
                              {20, 10},
                              {-10, 20},
                              {10, 20},
                              {-10, -20},
                              {10, -20}})
            ASSERT_FALSE(Level->IsSolid(x + p.first, y + p.second)) << x << "," << y;
    }
    EXPECT_TRUE(nearBoss);
}

TEST_F(BossPickups, WithoutRoomALetterOrTomatoIsNotPlacedAndWithOneSpotItIsFoundThere) {
    // Solid everywhere: the search gives up and nothing shows.
    Level->AttributeMap->Clear(0xFFFFFFFF);
    auto letter = std::make_unique<tLetterPickup>();
    EXPECT_TRUE(letter->Dead);
    EXPECT_EQ(letter->Warp, nullptr);
    EXPECT_TRUE(Round.LettersOnScreen.IsEmpty());
    auto tomato = std::make_unique<tTomato>();
    EXPECT_TRUE(tomato->Dead);
    EXPECT_EQ(tomato->Warp, nullptr);
    EXPECT_EQ(Level->Effects->Count(), 0);
    EXPECT_FALSE(FindFreeSpot(false));
    // A hole with room for one spot, (100, 200), far from the boss: random tries hardly ever hit it,
    // the scan finds it.
    Level->AttributeMap->FillRectS(80, 180, 121, 221, 0xFF000000);
    const std::optional<tFloatPoint> spot = FindFreeSpot(true);
    ASSERT_TRUE(spot);
    EXPECT_EQ(spot->X, 100);
    EXPECT_EQ(spot->Y, 205); // sunk until the hole's floor is 16 below
    auto placed = std::make_unique<tTomato>();
    EXPECT_FALSE(placed->Dead);
    EXPECT_EQ(placed->X, 100);
}

TEST_F(BossPickups, ATomatoIsPickedUpByAHeroOnTheFloorAndThrownAtTheBoss) {
    auto* tomato = Add(std::make_unique<tTomato>());
    while (!tomato->Active)
        Tick();
    Hero->X = tomato->X + 23;
    Hero->Y = tomato->Y;
    Hero->OnFloor = false;
    Tick();
    EXPECT_TRUE(Contains(tomato)) << "not while in the air";
    Hero->OnFloor = true;
    Tick();
    EXPECT_FALSE(Contains(tomato));
    EXPECT_EQ(Hero->State, psThrow);
    EXPECT_TRUE(Hero->HoldingTomato);
    EXPECT_EQ(AppleThrow.Plays(), 1);
}

TEST_F(BossPickups, AThrownTomatoAims100PixelsAboveAStandingBossAnd50AboveAStunnedOne) {
    struct tCase {
        std::uint8_t State;
        float AimHeight;
    };
    for (const tCase c : {tCase{tBrute::bsStill, 100}, tCase{tBrute::bsStunned, 50}}) {
        SCOPED_TRACE(int(c.State));
        auto tomato = std::make_unique<tFlyingTomato>();
        tomato->X = 200;
        tomato->Y = 300;
        Boss->State = c.State;
        tomato->Move();
        const float dx = Boss->X - 200, dy = Boss->Y - c.AimHeight - 300;
        const float len = std::sqrt(dx * dx + dy * dy);
        EXPECT_NEAR(tomato->VX, dx / len * 6, 1e-4);
        EXPECT_NEAR(tomato->VY, dy / len * 6, 1e-4);
        EXPECT_NEAR(tomato->X, 200 + dx / len * 6, 1e-3);
    }
}

TEST_F(BossPickups, AThrownTomatoSplatsOnTheBoss) {
    auto* tomato = AddAt<tFlyingTomato>(200, 300);
    int ticks = 0;
    while (Contains(tomato) && ticks < 200) {
        // Keep the boss where he stands.
        Boss->X = 600;
        Boss->Y = FloorTop;
        Tick();
        ++ticks;
    }
    EXPECT_FALSE(Contains(tomato));
    // 6 pixels a tick over about 450 pixels, ending within 10 of the aim point.
    EXPECT_NEAR(ticks, std::hypot(400.0, 300.0 - (FloorTop - 100)) / 6, 3);
    EXPECT_EQ(AppleSplat.Plays(), 1);
    EXPECT_TRUE(Boss->Mucky);
    EXPECT_EQ(Round.BossHealth, 117);
    bool splat = false;
    for (int i = 0; i < Level->Effects->Count(); ++i)
        splat |= dynamic_cast<tFruitSplat*>(Level->Effects->Items(i)) != nullptr;
    EXPECT_TRUE(splat);
}

// The egg ----------------------------------------------------------------------------------------

TEST_F(Pickups, TheEggIsTakenByAHeroOnTheFloorWithin20Pixels) {
    Level->LevelType = ltEggRescue;
    auto* egg = AddAt<tEgg>(300, FloorTop);
    Hero->X = 319;
    Hero->Y = FloorTop;
    Hero->OnFloor = false;
    Tick();
    EXPECT_TRUE(Contains(egg));
    Hero->OnFloor = true;
    Hero->X = 320.5f;
    Tick();
    EXPECT_TRUE(Contains(egg));
    Hero->X = 319;
    Tick();
    EXPECT_FALSE(Contains(egg));
    EXPECT_EQ(Hero->State, psHoldingEgg);
}

// A round through the level itself ---------------------------------------------------------------

TEST_F(Pickups, ABananaRoundThroughTheLevelArrivalDeliveryAndDeparture) {
    InitLevelU();
    InitPlayerU();
    InitCreatureU();
    InitPickupU();
    InputDevice->Reset();
    Help.ShowRoundHelp[ltBananaRound] = false;
    Level->Player = nullptr;
    Level->LevelType = ltBananaRound;
    Level->StartX = 400;
    Level->StartY = FloorTop;
    Level->ArrivesInBalloon = true;
    Level->FruitRequired = 1;
    // The fruit drops past the balloon's basket as soon as the level starts.
    Level->EntityLines.Add("Fruit=400,420");
    Level->Reset(true);
    tBalloon* balloon = Level->Balloon;
    tplayer* hero = Level->Player;
    ASSERT_NE(balloon, nullptr);
    ASSERT_NE(hero, nullptr);
    EXPECT_FLOAT_EQ(balloon->X, -50);
    EXPECT_FLOAT_EQ(balloon->Y, -100);
    EXPECT_EQ(Level->FruitNeeded, 1);

    auto tick = [&] {
        InputDevice->Tick();
        Level->Update();
    };
    int ticks = 0;
    while (hero->State == psInBalloon && ticks < 5000) {
        tick();
        ++ticks;
    }
    ASSERT_TRUE(balloon->Landed);
    EXPECT_EQ(Level->FruitNeeded, 0) << "the fruit fell into the basket's reach";
    EXPECT_EQ(Progress.Score, 100);
    EXPECT_EQ(BalloonFull.Plays(), 1);
    EXPECT_EQ(CountOf<tFruit>(), 0);
    EXPECT_TRUE(Level->Started);

    // He lands beside the basket, 10 pixels from its anchor: not close enough to board.
    for (int i = 0; i < 400 && !hero->OnFloor; ++i)
        tick();
    ASSERT_TRUE(hero->OnFloor);
    for (int i = 0; i < 20; ++i)
        tick();
    EXPECT_NE(hero->State, psLeaving);

    InputDevice->KeyPress(39); // Right
    for (int i = 0; i < 200 && hero->State != psLeaving; ++i)
        tick();
    InputDevice->KeyRelease(39);
    ASSERT_EQ(hero->State, psLeaving);
    EXPECT_TRUE(hero->IsEnded());
    const float boardY = balloon->Y;
    for (int i = 0; i < 100; ++i)
        tick();
    EXPECT_NEAR(balloon->Y, boardY - 50, 0.6f);
    EXPECT_FLOAT_EQ(hero->X, balloon->X - 10);
    EXPECT_FLOAT_EQ(hero->Y, balloon->Y - 5);
    for (int i = 0; i < 250; ++i)
        tick();
    EXPECT_TRUE(Level->Completed);
    Level->Player = nullptr;
}

TEST_F(Pickups, LineKindsAreCreatedByName) {
    InitPickupU();
    for (const char* name : {"tBox", "tFruit", "tPineApple", "tEgg"}) {
        auto e = CreateLevelEntity(name, true);
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(e->ClassName(), std::string(name));
    }
    EXPECT_EQ(CreateLevelEntity("tBalloon", true), nullptr);
    EXPECT_NE(CreateLevelEntity("tBalloon"), nullptr);
    EXPECT_EQ(CreateLevelEntity("tArrow", true), nullptr);
}

} // namespace
