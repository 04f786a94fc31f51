// Frogs, archers and ninjas: walking and turning, stunning by a stomp, arrows, jumps.
#include "level_creatures/CreatureWorld.h"

#include "graphics/PallixDib32.h"

#include <cmath>

namespace {

class WalkerTest : public tCreatureWorld {};

TEST_F(WalkerTest, FrogOnTheTopRowStaysThereAndTurnsAtEachEnd) {
    Floor(200, 400, 400, 420);
    tSentry* frog = Spawn<tSentry>("300,400");
    EXPECT_TRUE(frog->Harmful);
    EXPECT_EQ(frog->HitRect, (tEntityRect{-10, -55, 10, -20}));
    EXPECT_EQ(frog->Depth, 109);

    // Walking left at 0.25 per tick, it turns when the floor ends 20 pixels ahead.
    int ticks = 0;
    while (frog->Mode == tFloorWalker::fmWalk && ticks < 1000) {
        Tick();
        ++ticks;
        ASSERT_FLOAT_EQ(frog->Y, 400);
    }
    // Round(X - 20) is off the floor from X = 219.25 on.
    EXPECT_EQ(ticks, 323);
    EXPECT_FLOAT_EQ(frog->X, 219.25f);
    EXPECT_EQ(frog->FacingSide, -1);
    EXPECT_EQ(frog->TurnRightAnimation->Name(), "FrogTurnRight");

    while (frog->Mode == tFloorWalker::fmTurn) {
        Tick();
    }
    EXPECT_EQ(frog->FacingSide, 1);
    float minX = frog->X, maxX = frog->X;
    for (int t = 0; t < 3000; ++t) {
        Tick();
        ASSERT_FLOAT_EQ(frog->Y, 400) << "tick " << t;
        minX = std::min(minX, frog->X);
        maxX = std::max(maxX, frog->X);
    }
    EXPECT_GE(minX, 219.0f);
    EXPECT_LE(maxX, 380.5f);
}

TEST_F(WalkerTest, FrogTurnsAtAWall) {
    Floor(0, 400, 800, 420);
    Floor(250, 300, 260, 400);
    tSentry* frog = Spawn<tSentry>("300,400");
    int ticks = 0;
    while (frog->Mode == tFloorWalker::fmWalk && ticks < 1000) {
        Tick();
        ++ticks;
    }
    // A wall pixel at (X - 2i, Y - (i + 1)) for some i in 16..20: X - 40 < 260.
    EXPECT_LT(frog->X, 300);
    EXPECT_GE(frog->X - 40, 259.0f);
    EXPECT_LT(frog->X - 40, 260.0f);
}

TEST_F(WalkerTest, AStompNeedsAFallingHeroCloseAboveTheFrog) {
    struct tCase {
        float DX, DY, VY;
        std::uint8_t State;
        bool Stuns;
    } cases[] = {
        {0, -45, 1, psJump, true},   {31, -45, 1, psJump, true},  {-31, -45, 1, psJump, true},
        {32, -45, 1, psJump, false}, {40, -45, 1, psJump, false}, {0, -24, 1, psJump, true},
        {0, -23, 1, psJump, false},  {0, -67, 1, psJump, false},  {0, -45, 0, psJump, false},
        {0, -45, -1, psJump, false}, {0, -45, 1, psDead, false},
    };
    Floor(0, 400, 800, 420);
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "dx " << c.DX << " dy " << c.DY << " vy " << c.VY);
        tSentry* frog = Spawn<tSentry>("300,400");
        Tick(); // on the floor now
        const int scoreBefore = Progress.Score, playsBefore = FrogHit.Plays;
        const std::size_t entitiesBefore = Level->Entities.size();
        Hero->X = frog->X + c.DX;
        Hero->Y = frog->Y + c.DY;
        Hero->VY = c.VY;
        Hero->State = c.State;
        frog->Move();
        EXPECT_EQ(frog->Stunned, c.Stuns);
        if (c.Stuns) {
            EXPECT_EQ(frog->StunTicks, 800);
            EXPECT_FALSE(frog->Harmful);
            EXPECT_FLOAT_EQ(Hero->VY, -1.5f);
            EXPECT_EQ(Progress.Score, scoreBefore + 100);
            EXPECT_EQ(FrogHit.Plays, playsBefore + 1);
            ASSERT_EQ(Level->Entities.size(), entitiesBefore + 1);
            auto* number = dynamic_cast<tVisualScore*>(Level->Entities.back().get());
            ASSERT_NE(number, nullptr);
            EXPECT_EQ(number->Value, 100);
            EXPECT_FLOAT_EQ(number->X, frog->X);
            EXPECT_FLOAT_EQ(number->Y, frog->Y - 65);
        } else {
            EXPECT_TRUE(frog->Harmful);
            EXPECT_EQ(Progress.Score, scoreBefore);
            EXPECT_FLOAT_EQ(Hero->VY, c.VY);
        }
        Level->Entities.resize(1); // keep only the hero
    }
}

