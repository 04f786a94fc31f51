#include "physics/ParticleU.h"

#include "core/RandomU.h"
#include "graphics/PallixDib32.h"
#include "graphics/PallixSprites32.h"
#include "resources/PallixResources.h"
#include "sound/MixerSample.h"
#include "sound/PallixSound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr tColor32 kBlack = 0xFF000000u;
constexpr tColor32 kWhite = 0xFFFFFFFFu;

struct tDrawCall {
    std::string Sprite;
    int X, Y;
    float Opacity;
};
std::vector<tDrawCall> Draws;

/// Records where it is drawn and with which opacity instead of painting.
class tRecordingSprite : public tSimpleSprite {
public:
    explicit tRecordingSprite(std::string name) : FName(std::move(name)) {}
    void Draw(int x, int y, float alpha) override { Draws.push_back({FName, x, y, Alpha * alpha}); }

private:
    std::string FName;
};

class tTestSpriteResource : public tSpriteResource {
public:
    void Load() override {
        if (!Loaded)
            Sprite = std::make_unique<tRecordingSprite>(Name());
        Loaded = true;
    }
    void Unload() override {
        Sprite.reset();
        Loaded = false;
    }
};

/// A short silent sample, made in memory.
class tTestSampleResource : public tSampleResource {
public:
    void Load() override {
        if (!Loaded) {
            Sample = std::make_unique<tSample>();
            Sample->AllocSample(4410, smLoopOff | sm16Bits | smMono | smSigned, 44100, 255, 128, 0);
        }
        Loaded = true;
    }
};

void AddSprite(const std::string& name) {
    (new tTestSpriteResource)->SetName(name);
}

/// The sprites, animations and the sample the effects look up, registered once for the whole program:
/// the effects keep what they looked up.
class tEffectsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        StartSound();
        for (const char* name : {"CollectGlowParticle3", "FireFly", "StarBurst", "LetterWarpParticle",
                                 "StarBurstSpark", "FruitSplat"})
            AddSprite(name);
        for (const char* frag : {"Frag-a", "Frag-b", "Frag-c", "Frag-d"}) {
            auto* animation = new tSpriteAnimationResource;
            animation->SetName(frag);
            for (int i = 0; i < 8; ++i) {
                AddSprite(std::string(frag) + "_" + std::to_string(i));
                animation->FrameNames.Add(std::string(frag) + "_" + std::to_string(i));
            }
        }
        (new tTestSampleResource)->SetName("BonusPopSound");
    }
    void TearDown() override {
        StopSound();
        FreeAllResources();
    }
};
const auto* const GEnvironment = ::testing::AddGlobalTestEnvironment(new tEffectsEnvironment);

/// A drawing surface bound as the current canvas for the test's lifetime.
class tSurface {
public:
    tSurface(int w, int h) : Bitmap(w, h), Canvas(&Bitmap), Scope(Canvas) { Bitmap.Clear(kBlack); }
    tBitmap32 Bitmap;
    tXCanvas Canvas;
    tCurrentCanvasScope Scope;
};

class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Draws.clear();
        SetParticleCollisionMap(nullptr);
        SetCurrentEffectList(nullptr);
        SeedRandom(12345);
        SetLcgSeed(0);
    }
    void TearDown() override { SetParticleCollisionMap(nullptr); }
};

