#include "LevelFixtures.h"

#include "graphics/PallixDib32.h"
#include "levelsets/ImageConstructorU.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

/// The level current and its map empty; entities made by the test.
class EntityTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        Level->MakeCurrent();
        RegisterTestAnimation("TestTurn", 3, saForward);
        RegisterTestAnimation("dust-no-alpha", 3, saForward);
    }
    /// A walker facing Facing standing at (x, y), with turn animations that take two ticks.
    std::unique_ptr<tFloorWalker> Walker(float x, float y, int facing) {
        auto w = std::make_unique<tFloorWalker>();
        w->X = x;
        w->Y = y;
        w->FacingSide = facing;
        w->OnFloor = true;
        w->TurnLeftAnimation->SetName("TestTurn");
        w->TurnRightAnimation->SetName("TestTurn");
        return w;
    }
};

// Follow chains -----------------------------------------------------------------------------------------

TEST_F(EntityTest, AttachingBehindALeaderGoesInFrontOfItsOldFollower) {
    tLevelEntity hero, chick, newcomer;
    chick.AttachTo(&hero);
    newcomer.AttachTo(&hero);
    EXPECT_EQ(hero.Follower, &newcomer);
    EXPECT_EQ(newcomer.Leader, &hero);
    EXPECT_EQ(newcomer.Follower, &chick);
    EXPECT_EQ(chick.Leader, &newcomer);
    EXPECT_EQ(chick.Follower, nullptr);

    // Detaching the middle one joins the first and the last.
    newcomer.Detach();
    EXPECT_EQ(hero.Follower, &chick);
    EXPECT_EQ(chick.Leader, &hero);
    EXPECT_EQ(newcomer.Leader, nullptr);
    EXPECT_EQ(newcomer.Follower, nullptr);

    // Freeing an entity unlinks it too.
    {
        tLevelEntity middle;
        middle.AttachTo(&hero);
        EXPECT_EQ(chick.Leader, &middle);
    }
    EXPECT_EQ(hero.Follower, &chick);
    EXPECT_EQ(chick.Leader, &hero);

    // Attaching to none only clears the leader.
    tLevelEntity alone;
    alone.AttachTo(nullptr);
    EXPECT_EQ(alone.Leader, nullptr);
    EXPECT_EQ(alone.Follower, nullptr);
}

// Geometry ----------------------------------------------------------------------------------------------

TEST_F(EntityTest, DistanceBoundsAndTouchingTheHero) {
    Start(ltBananaRound, {"Probe=10,20"});
    tProbeEntity* e = Probes()[0];
    tLevelEntity other;
    other.X = 13;
    other.Y = 24;
    EXPECT_EQ(e->Distance(&other, 0, 0), 5.0f);
    EXPECT_EQ(e->Distance(&other, -3, -4), 0.0f);
    EXPECT_EQ(e->Distance(&other, -3, 1), 5.0f);

    e->HitRect = {-5, -10, 5, 0};
    EXPECT_EQ(e->GetBounds(), (tEntityRect{5, 10, 15, 20}));
    // The hero's rectangle is (-20, -64, 20, 0) around his feet.
    tplayer* hero = Level->Player;
    ASSERT_EQ(hero->HitRect, (tEntityRect{-20, -64, 20, 0}));
    struct tCase {
        float X, Y;
        bool Touches;
    };
    for (tCase c :
         {tCase{35, 30, false}, tCase{34.9f, 30, true}, tCase{-5, 30, true}, tCase{-15, 30, false},
          tCase{10, 10, false}, tCase{10, 10.5f, true}, tCase{10, 84, false}, tCase{10, 83.5f, true}}) {
        hero->X = c.X;
        hero->Y = c.Y;
        EXPECT_EQ(e->TouchesPlayer(), c.Touches) << c.X << ", " << c.Y;
    }
}

