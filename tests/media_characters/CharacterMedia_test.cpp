// The characters, creatures, props and effects of the built Media.Plix, read with the engine's own
// registry: animation kinds and lengths the play depends on, handles on the feet or the centre, the
// spots the game reads in particular frames (hands, heads, bows), the rotation sources and the
// fireball strip, and the sheets the game builds from them at start-up.
#include "graphics/Bitmap32.h"
#include "graphics/PallixImages32.h"
#include "graphics/PallixSprites32.h"
#include "levelsets/RuntimeCreatedResourcesU.h"
#include "package/PackageFiles.h"
#include "resources/PallixResources.h"
#include "support/TestPackage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class CharacterMedia : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Package = MountTestPackageDefinitions([] {
            InitPallixImages32();
            InitPallixSprites32();
        });
    }
    static void TearDownTestSuite() { TakeDownTestPackage(); }
    void SetUp() override {
        if (Package.empty())
            GTEST_SKIP() << "no Media.Plix at TOLVEK_TEST_PACKAGE";
    }
    static std::string Package;
};

std::string CharacterMedia::Package;

std::uint32_t AlphaAt(const tSimpleSprite& s, int x, int y) {
    if (x < 0 || y < 0 || x >= s.Width || y >= s.Height)
        return 0;
    return s.Image->Pixel(s.Left + x, s.Top + y) >> 24;
}

/// Whether the sprite has solid ink within radius of the point (dx, dy) from its handle.
bool InkNear(const tSimpleSprite& s, int dx, int dy, int radius) {
    for (int y = -radius; y <= radius; ++y)
        for (int x = -radius; x <= radius; ++x)
            if (x * x + y * y <= radius * radius && AlphaAt(s, s.HandleX + dx + x, s.HandleY + dy + y) > 160)
                return true;
    return false;
}

TEST_F(CharacterMedia, AnimationsHaveTheKindAndLengthThePlayNeeds) {
    struct Need {
        const char* Name;
        tSpriteAnimationKind Kind;
        int MinFrames;
    };
    // Forward where the game waits for IsFinished; lengths where it waits for a position.
    const Need needs[] = {
        {"TolvekWalkLeft", saCycle, 3},
        {"TolvekWalkRight", saCycle, 3},
        {"TolvekBiffLeft", saForward, 5},
        {"TolvekBiffRight", saForward, 5},
        {"TolvekJumpLeftUp", saForward, 2},
        {"TolvekJumpRightUp", saForward, 2},
        {"TolvekTurnLeft", saForward, 2},
        {"TolvekTurnRight", saForward, 2},
        {"TolvekDieLeft", saForward, 2},
        {"TolvekDieRight", saForward, 2},
        {"TolvekSlideDownLeft", saForward, 2},
        {"TolvekSlideDownRight", saForward, 2},
        {"TolvekClimbLeft", saCycle, 2},
        {"TolvekFlyRight", saCycle, 2},
        {"FrogWalkLeft", saCycle, 2},
        {"FrogTurnLeft", saForward, 2},
        {"FrogTurnRight", saForward, 2},
        {"NinjaWalkLeft", saCycle, 7},
        {"NinjaWalkRight", saCycle, 7},
        {"NinjaTurnLeft", saForward, 2},
        {"NinjaTurnRight", saForward, 2},
        {"NinjaJumpLeft", saForward, 2},
        {"NinjaJumpRight", saForward, 2},
        {"NinjaLandLeft", saForward, 2},
        {"NinjaLandRight", saForward, 2},
        {"ArcherTurnLeft", saForward, 2},
        {"ArcherTurnRight", saForward, 2},
        {"archerfire-left", saForward, 9},
        {"archerfire-right", saForward, 9},
        {"BruteStill", saCycle, 3},
        {"BruteAttackLeft", saForward, 8},
        {"BruteAttackRight", saForward, 8},
        {"EggTurnLeft", saForward, 2},
        {"EggTurnRight", saForward, 2},
        {"PelicanFlyLeft", saCycle, 2},
        {"Stun", saCycle, 2},
        {"FireBall", saForward, 2},
        {"dust-no-alpha", saForward, 2},
        {"Frag-a", saCycle, 16},
        {"Frag-d", saCycle, 16},
    };
    for (const Need& n : needs) {
        SCOPED_TRACE(n.Name);
        tSpriteAnimation* a = FindAnimation(n.Name);
        EXPECT_EQ(a->Kind, n.Kind);
        EXPECT_GE(a->FrameCount(), n.MinFrames);
    }
    // Left and right are mirror pairs of one length.
    for (const char* base : {"TolvekStop", "TolvekWalk", "TolvekBiff", "TolvekDie", "FrogWalk", "NinjaWalk",
                             "ArcherWalk", "EggWalk", "PelicanFly", "BruteAttack"})
        EXPECT_EQ(FindAnimation(std::string(base) + "Left")->FrameCount(),
                  FindAnimation(std::string(base) + "Right")->FrameCount())
            << base;
}