/// One spark placed by hand.
std::unique_ptr<tSimpleParticleSystem> OneSpark(float x, float y, float vx, float vy) {
    auto s = std::make_unique<tSimpleParticleSystem>(1, x, y, 0);
    tParticle& p = s->Particles[0];
    p.X = x;
    p.Y = y;
    p.VX = vx;
    p.VY = vy;
    return s;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Sparks

TEST_F(ParticleTest, SparkBouncesOffAWallWithoutEnteringIt) {
    tBitmap32 map(100, 100);
    map.Clear(kBlack);
    map.FillRectS(60, 0, 100, 100, kWhite);      // a wall on the right
    map.FillRectS(0, 80, 100, 100, 0xFFFFFF00u); // a vine-coloured floor blocks too
    map.OuterColor = kWhite;
    SetParticleCollisionMap(&map);

    struct tCase {
        const char* What;
        float X, Y, VX, VY;
        bool FlipsX;
    } cases[] = {{"into the wall", 57, 40, 2, 0, true}, {"onto the floor", 30, 77, 0, 2.5f, false}};
    for (const auto& c : cases) {
        auto s = OneSpark(c.X, c.Y, c.VX, c.VY);
        bool flipped = false;
        for (int t = 0; t < 20; ++t) {
            s->Update();
            const tParticle& p = s->Particles[0];
            ASSERT_EQ(map.Pixel(std::lrint(p.X), std::lrint(p.Y)), kBlack) << c.What << " tick " << t;
            flipped = flipped || (c.FlipsX ? p.VX < 0 : p.VY < 0);
        }
        EXPECT_TRUE(flipped) << c.What;
    }
}

TEST_F(ParticleTest, SparkBornInsideASolidAreaFliesStraightOut) {
    tBitmap32 map(100, 100);
    map.Clear(kWhite);
    map.FillRectS(0, 0, 100, 20, kBlack); // open sky above a solid block
    map.OuterColor = kWhite;
    SetParticleCollisionMap(&map);
    auto s = OneSpark(50, 50, 0, -1.5f);
    float y = 50;
    for (int t = 0; t < 100 && y >= 19; ++t) {
        s->Update();
        EXPECT_LT(s->Particles[0].Y, y) << t; // never reflected while inside
        y = s->Particles[0].Y;
    }
    EXPECT_LT(y, 19);
    EXPECT_LT(s->Particles[0].VY, 0);
}

TEST_F(ParticleTest, SparksBounceAtTheMapsEdge) {
    tBitmap32 map(100, 100);
    map.Clear(kBlack);
    map.OuterColor = kWhite;
    SetParticleCollisionMap(&map);
    auto s = OneSpark(99, 50, 1, 0);
    s->Update();
    EXPECT_FLOAT_EQ(s->Particles[0].X, 99);
    EXPECT_LT(s->Particles[0].VX, 0);
    auto up = OneSpark(50, 0.2f, 0, -1);
    up->Update();
    EXPECT_FLOAT_EQ(up->Particles[0].Y, 0.2f);
    EXPECT_GT(up->Particles[0].VY, 0);
}

TEST_F(ParticleTest, SparksDieAtRandomOnlyAfterTheirLifetime) {
    tSimpleParticleSystem s(250, 400, 300, 0);
    EXPECT_EQ(s.ParticleCount(), 250);
    for (const auto& p : s.Particles) {
        EXPECT_EQ(p.X, 400);
        EXPECT_EQ(p.Y, 300);
        EXPECT_LE(std::hypot(p.VX, p.VY), 1.0f);
    }
    int t = 0;
    for (; t < 300; ++t) {
        s.Update();
        for (const auto& p : s.Particles)
            ASSERT_FALSE(p.Dead) << t;
    }
    while (!s.Finished && t < 5000) {
        s.Update();
        ++t;
    }
    EXPECT_TRUE(s.Finished);
    // Each dies with probability 0.01 per tick after 300: the last of 250 goes well after that.
    EXPECT_GT(t, 400);
}

TEST_F(ParticleTest, SparkSystemsRepeatFromTheSequenceGenerator) {
    SetLcgSeed(0);
    tSimpleParticleSystem a(50, 100, 100, 20);
    SetLcgSeed(0);
    tSimpleParticleSystem b(50, 100, 100, 20);
    for (std::size_t i = 0; i < a.Particles.size(); ++i) {
        EXPECT_EQ(a.Particles[i].X, b.Particles[i].X);
        EXPECT_EQ(a.Particles[i].VY, b.Particles[i].VY);
        EXPECT_LE(std::abs(a.Particles[i].X - 100), 20);
    }
    EXPECT_NE(a.Particles[0].X, a.Particles[1].X);
}

TEST_F(ParticleTest, SparksAddTheirLightSaturatingAndOnlyInsideTheSurface) {
    tSurface surface(20, 20);
    tFuseEffect fuse(1, 5, 5);
    tFuseEffect corner(1, 0, 0);
    surface.Bitmap.Pixel(5, 6) = 0x01BBC9F0u; // each byte just below or at its limit with $FF443608
    fuse.Draw();                              // before any Update: the whole trail sits on the start point
    corner.Draw();
    // 11 trail adds of $848408 saturate red and green; blue gets 11 x 8.
    EXPECT_EQ(surface.Bitmap.Pixel(5, 5), 0xFFFFFF58u);
    EXPECT_EQ(surface.Bitmap.Pixel(5, 6), 0xFFFFFFF8u);
    for (auto [x, y] : {std::pair{6, 5}, {5, 4}, {4, 5}})
        EXPECT_EQ(surface.Bitmap.Pixel(x, y), 0xFF443608u) << x << "," << y;
    EXPECT_EQ(surface.Bitmap.Pixel(1, 0), 0xFF443608u);
    EXPECT_EQ(surface.Bitmap.Pixel(6, 6), kBlack);

    // The canvas origin moves the light; the clip rectangle bounds it.
    surface.Bitmap.Clear(kBlack);
    surface.Canvas.OffsetX = 3;
    surface.Bitmap.SetClipRect({0, 0, 3, 20});
    fuse.Draw();
    EXPECT_EQ(surface.Bitmap.Pixel(2, 5), 0xFFFFFF58u);
    EXPECT_EQ(surface.Bitmap.Pixel(3, 5), kBlack); // right neighbour clipped
}

TEST_F(ParticleTest, DrawingBeforeTheFirstUpdateUsesTheStartPositions) {
    tSurface surface(800, 600);
    SetLcgSeed(0);
    tSimpleParticleSystem sparks(30, 400, 300, 50);
    sparks.Draw();
    EXPECT_EQ(surface.Bitmap.Pixel(0, 0), kBlack);
    for (const auto& p : sparks.Particles)
        EXPECT_NE(surface.Bitmap.Pixel(std::lrint(p.X), std::lrint(p.Y)), kBlack);

    tBoxFragments splinters(10, 400, 300, 32);
    Draws.clear();
    splinters.Draw();
    ASSERT_EQ(Draws.size(), 10u);
    for (std::size_t i = 0; i < Draws.size(); ++i) {
        EXPECT_EQ(Draws[i].X, std::lrint(splinters.Particles[i].X));
        EXPECT_EQ(Draws[i].Y, std::lrint(splinters.Particles[i].Y));
        EXPECT_LE(std::abs(Draws[i].X - 400), 32);
    }
}

// ---------------------------------------------------------------------------------------------------
// Splinters

TEST_F(ParticleTest, SplinterSpinningBackwardsRunsItsFramesBackwardsPastZero) {
    tSurface surface(100, 100);
    tBoxFragments splinters(1, 50, 50, 0);
    tParticle& p = splinters.Particles[0];
    p.Tag = 2;
    p.Rotation = 0.5f; // frame 0 of 8 (each frame is 2 pi / 8 = 0.785 radians)
    p.RotationSpeed = -0.05f;
    std::vector<int> frames;
    for (int t = 0; t < 60; ++t) {
        Draws.clear();
        splinters.Draw();
        ASSERT_EQ(Draws.size(), 1u);
        ASSERT_EQ(Draws[0].Sprite.substr(0, 7), "Frag-c_");
        const int frame = std::stoi(Draws[0].Sprite.substr(7));
        if (frames.empty() || frames.back() != frame)
            frames.push_back(frame);
        splinters.Update();
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 7, 6, 5}));
    EXPECT_LT(p.Rotation, -2.3f);
}