TEST_F(EntityTest, LoadParamsReadsXAndY) {
    tLevelEntity e;
    e.LoadParams("120,400");
    EXPECT_EQ(e.X, 120.0f);
    EXPECT_EQ(e.Y, 400.0f);
    e.LoadParams(" -3.5 , 1e2 ");
    EXPECT_EQ(e.X, -3.5f);
    EXPECT_EQ(e.Y, 100.0f);
    EXPECT_THROW(e.LoadParams("12;4"), EConvertError);
    EXPECT_THROW(e.LoadParams(""), EConvertError);
    // Absurd positions are held to one screen around the level.
    e.LoadParams("-3e38,-3e38");
    EXPECT_EQ(e.X, LevelMinX);
    EXPECT_EQ(e.Y, LevelMinY);
    e.LoadParams("100,-5e9");
    EXPECT_EQ(e.X, 100.0f);
    EXPECT_EQ(e.Y, LevelMinY);
    e.LoadParams("1e30,3e9");
    EXPECT_EQ(e.X, LevelMaxX);
    EXPECT_EQ(e.Y, LevelMaxY);
}

// Sprite entities, dust and score numbers ------------------------------------------------------------

TEST_F(EntityTest, DustLivesOnePassOfItsForwardAnimation) {
    tDust dust;
    EXPECT_EQ(dust.Depth, 200);
    EXPECT_EQ(dust.Animation->Name(), "dust-no-alpha");
    EXPECT_FLOAT_EQ(dust.Animation->Speed, 0.15f);
    dust.Animation->Speed = 0.5f;
    int ticks = 0;
    while (!dust.Dead && ticks < 100) {
        dust.Move();
        ++ticks;
    }
    EXPECT_EQ(ticks, 4) << "two frames of 0.5 each";
    EXPECT_TRUE(dust.Animation->IsFinished());
}

TEST_F(EntityTest, SpriteEntityDrawsItsFrameAtTheRoundedAnchorWithItsOpacity) {
    RegisterTestAnimation("TestMarker", 1, saCycle); // a 4 x 4 red frame, handle at its centre
    tSpriteEntity e;
    EXPECT_FLOAT_EQ(e.Animation->Speed, 0.15f);
    EXPECT_EQ(e.Opacity, 1.0f);
    EXPECT_EQ(e.Depth, 100);
    e.Animation->SetName("TestMarker");
    e.X = 100.5f; // rounds to 100
    e.Y = 51.5f;  // rounds to 52
    tBitmap32 target(200, 100);
    target.Clear(0xFF000000);
    tXCanvas canvas(&target);
    tCurrentCanvasScope scope(canvas);
    e.Draw();
    EXPECT_EQ(target.Pixel(98, 50), 0xFFFF0000u);
    EXPECT_EQ(target.Pixel(101, 53), 0xFFFF0000u);
    EXPECT_EQ(target.Pixel(102, 53), 0xFF000000u);
    EXPECT_EQ(target.Pixel(98, 49), 0xFF000000u);
    target.Clear(0xFF000000);
    e.Opacity = 0;
    e.Draw();
    EXPECT_EQ(target.Pixel(100, 52), 0xFF000000u);
}

TEST_F(EntityTest, ScoreNumberRisesFadesAndIsRemovedTheTickItsAlphaFallsBelowZero) {
    LoadLevelSounds();
    tVisualScore score(10, 100, 400);
    EXPECT_EQ(score.Depth, 100);
    EXPECT_EQ(score.Alpha, 2.0f);
    int ticks = 0;
    float lastAlpha = score.Alpha;
    while (!score.Dead && ticks < 1000) {
        lastAlpha = score.Alpha;
        score.Move();
        ++ticks;
    }
    EXPECT_EQ(ticks, 334);
    EXPECT_GE(lastAlpha, 0.0f);
    EXPECT_EQ(score.Alpha, 0.0f);
    EXPECT_NEAR(score.Y, 400 - 334 * 0.4, 0.1);

    // Drawn in "FruitFont" centred on the anchor: "10" is two 4-pixel glyphs.
    tVisualScore fresh(10, 100, 50);
    tBitmap32 target(200, 100);
    target.Clear(0xFF000000);
    tXCanvas canvas(&target);
    tCurrentCanvasScope scope(canvas);
    fresh.Draw();
    EXPECT_EQ(target.Pixel(96, 50), 0xFFFFFFFFu);
    EXPECT_EQ(target.Pixel(103, 55), 0xFFFFFFFFu);
    EXPECT_EQ(target.Pixel(95, 50), 0xFF000000u);
    EXPECT_EQ(target.Pixel(104, 50), 0xFF000000u);
}

