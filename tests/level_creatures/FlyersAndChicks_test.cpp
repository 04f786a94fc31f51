// Pelicans that carry the hero, and chicks that follow him in a chain.
#include "level_creatures/CreatureWorld.h"

namespace {

class PelicanTest : public tCreatureWorld {};

TEST_F(PelicanTest, FliesRightFirstAndTurnsAtItsTurningPoints) {
    tPelican* pelican = Spawn<tPelican>("300,200:100,600");
    EXPECT_FLOAT_EQ(pelican->X, 300);
    EXPECT_FLOAT_EQ(pelican->Y, 200);
    EXPECT_FLOAT_EQ(pelican->Left, 100);
    EXPECT_FLOAT_EQ(pelican->Right, 600);
    EXPECT_EQ(pelican->HitRect, (tEntityRect{-5, -5, 5, 5}));
    Tick();
    EXPECT_FLOAT_EQ(pelican->X, 300 + Tuning.PelicanFlySpeed);
    EXPECT_EQ(pelican->Animation->Name(), "PelicanFlyRight");
    float minX = pelican->X, maxX = pelican->X;
    for (int t = 0; t < 2100; ++t) {
        Tick();
        minX = std::min(minX, pelican->X);
        maxX = std::max(maxX, pelican->X);
        ASSERT_FLOAT_EQ(pelican->Y, 200);
    }
    EXPECT_FLOAT_EQ(maxX, 600);
    EXPECT_FLOAT_EQ(minX, 100);
    // 600 ticks out to 600, 1000 back to 100, and right again since.
    EXPECT_EQ(pelican->Facing, 1);
}

TEST_F(PelicanTest, ParametersThatAreNotNumbersAreRefused) {
    for (const char* text : {"300,200:left,600", "300,200", "300,200:100"}) {
        tPelican pelican;
        EXPECT_THROW(pelican.LoadParams(text), EConvertError) << text;
    }
}

TEST_F(PelicanTest, AFallingActiveHeroLandingOnItRidesAlongAndJumpsOffWhereItIs) {
    tPelican* pelican = Spawn<tPelican>("400,300:100,700");
    struct tCase {
        float VY;
        std::uint8_t State;
        bool Caught;
    } cases[] = {{1, psJump, true}, {0, psJump, false}, {-1, psJump, false}, {1, psDead, false}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "vy " << c.VY << " state " << int(c.State));
        pelican->Carrying = false;
        Hero->Carrier = nullptr;
        Hero->X = pelican->X + Tuning.PelicanFlySpeed;
        Hero->Y = pelican->Y + 2;
        Hero->VY = c.VY;
        Hero->State = c.State;
        Tick();
        EXPECT_EQ(pelican->Carrying, c.Caught);
        EXPECT_EQ(Hero->Carrier, c.Caught ? pelican : nullptr);
    }
    Hero->State = psJump;
    Hero->VY = 1;
    Hero->X = pelican->X + Tuning.PelicanFlySpeed;
    Hero->Y = pelican->Y;
    Tick();
    ASSERT_EQ(Hero->Carrier, pelican);
    Tick(100);
    EXPECT_EQ(pelican->Animation->Name(), "TolvekFlyRight");

    Hero->JumpPressed = false;
    pelican->CarryPlayer(Hero);
    EXPECT_EQ(Hero->Carrier, pelican);
    Hero->JumpPressed = true;
    pelican->CarryPlayer(Hero);
    EXPECT_EQ(Hero->Carrier, nullptr);
    EXPECT_FALSE(pelican->Carrying);
    EXPECT_FLOAT_EQ(Hero->X, pelican->X);
    EXPECT_FLOAT_EQ(Hero->Y, pelican->Y);
    EXPECT_EQ(Hero->State, psJump);
    EXPECT_FLOAT_EQ(Hero->VY, -Tuning.JumpForce);
    Tick();
    EXPECT_EQ(pelican->Animation->Name(), "PelicanFlyRight");
}