TEST_F(ParticleTest, SplintersLiveAHundredTicksBeforeTheyMayDie) {
    tBoxFragments splinters(10, 400, 300, 32);
    EXPECT_EQ(splinters.Lifetime, 100);
    for (const auto& p : splinters.Particles) {
        EXPECT_GE(p.Tag, 0);
        EXPECT_LE(p.Tag, 3);
        const float speed = std::hypot(p.VX, p.VY);
        EXPECT_GE(speed, 0.9f - 1e-5f);
        EXPECT_LE(speed, 1.9f + 1e-5f);
        EXPECT_LE(std::abs(p.RotationSpeed), 0.05f);
    }
    for (int t = 0; t < 101; ++t)
        splinters.Update();
    for (const auto& p : splinters.Particles)
        EXPECT_FALSE(p.Dead);
}

// ---------------------------------------------------------------------------------------------------
// Glows

TEST_F(ParticleTest, CollectGlowRulesOfLife) {
    struct tCase {
        const char* What;
        float X, Y;
        bool DiesNearTarget; // else: dies when it falls back below the target
    } cases[] = {{"starts below, never above", 100, 150, true}, {"starts above, falls below", 50, 90, false}};
    for (const auto& c : cases) {
        tCollectGlow glow(1, 0, 0, 100, 100);
        tParticle& p = glow.Particles[0];
        p.X = c.X;
        p.Y = c.Y;
        p.VX = p.VY = 0;
        bool wasAbove = false;
        int t = 0;
        for (; t < 5000 && !p.Dead; ++t) {
            const float manhattan = std::abs(100 - p.X) + std::abs(100 - p.Y);
            ASSERT_GE(manhattan, 1) << c.What << " lives on within distance 1";
            glow.Update();
            wasAbove = wasAbove || p.Tag == 1;
        }
        ASSERT_TRUE(p.Dead) << c.What;
        if (c.DiesNearTarget) {
            EXPECT_FALSE(wasAbove) << c.What;
            EXPECT_LT(std::abs(100 - p.X) + std::abs(100 - p.Y), 1) << c.What;
        } else {
            EXPECT_TRUE(wasAbove) << c.What;
            EXPECT_GT(p.Y, 100) << c.What;
            EXPECT_GT(std::abs(100 - p.X) + std::abs(100 - p.Y), 1) << c.What;
        }
        EXPECT_FALSE(glow.Finished);
        glow.Update();
        EXPECT_TRUE(glow.Finished) << c.What;
    }
}

