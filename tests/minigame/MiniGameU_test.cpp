#include "minigame/MiniGameU.h"

#include "MiniGameFixtures.h"
#include "graphics/PallixDib32.h"
#include "ui/MessageOverlayU.h"
#include "ui/PopupU.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <tuple>

namespace {

TEST_F(MiniGameTest, StartPutsTheBalloonBelowTheCameraAndSaysGetReady) {
    ASSERT_EQ(Game->Entities.size(), 1u);
    ASSERT_EQ(Game->Entities[0].get(), Game->Player);
    EXPECT_EQ(Game->Player->X, 1000.0f);
    EXPECT_EQ(Game->Player->Y, 1000.0f);
    EXPECT_EQ(Game->CameraX, 1000.0f);
    EXPECT_EQ(Game->CameraY, 500.0f);
    EXPECT_EQ(Game->LastCoinX, 1000.0f);
    EXPECT_EQ(Game->CoinTimer, 700);
    EXPECT_EQ(Incoming, FindSprite("Get-ready_frame_0"));
    EXPECT_EQ(HoldTicks, 0);
    EXPECT_EQ(Outgoing, nullptr);
    EXPECT_EQ(CurrentMiniGame(), nullptr); // set by Update and Draw only

    // A second start is a new game: played state, a quit and an open question are gone.
    Ticks(400);
    Game->Misses = 2;
    Game->Coins = 5;
    Game->QuitRequested = true;
    Game->QuitPopup = std::make_unique<tQuitQueryPopup>();
    Game->Effects.Add(std::make_unique<tCollectCoinEffect>(5, 0, 0));
    DropCoin(0, 0);
    Game->Start();
    EXPECT_EQ(Game->Entities.size(), 1u);
    EXPECT_EQ(Game->Effects.Count(), 0);
    EXPECT_EQ(Game->Ticks, 0);
    EXPECT_EQ(Game->Misses, 0);
    EXPECT_EQ(Game->Coins, 0);
    EXPECT_FALSE(Game->QuitRequested);
    EXPECT_EQ(Game->QuitPopup, nullptr);
    EXPECT_EQ(Outgoing, nullptr); // "Go" does not slide out over the new "Get ready"
}

TEST_F(MiniGameTest, GoShowsAtTick350AndTheCameraGlidesTowardsTheBalloon) {
    Tick();
    EXPECT_EQ(CurrentMiniGame(), Game.get());
    EXPECT_FLOAT_EQ(Game->CameraY, 500 * 0.98f + 850 * 0.02f);
    EXPECT_FLOAT_EQ(Game->CameraX, 1000.0f);
    Ticks(348);
    EXPECT_EQ(Incoming, FindSprite("Get-ready_frame_0"));
    Tick();
    EXPECT_EQ(Game->Ticks, 350);
    EXPECT_EQ(Incoming, FindSprite("Go_frame_0"));
    EXPECT_EQ(HoldTicks, 300);
    EXPECT_NEAR(Game->CameraY, 850.0f, 1.0f);
}

TEST_F(MiniGameTest, KeysPushTheBalloonAndItDrifts) {
    const float x0 = Game->Player->X, y0 = Game->Player->Y;
    Tick({VkRight, VkDown});
    // Moved by the old speed, then pushed: 0.6 x 0.95.
    EXPECT_EQ(Game->Player->X, x0);
    EXPECT_FLOAT_EQ(Game->Player->VX, 0.57f);
    EXPECT_FLOAT_EQ(Game->Player->VY, 0.57f);
    Tick();
    EXPECT_FLOAT_EQ(Game->Player->X, x0 + 0.19f);
    EXPECT_FLOAT_EQ(Game->Player->Y, y0 + 0.19f);
    Ticks(500);
    const float driftX = Game->Player->X;
    EXPECT_NEAR(driftX, x0 + 0.57f / 3 / 0.05f, 0.01f); // it coasts to a stop
    for (int i = 0; i < 150; ++i)
        Tick({VkLeft, VkUp});
    EXPECT_NEAR(Game->Player->VX, -11.4f, 0.1f); // top speed: 3.8 pixels a tick
    EXPECT_LT(Game->Player->X, driftX - 300);
    EXPECT_LT(Game->Player->Y, y0 - 300);
}

TEST_F(MiniGameTest, TheMouseMovesTheBalloonAndIsPutBackToTheCentre) {
    tTestWindow window;
    InputDevice->SetWindow(&window);
    InputDevice->SetMousePosition(400, 300);
    Tick();
    EXPECT_EQ(Game->Player->X, 1000.0f);
    window.Cursor = {430, 270};
    Tick();
    EXPECT_EQ(Game->Player->X, 1010.0f);
    EXPECT_EQ(Game->Player->Y, 990.0f);
    EXPECT_EQ(Game->Player->VX, 0.0f); // a mouse move leaves no drift behind
    EXPECT_EQ(window.Cursor, (tPoint{400, 300}));
    Tick();
    EXPECT_EQ(Game->Player->X, 1010.0f);
}

TEST_F(MiniGameTest, CoinsDropAboveTheCameraEveryCoinTimerTicks) {
    Ticks(699);
    EXPECT_TRUE(CoinsInPlay().empty());
    EXPECT_EQ(Game->CoinTimer, 1);
    Tick();
    const auto coins = CoinsInPlay();
    ASSERT_EQ(coins.size(), 1u);
    EXPECT_FLOAT_EQ(coins[0]->Y, Game->CameraY - 420);
    EXPECT_EQ(Game->LastCoinX, coins[0]->X);
    EXPECT_LE(std::abs(coins[0]->X - 1000), 200.0f);
    EXPECT_EQ(coins[0]->VY, -0.1f); // it starts falling on its first tick
    EXPECT_EQ(Game->CoinTimer, 300 - 700 / 40);

    // The interval shrinks by a tick every 40 ticks of play, to 50 from tick 10000 on.
    const int cases[][2] = {{799, 281}, {839, 280}, {4000, 200}, {9999, 51}, {10000, 50}, {20000, 50}};
    for (const auto& [tick, interval] : cases) {
        Game->Ticks = tick - 1;
        Game->CoinTimer = 1;
        Tick();
        EXPECT_EQ(Game->CoinTimer, interval) << tick;
    }
}

TEST_F(MiniGameTest, ACoinFarFromTheLastOneIsPulledBackNearTheCamera) {
    Ticks(699);
    for (float last : {5000.0f, -5000.0f}) {
        Game->LastCoinX = last;
        Game->CoinTimer = 1;
        const float camera = Game->CameraX;
        Tick();
        tMiniGameCoin* coin = CoinsInPlay().back();
        EXPECT_FLOAT_EQ(coin->X, last > 0 ? camera + 300 : camera - 300);
        EXPECT_EQ(Game->LastCoinX, coin->X);
    }
}

TEST_F(MiniGameTest, CoinsFallFasterAsTheGameGoesOn) {
    tMiniGameCoin* early = DropCoin(0, 0);
    Tick();
    EXPECT_FLOAT_EQ(early->VY, -0.1f + 0.045f / (4 - 1 / 20000.0f));
    Game->Ticks = 39999;
    const float before = early->VY;
    Tick();
    EXPECT_FLOAT_EQ(early->VY - before, 0.045f / 2);
}

TEST_F(MiniGameTest, ACoinFarBelowTheBalloonIsMissedOnceAndItsMarkerRisesAndFades) {
    tMiniGameCoin* coin = DropCoin(1100, 1000 + 349.9f);
    coin->VY = 0.05f;
    Tick(); // 349.95 below the balloon: not yet
    EXPECT_FALSE(coin->Dead);
    EXPECT_EQ(Game->Misses, 0);
    Tick();
    EXPECT_EQ(Game->Misses, 1);
    ASSERT_EQ(Game->Entities.size(), 2u); // the dead coin is gone, the marker has come
    auto* marker = dynamic_cast<tMiniGameMiss*>(Game->Entities[1].get());
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->X, 1100.0f);
    EXPECT_EQ(marker->Y, Game->CameraY + 300);
    EXPECT_EQ(marker->Opacity, 1.0f);
    EXPECT_FLOAT_EQ(marker->Animation->Speed, 0.15f);
    EXPECT_EQ(marker->Animation->Name(), "Miss");