TEST_F(CharacterMedia, WalkersStandOnTheirFeet) {
    struct Walker {
        const char* Name;
        int MinHeight, MaxHeight, MaxWidth;
    };
    // Heights from the hit boxes: Tolvek 64, the frog family about 55, the brute up to 80 or so (his
    // frames hold the racks of his piles too, 124 px out on either side and just over their top),
    // the chick 25.
    const Walker walkers[] = {
        {"TolvekStopLeft", 56, 72, 60},  {"TolvekStopRight", 56, 72, 60}, {"TolvekWalkLeft", 56, 74, 64},
        {"TolvekWalkRight", 56, 74, 64}, {"TolvekTurnLeft", 56, 72, 60},  {"TolvekSad", 56, 72, 60},
        {"FrogWalkLeft", 44, 62, 60},    {"FrogWalkRight", 44, 62, 60},   {"NinjaWalkRight", 44, 62, 70},
        {"ArcherWalkLeft", 44, 66, 70},  {"frog1-stun-left", 30, 62, 60}, {"BruteStill", 70, 100, 250},
        {"EggWalkLeft", 20, 34, 30},     {"EggTurnRight", 20, 34, 30},    {"Egg-Dance", 20, 40, 30},
    };
    for (const Walker& w : walkers) {
        tSpriteAnimation* a = FindAnimation(w.Name);
        for (int k = 0; k < a->FrameCount(); ++k) {
            SCOPED_TRACE(std::string(w.Name) + " frame " + std::to_string(k));
            const tSimpleSprite& s = *a->Frames[std::size_t(k)];
            EXPECT_GE(s.HandleY, s.Height - 3); // the feet at the bottom
            EXPECT_LE(s.HandleY, s.Height + 1);
            EXPECT_GE(s.HandleY, w.MinHeight);
            EXPECT_LE(s.HandleY, w.MaxHeight);
            EXPECT_LE(s.Width, w.MaxWidth);
            EXPECT_GT(s.HandleX, s.Width / 5); // somewhere under the body
            EXPECT_LT(s.HandleX, s.Width - s.Width / 5);
        }
    }
}

TEST_F(CharacterMedia, PointsAndParticlesHangOnTheirCentre) {
    const char* animations[] = {"Stun",       "Frag-a",      "Frag-b",        "Frag-c",
                                "Frag-d",     "Tomato",      "TomatoRest",    "PineappleDance",
                                "Arrow-left", "Arrow-Right", "dust-no-alpha", "FireBall"};
    auto centred = [](const tSimpleSprite& s, const std::string& what) {
        EXPECT_NEAR(s.HandleX, s.Width / 2.0, s.Width / 4.0 + 1) << what;
        EXPECT_NEAR(s.HandleY, s.Height / 2.0, s.Height / 4.0 + 1) << what;
    };
    for (const char* name : animations) {
        tSpriteAnimation* a = FindAnimation(name);
        for (int k = 0; k < a->FrameCount(); ++k)
            centred(*a->Frames[std::size_t(k)], std::string(name) + " frame " + std::to_string(k));
    }
    for (const char* name :
         {"CollectGlowParticle3", "StarBurst", "StarBurstSpark", "LetterWarpParticle", "FruitSplat"}) {
        tSimpleSprite* s = FindSprite(name);
        centred(*s, name);
        EXPECT_LE(s->Width, 48) << name;
        EXPECT_GT(AlphaAt(*s, s->HandleX, s->HandleY), 100u) << name;
    }
    // Arrows are about 20 px long, letters' neighbours the tomatoes about 32 across and resting with
    // the floor 16 px below their middle.
    EXPECT_LE(FindSprite("Arrow-left_Frame_0")->Width, 32);
    tSimpleSprite* rest = FindSprite("TomatoRest_Frame_0");
    EXPECT_NEAR(rest->Height - rest->HandleY, 16, 3);
}

TEST_F(CharacterMedia, FramesReachWhereTheGameLooks) {
    struct Spot {
        const char* Sprite;
        int Dx, Dy, Radius;
        const char* What;
    };
    const Spot spots[] = {
        // The dead hero's stars circle his head.
        {"TolvekDieRight_Frame_6", -20, -35, 7, "head under the stars"},
        {"TolvekDieLeft_Frame_6", 20, -35, 7, "head under the stars"},
        // The tomato leaves his hand on the fifth frame of the throw.
        {"TolvekBiffRight_Frame_4", 32, -35, 6, "throwing hand"},
        {"TolvekBiffLeft_Frame_4", -32, -35, 6, "throwing hand"},
        // The arrow starts at the bow.
        {"archerfire-right_Frame_7", 32, -33, 8, "drawn bow"},
        {"archerfire-left_Frame_7", -32, -33, 8, "drawn bow"},
        // The crate or bomb leaves the brute's hand at (66, -60).
        {"BruteAttackRight_Frame_7", 66, -60, 10, "throwing hand"},
        {"BruteAttackLeft_Frame_7", -66, -60, 10, "throwing hand"},
        // A rider's feet rest on the pelican's back, where the anchor is.
        {"PelicanFlyRight_Frame_0", 0, 3, 4, "back"},
        {"TolvekFlyLeft_Frame_0", 0, 0, 4, "feet on the back"},
        // The balloon's basket floor is its anchor; Tolvek stands at (-10, -5) inside it.
        {"Balloon_Frame_0", -10, -5, 3, "basket"},
    };
    for (const Spot& s : spots)
        EXPECT_TRUE(InkNear(*FindSprite(s.Sprite), s.Dx, s.Dy, s.Radius)) << s.Sprite << ": " << s.What;
    // Once the arrow has flown, it is no longer drawn on the bow.
    tSimpleSprite* loosed = FindSprite("archerfire-right_Frame_8");
    EXPECT_FALSE(InkNear(*loosed, 44, -33, 2));
}