TEST_F(ParticleTest, CollectGlowStartsAroundItsOriginAndDrawsAtThreeQuarters) {
    tSurface surface(800, 600);
    tCollectGlow glow(20, 300, 400, 700, 20);
    for (const auto& p : glow.Particles) {
        EXPECT_LE(std::abs(p.X - 300), 15);
        EXPECT_LE(std::abs(p.Y - 400), 15);
        EXPECT_LE(std::abs(p.VX), 2.25f);
    }
    glow.Draw();
    ASSERT_EQ(Draws.size(), 20u);
    EXPECT_EQ(Draws[0].Sprite, "CollectGlowParticle3");
    EXPECT_FLOAT_EQ(Draws[0].Opacity, 0.75f);
}

TEST_F(ParticleTest, FuseSparksDieAfterThirtyTicks) {
    tFuseEffect fuse(5, 100, 100);
    for (int t = 1; t <= 31; ++t) {
        fuse.Update();
        for (const auto& p : fuse.Particles)
            ASSERT_EQ(p.Dead, t == 31) << t;
    }
    EXPECT_FALSE(fuse.Finished);
    fuse.Update();
    EXPECT_TRUE(fuse.Finished);
}

// ---------------------------------------------------------------------------------------------------
// Fireflies

TEST_F(ParticleTest, FirefliesStayAboutTheirBoundsAndNeverFinish) {
    tSurface surface(800, 600);
    tFireFlyParticleSystem flies(8, 767, 577);
    flies.Bounds = {732, 558, 796, 598};
    flies.Brightness = 0.5f;
    for (int t = 0; t < 4000; ++t) {
        flies.Update();
        ASSERT_FALSE(flies.Finished);
    }
    for (const auto& p : flies.Particles) {
        EXPECT_GT(p.X, 732 - 60);
        EXPECT_LT(p.X, 796 + 60);
        EXPECT_GT(p.Y, 558 - 60);
        EXPECT_LT(p.Y, 598 + 60);
    }
    flies.Draw();
    ASSERT_EQ(Draws.size(), 8u);
    for (std::size_t i = 0; i < Draws.size(); ++i) {
        EXPECT_EQ(Draws[i].Sprite, "FireFly");
        EXPECT_FLOAT_EQ(Draws[i].Opacity, flies.Particles[i].Alpha * 0.5f);
        EXPECT_GE(flies.Particles[i].Alpha, 0.5f);
    }
}

TEST_F(ParticleTest, FirefliesWithoutBoundsDriftToTheTopLeft) {
    tFireFlyParticleSystem flies(7, 427, 256);
    for (int t = 0; t < 3000; ++t)
        flies.Update();
    for (const auto& p : flies.Particles) {
        EXPECT_LT(p.X, 100);
        EXPECT_LT(p.Y, 100);
    }
}

// ---------------------------------------------------------------------------------------------------
// Sprite effects

TEST_F(ParticleTest, FlashPopRingOfFive) {
    tSurface surface(800, 600);
    const int playingBefore = SoundMixer().ChannelsPlaying();
    tFlashPop pop(5, 200, 100);
    EXPECT_EQ(SoundMixer().ChannelsPlaying(), playingBefore + 1); // "BonusPopSound"
    const double first = std::atan2(pop.Particles[0].VX, pop.Particles[0].VY);
    for (int i = 0; i < 5; ++i) {
        const tParticle& p = pop.Particles[static_cast<std::size_t>(i)];
        EXPECT_NEAR(std::hypot(p.VX, p.VY), 2, 1e-5);
        const double a = std::atan2(p.VX, p.VY);
        double step = std::remainder(a - first - i * 2 * std::numbers::pi / 5, 2 * std::numbers::pi);
        EXPECT_NEAR(step, 0, 1e-5) << i;
    }
    for (int t = 1; t <= 65; ++t) {
        pop.Update();
        for (const auto& p : pop.Particles)
            ASSERT_EQ(p.Dead, t == 65) << t;
    }
    pop.Update();
    EXPECT_TRUE(pop.Finished);
}