    const float startY = marker->Y;
    int ticks = 0;
    while (Game->Entities.size() == 2 && ticks < 1000) {
        ++ticks;
        Tick();
        if (ticks == 100) {
            EXPECT_FLOAT_EQ(marker->Y, startY - 50);
            EXPECT_NEAR(marker->Opacity, 0.5f, 1e-4f);
        }
    }
    EXPECT_EQ(ticks, 201); // in single precision 200 steps of 0.005 leave a trace above zero
    EXPECT_EQ(Game->Misses, 1);

    // A coin lost far away in any direction just goes, uncounted.
    DropCoin(1000 + 1600, 900);
    Tick();
    EXPECT_TRUE(CoinsInPlay().empty());
    EXPECT_EQ(Game->Misses, 1);
}

TEST_F(MiniGameTest, ACaughtCoinCountsBurstsAndPlaysAnotherRewardSound) {
    for (int index = 0; index < 6; ++index) {
        SCOPED_TRACE(index);
        Round.RewardSoundIndex = index;
        const int plays = Reward[index]->Plays;
        const int coins = Game->Coins;
        DropCoin(Game->Player->X + 30, Game->Player->Y - 10);
        Tick();
        EXPECT_EQ(Game->Coins, coins + 1);
        EXPECT_TRUE(CoinsInPlay().empty());
        EXPECT_EQ(Reward[index]->Plays, plays + 1);
        EXPECT_GE(Round.RewardSoundIndex, 1);
        EXPECT_LE(Round.RewardSoundIndex, 5);
        EXPECT_NE(Round.RewardSoundIndex, index);
    }
    ASSERT_EQ(Game->Effects.Count(), 6);
    auto* star = dynamic_cast<tCollectCoinEffect*>(Game->Effects.Items(0));
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->ParticleCount(), 50);
    EXPECT_EQ(CurrentEffectList(), &Game->Effects);

    // Just outside the reach of the balloon nothing happens.
    DropCoin(Game->Player->X + 41, Game->Player->Y + 0.1f);
    Tick();
    EXPECT_EQ(CoinsInPlay().size(), 1u);
}

