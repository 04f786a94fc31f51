// The brute: attack decisions, throws, and the boss's stun, death and health bar.
#include "level_creatures/CreatureWorld.h"

#include "graphics/PallixDib32.h"

namespace {

class BruteTest : public tCreatureWorld {
protected:
    tBrute* Brute = nullptr;

    void SetUp() override {
        tCreatureWorld::SetUp();
        Floor(0, 500, 800, 520);
        Brute = Spawn<tBrute>("400,500");
    }

    /// One decision at the start of the still cycle with the given crate count of the last tick.
    bool Decides(int crates) {
        Brute->State = tBrute::bsStill;
        Brute->Animation->SetName("BruteStill");
        Brute->Animation->SetAnimationposition(0);
        Level->LastCrateCount = crates;
        Brute->Move();
        return Brute->State != tBrute::bsStill;
    }
};

TEST_F(BruteTest, CreationMakesHimTheBossAndLooksUpHisPiles) {
    EXPECT_EQ(Level->Boss, Brute);
    EXPECT_EQ(Brute->BossMaxHealth, 120);
    EXPECT_EQ(Brute->Animation->Name(), "BruteStill");
    EXPECT_FLOAT_EQ(Brute->Animation->Speed, Tuning.BruteAnimSpeed);
    EXPECT_EQ(Brute->Stars->Name(), "Stun");
    EXPECT_EQ(Brute->CrateFrames, FindAnimation("NewCrate"));
    EXPECT_EQ(Brute->BombFrames, FindAnimation("NewBomb"));
    Level->Entities.resize(1);
    EXPECT_EQ(Level->Boss, nullptr);
}

TEST_F(BruteTest, AMissingBombAnimationStopsHisCreation) {
    tSpriteAnimation* bombs = FindAnimation("NewBomb");
    std::vector<std::string> frames;
    for (int i = 0; i < bombs->FrameCount(); ++i) {
        frames.push_back("NewBomb_TestFrame_" + std::to_string(i));
    }
    delete FindResource("NewBomb");
    try {
        tBrute brute;
        ADD_FAILURE() << "no exception";
    } catch (const EResourceNotFound& e) {
        EXPECT_STREQ(e.what(), "Couldn't find sprite animation resource NewBomb");
    }
    auto* again = new tSpriteAnimationResource();
    again->SetName("NewBomb");
    again->AnimationKind = saCycle;
    for (const std::string& f : frames) {
        again->FrameNames.Add(f);
    }
}

TEST_F(BruteTest, AttackDecisionsFollowTheCratesLyingAbout) {
    struct tCase {
        std::uint8_t Type;
        int Crates;
        int MinAttacks, MaxAttacks; // of 2000 cycle starts
    } cases[] = {
        {ltBananaRound, 0, 2000, 2000}, {ltBananaRound, 2, 2000, 2000}, {ltBananaRound, 3, 5, 45},
        {ltBananaRound, 5, 5, 45},      {ltBananaRound, 6, 0, 0},       {ltBananaRound, 9, 0, 0},
        {ltBossRound, 5, 2000, 2000},   {ltBossRound, 6, 5, 45},        {ltBossRound, 11, 5, 45},
        {ltBossRound, 12, 0, 0},
    };
    Brute->Move(); // on the floor
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.Type) << " crates " << c.Crates);
        Level->LevelType = c.Type;
        int attacks = 0;
        for (int i = 0; i < 2000; ++i) {
            attacks += Decides(c.Crates) ? 1 : 0;
        }
        EXPECT_GE(attacks, c.MinAttacks);
        EXPECT_LE(attacks, c.MaxAttacks);
    }
}

TEST_F(BruteTest, NoAttackWithoutFruitWantedOrAnActiveHeroOrOffTheCycleStart) {
    Brute->Move();
    Level->FruitNeeded = 0;
    EXPECT_FALSE(Decides(0));
    Level->FruitNeeded = 1;
    for (std::uint8_t state : {psInBalloon, psDead, psLeaving, psHappy}) {
        Hero->State = state;
        EXPECT_FALSE(Decides(0)) << int(state);
    }
    Hero->State = psWalk;
    Brute->Animation->SetAnimationposition(1.0f);
    Level->LastCrateCount = 0;
    Brute->Move();
    EXPECT_EQ(Brute->State, tBrute::bsStill);
    EXPECT_TRUE(Decides(0));
}

