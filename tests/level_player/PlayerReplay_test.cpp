// The hero in whole-level replays: a small map painted in code, the package's animations, scripted
// input per tick and a fixed random seed, so every run is the same.
#include "core/RandomU.h"
#include "graphics/NQN.h"
#include "graphics/PallixDib32.h"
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
#include "sound/Mixer.h"
#include "sound/MusicU.h"
#include "sound/PallixSound.h"
#include "support/GamePackage.h"
#include "support/GameState.h"
#include "support/KeyCodes.h"
#include "ui/MessageOverlayU.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr tColor32 Empty = 0xFF000000;
constexpr tColor32 Solid = 0xFFFFFFFF;
constexpr tColor32 Vine = 0xFFFFFF00;

/// The floor's top row.
constexpr int FloorY = 500;
/// A vine hangs in this column from VineTop to VineBottom, ending well above the floor.
constexpr int VineX = 300;
constexpr int VineTop = 380;
constexpr int VineBottom = 470;

class tCountingSample : public tSample {
public:
    int Plays = 0;
    int Play() override {
        ++Plays;
        return 0;
    }
};

/// Puts a counting sample in place of a declared one, before the level looks its samples up.
tCountingSample* ReplaceSample(const std::string& name) {
    auto* resource = dynamic_cast<tSampleResource*>(FindResource(name));
    if (resource == nullptr) {
        return nullptr;
    }
    auto sample = std::make_unique<tCountingSample>();
    tCountingSample* result = sample.get();
    resource->Sample = std::move(sample);
    resource->Loaded = true;
    return result;
}

/// A harmful thing at a fixed place that counts how often it hit the hero.
class tSpike : public tLevelEntity {
    PUBLISHED_CLASS(tSpike, tLevelEntity)
public:
    tSpike() {
        Harmful = true;
        HitRect = {-5, -5, 5, 5};
    }
    int Hits = 0;
    void HitPlayer() override { ++Hits; }
};

/// A follower in the hero's chain that notes what he tells it.
class tListener : public tLevelEntity {
    PUBLISHED_CLASS(tListener, tLevelEntity)
public:
    int Jumps = 0, Landings = 0;
    int JumpFacing = 0;
    float JumpX = 0, JumpY = 0;
    void LeaderJumped(int facing, float x, float y) override {
        ++Jumps;
        JumpFacing = facing;
        JumpX = x;
        JumpY = y;
    }
    void LeaderLanded() override { ++Landings; }
};

/// The cursor of a window whose client area is 800 x 600.
class tTestWindow : public tPointerWindow {
public:
    tPoint Cursor{400, 300};
    tPoint CursorClientPos() override { return Cursor; }
    tPoint ClientSize() override { return {800, 600}; }
    void MoveCursorToClient(tPoint p) override { Cursor = p; }
};

class HeroReplay : public ::testing::Test {
protected:
    static inline bool Ready = false;
    static inline tCountingSample* JumpSound = nullptr;
    static inline tCountingSample* LandSound = nullptr;

    static void SetUpTestSuite() {
        if (!BringUpGamePackage()) {
            return;
        }
        JumpSound = ReplaceSample("TolvekJumpSound");
        LandSound = ReplaceSample("TolvekLandSound");
        LoadLevelSounds();
        Ready = JumpSound != nullptr && LandSound != nullptr;
    }

    static void TearDownTestSuite() {
        TakeDownGamePackage();
        Ready = false;
    }

    void SetUp() override {
        if (!Ready) {
            GTEST_SKIP() << "no media package built";
        }
        ResetGameState();
        TurnHelpPopupsOff();
        Progress.LettersCollected = AllLetters; // no letters float in unless a test wants them
        SeedRandom(1);
        SetLcgSeed(0);
        JumpSound->Plays = 0;
        LandSound->Plays = 0;
        Level = std::make_unique<tLevel>();
        Level->AttributeMap->SetSize(800, 600);
        Level->AttributeMap->Clear(Empty);
        Level->AttributeMap->FillRectS(0, FloorY, 800, 600, Solid);
        Level->AttributeMap->FillRectS(VineX, VineTop, VineX + 1, VineBottom + 1, Vine);
        Level->EntityLines.Clear();
        Level->LevelType = ltEggRescue; // no goal that ends the round by itself
        Level->StartX = 400;
        Level->StartY = FloorY;
    }

    void TearDown() override {
        Level.reset();
        InputDevice->SetWindow(nullptr);
        InputDevice->Reset();
        FreeAllMusic();
        Incoming = nullptr;
        Outgoing = nullptr;
    }

    tplayer& Hero() { return *Level->Player; }

    /// Ticks of play with the keys as they are.
    void Tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            InputDevice->Tick();
            Level->Update();
        }
    }
    /// A key pressed and released before the next tick.
    void Tap(int code) {
        InputDevice->KeyPress(code);
        InputDevice->KeyRelease(code);
    }
    void Hold(int code) { InputDevice->KeyPress(code); }
    void Release(int code) { InputDevice->KeyRelease(code); }

    /// Ticks until done() holds; false when it did not within limit ticks.
    bool TickUntil(const std::function<bool()>& done, int limit = 5000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) {
                return true;
            }
            Tick();
        }
        return done();
    }

    /// A restart: the balloon waits at the start, lands at once and the hero jumps out; then he
    /// stands on the floor.
    void StandOnFloor() {
        Level->Reset(false);
        ASSERT_NE(Level->Player, nullptr);
        ASSERT_TRUE(TickUntil([&] { return Hero().OnFloor && Hero().State == psStop; }));
    }

    /// Puts the standing hero somewhere else on the floor.
    void Teleport(float x) {
        Hero().X = x;
        Tick();
        ASSERT_TRUE(Hero().OnFloor);
    }

    int CountDust() const {
        return static_cast<int>(
            std::count_if(Level->Entities.begin(), Level->Entities.end(),
                          [](const auto& e) { return dynamic_cast<tDust*>(e.get()) != nullptr; }));
    }

    std::unique_ptr<tLevel> Level;
};

// Arrival -------------------------------------------------------------------------------------------

