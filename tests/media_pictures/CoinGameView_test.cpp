// The coin game on the built package, played with steering keys: at every frame the player's balloon
// shows, however the clouds in front of it drift. Each frame is drawn twice, with the balloon and
// with it moved out of sight; how much the two differ where the balloon is, against how much the
// balloon alone would change the picture, is the share of the balloon that the player sees.
#include "minigame/MiniGameU.h"

#include "core/RandomU.h"
#include "graphics/PallixDib32.h"
#include "graphics/PallixSprites32.h"
#include "shell/GlobalsU.h"
#include "shell/InputU.h"

#include "support/GamePackage.h"
#include "support/GameState.h"
#include "support/KeyCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

int Difference(std::uint32_t a, std::uint32_t b) {
    int d = 0;
    for (int shift = 0; shift < 24; shift += 8)
        d += std::abs(int((a >> shift) & 255) - int((b >> shift) & 255));
    return d;
}

class CoinGameView : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Ready = BringUpGamePackage(); }
    static void TearDownTestSuite() {
        if (Ready)
            TakeDownGamePackage();
        Ready = false;
    }
    void SetUp() override {
        if (!Ready)
            GTEST_SKIP() << "no media package built";
        ResetGameState();
    }
    static bool Ready;
};
bool CoinGameView::Ready = false;

TEST_F(CoinGameView, TheBalloonShowsThroughTheCloudsAtEveryFrame) {
    tMiniGame game;
    game.Load();
    tSprite* balloon = FindSprite("miniballoon_Frame_0");
    ASSERT_NE(balloon, nullptr);
    tBitmap32 shown(800, 600), hidden(800, 600), alone(800, 600);
    SeedRandom(11);
    game.Start();
    double worst = 1.0;
    int worstTick = 0, frames = 0;
    int held = 0, under = 0;
    for (int tick = 0; tick < 200 * 90; ++tick) {
        // Steer as a player does: a while one way, a while the other, now and then still.
        if (tick % 150 == 0) {
            InputDevice->KeyRelease(VkLeft);
            InputDevice->KeyRelease(VkRight);
            held = RandomInt(3);
            if (held == 1)
                InputDevice->KeyPress(VkLeft);
            if (held == 2)
                InputDevice->KeyPress(VkRight);
        }
        InputDevice->Tick();
        game.Update();
        game.Misses = 0; // a game that never ends: every cloud drifts past in time
        if (tick % 10 != 0)
            continue;
        {
            tXCanvas canvas(&shown);
            tCurrentCanvasScope scope(canvas);
            game.Draw();
        }
        const float x = game.Player->X;
        game.Player->X = x + 100000.0f;
        {
            tXCanvas canvas(&hidden);
            tCurrentCanvasScope scope(canvas);
            game.Draw();
        }
        game.Player->X = x;
        // The balloon alone over the picture without it.
        const int sx = RoundEven(game.Player->X) - RoundEven(game.CameraX - 400.0f);
        const int sy = RoundEven(game.Player->Y) - RoundEven(game.CameraY - 300.0f);
        alone = hidden;
        balloon->DrawTo(alone, sx, sy, 1.0f);
        const tRect r = balloon->GetBounds(sx, sy);
        double seen = 0, whole = 0;
        for (int y = std::max(0, r.Top); y < std::min(600, r.Bottom); ++y)
            for (int x2 = std::max(0, r.Left); x2 < std::min(800, r.Right); ++x2) {
                seen += Difference(shown.Pixel(x2, y), hidden.Pixel(x2, y));
                whole += Difference(alone.Pixel(x2, y), hidden.Pixel(x2, y));
            }
        if (whole < 1000)
            continue; // off screen
        ++frames;
        const double share = std::min(1.0, seen / whole);
        under += share < 0.35;
        if (share < worst)
            worst = share, worstTick = tick;
    }
    std::printf("%d frames, the least of the balloon seen: %.0f %% at tick %d; %d frames under 35 %%\n",
                frames, 100 * worst, worstTick, under);
    EXPECT_GT(frames, 500);
    EXPECT_GE(worst, 0.35) << "at tick " << worstTick;
}

} // namespace