// Water -------------------------------------------------------------------------------------------------

TEST_F(EntityTest, WaterReadsItsAreaWithDefaultsForSizesThatAreNoIntegers) {
    struct tCase {
        const char* Params;
        float X, Y;
        int W, H;
    };
    for (tCase c :
         {tCase{"300,200:150,60", 300, 200, 150, 60}, tCase{"1,2:abc,xyz", 1, 2, 100, 50},
          tCase{"1,2:70", 1, 2, 70, 50}, tCase{"1,2", 1, 2, 100, 50}, tCase{"1,2:,80", 1, 2, 100, 80}}) {
        tWater water;
        water.LoadParams(c.Params);
        EXPECT_EQ(water.X, c.X) << c.Params;
        EXPECT_EQ(water.Y, c.Y) << c.Params;
        EXPECT_EQ(water.Width, c.W) << c.Params;
        EXPECT_EQ(water.Height, c.H) << c.Params;
    }
    tWater water;
    EXPECT_EQ(water.Depth, 200);
    EXPECT_EQ(water.WaterColour, 0x80204060u) << "the image's bottom-left pixel";
    EXPECT_EQ(water.Image->DrawMode, dmBlend);
    EXPECT_THROW(water.LoadParams("a,2:10,10"), EConvertError);
}

TEST_F(EntityTest, WaterDrawsWholeWaveFramesThenThePieceThatIsLeftOverItsFilledBody) {
    tWater water;
    water.LoadParams("300,200:150,60"); // left 225, top 170, right 375, bottom 230
    tBitmap32 target(800, 600);
    tXCanvas canvas(&target);
    tCurrentCanvasScope scope(canvas);
    auto draw = [&] {
        target.Clear(0xFF000000);
        water.Draw();
    };
    draw();
    // Frame 0 (blue) along the top at y 159..180: two whole frames and 22 pixels.
    for (int x : {225, 288, 289, 352, 353, 374}) {
        EXPECT_EQ(target.Pixel(x, 165), 0xFF0000FFu) << x;
    }
    EXPECT_EQ(target.Pixel(375, 165), 0xFF000000u);
    EXPECT_EQ(target.Pixel(224, 165), 0xFF000000u);
    EXPECT_EQ(target.Pixel(300, 158), 0xFF000000u);
    // The body below the waves: the water colour blended by its alpha.
    const tColor32 body = CombinePixel(0x80204060, 0xFF000000, 0x80, cmBlend);
    EXPECT_EQ(target.Pixel(300, 200), body);
    EXPECT_EQ(target.Pixel(374, 229), body);
    EXPECT_EQ(target.Pixel(375, 200), 0xFF000000u);
    EXPECT_EQ(target.Pixel(300, 230), 0xFF000000u);

    // One frame per 15 ticks, forward then back: 0, 1, 1, 0, 0 ...
    const tColor32 expected[] = {0xFF0000FF, 0xFF00FF00, 0xFF00FF00, 0xFF0000FF, 0xFF0000FF};
    for (int step = 0; step < 5; ++step) {
        draw();
        EXPECT_EQ(target.Pixel(250, 165), expected[step]) << "frame ticks " << water.FrameTicks;
        for (int i = 0; i < 15; ++i) {
            water.Move();
        }
    }
}

// Floor walkers -----------------------------------------------------------------------------------------