TEST_F(BruteTest, HeThrowsACrateIntoTheListAtPositionTwoAndAKickSendsItOff) {
    for (std::uint8_t type : {ltBananaRound, ltBossRound}) {
        SCOPED_TRACE(int(type));
        Level->LevelType = type;
        Level->Entities.resize(1);
        Level->Add(std::make_unique<tVisualScore>(10, 0, 0));
        Level->Add(std::make_unique<tVisualScore>(10, 0, 0));
        Brute = Spawn<tBrute>("400,500");
        Tick();
        ASSERT_NE(Brute->State, tBrute::bsStill);
        const int dir = Brute->State == tBrute::bsAttackRight ? 1 : -1;
        EXPECT_EQ(Brute->Dir, dir);
        EXPECT_EQ(Brute->Animation->Name(), dir == 1 ? "BruteAttackRight" : "BruteAttackLeft");
        int ticks = 0;
        while (!Brute->Thrown && ticks < 200) {
            Tick();
            ++ticks;
        }
        ASSERT_TRUE(Brute->Thrown);
        EXPECT_NEAR(ticks, 70, 1); // position 7 at 0.1 per tick
        auto* thrown = dynamic_cast<tVerletLevelEntity*>(Level->Entities[2].get());
        ASSERT_NE(thrown, nullptr);
        if (type == ltBossRound) {
            EXPECT_NE(dynamic_cast<tBomb*>(thrown), nullptr);
        } else {
            EXPECT_NE(dynamic_cast<tBox*>(thrown), nullptr);
        }
        ASSERT_NE(thrown->Body, nullptr);
        EXPECT_NEAR(thrown->Body->GetCenter().X, 400 + 66 * dir, 8);
        EXPECT_NEAR(thrown->Body->GetCenter().Y, 440, 8);
        EXPECT_EQ(Throw[0].Plays + Throw[1].Plays + Throw[2].Plays, type == ltBananaRound ? 1 : 2);

        // The bomb flies off faster and higher than the crate.
        Tick(10);
        if (dir == 1) {
            EXPECT_GT(thrown->X, 466);
        } else {
            EXPECT_LT(thrown->X, 334);
        }
        EXPECT_LT(thrown->Y, 440);
        while (Brute->State != tBrute::bsStill) {
            Tick();
        }
        EXPECT_EQ(Brute->Animation->Name(), "BruteStill");
    }
}

TEST_F(BruteTest, ABrutePlacedInTheAirFallsAndActsOnlyOnTheFloor) {
    Level->Entities.resize(1);
    Brute = Spawn<tBrute>("400,300");
    int ticks = 0;
    while (!Brute->OnFloor && ticks < 1000) {
        EXPECT_EQ(Brute->State, tBrute::bsStill);
        Tick();
        ++ticks;
    }
    ASSERT_TRUE(Brute->OnFloor);
    EXPECT_FALSE(Level->IsSolid(Brute->X, Brute->Y));
    while (Brute->State == tBrute::bsStill && ticks < 2000) {
        Tick();
        ++ticks;
    }
    EXPECT_NE(Brute->State, tBrute::bsStill);
    EXPECT_TRUE(Brute->OnFloor);
    EXPECT_GT(Brute->Y, 497.0f);
    EXPECT_LT(Brute->Y, 499.5f);
}

TEST_F(BruteTest, HurtStunsTheBossOnceAndLetsHimDieBelowOneHitPoint) {
    Brute->Move();
    Round.BossHealth = 120;
    Brute->Hurt(3);
    EXPECT_EQ(Round.BossHealth, 117);
    EXPECT_EQ(Brute->State, tBrute::bsStunned);
    EXPECT_EQ(Brute->Animation->Name(), "BruteStun");
    EXPECT_EQ(Brute->StunTicks, 700);

    // A bomb next to a stunned boss takes its 10 points without restarting the stun.
    Tick(100);
    Brute->Hurt(10);
    EXPECT_EQ(Round.BossHealth, 107);
    EXPECT_EQ(Brute->StunTicks, 600);
    Tick(599);
    EXPECT_EQ(Brute->State, tBrute::bsStunned);
    Brute->Mucky = true;
    Tick();
    EXPECT_EQ(Brute->State, tBrute::bsStill);
    EXPECT_FALSE(Brute->Mucky);
    EXPECT_EQ(Brute->Animation->Name(), "BruteStill");

    Brute->Mucky = true;
    Brute->Hurt(3);
    EXPECT_EQ(Brute->Animation->Name(), "BruteMuck");
    EXPECT_FLOAT_EQ(Brute->Animation->Animationposition(), 0);
}