TEST_F(PelicanTest, ARidingHeroIsNotCaughtBySecondPelican) {
    tPelican* first = Spawn<tPelican>("400,300:100,700");
    tPelican* second = Spawn<tPelican>("380,300:100,700");
    Hero->State = psJump;
    Hero->VY = 1;
    Hero->X = 400;
    Hero->Y = 300;
    Tick();
    ASSERT_EQ(Hero->Carrier, first);
    Tick(40); // the second passes the spot where the hero was caught
    EXPECT_EQ(Hero->Carrier, first);
    EXPECT_FALSE(second->Carrying);
}

// Chicks -----------------------------------------------------------------------------------------------

class ChickTest : public tCreatureWorld {
protected:
    void SetUp() override {
        tCreatureWorld::SetUp();
        Floor(0, 500, 800, 520);
        Hero->Y = 500;
        Hero->OnFloor = true;
    }

    /// A chick on the floor, following the given leader.
    tChick* FollowingChick(float x, tLevelEntity* leader, float y = 500) {
        tChick* chick = Spawn<tChick>(std::to_string(x) + "," + std::to_string(y));
        chick->OnFloor = true;
        chick->AttachTo(leader);
        Level->ChainTail = chick;
        return chick;
    }
};

TEST_F(ChickTest, CreationNamesTheEggAnimationsAndAWideProbe) {
    tChick chick;
    EXPECT_EQ(chick.HitRect, (tEntityRect{-10, -25, 10, 0}));
    EXPECT_EQ(chick.ProbeHalfWidth, 4);
    EXPECT_EQ(chick.Value, 50);
    EXPECT_EQ(chick.Depth, 109);
    EXPECT_EQ(chick.WalkLeftAnimation->Name(), "EggWalkLeft");
    EXPECT_EQ(chick.TurnRightAnimation->Name(), "EggTurnRight");
    EXPECT_FLOAT_EQ(chick.CustomAnimation->Speed, Tuning.FricketAnimSpeed);
}

TEST_F(ChickTest, AFreeChickJoinsTheChainWhenItsTailPassesClose) {
    struct tCase {
        float DX, DY;
        bool Joins;
    } cases[] = {{20, 0, true},  {31, 0, true},   {-30, 2, true},
                 {32, 0, false}, {-33, 0, false}, {0, 3, false}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "dx " << c.DX << " dy " << c.DY);
        Level->Entities.resize(1);
        Level->ChainTail = Hero;
        tChick* chick = Spawn<tChick>("300,500");
        // The chick walks 0.25 to the left before it looks.
        Hero->X = 300 - Tuning.FricketWalkSpeed + c.DX;
        Hero->Y = 500 + c.DY;
        Tick();
        EXPECT_EQ(chick->Following, c.Joins);
        EXPECT_EQ(chick->Leader, c.Joins ? Hero : nullptr);
        EXPECT_EQ(Level->ChainTail, c.Joins ? static_cast<tLevelEntity*>(chick) : Hero);
        EXPECT_EQ(Level->ChickCount, 1);
        if (c.Joins) {
            EXPECT_EQ(chick->FollowMode, tChick::cfFollowing);
        }
        chick->Detach();
    }

    // The next chick joins behind the last one.
    Level->Entities.resize(1);
    Level->ChainTail = Hero;
    Hero->Y = 500;
    Hero->X = 310;
    tChick* first = Spawn<tChick>("300,500");
    Tick();
    ASSERT_EQ(Level->ChainTail, first);
    tChick* second = Spawn<tChick>(std::to_string(first->X + 10) + ",500");
    Tick();
    EXPECT_EQ(second->Leader, first);
    EXPECT_EQ(first->Follower, second);
    EXPECT_EQ(Level->ChainTail, second);
    EXPECT_EQ(Level->ChickCount, 2);
}

TEST_F(ChickTest, AFollowingChickWalksUpToItsLeaderAndStandsThere) {
    tChick* chick = FollowingChick(300, Hero);
    Hero->X = 500;
    for (int t = 0; t < 1000; ++t) {
        Tick();
        ASSERT_TRUE(chick->Following);
    }
    EXPECT_TRUE(chick->Standing);
    EXPECT_NEAR(chick->X, 500, Tuning.FricketWalkSpeed + 4);
    EXPECT_NEAR(chick->Y, 500, 0.5);
}