TEST(CollectCoinEffect, AStarOfTrailsThatDriftsAndDiesAfter300Ticks) {
    RegisterSprite("CoinCollectParticle", 1, 1, 0, 0, 0xFFFFFF00);
    SeedRandom(7);
    tCollectCoinEffect star(20, 100, 50);
    const float speeds[] = {1, 2, 3, 4, 5, 6, 5, 4, 3, 2};
    for (int i = 0; i < 20; ++i) {
        const tParticle& p = star.Particles[i];
        EXPECT_EQ(p.X, 100.0f);
        EXPECT_EQ(p.Y, 50.0f);
        EXPECT_NEAR(std::hypot(p.VX, p.VY), speeds[i % 10], 1e-5) << i;
        EXPECT_NEAR(std::atan2(p.VX, p.VY),
                    std::remainder(2 * 3.14159265358979 * i / 20, 2 * 3.14159265358979), 1e-5)
            << i;
        EXPECT_EQ(p.Trail[5], (tPoint{100, 50}));
    }
    star.Update();
    EXPECT_FLOAT_EQ(star.Particles[3].Y, 50 + star.Particles[3].VY / 0.975f);
    EXPECT_EQ(star.Particles[3].Age, 1);
    for (int i = 1; i < 300; ++i)
        star.Update();
    EXPECT_FALSE(star.Finished);
    EXPECT_FALSE(star.Particles[0].Dead);
    star.Update();
    EXPECT_TRUE(star.Particles[0].Dead);
    star.Update();
    EXPECT_TRUE(star.Finished);
    FreeAllResources();
}

TEST(CollectCoinEffect, TrailsFadeFromTick100To164) {
    tSimpleSprite* dot = RegisterSprite("CoinCollectParticle", 1, 1, 0, 0, 0xFFFFFFFF);
    tBitmap32 target(200, 200);
    tXCanvas canvas(&target);
    tCurrentCanvasScope scope(canvas);
    tCollectCoinEffect star(1, 100, 100);
    auto brightest = [&] {
        target.Clear(0xFF000000);
        star.Draw();
        return target.Pixel(100, 100) & 0xFF;
    };
    // A still particle: all eleven trail points on one pixel, 0.75, 0.75^2 ... over black.
    star.Particles[0].VX = star.Particles[0].VY = 0;
    const auto fresh = brightest();
    EXPECT_GT(fresh, 200u);
    star.Particles[0].Age = 100;
    EXPECT_EQ(brightest(), fresh);
    star.Particles[0].Age = 132;
    EXPECT_LT(brightest(), fresh);
    star.Particles[0].Age = 164;
    EXPECT_EQ(brightest(), 0u);
    EXPECT_EQ(dot->Alpha, 0.0f);
    FreeAllResources();
}