TEST_F(WalkerTest, AHeroFallingOntoTheFrogsSideTouchesItInstead) {
    Floor(0, 400, 800, 420);
    tSentry* frog = Spawn<tSentry>("300,400");
    Tick();
    Hero->X = frog->X + 25;
    Hero->Y = frog->Y - 20;
    Hero->VY = 1;
    frog->Move();
    EXPECT_FALSE(frog->Stunned);
    EXPECT_TRUE(frog->Harmful);
    EXPECT_TRUE(EntityRectsIntersect(frog->GetBounds(), Hero->GetBounds()));
}

TEST_F(WalkerTest, AStunnedFrogLiesStillFor800TicksAndIsHarmfulAgainOnTheNext) {
    Floor(0, 400, 800, 420);
    tSentry* frog = Spawn<tSentry>("300,400");
    Tick();
    Hero->X = frog->X;
    Hero->Y = frog->Y - 45;
    Hero->VY = 1;
    Tick();
    ASSERT_TRUE(frog->Stunned);
    Hero->X = 700;
    Hero->Y = 100;
    const float x = frog->X;
    for (int t = 1; t <= 800; ++t) {
        Tick();
        ASSERT_FALSE(frog->Harmful) << "tick " << t;
        ASSERT_FLOAT_EQ(frog->X, x);
        ASSERT_EQ(frog->Stunned, t < 800) << "tick " << t;
    }
    Tick();
    EXPECT_TRUE(frog->Harmful);
    EXPECT_FLOAT_EQ(frog->X, x - Tuning.FricketWalkSpeed);
}

TEST_F(WalkerTest, TheStunStarsBlinkThroughTheLast200Ticks) {
    RegisterTestAnimation("StarsProbe", 1, saCycle, 0xFFFF0000);
    RegisterTestAnimation("StunProbe", 1, saCycle, 0xFF00FF00);
    tSentry* frog = Spawn<tSentry>("300,400");
    frog->Stars->SetName("StarsProbe");
    frog->StunnedLeft->SetName("StunProbe");
    frog->Stunned = true;
    tBitmap32 target;
    target.SetSize(800, 600);
    tXCanvas canvas(&target);
    tCurrentCanvasScope scope(canvas);
    for (int ticks : {800, 201, 200, 199, 176, 175, 16, 15, 1}) {
        target.Clear(0xFF000000);
        frog->StunTicks = ticks;
        frog->Draw();
        EXPECT_EQ(target.Pixel(300, 398) & 0xFFFFFF, 0x00FF00u) << ticks;
        const bool stars = ticks > 200 || (ticks & 16) != 0;
        EXPECT_EQ((target.Pixel(300, 343) & 0xFFFFFF) == 0xFF0000, stars) << ticks;
    }
}

// Archer -----------------------------------------------------------------------------------------------