TEST_F(ChickTest, AChickFallingFarBelowItsLeaderDropsOut) {
    Floor(0, 30, 800, 40); // a floor at the top of the screen too
    const struct {
        float ChickY, LeaderY;
        bool Stays;
    } cases[] = {{500, 440, true},
                 {500, 436, true},
                 {500, 435, false},
                 {500, 430, false},
                 // Near the top the rule is the same: more than 64 pixels below the leader.
                 {30, 30, true},
                 {30, 5, true},
                 {30, -40, false}};
    for (auto [chickY, leaderY, stays] : cases) {
        SCOPED_TRACE(testing::Message() << "chick " << chickY << " leader " << leaderY);
        Level->Entities.resize(1);
        tChick* chick = FollowingChick(300, Hero, chickY);
        Hero->X = 300;
        Hero->Y = leaderY;
        Tick();
        EXPECT_EQ(chick->Following, stays);
        EXPECT_EQ(Hero->Follower, stays ? chick : nullptr);
        EXPECT_EQ(Level->ChainTail, stays ? static_cast<tLevelEntity*>(chick) : Hero);
        chick->Detach();
    }
}

TEST_F(ChickTest, TheChainRepeatsItsLeadersJumpWhereHeJumped) {
    Hero->X = 320;
    tChick* first = FollowingChick(300, Hero);
    tChick* second = FollowingChick(280, first);
    first->Target.X = 300;
    second->Target.X = 280;
    Hero->Follower->LeaderJumped(1, 310, 500);
    EXPECT_EQ(first->FollowMode, tChick::cfJumpPending);
    EXPECT_TRUE(first->AwaitingLanding);
    EXPECT_EQ(second->FollowMode, tChick::cfFollowing);

    int ticks = 0;
    while (first->FollowMode == tChick::cfJumpPending && ticks < 100) {
        Tick();
        ++ticks;
    }
    ASSERT_EQ(first->FollowMode, tChick::cfJumping);
    EXPECT_NEAR(first->X, 310, Tuning.FricketWalkSpeed + 4 + 2 * Tuning.FricketWalkSpeed);
    EXPECT_FLOAT_EQ(first->VY, -2); // no gravity on the tick it leaves the floor
    EXPECT_TRUE(first->IsJumping());
    // The jump is passed on to the chick behind.
    EXPECT_EQ(second->FollowMode, tChick::cfJumpPending);
    EXPECT_NEAR(second->Target.X, first->X, 1);

    // The hero landed on the floor he jumped from.
    first->LeaderLanded();
    EXPECT_FALSE(first->AwaitingLanding);
    EXPECT_FLOAT_EQ(first->LandingY, 500);

    float top = first->Y;
    while (first->FollowMode == tChick::cfJumping && ticks < 1000) {
        Tick();
        ++ticks;
        top = std::min(top, first->Y);
    }
    EXPECT_EQ(first->FollowMode, tChick::cfFollowing);
    EXPECT_TRUE(first->Following);
    EXPECT_TRUE(first->OnFloor);
    EXPECT_LT(top, 420); // about 89 pixels up under half gravity
    EXPECT_FALSE(first->Dead);
}

TEST_F(ChickTest, AChickThatMissesTheJumpDropsOut) {
    // The leader jumped 20 pixels higher up than the chick stands.
    tChick* chick = FollowingChick(300, Hero);
    chick->Target.X = 300;
    chick->LeaderJumped(1, 305, 480);
    Tick(30);
    EXPECT_FALSE(chick->Following);
    EXPECT_EQ(chick->FollowMode, tChick::cfFree);
    EXPECT_EQ(Level->ChainTail, Hero);

    // The leader landed more than 16 pixels above where the chick comes down.
    Level->Entities.resize(1);
    chick = FollowingChick(300, Hero);
    chick->Target.X = 300;
    chick->LeaderJumped(1, 305, 500);
    Hero->Y = 470;
    chick->LeaderLanded();
    Hero->Y = 500;
    int ticks = 0;
    while (chick->Following && ticks < 1000) {
        Tick();
        ++ticks;
    }
    EXPECT_FALSE(chick->Following);
    EXPECT_TRUE(chick->OnFloor);
    EXPECT_NEAR(chick->Y, 500, 2);
}