TEST_F(ParticleTest, PopsFindTheirSoundAgainAfterTheSoundSystemRestarts) {
    { tFlashPop first(1, 0, 0); }
    // Stopping the sound system frees every loaded sample; a pop after the restart must not play
    // the one it found before.
    StopSound();
    StartSound();
    const int playingBefore = SoundMixer().ChannelsPlaying();
    tFlashPop again(1, 0, 0);
    EXPECT_EQ(SoundMixer().ChannelsPlaying(), playingBefore + 1);
}

TEST_F(ParticleTest, FlashPopDrawsItsTrailNewestFirstAndFading) {
    tSurface surface(800, 600);
    tFlashPop pop(1, 100, 100);
    pop.Particles[0].VX = 1;
    pop.Particles[0].VY = 0;
    for (int t = 0; t < 16; ++t)
        pop.Update();
    pop.Draw();
    ASSERT_EQ(Draws.size(), 11u);
    float o = 1 - 16 / 64.0f;
    for (int j = 0; j < 11; ++j) {
        o *= 0.75f;
        EXPECT_EQ(Draws[j].Sprite, "StarBurstSpark");
        EXPECT_EQ(Draws[j].X, 116 - j) << j;
        EXPECT_EQ(Draws[j].Y, 100);
        EXPECT_NEAR(Draws[j].Opacity, o, 1e-6) << j;
    }
}

TEST_F(ParticleTest, WarpinFinishesWithin449TicksAndOnlyThenCallsOnFinished) {
    tSurface surface(800, 600);
    tEffectList effects;
    int calls = 0, finishedAt = 0;
    auto* warp = effects.Add(std::make_unique<tWarpin>(20, 400, 300));
    tParticlesystem* sender = nullptr;
    warp->SetOnFinished([&](tParticlesystem* s) {
        ++calls;
        sender = s;
        for (const auto& p : s->Particles)
            EXPECT_TRUE(p.Dead);
    });
    for (const auto& p : warp->Particles) {
        const float d = std::hypot(p.X - 400, p.Y - 300);
        EXPECT_GE(d, 299.9f);
        EXPECT_LT(d, 1300.1f);
    }
    Draws.clear();
    warp->Draw();
    ASSERT_EQ(Draws.size(), 20u);
    EXPECT_EQ(Draws[0].Opacity, 0); // far out: invisible
    for (int t = 1; t <= 600 && effects.Count() > 0; ++t) {
        if (t > 1 && t < 200) { // on its way in, the sprites fade in as they come near
            Draws.clear();
            effects.DrawAll();
        }
        effects.UpdateAll();
        if (effects.Count() > 0 && effects.Items(0)->Finished)
            finishedAt = t;
        effects.RemoveFinished();
        EXPECT_EQ(calls, finishedAt ? 1 : 0) << t;
    }
    EXPECT_EQ(effects.Count(), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sender, warp);
    EXPECT_GT(finishedAt, 100);
    EXPECT_LE(finishedAt, 449);
}

TEST_F(ParticleTest, WarpinFadesInNearItsPoint) {
    tSurface surface(800, 600);
    tWarpin warp(1, 400, 300);
    warp.Particles[0].Radius = 100;
    warp.Update();
    warp.Draw();
    ASSERT_EQ(Draws.size(), 1u);
    EXPECT_EQ(Draws[0].Sprite, "LetterWarpParticle");
    EXPECT_NEAR(Draws[0].Opacity, 1 - 98.5f / 200, 1e-6);
    EXPECT_EQ(Draws[0].X, std::lrint(warp.Particles[0].X));
}