TEST_F(BruteTest, ABossAtThreeHitPointsDiesFromATomatoAndTheLevelIsWon500TicksLater) {
    tJingleFolder jingle;
    Level->LevelType = ltBossRound;
    Brute->Move();
    Round.BossHealth = 3;
    Brute->Hurt(3);
    EXPECT_EQ(Round.BossHealth, 0);
    EXPECT_EQ(Brute->State, tBrute::bsDying);
    EXPECT_EQ(Brute->Animation->Name(), "BruteDie");
    EXPECT_EQ(Brute->DyingTicks, 500);
    Brute->Hurt(3); // the dying boss takes further hits, nothing else
    EXPECT_EQ(Round.BossHealth, -3);
    EXPECT_EQ(Brute->DyingTicks, 500);
    const int lives = Progress.Lives;
    Tick(499);
    EXPECT_FALSE(Hero->BossBeaten);
    EXPECT_EQ(Progress.Lives, lives);
    Tick();
    EXPECT_TRUE(Hero->BossBeaten);
    EXPECT_EQ(Progress.Lives, lives + 1);
    Tick(100);
    EXPECT_EQ(Progress.Lives, lives + 1);
}

TEST_F(BruteTest, ABossDrivenBelowOnePointWhileStunnedDiesWhenTheStunEnds) {
    tJingleFolder jingle;
    Level->LevelType = ltBossRound;
    Brute->Move();
    Round.BossHealth = 12;
    Brute->Hurt(3); // a tomato: stunned at 9
    Tick(100);
    Brute->Hurt(10); // a bomb during the stun: -1
    EXPECT_EQ(Brute->State, tBrute::bsStunned);
    Tick(600);
    EXPECT_EQ(Brute->State, tBrute::bsDying);
    EXPECT_EQ(Brute->Animation->Name(), "BruteDie");
    EXPECT_EQ(Round.BossHealth, -1);
    const int lives = Progress.Lives;
    Tick(500);
    EXPECT_TRUE(Hero->BossBeaten);
    EXPECT_EQ(Progress.Lives, lives + 1);
}

TEST_F(BruteTest, TheBossRoundShowsAHealthBarFilledByTheHitPointsLeft) {
    Level->LevelType = ltBossRound;
    tBitmap32 target;
    target.SetSize(800, 600);
    tXCanvas canvas(&target);
    tCurrentCanvasScope scope(canvas);
    auto yellow = [&](int x) {
        const tColor32 c = target.Pixel(x, 50);
        return (c & 0xFF) == 0 && ((c >> 16) & 0xFF) > 0x80 && ((c >> 8) & 0xFF) > 0x80;
    };
    for (auto [health, fill] : {std::pair{120, 197}, {60, 98}, {1, 2}, {0, 0}, {-5, 0}}) {
        SCOPED_TRACE(health);
        target.Clear(0xFF000000);
        Round.BossHealth = health;
        Brute->Draw();
        EXPECT_NE(target.Pixel(300, 50), 0xFF000000u); // the outline
        EXPECT_NE(target.Pixel(400, 40), 0xFF000000u);
        if (fill > 0) {
            EXPECT_TRUE(yellow(302));
            EXPECT_TRUE(yellow(302 + fill - 1));
        }
        EXPECT_FALSE(yellow(302 + fill));
    }
    Level->LevelType = ltBananaRound;
    target.Clear(0xFF000000);
    Brute->Draw();
    EXPECT_EQ(target.Pixel(300, 50), 0xFF000000u);
}

} // namespace