TEST_F(EntityTest, WalkerStartsFacingLeftWithThreeFeetPoints) {
    tFloorWalker w;
    EXPECT_EQ(w.FacingSide, -1);
    EXPECT_EQ(w.ProbeHalfWidth, 1);
    EXPECT_EQ(w.Depth, 109);
    EXPECT_EQ(w.Mode, tFloorWalker::fmWalk);
    // Feet at x - 4, x, x + 4.
    Solid(104, 300, 105, 301);
    EXPECT_TRUE(w.GroundUnder(100, 300));
    EXPECT_FALSE(w.GroundUnder(99, 300));
    w.ProbeHalfWidth = 2;
    EXPECT_TRUE(w.GroundUnder(96, 300));
}

TEST_F(EntityTest, WalkerFallsOntoAFloorAndStandsOnItsTopRow) {
    Solid(0, 400, 800, 450);
    auto w = Walker(400, 300, -1);
    w->OnFloor = false;
    for (int i = 0; i < 200; ++i) {
        w->Fall();
    }
    EXPECT_TRUE(w->OnFloor);
    EXPECT_EQ(w->VY, 0.0f);
    EXPECT_EQ(RoundEven(w->Y), 400) << "the centre foot stands on the top row";
    EXPECT_TRUE(Level->IsSolid(w->X, w->Y));
    EXPECT_FALSE(Level->IsSolid(w->X, w->Y - 1));
}

TEST_F(EntityTest, WalkerClimbsAOnePixelStepAtOnceAndATwoPixelStepOnePixelPerTick) {
    Solid(0, 400, 800, 450);
    Solid(300, 399, 800, 400); // a one-pixel step
    auto w = Walker(310, 400, -1);
    w->Fall();
    EXPECT_EQ(w->Y, 399.0f);
    w->Fall();
    EXPECT_EQ(w->Y, 399.0f);

    Solid(500, 398, 800, 399); // two pixels above the floor
    w->X = 510;
    w->Y = 400;
    w->Fall();
    EXPECT_EQ(w->Y, 399.0f);
    w->Fall();
    EXPECT_EQ(w->Y, 398.0f);
    w->Fall();
    EXPECT_EQ(w->Y, 398.0f);
}

TEST_F(EntityTest, WalkerFollowsAFloorThatFallsAway) {
    Solid(0, 400, 800, 450);
    Solid(0, 402, 800, 403, 0xFF000000); // nothing changes: the walker stays on 400
    auto w = Walker(200, 399, -1);       // standing just above the floor: walks down onto it
    Solid(180, 399, 220, 400, 0xFF000000);
    w->Fall();
    EXPECT_EQ(w->Y, 400.0f);
    EXPECT_TRUE(w->OnFloor);
}

TEST_F(EntityTest, WalkerWalksToAnEdgeTurnsAndWalksBack) {
    Solid(100, 400, 300, 450);
    auto w = Walker(200, 400, -1);
    int ticks = 0;
    while (w->Mode == tFloorWalker::fmWalk && ticks < 1000) {
        w->Move();
        ++ticks;
    }
    // It turns once X - 20 lies over the drop at column 99 (rounded): X - 20 < 99.5.
    EXPECT_EQ(w->Mode, tFloorWalker::fmTurn);
    EXPECT_FLOAT_EQ(w->X, 200 - 0.25f * ticks);
    EXPECT_LT(w->X - 20, 99.5f);
    EXPECT_GE(w->X - 20 + 0.25f, 99.5f);
    EXPECT_EQ(w->Y, 400.0f);
    // The turn shows "TurnRight" for a walker facing left; it takes two ticks, then it walks right
    // in the same tick.
    EXPECT_EQ(w->CurrentAnimation(), w->TurnRightAnimation.get());
    float x = w->X;
    w->Move();
    EXPECT_EQ(w->FacingSide, -1);
    EXPECT_EQ(w->X, x);
    w->Move();
    EXPECT_EQ(w->FacingSide, 1);
    EXPECT_EQ(w->Mode, tFloorWalker::fmWalk);
    EXPECT_EQ(w->X, x + 0.25f);
    EXPECT_EQ(w->CurrentAnimation(), w->WalkRightAnimation.get());
}