TEST_F(ChickTest, AChickLandingFasterThan2Point1Splats) {
    struct tCase {
        float VY; // before the landing tick's half gravity
        bool Splats;
    } cases[] = {{2.07f, false}, {2.09f, true}, {2.2f, true}, {1.5f, false}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.VY);
        Level->Entities.resize(1);
        Level->Effects->Clear();
        tChick* chick = FollowingChick(300, Hero);
        chick->Y = 498;
        chick->OnFloor = false;
        chick->VY = c.VY;
        chick->FollowMode = tChick::cfJumping;
        chick->JumpFacing = 1;
        chick->LandingY = 500;
        const int splats = EggSplat.Plays;
        Tick();
        EXPECT_EQ(EggSplat.Plays, splats + (c.Splats ? 1 : 0));
        EXPECT_EQ(Contains(chick), !c.Splats);
        EXPECT_EQ(Level->Effects->Count(), c.Splats ? 1 : 0);
        if (!c.Splats) {
            EXPECT_TRUE(chick->OnFloor);
            EXPECT_FLOAT_EQ(chick->VY, 0);
            EXPECT_EQ(chick->FollowMode, tChick::cfFollowing);
            chick->Detach();
        } else {
            // The splatted chick left the chain and the chain's tail is the hero again.
            EXPECT_EQ(Level->ChainTail, Hero);
            EXPECT_EQ(Hero->Follower, nullptr);
        }
    }
}

TEST_F(ChickTest, ChicksDeliveredInOneChainScore50Then100) {
    auto balloon = std::make_unique<tBalloon>();
    balloon->X = 600;
    balloon->Y = 500;
    balloon->Target = {600, 500};
    Level->Balloon = balloon.get();
    Hero->X = 640;
    tChick* first = FollowingChick(590, Hero);
    tChick* second = FollowingChick(560, first);
    Round.RewardSoundIndex = 4;
    Tick();
    EXPECT_FALSE(Contains(first));
    EXPECT_EQ(Progress.Score, 50);
    EXPECT_EQ(Level->ChicksRescued, 1);
    EXPECT_EQ(Round.RewardSoundIndex, 1);
    EXPECT_EQ(Reward[1].Plays, 1);
    EXPECT_EQ(second->Value, 100);
    EXPECT_EQ(second->Leader, Hero);
    ASSERT_EQ(Level->Effects->Count(), 1);
    auto* glow = dynamic_cast<tCollectGlow*>(Level->Effects->Items(0));
    ASSERT_NE(glow, nullptr);
    EXPECT_FLOAT_EQ(glow->TargetX, 600);
    EXPECT_FLOAT_EQ(glow->TargetY, 455);
    auto numbers = All<tVisualScore>();
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_EQ(numbers[0]->Value, 50);

    int ticks = 0;
    while (Contains(second) && ticks < 500) {
        Tick();
        ++ticks;
    }
    EXPECT_EQ(Progress.Score, 150);
    EXPECT_EQ(Level->ChicksRescued, 2);
    EXPECT_EQ(Reward[2].Plays, 1);
    EXPECT_EQ(Level->ChainTail, Hero);

    // Not while the hero is out of play.
    Hero->State = psHappy;
    tChick* late = Spawn<tChick>("600,500");
    Tick();
    EXPECT_TRUE(Contains(late));
    Level->Balloon = nullptr;
}

TEST_F(ChickTest, TheChainsTailNeverNamesAChickThatIsGone) {
    tChick* first = FollowingChick(300, Hero);
    tChick* second = FollowingChick(280, first);
    ASSERT_EQ(Level->ChainTail, second);
    second->Dead = true;
    Tick();
    EXPECT_EQ(Level->ChainTail, Hero);
    EXPECT_EQ(first->Follower, nullptr);
    first->Detach();
    EXPECT_EQ(Hero->Follower, nullptr);
}

} // namespace