TEST(MiniGameRules, BonusForCaughtCoins) {
    const int cases[][2] = {{0, 0}, {1, 0}, {2, 20}, {3, 80}, {4, 160}, {8, 720}, {10, 1100}};
    for (const auto& [coins, bonus] : cases)
        EXPECT_EQ(tMiniGame::BonusForCoins(coins), bonus) << coins;
}

TEST(MiniGameRules, CloudsWrapIntoAField1100By900FromAbove) {
    struct {
        float X, Y, WantX, WantY;
    } cases[] = {
        {0, 0, -150, -150},     {550, 450, 400, 300}, {1100, 900, -150, -150}, {1650, 1350, 400, 300},
        {-550, -450, 400, 300}, {-1, -1, 949, 749},   {-100, -90, 850, 660},   {-2200, -1800, -150, -150},
    };
    for (const auto& c : cases) {
        const tFloatPoint at = tMiniGame::WrapCloud(c.X, c.Y);
        EXPECT_NEAR(at.X, c.WantX, 1e-3) << c.X;
        EXPECT_NEAR(at.Y, c.WantY, 1e-3) << c.Y;
    }
}

/// Plays a whole bonus game: the balloon chases the lowest coin until it has caught `catches`, then
/// keeps away from every coin until three have been missed. Returns the ticks played.
int PlayScripted(tMiniGame& game, int catches, int limit,
                 const std::function<void(std::initializer_list<int>)>& tick) {
    int ticks = 0;
    while (!game.Done && ticks < limit) {
        ++ticks;
        tMiniGameCoin* lowest = nullptr;
        for (const auto& e : game.Entities)
            if (auto* coin = dynamic_cast<tMiniGameCoin*>(e.get()))
                if (!lowest || coin->Y > lowest->Y)
                    lowest = coin;
        if (!lowest) {
            tick({});
            continue;
        }
        const tMiniGamePlayer& p = *game.Player;
        const float dx = lowest->X - p.X;
        float wanted;
        if (game.Coins < catches)
            wanted = std::clamp(dx / 7, -11.0f, 11.0f);
        else
            wanted = std::abs(dx) < 150 ? (dx > 0 ? -11.0f : 11.0f) : 0.0f;
        if (p.VX < wanted - 0.5f)
            tick({VkRight});
        else if (p.VX > wanted + 0.5f)
            tick({VkLeft});
        else
            tick({});
    }
    return ticks;
}

TEST_F(MiniGameTest, AWholeGameSteeredUnderFourCoinsPaysTheBonusAndEnds) {
    Progress.Score = 1000;
    Progress.DisplayedScore = 990;
    int missesBeforeEnd = 0;
    int endedAt = 0;
    int ticks = 0;
    const auto tick = [&](std::initializer_list<int> keys) {
        Tick(keys);
        ++ticks;
        if (Game->Ended && !endedAt) {
            endedAt = ticks;
            missesBeforeEnd = Game->Misses;
            EXPECT_EQ(Game->Entities.size(), 1u);
            EXPECT_EQ(Game->Bonus, 160);
            EXPECT_EQ(Game->EndTicks, 1);
        }
        if (Game->Ended) {
            EXPECT_EQ(Action->Plays, Game->EndTicks >= 250 ? 2 : Game->EndTicks >= 50 ? 1 : 0);
            EXPECT_EQ(Select->Plays, Game->EndTicks >= 500 ? 1 : 0);
            if (Game->EndTicks == 500) {
                EXPECT_EQ(Progress.Score, 1000);
            }
            if (Game->EndTicks == 501) {
                EXPECT_EQ(Game->Bonus, 110);
                EXPECT_EQ(Progress.Score, 1050);
                EXPECT_EQ(Progress.DisplayedScore, 1050);
            }
        } else {
            EXPECT_EQ(Action->Plays + Select->Plays, 0);
        }
    };
    PlayScripted(*Game, 4, 20000, tick);
    ASSERT_TRUE(Game->Done);
    EXPECT_EQ(Game->Coins, 4);
    EXPECT_GE(missesBeforeEnd, 3);
    // 160 points in four steps of 50: the last step rounds up to 200.
    EXPECT_EQ(Progress.Score, 1200);
    EXPECT_EQ(Progress.DisplayedScore, 1200);
    EXPECT_EQ(Game->Bonus, -40);
    EXPECT_EQ(Game->EndTicks, 500 + 4 + 51);
    EXPECT_EQ(ticks, endedAt + 554);
    EXPECT_FALSE(Game->QuitRequested);
}