TEST_F(WalkerTest, TheArcherShootsTheWayItFacesOnItsFirstWalkingTickAndThenEvery400To449) {
    for (int facing : {-1, 1}) {
        SCOPED_TRACE(facing);
        Floor(0, 400, 800, 420);
        tArcher* archer = Spawn<tArcher>("400,400");
        archer->FacingSide = facing;
        Tick();
        ASSERT_EQ(archer->Mode, tFloorWalker::fmCustom);
        EXPECT_EQ(archer->CustomAnimation->Name(), facing == -1 ? "archerfire-left" : "archerfire-right");
        EXPECT_GE(archer->FireTimer, 400);
        EXPECT_LT(archer->FireTimer, 450);
        const float x = archer->X;
        const int twangs = BowTwang.Plays, endings = ArrowSound.Plays;

        int ticks = 0;
        while (All<tArrow>().empty() && ticks < 200) {
            Tick();
            ++ticks;
        }
        ASSERT_EQ(All<tArrow>().size(), 1u);
        EXPECT_EQ(ticks, 73); // position 8 at 0.11 per tick
        tArrow* arrow = All<tArrow>()[0];
        EXPECT_FLOAT_EQ(archer->X, x);
        EXPECT_FLOAT_EQ(arrow->Velocity, 2.0f * facing);
        EXPECT_EQ(BowTwang.Plays, twangs + 1);
        // The arrow has not moved yet: it was appended during this tick.
        EXPECT_FLOAT_EQ(arrow->X, x + 32.0f * facing);
        EXPECT_FLOAT_EQ(arrow->Y, 400 - 33);

        while (archer->Mode == tFloorWalker::fmCustom) {
            Tick();
        }
        EXPECT_EQ(ArrowSound.Plays, endings + 1);
        EXPECT_EQ(All<tArrow>().size(), 1u);
        EXPECT_FLOAT_EQ(archer->WalkLeftAnimation->Animationposition(), 0);

        // The next shot comes after FireTimer + 1 more walking ticks.
        const int wait = archer->FireTimer + 1;
        int walking = 0;
        while (archer->Mode != tFloorWalker::fmCustom && walking < 1000) {
            const bool walked = archer->Mode == tFloorWalker::fmWalk;
            Tick();
            walking += walked ? 1 : 0;
        }
        EXPECT_EQ(walking, wait);
        Level->Entities.resize(1);
        Level->AttributeMap->Clear(MapEmpty);
    }
}

TEST_F(WalkerTest, AStunnedArcherDoesNotShoot) {
    Floor(0, 400, 800, 420);
    tArcher* archer = Spawn<tArcher>("400,400");
    Tick();
    archer->SetMode(tFloorWalker::fmWalk);
    archer->Stunned = true;
    archer->StunTicks = 300;
    archer->FireTimer = 0;
    Tick(200);
    EXPECT_TRUE(All<tArrow>().empty());
    EXPECT_EQ(archer->FireTimer, 0);
}

// Ninja ------------------------------------------------------------------------------------------------

TEST_F(WalkerTest, FindLedgeReturnsTheLowestSolidRowThatFollowsAnEmptyOne) {
    // Column 100: solid rows 30..40, 50..60 and 80..90; the scan of centre 70, half height 32 covers
    // rows 38..102.
    Floor(100, 30, 101, 41);
    Floor(100, 50, 101, 61);
    Floor(100, 80, 101, 91);
    EXPECT_EQ(tNinja::FindLedge(32, 100, 70), 80);
    EXPECT_EQ(tNinja::FindLedge(32, 100, 52), 80); // 20..84: 30 starts after empty rows too
    EXPECT_EQ(tNinja::FindLedge(10, 100, 45), 50); // 35..55: starts inside the first block
    EXPECT_EQ(tNinja::FindLedge(5, 100, 55), 0);   // 50..60: solid throughout
    EXPECT_EQ(tNinja::FindLedge(5, 101, 55), 0);   // empty throughout
}

TEST_F(WalkerTest, NinjaJumpDecisionsByFacingPlaceAndLedge) {
    struct tCase {
        int Facing;
        float X;
        bool Ledge;
        bool Jumps;
    } cases[] = {
        {1, 300, false, true},   {1, 450, false, false}, {1, 700, true, true},  {1, 735, true, false},
        {-1, 150, false, false}, {-1, 100, true, true},  {-1, 60, true, false},
    };
    Floor(0, 500, 800, 520);
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "facing " << c.Facing << " x " << c.X << " ledge " << c.Ledge);
        Level->AttributeMap->FillRectS(0, 0, 800, 500, MapEmpty);
        if (c.Ledge) {
            const int column = static_cast<int>(c.X) + 60 * c.Facing;
            Level->AttributeMap->FillRectS(column - 2, 450, column + 3, 460, MapSolid);
        }
        auto ninja = std::make_unique<tNinja>();
        ninja->X = c.X;
        ninja->Y = 500;
        ninja->FacingSide = c.Facing;
        ninja->OnFloor = true;
        ninja->ConsiderJump();
        EXPECT_EQ(ninja->ShortJump, c.Ledge);
        EXPECT_EQ(ninja->Jumping, c.Jumps);
        if (c.Jumps) {
            EXPECT_TRUE(ninja->TakingOff);
            EXPECT_FALSE(ninja->OnFloor);
            EXPECT_EQ(ninja->Mode, tFloorWalker::fmCustom);
            EXPECT_EQ(ninja->CustomAnimation->Name(), c.Facing == -1 ? "NinjaJumpLeft" : "NinjaJumpRight");
            const float low = c.Ledge ? -3.0f : -2.0f, high = c.Ledge ? -2.0f : -1.0f;
            EXPECT_GT(ninja->VY, low);
            EXPECT_LE(ninja->VY, high);
        }
    }
    // Not on the floor: no decision at all.
    tNinja flying;
    flying.FacingSide = 1;
    flying.X = 300;
    flying.ConsiderJump();
    EXPECT_FALSE(flying.Jumping);
}