TEST_F(HeroReplay, RidesTheBalloonInIgnoresJumpAndJumpsOutWhenItLands) {
    Level->Reset(true);
    ASSERT_NE(Level->Player, nullptr);
    EXPECT_EQ(Hero().State, psInBalloon);
    EXPECT_TRUE(Hero().Safe);
    EXPECT_EQ(Hero().Depth, 110);
    int ticks = 0;
    while (Hero().State == psInBalloon && ticks < 5000) {
        Tap(VkSpace);
        Tick();
        ++ticks;
        if (Hero().State == psInBalloon) {
            // Carried at the basket; the control does nothing and the riding pose stays on its frame.
            EXPECT_EQ(JumpSound->Plays, 0);
            EXPECT_EQ(Hero().Animation->Name(), "TolvekStopLeft");
            EXPECT_EQ(Hero().Animation->Animationposition(), 0.0f);
            EXPECT_FALSE(Level->Started);
        }
    }
    ASSERT_EQ(Hero().State, psJump) << "after " << ticks << " ticks";
    EXPECT_GT(ticks, 100); // the balloon flew in from off screen
    EXPECT_EQ(JumpSound->Plays, 1);
    EXPECT_FALSE(Hero().Safe);
    EXPECT_TRUE(Level->Started);
    EXPECT_EQ(Incoming, FindSprite("Go_frame_0"));
    EXPECT_EQ(HoldTicks, 300);
    EXPECT_EQ(Hero().VY, -Tuning.JumpForce);
}

// Walking and jumping -------------------------------------------------------------------------------

TEST_F(HeroReplay, WalkingReachesAboutOnePixelPerTickAndStopsOnANeutralFrame) {
    StandOnFloor();
    Teleport(700);
    ASSERT_EQ(Hero().Facing, -1);
    Hold(VkLeft);
    Tick();
    EXPECT_EQ(Hero().State, psWalk);
    Tick(9);
    // 3 % damping against 0.03 a tick: 1 - 0.97^n after n ticks.
    EXPECT_NEAR(Hero().VX, -(1 - std::pow(0.97, 10)), 0.002);
    Tick(290);
    EXPECT_NEAR(Hero().VX, -1.0, 0.001);
    EXPECT_EQ(Hero().Animation->Name(), "TolvekWalkLeft");
    Release(VkLeft);
    float cycle = 0;
    for (int i = 0; i < 100 && Hero().State == psWalk; ++i) {
        cycle = Hero().Animation->Animationposition();
        Tick();
    }
    ASSERT_EQ(Hero().State, psStop);
    EXPECT_LT(cycle, 1.0f); // he stops once the walk cycle is back on its first frame
    EXPECT_EQ(Hero().Animation->Name(), "TolvekStopLeft");
    EXPECT_NEAR(Hero().Y, FloorY, 0.5);
    EXPECT_EQ(MainWindow.DebugString, "Onfloor");
}

TEST_F(HeroReplay, PushingSomethingHalvesTheWalkAccelerationForNineTicks) {
    StandOnFloor();
    Teleport(700);
    Hold(VkLeft);
    Hero().ResetKick(); // as a fruit or bomb does when pushed
    Tick();
    EXPECT_NEAR(Hero().VX, -Tuning.PlayerWalkSpeed / 2 * 0.03, 1e-6);
    Tick(8);
    const float slow = Hero().VX;
    Tick();
    EXPECT_NEAR(Hero().VX - slow * 0.97f, -Tuning.PlayerWalkSpeed * 0.03, 1e-6);
}

struct tJumpCase {
    const char* Name;
    float Force;
    float Fall;
    bool HoldJump;
    double Rise;
};

void PrintTo(const tJumpCase& c, std::ostream* os) {
    *os << c.Name;
}

class HeroJumpHeight : public HeroReplay, public ::testing::WithParamInterface<tJumpCase> {};

TEST_P(HeroJumpHeight, RisesAsTheTuningSays) {
    const tJumpCase& c = GetParam();
    StandOnFloor();
    Tuning.JumpForce = c.Force;
    Tuning.Gravity = c.Fall;
    const float y0 = Hero().Y;
    if (c.HoldJump) {
        Hold(VkSpace);
    } else {
        Tap(VkSpace);
    }
    Tick();
    ASSERT_EQ(Hero().State, psJump);
    float top = Hero().Y;
    int air = 0;
    bool fallPose = false;
    while (!Hero().OnFloor && air < 1000) {
        Tick();
        top = std::min(top, Hero().Y);
        ++air;
        // Rising he shows the up animation; falling, once it has played, the down one.
        if (Hero().VY < 0) {
            EXPECT_EQ(Hero().Animation->Name(), "TolvekJumpLeftUp");
        } else if (Hero().Animation->Name() == "TolvekJumpLeftDown") {
            fallPose = true;
        }
    }
    EXPECT_TRUE(fallPose);
    Release(VkSpace);
    // The discrete steps add about half the take-off speed to v^2 / 2g.
    EXPECT_NEAR(y0 - top, c.Rise + c.Force / 2, 1.5) << c.Name;
    EXPECT_TRUE(Hero().OnFloor);
    Tick(2);
    EXPECT_NEAR(Hero().Y, FloorY, 0.5);
    EXPECT_EQ(Hero().State, psStop);
}