TEST_F(CharacterMedia, RotationSourcesStayInsideTheTurningCircle) {
    struct Source {
        const char* Name;
        int Cell;
    };
    for (const Source& src : {Source{"Crate_Image", 56}, Source{"PineApple_Image", 48},
                              Source{"Bomb_Image", 48}, Source{"Tomato_Image", 48}}) {
        SCOPED_TRACE(src.Name);
        tBitmap32* b = FindBitmap(src.Name);
        ASSERT_EQ(b->Width(), 16 * src.Cell);
        ASSERT_EQ(b->Height(), src.Cell);
        double r = src.Cell / 2.0;
        for (int f = 0; f < 16; ++f) {
            int outside = 0;
            for (int y = 0; y < src.Cell; ++y)
                for (int x = 0; x < src.Cell; ++x) {
                    double dx = x + 0.5 - r, dy = y + 0.5 - r;
                    if (dx * dx + dy * dy > (r + 0.5) * (r + 0.5) &&
                        (b->Pixel(f * src.Cell + x, y) >> 24) > 8)
                        ++outside;
                }
            EXPECT_EQ(outside, 0) << "key frame " << f;
            EXPECT_EQ(b->Pixel(f * src.Cell + src.Cell / 2, src.Cell / 2) >> 24, 255u) << "key frame " << f;
        }
    }
}

TEST_F(CharacterMedia, WaterAndFireStripsCutIntoEqualFrames) {
    tBitmap32* water = FindBitmap("Water_Image");
    ASSERT_EQ(water->Height(), 22);
    ASSERT_GT(water->Width(), 0);
    EXPECT_EQ(water->Width() % 64, 0);
    // The body colour at (0, 21) fills the lower half, so the waves melt into the area below.
    tColor32 body = water->Pixel(0, 21);
    EXPECT_GT(body >> 24, 0u);
    int differing = 0;
    for (int y = 11; y < 22; ++y)
        for (int x = 0; x < water->Width(); ++x)
            differing += water->Pixel(x, y) != body;
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(water->Pixel(0, 0) >> 24, 0u); // sky above the waves

    tBitmap32* strip = FindBitmap("FireBall_Image");
    tSpriteAnimation* fire = FindAnimation("FireBall");
    int n = fire->FrameCount();
    ASSERT_GT(n, 1);
    int w = strip->Width() / n;
    EXPECT_EQ(strip->Width() % n, 0);
    for (int k = 0; k < n; ++k) {
        const tSimpleSprite& s = *fire->Frames[std::size_t(k)];
        EXPECT_EQ(s.Image, strip);
        EXPECT_EQ(s.Left, k * w);
        EXPECT_EQ(s.Top, 0);
        EXPECT_EQ(s.Width, w);
        EXPECT_EQ(s.Height, strip->Height());
    }
    EXPECT_GE(w, 30);
    EXPECT_LE(w, 48);
}

TEST_F(CharacterMedia, StartUpBuildsTheTurningAndGlowingSheetsFromThem) {
    int steps = 0;
    MakeRuntimeResources([&](int) { ++steps; });
    EXPECT_EQ(steps, 4);
    for (const char* name : {"NewCrate", "NewPineapple", "NewBomb", "NewTomato"}) {
        SCOPED_TRACE(name);
        tSpriteAnimation* a = FindAnimation(name);
        ASSERT_EQ(a->FrameCount(), 256);
        // Upright, unturned and turned a quarter: the middle is solid either way.
        for (int k : {0, 64, 128, 192}) {
            const tSimpleSprite& s = *a->Frames[std::size_t(k)];
            EXPECT_GT(AlphaAt(s, s.HandleX, s.HandleY), 200u) << "frame " << k;
        }
    }
    tSpriteAnimation* fire = FindAnimation("newfireball");
    tSpriteAnimation* source = FindAnimation("FireBall");
    ASSERT_EQ(fire->FrameCount(), source->FrameCount());
    EXPECT_EQ(fire->Kind, saForward);
    for (int k = 0; k < fire->FrameCount(); ++k) {
        EXPECT_EQ(fire->Frames[std::size_t(k)]->CombineMode, cmAdd);
        EXPECT_EQ(fire->Frames[std::size_t(k)]->HandleX, 2 * source->Frames[std::size_t(k)]->HandleX);
    }
}

} // namespace