TEST_F(MiniGameTest, AGameWithoutACaughtCoinIsDoneAt551TicksOfTheEnd) {
    int ticks = 0;
    PlayScripted(*Game, 0, 20000, [&](std::initializer_list<int> keys) {
        Tick(keys);
        ++ticks;
    });
    ASSERT_TRUE(Game->Done);
    EXPECT_EQ(Game->Coins, 0);
    EXPECT_GE(Game->Misses, 3);
    EXPECT_EQ(Game->Bonus, 0);
    EXPECT_EQ(Game->EndTicks, 551);
    EXPECT_EQ(Game->DoneCounter, 51);
    EXPECT_EQ(Progress.Score, 0);
    EXPECT_EQ(Action->Plays, 2);
    EXPECT_EQ(Select->Plays, 1);
    EXPECT_EQ(Game->Entities.size(), 1u);
    EXPECT_FALSE(Game->QuitRequested);
}

TEST_F(MiniGameTest, TheEndWaitsForTheLastCoinAndMarker) {
    Game->Misses = 3;
    tMiniGameCoin* coin = DropCoin(1000, 300);
    Tick();
    EXPECT_FALSE(Game->Ended);
    coin->Dead = true;
    Tick(); // removed at the end of this tick
    EXPECT_FALSE(Game->Ended);
    Tick();
    EXPECT_TRUE(Game->Ended);
    EXPECT_EQ(Game->EndTicks, 1);
    const int timer = Game->CoinTimer;
    Ticks(100);
    EXPECT_EQ(Game->CoinTimer, timer); // no more coins
}

TEST_F(MiniGameTest, EscOpensTheQuitQuestionWhichHoldsTheGameOnceItHasRun100Ticks) {
    Ticks(49);
    TickPressing({VkEscape});
    ASSERT_NE(Game->QuitPopup, nullptr);
    tPopup* first = Game->QuitPopup.get();
    EXPECT_EQ(first->Position, (tPoint{400, 260}));
    EXPECT_FALSE(MainWindow.PointerVisible); // set at the start of the next tick
    // Before tick 101 the game runs on under the question and Esc opens a new one.
    Tick({VkRight});
    EXPECT_TRUE(MainWindow.PointerVisible);
    EXPECT_GT(Game->Player->VX, 0.0f);
    TickPressing({VkEscape});
    EXPECT_NE(Game->QuitPopup.get(), first);
    EXPECT_EQ(Game->QuitPopup->Phase, PopupOpening);
    EXPECT_EQ(Game->QuitPopup->Visibility, 0.0f);
    Ticks(100 - Game->Ticks);
    EXPECT_EQ(Game->Ticks, 100);
    const int timer = Game->CoinTimer;
    const float x = Game->Player->X, cameraX = Game->CameraX;
    EXPECT_NE(Game->Player->VX, 0.0f);

    // Now it is held: the question opens, and neither the balloon nor the coins move.
    for (int i = 0; i < 43; ++i)
        Tick({VkRight});
    EXPECT_EQ(Game->QuitPopup->Phase, PopupOpen);
    EXPECT_EQ(Game->CoinTimer, timer);
    EXPECT_EQ(Game->Player->X, x);
    EXPECT_NE(Game->CameraX, cameraX); // the camera still glides
    EXPECT_EQ(Game->Ticks, 143);
    EXPECT_TRUE(MainWindow.PointerVisible);

    // Esc now answers the question (stay) instead of opening another one.
    TickPressing({VkEscape});
    EXPECT_EQ(Game->QuitPopup->Phase, PopupClosing);
    for (int i = 0; i < 43 && Game->QuitPopup; ++i)
        Tick();
    EXPECT_EQ(Game->QuitPopup, nullptr);
    EXPECT_FALSE(Game->QuitRequested);
    EXPECT_TRUE(MainWindow.PointerVisible); // cleared at the start of the next tick
    const int held = Game->CoinTimer;
    Tick();
    EXPECT_FALSE(MainWindow.PointerVisible);
    EXPECT_EQ(Game->CoinTimer, held - 1);

    // The quit button quits.
    TickPressing({VkEscape});
    for (int i = 0; i < 43; ++i)
        Tick();
    ASSERT_EQ(Game->QuitPopup->Phase, PopupOpen);
    InputDevice->SetMousePosition(476, 310);
    TickPressing({1});
    for (int i = 0; i < 43 && Game->QuitPopup; ++i)
        Tick();
    EXPECT_EQ(Game->QuitPopup, nullptr);
    EXPECT_TRUE(Game->QuitRequested);
}