INSTANTIATE_TEST_SUITE_P(Tuning, HeroJumpHeight,
                         ::testing::Values(tJumpCase{"tapped", 2.0f, 0.045f, false, 2.0 * 2.0 / (2 * 0.045)},
                                           tJumpCase{"held", 2.0f, 0.045f, true, 2.0 * 2.0 / (2 * 0.0225)},
                                           tJumpCase{"strong", 3.0f, 0.045f, false, 3.0 * 3.0 / (2 * 0.045)},
                                           tJumpCase{"heavy", 2.0f, 0.09f, false, 2.0 * 2.0 / (2 * 0.09)}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(HeroReplay, RunningJumpsCoverTheirFlightTimeAtTopSpeed) {
    for (bool held : {false, true}) {
        StandOnFloor();
        Teleport(760);
        Hold(VkLeft);
        Tick(200);
        const float x0 = Hero().X;
        if (held) {
            Hold(VkSpace);
        } else {
            Tap(VkSpace);
        }
        Tick();
        int air = 1;
        while (!Hero().OnFloor && air < 1000) {
            Tick();
            ++air;
        }
        Release(VkSpace);
        Release(VkLeft);
        // Tapped: up and down at full gravity, 2 x 2 / 0.045 ticks. Held: half gravity for 100 ticks,
        // then the fall from about 88 pixels.
        const double flight =
            held ? 100 + (-0.25 + std::sqrt(0.0625 + 4 * 0.0225 * 87.5)) / 0.045 : 4 / 0.045;
        EXPECT_NEAR(air, flight, 3) << (held ? "held" : "tapped");
        EXPECT_NEAR(x0 - Hero().X, flight, 4) << (held ? "held" : "tapped");
    }
}

TEST_F(HeroReplay, FallsAtMostEightPixelsPerTick) {
    StandOnFloor();
    Hero().SetState(psJump);
    Hero().OnFloor = false;
    Hero().JumpHold = 0;
    Hero().Y = 100;
    Hero().VY = 7.99f;
    Tick();
    EXPECT_EQ(Hero().VY, 8.0f);
    EXPECT_EQ(Hero().Y, 108.0f);
}

TEST_F(HeroReplay, TheScreenEdgesHoldHimIn) {
    struct {
        float From, To;
    } cases[] = {{20, 32}, {790, 768}, {400, 400}};
    for (const auto& c : cases) {
        StandOnFloor();
        Hero().X = c.From;
        Tick();
        EXPECT_EQ(Hero().X, c.To) << c.From;
    }
}

TEST_F(HeroReplay, WalkingUpAndDownASlopeHeKeepsToItsSurface) {
    StandOnFloor();
    // A slope rising one pixel in two from (400, 500) to a terrace at 400 from x 600 on.
    for (int x = 400; x < 800; ++x) {
        Level->AttributeMap->FillRectS(x, 500 - std::min(x - 400, 200) / 2, x + 1, FloorY, Solid);
    }
    // The top row of the column under x.
    auto surface = [](float x) {
        return static_cast<float>(500 - std::clamp(static_cast<int>(std::lround(x)) - 400, 0, 200) / 2);
    };
    Teleport(330);
    // Up to the terrace and back down to the floor, on his feet all the way.
    for (auto [key, goal] : {std::pair{VkRight, 700.0f}, {VkLeft, 330.0f}}) {
        Hold(key);
        for (int i = 0; i < 1000 && (key == VkRight ? Hero().X < goal : Hero().X > goal); ++i) {
            Tick();
            ASSERT_TRUE(Hero().OnFloor) << "x " << Hero().X << " y " << Hero().Y;
            ASSERT_TRUE(Hero().State == psWalk || Hero().State == psTurn) << "x " << Hero().X;
            // His feet stand on the slope or on its higher side under his outer foot.
            ASSERT_LE(Hero().Y, surface(Hero().X) + 1.0f) << "x " << Hero().X;
            ASSERT_GE(Hero().Y, surface(Hero().X) - 7.0f) << "x " << Hero().X;
        }
        Release(key);
        ASSERT_TRUE(TickUntil([&] { return Hero().State == psStop; }, 200));
    }
    EXPECT_NEAR(Hero().Y, FloorY, 1.0);
    EXPECT_LT(Hero().X, 400 - 12);
}

TEST_F(HeroReplay, HeJumpsUpThroughALedgeAndLandsOnItOrFallsBackThroughFromTooLowAPeak) {
    StandOnFloor();
    // An 18-pixel ledge 60 pixels above the floor, right over him.
    Level->AttributeMap->FillRectS(300, 440, 500, 458, Solid);
    Teleport(400);
    // Held, he rises about 89 pixels, clear above it; tapped about 44, his peak inside it.
    for (auto [held, restY] : {std::pair{true, 440.0f}, {false, float(FloorY)}}) {
        SCOPED_TRACE(held ? "held" : "tapped");
        Hero().Y = FloorY;
        Tick();
        ASSERT_TRUE(Hero().OnFloor);
        Hold(VkSpace);
        Tick();
        if (!held) {
            Release(VkSpace);
        }
        ASSERT_EQ(Hero().State, psJump);
        float peak = FloorY;
        ASSERT_TRUE(TickUntil(
            [&] {
                peak = std::min(peak, Hero().Y);
                return Hero().OnFloor;
            },
            600));
        Release(VkSpace);
        EXPECT_LT(peak, held ? 430.0f : 458.0f);
        Tick(20);
        EXPECT_TRUE(Hero().OnFloor);
        EXPECT_NEAR(Hero().Y, restY, 1.0);
        EXPECT_NEAR(Hero().X, 400, 0.5);
    }
}

TEST_F(HeroReplay, HoldingBackWhileFastSkidsThenTurnsAndFacesTheOtherWay) {
    StandOnFloor();
    Teleport(700);
    Hold(VkLeft);
    Tick(300);
    Release(VkLeft);
    Hold(VkRight);
    int skid = 0;
    while (Hero().State == psWalk && skid < 200) {
        const float before = Hero().VX;
        Tick();
        if (Hero().State == psWalk) {
            EXPECT_LE(before * 0.97f, -0.5f);
            EXPECT_EQ(Hero().Facing, -1);
        }
        ++skid;
    }
    EXPECT_GT(skid, 10);
    ASSERT_EQ(Hero().State, psTurn);
    EXPECT_GT(Hero().VX, -0.5f);
    EXPECT_EQ(Hero().Facing, -1);
    EXPECT_EQ(Hero().Animation->Name(), "TolvekTurnLeft");
    ASSERT_TRUE(TickUntil([&] { return Hero().State != psTurn; }, 200));
    EXPECT_EQ(Hero().State, psWalk);
    EXPECT_EQ(Hero().Facing, 1);
    Tick();
    EXPECT_EQ(Hero().Animation->Name(), "TolvekWalkRight");
}

TEST_F(HeroReplay, TurningFromAStandTakesTheTurnAnimationFirst) {
    StandOnFloor();
    ASSERT_EQ(Hero().Facing, -1);
    Hold(VkRight);
    Tick();
    EXPECT_EQ(Hero().State, psTurn);
    EXPECT_EQ(Hero().Animation->Name(), "TolvekTurnLeft");
    ASSERT_TRUE(TickUntil([&] { return Hero().State == psWalk; }, 200));
    EXPECT_EQ(Hero().Facing, 1);
}

TEST_F(HeroReplay, LandingFasterThanOnePixelPerTickRaisesDustAndPlaysTheLandSound) {
    struct {
        float VY;
        int Dust, Sounds;
    } cases[] = {{1.0f, 0, 0}, {1.01f, 3, 1}, {4.0f, 3, 1}};
    for (const auto& c : cases) {
        StandOnFloor();
        const int dustBefore = CountDust();
        LandSound->Plays = 0;
        Hero().SetState(psJump);
        Hero().OnFloor = false;
        Hero().JumpHold = 0;
        Hero().VY = c.VY;
        // Round half to even puts 498.5 above the floor; one more step reaches it.
        Hero().Y = FloorY - 1.5f;
        Tick();
        ASSERT_TRUE(Hero().OnFloor) << c.VY;
        EXPECT_EQ(CountDust() - dustBefore, c.Dust) << c.VY;
        EXPECT_EQ(LandSound->Plays, c.Sounds) << c.VY;
    }
    // The puffs of the last landing lie behind him (he faces left): at his X, 15 and 30 pixels right.
    ASSERT_EQ(Hero().Facing, -1);
    const std::size_t n = Level->Entities.size();
    ASSERT_GE(n, 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        const tLevelEntity& puff = *Level->Entities[n - 3 + k];
        ASSERT_NE(dynamic_cast<const tDust*>(&puff), nullptr);
        EXPECT_NEAR(puff.X - Hero().X, 15.0 * k, 1e-3);
        EXPECT_LE(puff.Y, Hero().Y);
        EXPECT_GT(puff.Y, Hero().Y - 5);
    }
}

// Vines ---------------------------------------------------------------------------------------------

TEST_F(HeroReplay, JumpsOntoAVineClimbsSlidesAndDropsOffItsEnd) {
    StandOnFloor();
    Teleport(VineX - 8);
    Tap(VkSpace);
    ASSERT_TRUE(TickUntil([&] { return Hero().State == psClimb; }, 100));
    EXPECT_EQ(Hero().X, VineX);
    EXPECT_FALSE(Hero().OnFloor);
    EXPECT_GT(Hero().VY, -1);
    EXPECT_TRUE(Hero().RecenterPointer);
    Tick();
    EXPECT_EQ(Hero().VY, 0);
    EXPECT_FALSE(Hero().RecenterPointer);
    EXPECT_EQ(InputDevice->MouseX, VineX);
    EXPECT_EQ(Hero().Animation->Name(), "TolvekClimbLeft");

    // Climbing: one pixel per tick until the vine above his head ends.
    const float hang = Hero().Y;
    Hold(VkUp);
    Tick();
    EXPECT_EQ(Hero().Y, hang - 1);
    for (int i = 0; i < 200; ++i) {
        const float y = Hero().Y;
        Tick();
        if (Hero().Y == y) {
            break;
        }
        EXPECT_EQ(Hero().Y, y - 1);
    }
    EXPECT_NEAR(Hero().Y, VineTop + 64, 1);
    EXPECT_EQ(Hero().State, psClimb);
    Release(VkUp);

    // Sliding: one pixel per tick; each pass of the slide animation swaps him to the vine's other side.
    Hold(VkDown);
    Tick();
    EXPECT_EQ(Hero().State, psSlide);
    const int facing = Hero().Facing;
    const float top = Hero().Y;
    ASSERT_TRUE(TickUntil([&] { return Hero().Facing != facing; }, 100));
    EXPECT_NEAR(Hero().Y - top, 26, 2); // five frame steps at 0.2 per tick
    EXPECT_EQ(Hero().X, VineX);
    ASSERT_TRUE(TickUntil([&] { return Hero().State != psSlide; }, 200));
    EXPECT_EQ(Hero().State, psJump);
    EXPECT_NEAR(Hero().Y, VineBottom + 1, 1.5);
    Release(VkDown);
    ASSERT_TRUE(TickUntil([&] { return Hero().OnFloor; }, 200));
    Tick(10);
    EXPECT_NEAR(Hero().Y, FloorY, 0.5);
}

TEST_F(HeroReplay, InTheAirHeCatchesANearbyVineUnlessHeRisesFastOrSteersPastIt) {
    struct {
        float Offset;
        int Key;
        float VY;
        bool Grabs;
    } cases[] = {
        {-8, 0, 0, true},        // no direction: 16 pixels either side
        {16, 0, 0, true},        //
        {-17, 0, 0, false},      //
        {-8, VkRight, 0, false}, // steering: only 2 pixels
        {-2, VkRight, 0, true},  //
        {-8, 0, -1.5f, false},   // still rising fast
    };
    for (const auto& c : cases) {
        StandOnFloor();
        Hero().SetState(psJump);
        Hero().OnFloor = false;
        Hero().JumpHold = 0;
        Hero().X = VineX + c.Offset;
        Hero().Y = 460;
        Hero().VY = c.VY;
        if (c.Key != 0) {
            Hold(c.Key);
        }
        Tick();
        if (c.Key != 0) {
            Release(c.Key);
        }
        EXPECT_EQ(Hero().State == psClimb, c.Grabs) << c.Offset << " " << c.Key << " " << c.VY;
        if (c.Grabs) {
            EXPECT_EQ(Hero().X, VineX);
        }
    }
}

TEST_F(HeroReplay, JumpingOffAVineWalksOnUnlessADirectionIsHeld) {
    for (bool steer : {false, true}) {
        StandOnFloor();
        Teleport(VineX - 8);
        Tap(VkSpace);
        ASSERT_TRUE(TickUntil([&] { return Hero().State == psClimb; }, 100));
        Tick();
        const int facing = Hero().Facing;
        const int plays = JumpSound->Plays;
        Tap(VkSpace);
        Tick();
        ASSERT_EQ(Hero().State, psJump);
        EXPECT_EQ(Hero().AutoWalk, 100);
        EXPECT_EQ(JumpSound->Plays, plays + 1);
        if (steer) {
            Hold(facing == 1 ? VkLeft : VkRight);
        }
        Tick();
        if (steer) {
            EXPECT_EQ(Hero().AutoWalk, 0);
            EXPECT_EQ(Hero().RightHeld, facing == -1);
            Release(facing == 1 ? VkLeft : VkRight);
        } else {
            EXPECT_EQ(Hero().AutoWalk, 99);
            EXPECT_EQ(Hero().LeftHeld, facing == -1);
            EXPECT_EQ(Hero().RightHeld, facing == 1);
            const float x = Hero().X;
            ASSERT_TRUE(TickUntil([&] { return Hero().AutoWalk == 0; }, 200));
            EXPECT_GT((Hero().X - x) * facing, 30);
            ASSERT_TRUE(TickUntil([&] { return Hero().State == psStop; }, 200));
        }
    }
}

// Mouse ---------------------------------------------------------------------------------------------

TEST_F(HeroReplay, TheMouseSteersInsideABoxAroundHimAndRecentresWhenIdle) {
    tTestWindow window;
    InputDevice->SetWindow(&window);
    StandOnFloor();
    const float x = Hero().X, y = Hero().Y;

    // Far to the right and above: the pointer is held at (X + 160, Y - 60) and he walks right.
    window.Cursor = {RoundEven(x) + 300, 100};
    Tick();
    EXPECT_TRUE(Hero().SteerRight);
    EXPECT_FALSE(Hero().SteerLeft);
    EXPECT_TRUE(Hero().SteerUp);
    EXPECT_FALSE(Hero().SteerDown);
    EXPECT_EQ(window.Cursor.X, RoundEven(x + 160.0));
    EXPECT_EQ(window.Cursor.Y, RoundEven(y - 60.0));
    EXPECT_EQ(Hero().MouseIdle, 250);
    ASSERT_TRUE(TickUntil([&] { return Hero().State == psWalk && Hero().Facing == 1; }, 200));

    // Within 30 pixels of him: no steering.
    window.Cursor = {RoundEven(Hero().X) + 20, RoundEven(Hero().Y) - 10};
    Tick();
    EXPECT_FALSE(Hero().SteerLeft || Hero().SteerRight || Hero().SteerUp || Hero().SteerDown);

    // A click jumps.
    Tap(VkLeftButton);
    Tick();
    EXPECT_EQ(Hero().State, psJump);
    EXPECT_TRUE(Hero().ClickJump);

    // 250 ticks after the last movement the pointer sits 20 pixels above his feet, every tick.
    Tick(248);
    EXPECT_GT(Hero().MouseIdle, 0);
    Tick();
    EXPECT_EQ(Hero().MouseIdle, 0);
    for (int i = 0; i < 5; ++i) {
        const float hx = Hero().X, hy = Hero().Y;
        Tick();
        EXPECT_EQ(window.Cursor.X, RoundEven(hx));
        EXPECT_EQ(window.Cursor.Y, RoundEven(hy - 20.0));
        EXPECT_FALSE(Hero().SteerLeft || Hero().SteerRight || Hero().SteerUp || Hero().SteerDown);
    }
}

TEST_F(HeroReplay, ThePointerIsLeftAloneWhileHeIsNotActive) {
    tTestWindow window;
    InputDevice->SetWindow(&window);
    Level->Reset(true);
    window.Cursor = {10, 10};
    Tick(20);
    EXPECT_EQ(Hero().State, psInBalloon);
    EXPECT_EQ(window.Cursor.X, 10);
    EXPECT_EQ(window.Cursor.Y, 10);
    EXPECT_EQ(Hero().MouseIdle, 0);
}

TEST_F(HeroReplay, ThePointerNeverGoesAboveTheScreen) {
    tTestWindow window;
    InputDevice->SetWindow(&window);
    StandOnFloor();
    Tick(300); // the mouse has not moved for a while: the pointer follows him
    Hero().Y = 10;
    Hero().OnFloor = false;
    Hero().SetState(psJump);
    Tick();
    EXPECT_EQ(window.Cursor.X, RoundEven(Hero().X));
    EXPECT_EQ(window.Cursor.Y, 0);
}

// Hazards -------------------------------------------------------------------------------------------

TEST_F(HeroReplay, TwoHarmfulThingsAtOnceTakeOneLife) {
    StandOnFloor();
    auto* first = static_cast<tSpike*>(Level->Add(std::make_unique<tSpike>()));
    auto* second = static_cast<tSpike*>(Level->Add(std::make_unique<tSpike>()));
    first->X = second->X = Hero().X;
    first->Y = second->Y = Hero().Y - 30;
    Progress.Lives = 3;
    Tick();
    EXPECT_EQ(Hero().State, psDead);
    EXPECT_EQ(Progress.Lives, 2);
    EXPECT_EQ(first->Hits + second->Hits, 1);
    Tick(10);
    EXPECT_EQ(Progress.Lives, 2);
    EXPECT_EQ(first->Hits + second->Hits, 1);
}

TEST_F(HeroReplay, EdgesThatOnlyTouchAreNoHit) {
    StandOnFloor();
    auto* spike = static_cast<tSpike*>(Level->Add(std::make_unique<tSpike>()));
    spike->X = Hero().X + 20 + 5; // its left edge on his right edge
    spike->Y = Hero().Y - 30;
    Tick();
    EXPECT_NE(Hero().State, psDead);
    spike->X -= 0.5f;
    Tick();
    EXPECT_EQ(Hero().State, psDead);
}

TEST_F(HeroReplay, TheLastLifeEndsTheGameAnEarlierOneLetsTheLevelRestart) {
    for (int lives : {1, 2}) {
        StandOnFloor();
        FreeAllMusic();
        auto* spike = static_cast<tSpike*>(Level->Add(std::make_unique<tSpike>()));
        spike->X = Hero().X;
        spike->Y = Hero().Y - 30;
        Progress.Lives = lives;
        Tick();
        ASSERT_EQ(Hero().State, psDead);
        EXPECT_EQ(Progress.Lives, lives - 1);
        std::string queued;
        int delay = -1;
        InspectMusic([&](const tMusic& m) {
            if (m.Mode == tMusic::mdWaiting && m.Sample != nullptr) {
                queued = m.Sample->FileName;
                delay = m.Delay;
            }
        });
        EXPECT_NE(queued.find(lives == 1 ? "Tolvek_game_over.ogg" : "Tolvek_player_die.ogg"),
                  std::string::npos)
            << queued;
        EXPECT_EQ(delay, 60);
        if (lives == 1) {
            EXPECT_EQ(Incoming, FindSprite("Game-Over_frame_0"));
            EXPECT_EQ(HoldTicks, 0);
            ASSERT_TRUE(TickUntil([&] { return Level->IsOver(); }, 400));
        } else {
            EXPECT_NE(Incoming, FindSprite("Game-Over_frame_0"));
            ASSERT_TRUE(TickUntil([&] { return Hero().IsDeathOver(); }, 400));
            EXPECT_EQ(Hero().Animation->Name(), "TolvekDieLeft");
            Tap(VkSpace);
            Tick();
            EXPECT_EQ(Hero().State, psInBalloon); // the level started again
        }
    }
}

TEST_F(HeroReplay, NoHazardHurtsHimInTheBalloonOrInAnEndPose) {
    Level->Reset(true);
    auto* spike = static_cast<tSpike*>(Level->Add(std::make_unique<tSpike>()));
    Tick();
    spike->X = Hero().X;
    spike->Y = Hero().Y - 30;
    Tick(); // the balloon carries him on, the spike stays where it was
    EXPECT_EQ(Hero().State, psInBalloon);
    EXPECT_EQ(spike->Hits, 0);

    StandOnFloor();
    Hero().SetState(psHappy);
    spike = static_cast<tSpike*>(Level->Add(std::make_unique<tSpike>()));
    spike->X = Hero().X;
    spike->Y = Hero().Y - 30;
    Tick(5);
    EXPECT_EQ(Hero().State, psHappy);
    EXPECT_EQ(spike->Hits, 0);
}

TEST_F(HeroReplay, TheDeadHeroFallsToTheFloorAndShowsStarsOnceTheDeathHasPlayed) {
    StandOnFloor();
    Hero().Y = 300;
    Hero().OnFloor = false;
    Hero().VY = 0;
    Hero().SetState(psDead);
    ASSERT_TRUE(TickUntil([&] { return Hero().OnFloor; }, 400));
    Tick(300);
    EXPECT_LE(Hero().Y, FloorY);
    EXPECT_GE(Hero().Y, FloorY - 2);
    const float stars = Hero().Stars->Animationposition();
    Tick();
    EXPECT_NE(Hero().Stars->Animationposition(), stars);
    ASSERT_TRUE(TickUntil([&] { return Hero().IsDeathOver(); }, 400));
    EXPECT_FALSE(Hero().IsActive());
    EXPECT_FALSE(Hero().IsEnded());
}

// Feet in the ground ---------------------------------------------------------------------------------

TEST_F(HeroReplay, AJumpIntoTheSideOfAStepEndsOnTheStepOrBesideIt) {
    // Left from x 690, then a tapped jump (44 pixels up) into the side of a step 48 pixels high
    // whose edge is at x 560: from further away he meets its side on the way down and is put back out
    // onto the floor he came from; from closer he meets it near the peak and lands on it.
    const struct {
        int WalkTicks;
        float RestY;
    } cases[] = {{60, float(FloorY)}, {100, float(FloorY - 48)}};
    StandOnFloor();
    Level->AttributeMap->FillRectS(400, FloorY - 48, 560, FloorY, Solid);
    for (const auto& c : cases) {
        Hero().X = 690;
        Hero().VX = 0;
        ASSERT_TRUE(TickUntil([&] { return Hero().OnFloor && Hero().State == psStop; }));
        Hold(VkLeft);
        Tick(c.WalkTicks);
        Tap(VkSpace);
        Tick();
        ASSERT_EQ(Hero().State, psJump);
        ASSERT_TRUE(TickUntil([&] { return Hero().OnFloor; }, 400)) << c.WalkTicks << ": y " << Hero().Y;
        Release(VkLeft);
        EXPECT_NEAR(Hero().X, 572, 1.5) << c.WalkTicks;
        EXPECT_LE(Hero().Y, c.RestY) << c.WalkTicks;
        EXPECT_GE(Hero().Y, c.RestY - 3) << c.WalkTicks;
    }
}

struct tSideEntryCase {
    const char* Name;
    /// Solid painted beside the floor: x from 300 to 420, top 380, bottom 450 or the bottom edge.
    int Bottom;
    /// A slope down to the bottom edge, rising from (300, 380) to (420, 300), instead of a rectangle.
    bool Slope;
};

void PrintTo(const tSideEntryCase& c, std::ostream* os) {
    *os << c.Name;
}

class FeetInTheGround : public HeroReplay, public ::testing::WithParamInterface<tSideEntryCase> {
protected:
    void PaintSolid() {
        const tSideEntryCase& c = GetParam();
        if (!c.Slope) {
            Level->AttributeMap->FillRectS(300, 380, 420, c.Bottom, Solid);
            return;
        }
        for (int x = 300; x < 420; ++x) {
            Level->AttributeMap->FillRectS(x, 380 - (x - 300) * 80 / 120, x + 1, 600, Solid);
        }
    }
    /// Ticks until the mover is on the floor; every tick it spent falling must end with its feet
    /// (half points either side, 4 pixels apart, one row down for the dead hero) clear of the solid.
    void FallToTheFloor(const tLevelEntity& mover, const float& vy, int half, float feetBelow) {
        for (int i = 0; i < 600 && !mover.OnFloor; ++i) {
            Tick();
            if (vy > 0 && !mover.OnFloor) {
                ASSERT_TRUE(Outside(mover.X, mover.Y + feetBelow, half))
                    << "tick " << i << ": x " << mover.X << " y " << mover.Y;
            }
        }
        ASSERT_TRUE(mover.OnFloor) << "y " << mover.Y;
    }
    /// The feet of a mover with feet points ProbeHalf * 4 either side are clear of the painted solid.
    bool Outside(float x, float y, int half) {
        for (int i = -half; i <= half; ++i) {
            const float fx = x + 4.0f * i;
            if (fx >= 299.5f && fx < 419.5f && y >= 300 && y < 499.5f && Level->IsSolid(fx, y)) {
                return false;
            }
        }
        return true;
    }
};

// Each mover comes in at the left side of the solid, 40 pixels below its top (too deep to step up onto
// it): it is put back out of that side and comes to rest on the floor beside it.
TEST_P(FeetInTheGround, AMoverComingInAtTheSideIsPutBackOutAndLandsBesideIt) {
    StandOnFloor();
    PaintSolid();
    // The hero, jumping into the side and steering into it all the way.
    Hero().X = 285;
    Hero().Y = 430;
    Hero().VX = 1;
    Hero().VY = -0.5f;
    Hero().OnFloor = false;
    Hero().SetState(psJump);
    Hold(VkRight);
    FallToTheFloor(Hero(), Hero().VY, 3, 0);
    Release(VkRight);
    Tick(100);
    EXPECT_NEAR(Hero().Y, FloorY, 1.0);
    EXPECT_TRUE(Outside(Hero().X, Hero().Y, 3)) << "x " << Hero().X;
    // The dead hero, who died with his feet a little way into the side while moving right.
    Hero().X = 291;
    Hero().Y = 430;
    Hero().VX = 1;
    Hero().VY = -0.5f;
    Hero().OnFloor = false;
    Hero().SetState(psDead);
    FallToTheFloor(Hero(), Hero().VY, 3, 1);
    Tick(300);
    EXPECT_LE(Hero().Y, FloorY);
    EXPECT_GE(Hero().Y, FloorY - 2);
    EXPECT_TRUE(Outside(Hero().X, Hero().Y, 3)) << "x " << Hero().X;
    // A frog walking off into the side in the air.
    auto frog = std::make_unique<tSentry>();
    frog->X = 294;
    frog->Y = 430;
    frog->FacingSide = 1;
    tSentry* walker = static_cast<tSentry*>(Level->Add(std::move(frog)));
    FallToTheFloor(*walker, walker->VY, walker->ProbeHalfWidth, 0);
    Tick(100);
    EXPECT_NEAR(walker->Y, FloorY, 2.0);
    EXPECT_TRUE(Outside(walker->X, walker->Y, walker->ProbeHalfWidth));
}

INSTANTIATE_TEST_SUITE_P(SideEntries, FeetInTheGround,
                         ::testing::Values(tSideEntryCase{"Block", 450, false},
                                           tSideEntryCase{"Ground", 600, false},
                                           tSideEntryCase{"Slope", 600, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// End poses -----------------------------------------------------------------------------------------

TEST_F(HeroReplay, EndPosesShowTheirAnimationsAndSettleOnTheFloor) {
    struct {
        std::uint8_t State;
        const char* Animation;
    } cases[] = {{psHappy, "TolvekHappy"}, {psSad, "TolvekSad"}, {psHoldingEgg, "Tolvek-Egg"}};
    for (const auto& c : cases) {
        StandOnFloor();
        Hero().Y = FloorY - 40;
        Hero().SetState(c.State);
        Tick();
        EXPECT_EQ(Hero().Animation->Name(), c.Animation);
        EXPECT_EQ(Hero().Y, FloorY - 39); // one pixel a tick down to the floor
        Tick(60);
        EXPECT_EQ(Hero().Y, FloorY - 1);
        EXPECT_TRUE(Hero().IsEnded());
        EXPECT_FALSE(Hero().IsActive());
    }
}

TEST_F(HeroReplay, AnEndPoseReachedFromAVineKeepsTheVineAnimationStill) {
    StandOnFloor();
    Teleport(VineX - 8);
    Tap(VkSpace);
    ASSERT_TRUE(TickUntil([&] { return Hero().State == psClimb; }, 100));
    Tick();
    Hero().SetState(psSad);
    EXPECT_TRUE(Hero().CameFromVine);
    Tick(20);
    EXPECT_EQ(Hero().Animation->Name(), "TolvekClimbLeft");
    EXPECT_EQ(Hero().Animation->Animationposition(), 0.0f);
}

TEST_F(HeroReplay, LeavingInTheBalloonHoldsTheRidingPose) {
    StandOnFloor();
    Hero().SetState(psLeaving);
    Tick(50);
    EXPECT_EQ(Hero().Animation->Name(), "TolvekStopLeft");
    EXPECT_EQ(Hero().Animation->Animationposition(), 0.0f);
    EXPECT_TRUE(Hero().IsEnded());
}

TEST_F(HeroReplay, BeatingTheBossMakesHimHappyOnceHeStandsAndKeepsHimActive) {
    StandOnFloor();
    Tap(VkSpace);
    Tick();
    Hero().BossBeaten = true;
    EXPECT_TRUE(Hero().IsActive());
    EXPECT_TRUE(Hero().IsEnded());
    ASSERT_TRUE(TickUntil([&] { return Hero().State == psHappy; }, 300));
    EXPECT_TRUE(Hero().OnFloor);
    EXPECT_EQ(Hero().Animation->Name(), "TolvekHappy");
}

TEST_F(HeroReplay, TheDeadHeroStaysDeadWhenTheBossFinishesDying) {
    Level->LevelType = ltBossRound;
    Level->EntityLines.Add("Brute=600,500");
    StandOnFloor();
    Round.BossHealth = 3;
    Level->Boss->Hurt(3);
    Hero().SetState(psDead);
    ASSERT_TRUE(TickUntil([&] { return Hero().BossBeaten; }, 600));
    EXPECT_FALSE(Hero().IsActive());
    // Not even a tomato at his feet brings him back.
    auto tomato = std::make_unique<tTomato>();
    tomato->X = Hero().X;
    tomato->Y = Hero().Y;
    tomato->Active = true;
    Level->Add(std::move(tomato));
    for (int i = 0; i < 400; ++i) {
        Tick();
        ASSERT_EQ(Hero().State, psDead) << "tick " << i;
    }
    EXPECT_EQ(Hero().Animation->Name(), "TolvekDieLeft");
}

// The boss round ------------------------------------------------------------------------------------

TEST_F(HeroReplay, ATomatoIsThrownTowardsTheBossAndTheThrowEndsStanding) {
    Level->EntityLines.Add("Brute=600,500");
    StandOnFloor();
    ASSERT_NE(Level->Boss, nullptr);
    Hero().Facing = -1;
    Hero().SetState(psThrow);
    Hero().HoldingTomato = true;
    tFlyingTomato* tomato = nullptr;
    int ticks = 0;
    while (tomato == nullptr && ticks < 200) {
        Tick();
        ++ticks;
        EXPECT_EQ(Hero().Facing, 1);
        EXPECT_EQ(Hero().Animation->Name(), "TolvekBiffRight");
        for (const auto& e : Level->Entities) {
            if (auto* t = dynamic_cast<tFlyingTomato*>(e.get())) {
                tomato = t;
            }
        }
    }
    ASSERT_NE(tomato, nullptr);
    EXPECT_FALSE(Hero().HoldingTomato);
    EXPECT_GT(Hero().Animation->Animationposition(), 3.0f);
    EXPECT_EQ(tomato->X, Hero().X + 32);
    EXPECT_EQ(tomato->Y, Hero().Y - 35);
    Tap(VkSpace); // no jumping out of a throw
    Tick();
    EXPECT_EQ(Hero().State, psThrow);
    ASSERT_TRUE(TickUntil([&] { return Hero().State != psThrow; }, 200));
    EXPECT_EQ(Hero().State, psStop);
}

// Chains, pelicans, drawing --------------------------------------------------------------------------

TEST_F(HeroReplay, HeTellsHisFollowerWhereHeJumpedAndWhenTheJumpEnded) {
    StandOnFloor();
    EXPECT_EQ(Level->ChainTail, &Hero());
    auto* chick = static_cast<tListener*>(Level->Add(std::make_unique<tListener>()));
    chick->AttachTo(&Hero());
    const float x = Hero().X, y = Hero().Y;
    Tap(VkSpace);
    Tick();
    EXPECT_EQ(chick->Jumps, 1);
    EXPECT_EQ(chick->JumpFacing, -1);
    EXPECT_EQ(chick->JumpX, x);
    EXPECT_EQ(chick->JumpY, y);
    EXPECT_EQ(chick->Landings, 0);
    Level->ChainTail = chick; // what a chick that joins does; the hero leaves it so
    ASSERT_TRUE(TickUntil([&] { return Hero().State != psJump; }, 300));
    EXPECT_EQ(chick->Landings, 1);
    EXPECT_EQ(Level->ChainTail, chick);
}

TEST_F(HeroReplay, APelicanCarriesHimUntilHeJumpsOff) {
    StandOnFloor();
    std::unique_ptr<tLevelEntity> made = CreateLevelEntity("tPelican", true);
    ASSERT_NE(made, nullptr);
    made->LoadParams("400,300:100,700");
    auto* pelican = static_cast<tPelican*>(Level->Add(std::move(made)));
    Hero().SetState(psJump);
    Hero().OnFloor = false;
    Hero().X = 400;
    Hero().Y = 299;
    Hero().VY = 0.5f;
    Tick(); // the pelican moves first (lower depth) and catches him
    ASSERT_EQ(Hero().Carrier, pelican);
    const float x = Hero().X, y = Hero().Y;
    const float frame = Hero().Animation->Animationposition();
    Tick(50);
    EXPECT_EQ(Hero().X, x); // neither moved nor animated while he rides
    EXPECT_EQ(Hero().Y, y);
    EXPECT_EQ(Hero().Animation->Animationposition(), frame);
    EXPECT_NE(pelican->X, 400.0f);

    // Riding, he is not drawn.
    tBitmap32 target(800, 600);
    target.Clear(0);
    tXCanvas canvas(&target);
    {
        tCurrentCanvasScope scope(canvas);
        Hero().Draw();
    }
    for (int py = 0; py < 600; ++py) {
        for (int px = 0; px < 800; ++px) {
            ASSERT_EQ(target.Pixel(px, py), 0u);
        }
    }

    const int plays = JumpSound->Plays;
    Tap(VkSpace);
    Tick();
    EXPECT_EQ(Hero().Carrier, nullptr);
    EXPECT_EQ(Hero().State, psJump);
    EXPECT_EQ(Hero().VY, -Tuning.JumpForce);
    EXPECT_EQ(JumpSound->Plays, plays + 1);
    EXPECT_EQ(Hero().X, pelican->X);
    EXPECT_EQ(Hero().Y, pelican->Y);
}

TEST_F(HeroReplay, StarsCircleOverTheHeadOfTheDeadHeroOnceTheDeathHasPlayed) {
    for (int facing : {-1, 1}) {
        StandOnFloor();
        Hero().Facing = facing;
        Hero().SetState(psDead);
        const auto drawn = [&](bool withStars) {
            auto target = std::make_unique<tBitmap32>(800, 600);
            target->Clear(0);
            tXCanvas canvas(target.get());
            tCurrentCanvasScope scope(canvas);
            if (withStars) {
                Hero().Draw();
            } else {
                Hero().tSpriteEntity::Draw();
            }
            return target;
        };
        const auto differs = [](const tBitmap32& a, const tBitmap32& b) {
            tRect r{800, 600, 0, 0};
            for (int py = 0; py < 600; ++py) {
                for (int px = 0; px < 800; ++px) {
                    if (a.Pixel(px, py) != b.Pixel(px, py)) {
                        r = {std::min(r.Left, px), std::min(r.Top, py), std::max(r.Right, px + 1),
                             std::max(r.Bottom, py + 1)};
                    }
                }
            }
            return r;
        };
        Tick();
        ASSERT_FALSE(Hero().IsDeathOver());
        tRect none = differs(*drawn(true), *drawn(false));
        EXPECT_GE(none.Left, none.Right) << "no stars while he is still falling over";

        ASSERT_TRUE(TickUntil([&] { return Hero().IsDeathOver(); }, 400));
        const tRect stars = differs(*drawn(true), *drawn(false));
        ASSERT_LT(stars.Left, stars.Right);
        const tRect expected = Hero().Stars->GetCurrentFrame()->GetBounds(RoundEven(Hero().X - 20.0 * facing),
                                                                          RoundEven(Hero().Y - 35.0));
        EXPECT_GE(stars.Left, expected.Left) << facing;
        EXPECT_LE(stars.Right, expected.Right) << facing;
        EXPECT_GE(stars.Top, expected.Top) << facing;
        EXPECT_LE(stars.Bottom, expected.Bottom) << facing;
    }
}

// Letters -------------------------------------------------------------------------------------------

TEST_F(HeroReplay, ALetterFloatsInNowAndThenUntilAllAreCollected) {
    Progress.LettersCollected = {};
    StandOnFloor();
    const auto letters = [&] {
        return std::count_if(Level->Entities.begin(), Level->Entities.end(),
                             [](const auto& e) { return dynamic_cast<tLetterPickup*>(e.get()) != nullptr; });
    };
    ASSERT_TRUE(TickUntil([&] { return letters() > 0; }, 40000));
    EXPECT_FALSE(Round.LettersOnScreen.IsEmpty());
    for (int i = 0; i < 5000; ++i) {
        Tick();
        ASSERT_LE(letters(), 1);
    }

    Level->Reset(false);
    Progress.LettersCollected = AllLetters;
    ASSERT_TRUE(TickUntil([&] { return Hero().State == psStop; }));
    Tick(20000);
    EXPECT_EQ(letters(), 0);
}

// The shipped levels ----------------------------------------------------------------------------------

TEST_F(HeroReplay, InEveryShippedLevelHeJumpsOutOfTheBalloonAndComesToRest) {
    if (!PackageFileExists("Media\\VaskBackGrounds.txt")) {
        GTEST_SKIP() << "the package has no level list";
    }
    tLevelSet set(100);
    tPackageFileStream stream("Media\\VaskBackGrounds.txt");
    set.LoadFromStream(stream);
    for (int i = 0; i < LevelCount; ++i) {
        Level->LoadLevel(*set.GetLevel(i), "Media/Attributes/LevelAttr-" + std::to_string(i + 1) + ".png");
        Level->Reset(true);
        ASSERT_NE(Level->Player, nullptr) << "level " << i + 1;
        ASSERT_TRUE(TickUntil([&] { return Hero().State != psInBalloon; }, 3000)) << "level " << i + 1;
        EXPECT_TRUE(Level->Started);
        // Untouched controls: he lands and stands, unless a creature walks into him first.
        EXPECT_TRUE(TickUntil([&] { return Hero().State == psStop || Hero().State == psDead; }, 1000))
            << "level " << i + 1 << " state " << int(Hero().State);
        if (Hero().State == psStop) {
            // A landing leaves the feet up to a few pixels above the ground; he settles onto it.
            TickUntil([&] { return Hero().State != psStop || Hero().GroundBelow(Hero().X, Hero().Y); }, 10);
            EXPECT_TRUE(Hero().OnFloor) << "level " << i + 1;
            EXPECT_TRUE(Hero().GroundBelow(Hero().X, Hero().Y)) << "level " << i + 1;
        }
    }
}

} // namespace