TEST_F(ParticleTest, FruitGlowEndsInPopsAddedToTheCurrentList) {
    tSurface surface(800, 600);
    tEffectList effects;
    SetCurrentEffectList(&effects);
    effects.Add(std::make_unique<tCollectFruitGlow>(10, 300, 300));
    int t = 0, pops = 0;
    for (; t < 20000 && effects.Count() > 0; ++t) {
        const int before = effects.Count();
        effects.UpdateAll();
        SetCurrentEffectList(&effects);
        // A pop spawned in this tick has not been updated yet: it still sits on its start point.
        for (int i = before; i < effects.Count(); ++i) {
            auto* pop = dynamic_cast<tFlashPop*>(effects.Items(i));
            ASSERT_NE(pop, nullptr);
            ASSERT_EQ(pop->ParticleCount(), 5);
            EXPECT_EQ(pop->Particles[0].Age, 0);
            ++pops;
        }
        effects.RemoveFinished();
    }
    EXPECT_EQ(pops, 10);
    EXPECT_EQ(effects.Count(), 0);
    EXPECT_GT(t, 300);
    SetCurrentEffectList(nullptr);
}

TEST_F(ParticleTest, FruitGlowWithoutAListJustDies) {
    tCollectFruitGlow glow(3, 100, 100);
    for (int t = 0; t < 20000 && !glow.Finished; ++t)
        glow.Update();
    EXPECT_TRUE(glow.Finished);
}

TEST_F(ParticleTest, FruitSplatFliesWithItsBaseVelocity) {
    tSurface surface(800, 600);
    const int playingBefore = SoundMixer().ChannelsPlaying();
    tFruitSplat splat(50, 400, 200, 2, -1);
    EXPECT_EQ(SoundMixer().ChannelsPlaying(), playingBefore + 1);
    for (const auto& p : splat.Particles) {
        EXPECT_LE(std::abs(p.X - 400), 10);
        EXPECT_GE(p.VX, 1.5f);
        EXPECT_LT(p.VX, 2.5f);
        EXPECT_GE(p.VY, -1.5f);
        EXPECT_LT(p.VY, -0.5f);
    }
    splat.Draw();
    ASSERT_EQ(Draws.size(), 50u * 11);
    EXPECT_EQ(Draws[0].Sprite, "FruitSplat");
    EXPECT_FLOAT_EQ(Draws[0].Opacity, 0.75f);
    int t = 0;
    while (!splat.Finished && t < 1000) {
        splat.Update();
        ++t;
    }
    // Age grows in about 4 ticks of 5, so the drops go after about 81 ticks, never before 66.
    EXPECT_GT(t, 65);
    EXPECT_LT(t, 130);
}

// ---------------------------------------------------------------------------------------------------
// Effect lists

TEST_F(ParticleTest, EffectListRemovesOnlyFinishedSystemsAfterTheirEvent) {
    tEffectList effects;
    std::vector<std::string> events;
    auto* fuse = effects.Add(std::make_unique<tFuseEffect>(2, 0, 0));
    auto* glow = effects.Add(std::make_unique<tCollectGlow>(1, 0, 0, 500, 500));
    fuse->SetOnFinished([&](tParticlesystem*) {
        events.push_back("fuse");
        // What the handler adds is kept and walked over.
        effects.Add(std::make_unique<tFuseEffect>(1, 0, 0));
    });
    for (int t = 0; t < 31; ++t) { // the sparks die in tick 31, the system finishes in tick 32
        effects.UpdateAll();
        effects.RemoveFinished();
    }
    ASSERT_EQ(effects.Count(), 2);
    EXPECT_EQ(effects.Items(0), fuse);
    EXPECT_TRUE(events.empty());
    effects.UpdateAll();
    effects.RemoveFinished();
    EXPECT_EQ(events, (std::vector<std::string>{"fuse"}));
    ASSERT_EQ(effects.Count(), 2);
    EXPECT_EQ(effects.Items(0), glow);
    EXPECT_NE(dynamic_cast<tFuseEffect*>(effects.Items(1)), nullptr);
}

TEST_F(ParticleTest, DestroyedEffectListIsNoLongerCurrent) {
    {
        tEffectList effects;
        SetCurrentEffectList(&effects);
        EXPECT_EQ(CurrentEffectList(), &effects);
    }
    EXPECT_EQ(CurrentEffectList(), nullptr);
}

TEST_F(ParticleTest, SystemsWithoutParticlesFinishAtOnce) {
    tFlashPop pop(0, 10, 10);
    tSimpleParticleSystem sparks(-3, 10, 10, 0);
    EXPECT_EQ(sparks.ParticleCount(), 0);
    pop.Update();
    sparks.Update();
    EXPECT_TRUE(pop.Finished);
    EXPECT_TRUE(sparks.Finished);
}