TEST_F(MiniGameTest, DrawsTheSkyTheBalloonThroughTheCameraAndTheTotals) {
    tBitmap32 screen(800, 600);
    tXCanvas canvas(&screen);
    tCurrentCanvasScope scope(canvas);
    Ticks(600); // the camera has come down to the balloon
    DropCoin(Game->Player->X - 100, Game->Player->Y - 50);
    screen.Clear(0);
    Game->Draw();
    EXPECT_EQ(CurrentMiniGame(), Game.get());
    EXPECT_EQ(canvas.OffsetX, 0);
    EXPECT_EQ(canvas.OffsetY, 0);
    const int ox = RoundEven(Game->CameraX - 400.0), oy = RoundEven(Game->CameraY - 300.0);
    EXPECT_EQ(screen.Pixel(RoundEven(Game->Player->X) - ox, RoundEven(Game->Player->Y) - oy), BalloonColour);
    EXPECT_EQ(screen.Pixel(RoundEven(Game->Player->X) - 100 - ox, RoundEven(Game->Player->Y) - 50 - oy),
              CoinColour);
    // A far cloud: row 1 at the wrapped place of (0 - 0.4 CameraX, 0 - 0.4 CameraY).
    const tFloatPoint cloud = tMiniGame::WrapCloud(-0.4f * Game->CameraX, -0.4f * Game->CameraY);
    const int cx = RoundEven(cloud.X), cy = RoundEven(cloud.Y);
    if (cx >= 0 && cx < 800 && cy >= 0 && cy < 600) {
        EXPECT_EQ(screen.Pixel(cx, cy), CloudColour);
    }
    EXPECT_EQ(screen.Pixel(799, 599), BackdropColour);
    EXPECT_TRUE(Font->Drawn.empty());

    Game->Ended = true;
    Game->Coins = 7;
    Game->Bonus = 40;
    for (auto [endTicks, texts] : {std::pair{50, 0}, {51, 1}, {250, 1}, {251, 2}}) {
        Font->Drawn.clear();
        Game->EndTicks = endTicks;
        Game->Draw();
        EXPECT_EQ(static_cast<int>(Font->Drawn.size()), texts) << endTicks;
    }
    EXPECT_EQ(Font->Drawn[0], (tDrawnText{500, 231, "7"}));
    EXPECT_EQ(Font->Drawn[1], (tDrawnText{500, 329, "40"}));
    EXPECT_EQ(screen.Pixel(350, 250), 0xFF00FF00u);
    EXPECT_EQ(screen.Pixel(350, 350), 0xFF00FFFFu);
    // The last step of a payout leaves the count below zero; it shows as nothing left.
    Game->Bonus = -10;
    Font->Drawn.clear();
    Game->Draw();
    EXPECT_EQ(Font->Drawn[1].Text, "0");
}

TEST_F(MiniGameTest, ReplaysAreExact) {
    auto play = [&] {
        SeedRandom(99);
        Round.RewardSoundIndex = 0;
        Game->Start();
        int ticks = PlayScripted(*Game, 6, 20000, [&](std::initializer_list<int> keys) { Tick(keys); });
        return std::tuple{ticks,           Game->Coins,     Game->Misses,
                          Game->Player->X, Game->Player->Y, Round.RewardSoundIndex};
    };
    const auto first = play();
    EXPECT_EQ(std::get<1>(first), 6);
    EXPECT_EQ(play(), first);
}

} // namespace