TEST_F(EntityTest, WalkerTurnsAtAWallAhead) {
    Solid(0, 400, 800, 450);
    Solid(500, 300, 510, 400); // a wall standing on the floor
    auto w = Walker(400, 400, 1);
    int ticks = 0;
    while (w->Mode == tFloorWalker::fmWalk && ticks < 2000) {
        w->Move();
        ++ticks;
    }
    ASSERT_EQ(w->Mode, tFloorWalker::fmTurn);
    // The wall test probes (X + 2i, Y - (i + 1)) for i = 16 .. 20: it reaches x = 500 at X = 460.
    EXPECT_NEAR(w->X, 459.75f, 0.26f);
    EXPECT_EQ(w->CurrentAnimation(), w->TurnLeftAnimation.get());
}

TEST_F(EntityTest, WalkerFacingRightTurnsWhenTheFloorEndsSixteenPixelsAhead) {
    Solid(0, 400, 116, 450); // columns 0..115
    auto w = Walker(99.5f, 400, 1);
    w->Move(); // X 99.75: X + 16 = 115.75 rounds to 116, over the drop; no wall anywhere
    EXPECT_EQ(w->Mode, tFloorWalker::fmTurn);
    Solid(0, 400, 800, 450);
    w = Walker(99.5f, 400, 1);
    w->Move(); // the floor now goes on: every probe lies on it
    EXPECT_EQ(w->Mode, tFloorWalker::fmWalk);
}

TEST_F(EntityTest, WalkerModesRewindTheWalkAndTurnAnimationsButNotTheCustomOne) {
    RegisterTestAnimation("TestCycle", 4, saCycle);
    auto w = Walker(0, 0, -1);
    for (auto* r : {w->WalkLeftAnimation.get(), w->WalkRightAnimation.get(), w->TurnLeftAnimation.get(),
                    w->TurnRightAnimation.get(), w->CustomAnimation.get()}) {
        r->SetName("TestCycle");
        r->GetAnimation();
        r->SetAnimationposition(2);
    }
    w->SetMode(tFloorWalker::fmWalk); // the same mode: nothing rewinds
    EXPECT_EQ(w->WalkLeftAnimation->Animationposition(), 2.0f);
    w->SetMode(tFloorWalker::fmCustom);
    EXPECT_EQ(w->WalkLeftAnimation->Animationposition(), 0.0f);
    EXPECT_EQ(w->WalkRightAnimation->Animationposition(), 0.0f);
    EXPECT_EQ(w->TurnLeftAnimation->Animationposition(), 0.0f);
    EXPECT_EQ(w->TurnRightAnimation->Animationposition(), 0.0f);
    EXPECT_EQ(w->CustomAnimation->Animationposition(), 2.0f);
    EXPECT_EQ(w->CurrentAnimation(), w->CustomAnimation.get());
    w->StartTurn();
    EXPECT_EQ(w->Mode, tFloorWalker::fmTurn);
    w->FacingSide = 0;
    EXPECT_EQ(w->CurrentAnimation(), nullptr) << "a facing other than -1 or 1 draws nothing";
}

TEST_F(EntityTest, WalkerPublishesItsFacingAndAnimations) {
    const tClassInfo& info = tFloorWalker::StaticClass();
    for (const char* name : {"FacingSide", "WalkLeftAnimation", "WalkRightAnimation", "TurnRightAnimation",
                             "TurnLeftAnimation", "CustomAnimation"}) {
        EXPECT_NE(info.FindProperty(name), nullptr) << name;
    }
    tFloorWalker w;
    info.FindProperty("FacingSide")->SetOrdinal(w, 1);
    EXPECT_EQ(w.FacingSide, 1);
}

// Verlet entities ---------------------------------------------------------------------------------------