TEST_F(WalkerTest, AStunnedNinjaDoesNotLeap) {
    Floor(0, 500, 800, 520);
    tNinja* ninja = Spawn<tNinja>("300,500"); // facing right left of 400: he leaps whenever he decides
    ninja->FacingSide = 1;
    Tick();
    ninja->Stunned = true;
    ninja->StunTicks = 300;
    ninja->JumpTicks = 1001; // a decision every tick
    for (int i = 0; i < 299; ++i) {
        Tick();
        ASSERT_FALSE(ninja->Jumping) << "tick " << i;
    }
    Tick(2);
    EXPECT_FALSE(ninja->Stunned);
    EXPECT_TRUE(ninja->Jumping);
}

TEST_F(WalkerTest, ANinjaTakesOffHangingStillFliesLandsAndWalksOn) {
    Floor(0, 500, 800, 520);
    tNinja* ninja = Spawn<tNinja>("300,500");
    ninja->FacingSide = 1;
    // Walk until the cycle passes position 5: a right-facing ninja left of 400 always jumps.
    int ticks = 0;
    while (!ninja->Jumping && ticks < 200) {
        Tick();
        ++ticks;
    }
    ASSERT_TRUE(ninja->Jumping);
    EXPECT_EQ(ticks, 46); // the walk cycle reaches 5 at 0.11 per tick
    const float x = ninja->X, y = ninja->Y;
    while (ninja->TakingOff) {
        Tick();
        ASSERT_FLOAT_EQ(ninja->X, x);
        ASSERT_FLOAT_EQ(ninja->Y, y);
    }
    float top = ninja->Y;
    while (ninja->Jumping && ticks < 2000) {
        Tick();
        ++ticks;
        top = std::min(top, ninja->Y);
        ASSERT_GE(ninja->X, 32);
        ASSERT_LE(ninja->X, 768);
    }
    ASSERT_FALSE(ninja->Jumping);
    EXPECT_LT(top, y - 15);
    EXPECT_GT(ninja->X, x + 60);
    EXPECT_TRUE(ninja->Landed);
    EXPECT_EQ(ninja->CustomAnimation->Name(), "NinjaLandRight");
    EXPECT_EQ(ninja->Mode, tFloorWalker::fmWalk);
    EXPECT_EQ(ninja->JumpTicks, 0);
    Tick(50);
    EXPECT_TRUE(ninja->OnFloor);
    EXPECT_NEAR(ninja->Y, 500, 1.0);
}

TEST_F(WalkerTest, ANinjaComingDownWithItsFeetInTheGroundLandsThere) {
    Floor(0, 500, 800, 600);
    tNinja* ninja = Spawn<tNinja>("500,510"); // too far right to leap again
    ninja->FacingSide = 1;
    ninja->Jumping = true;
    ninja->VY = 1;
    ninja->SetMode(tFloorWalker::fmCustom);
    Tick();
    EXPECT_TRUE(ninja->OnFloor);
    EXPECT_TRUE(ninja->Landed);
    EXPECT_FLOAT_EQ(ninja->VY, 0);
    EXPECT_EQ(ninja->CustomAnimation->Name(), "NinjaLandRight");
    Tick(100);
    EXPECT_FALSE(ninja->Jumping);
    EXPECT_TRUE(ninja->OnFloor);
    EXPECT_NEAR(ninja->Y, 500, 1.0);
}

TEST_F(WalkerTest, AStompInTheAirEndsTheNinjasJump) {
    Floor(0, 500, 800, 520);
    tNinja* ninja = Spawn<tNinja>("300,500");
    ninja->FacingSide = 1;
    while (!ninja->Jumping) {
        Tick();
    }
    while (ninja->TakingOff) {
        Tick();
    }
    Tick(5);
    Hero->X = ninja->X;
    Hero->Y = ninja->Y - 45;
    Hero->VY = 1;
    Tick();
    EXPECT_TRUE(ninja->Stunned);
    EXPECT_FALSE(ninja->Jumping);
    EXPECT_EQ(ninja->Mode, tFloorWalker::fmWalk);
    EXPECT_EQ(Progress.Score, 100);
}

} // namespace