/// A crate-like kind: a 40-pixel box body made where the entity stands.
class tTestCrate : public tVerletLevelEntity {
    PUBLISHED_CLASS(tTestCrate, tVerletLevelEntity)
public:
    void CreateBody() override { AddBody(std::make_unique<tVerletBox>(X, Y, 40)); }
};

TEST_F(EntityTest, RotationFramesFollowTheAngle) {
    EXPECT_EQ(tVerletLevelEntity::RotationFrameIndex(0, 16), 8);
    EXPECT_EQ(tVerletLevelEntity::RotationFrameIndex(std::numbers::pi_v<float>, 16), 0);
    EXPECT_EQ(tVerletLevelEntity::RotationFrameIndex(-std::numbers::pi_v<float>, 16), 0);
    EXPECT_EQ(tVerletLevelEntity::RotationFrameIndex(std::numbers::pi_v<float> / 2, 16), 12);
    EXPECT_EQ(tVerletLevelEntity::RotationFrameIndex(-std::numbers::pi_v<float> / 2, 16), 4);
    EXPECT_EQ(tVerletLevelEntity::RotationFrameIndex(0, 0), 0);
}

TEST_F(EntityTest, VerletEntityMakesItsBodyOnFirstUseAndRemovesItWhenFreed) {
    Solid(0, 500, 800, 600);
    Level->Bodies->SetMap(*Level->AttributeMap);
    auto crate = std::make_unique<tTestCrate>();
    crate->X = 300;
    crate->Y = 200;
    EXPECT_EQ(crate->Body, nullptr);
    crate->Move();
    ASSERT_NE(crate->Body, nullptr);
    EXPECT_EQ(Level->Bodies->Count(), 1);
    EXPECT_NEAR(crate->X, 300, 0.01);
    EXPECT_NEAR(crate->Y, 200, 0.01);

    crate->SetPosition(100, 150);
    EXPECT_EQ(crate->X, 100.0f);
    EXPECT_NEAR(crate->Body->GetCenter().X, 100, 0.01);
    EXPECT_NEAR(crate->Body->GetCenter().Y, 150, 0.01);

    // A kick without spread moves every point by the same amount, which becomes velocity.
    std::vector<tVerletPoint> before = crate->Body->Points;
    crate->Kick(2, -1, 0);
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_FLOAT_EQ(crate->Body->Points[i].X, before[i].X + 2);
        EXPECT_FLOAT_EQ(crate->Body->Points[i].Y, before[i].Y - 1);
        EXPECT_EQ(crate->Body->Points[i].OldX, before[i].OldX);
    }
    // With spread, two fresh random numbers per point, x first.
    SeedRandom(77);
    double r1 = RandomFloat(), r2 = RandomFloat();
    SeedRandom(77);
    before = crate->Body->Points;
    crate->Kick(0, 0, 4);
    EXPECT_FLOAT_EQ(crate->Body->Points[0].X, static_cast<float>(before[0].X + (r1 - 0.5) * 4));
    EXPECT_FLOAT_EQ(crate->Body->Points[0].Y, static_cast<float>(before[0].Y + (r2 - 0.5) * 4));

    crate.reset();
    EXPECT_EQ(Level->Bodies->Count(), 0);
}

TEST_F(EntityTest, VerletEntityInTheLevelFallsWithItsBody) {
    Solid(0, 500, 800, 600);
    Start(ltBananaRound, {});
    RegisterLevelEntityClassAs("tTestCrate", tTestCrate::StaticClass(), true);
    Level->EntityLines.Strings = {"TestCrate=400,300"};
    Level->Reset(false);
    tTestCrate* crate = nullptr;
    for (auto& e : Level->Entities) {
        if (auto* c = dynamic_cast<tTestCrate*>(e.get())) {
            crate = c;
        }
    }
    ASSERT_NE(crate, nullptr);
    Ticks(600);
    EXPECT_NEAR(crate->Y, 480, 3) << "resting on the floor";
    crate->Dead = true;
    Tick();
    EXPECT_EQ(Level->Bodies->Count(), 0);
}

} // namespace
