#include "levelsets/RuntimeCreatedResourcesU.h"

#include "graphics/PallixImages32.h"
#include "graphics/PallixSprites32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int W = 56;

tColor32 BodyColour(int f) {
    return 0xFF000000u | static_cast<tColor32>(f * 16) << 16 | static_cast<tColor32>(255 - f * 16);
}
tColor32 MarkColour(int f) {
    return 0xFF00FF00u | static_cast<tColor32>(f);
}

/// 16 opaque key frames of W x W: a body colour of their own with a marker block near the top-left corner.
tBitmap32* MakeKeyFrames(const std::string& name, int w) {
    auto* r = new tBitmap32RuntimeResource();
    r->SetName(name);
    r->Bitmap->SetSize(16 * w, w);
    for (int f = 0; f < 16; ++f) {
        r->Bitmap->FillRectS(f * w, 0, f * w + w, w, BodyColour(f));
        r->Bitmap->FillRectS(f * w + 4, 4, f * w + 14, 14, MarkColour(f));
    }
    return r->Bitmap.get();
}

tColor32 KeyPixel(const tBitmap32& keys, int f, int x, int y, int w) {
    return keys.Pixel(f * w + x, y);
}

bool Near(tColor32 a, tColor32 b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(d) > tolerance) {
            return false;
        }
    }
    return true;
}

/// The pixels of sprite k, read from its sheet.
tColor32 FramePixel(const std::string& name, int k, int x, int y) {
    tSimpleSprite* s = FindSprite(name + "_Frame_" + std::to_string(k));
    return s->Image->Pixel(s->Left + x, s->Top + y);
}

class RuntimeResources : public ::testing::Test {
protected:
    void TearDown() override { FreeAllResources(); }
};

} // namespace

TEST_F(RuntimeResources, CrateFramesBlendAndTurnTheKeyFrames) {
    tBitmap32* keys = MakeKeyFrames("Crate_Image", W);
    MakeRotationFrames("Crate", W);

    tBitmap32* sheet = FindBitmap("NewCrate_Image");
    EXPECT_EQ(sheet->Width(), 16 * W);
    EXPECT_EQ(sheet->Height(), 16 * W);
    EXPECT_EQ(sheet->DrawMode, dmOpaque);

    // Frame 0: key frame 0 as it is.
    for (int y = 0; y < W; ++y) {
        for (int x = 0; x < W; ++x) {
            ASSERT_EQ(FramePixel("NewCrate", 0, x, y), KeyPixel(*keys, 0, x, y, W)) << x << "," << y;
        }
    }
    // Frame 64: key frame 4 turned a quarter clockwise, so the marker moves to the top-right corner.
    for (int y = 0; y < W; ++y) {
        for (int x = 0; x < W; ++x) {
            ASSERT_EQ(FramePixel("NewCrate", 64, x, y), KeyPixel(*keys, 4, y, W - 1 - x, W)) << x << "," << y;
        }
    }
    EXPECT_EQ(FramePixel("NewCrate", 64, W - 8, 8), MarkColour(4));
    // Frame 32: key frame 2 at 45 degrees; the corners it leaves are transparent.
    EXPECT_EQ(FramePixel("NewCrate", 32, 0, 0) >> 24, 0u);
    EXPECT_EQ(FramePixel("NewCrate", 32, W - 1, W - 1) >> 24, 0u);
    EXPECT_TRUE(Near(FramePixel("NewCrate", 32, W / 2, W / 2), BodyColour(2), 1));
    // Frame 255: key frame 15 blended 15/16 (master alpha 239) towards key frame 0, turned by
    // 358.59375 degrees: the marker stays near the top-left, the middle is the blend.
    tColor32 blend = CombinePixel(BodyColour(0), BodyColour(15), 239, cmBlend);
    EXPECT_TRUE(Near(FramePixel("NewCrate", 255, W / 2, W / 2), blend, 1));
    EXPECT_TRUE(Near(FramePixel("NewCrate", 255, 9, 9),
                     CombinePixel(MarkColour(0), MarkColour(15), 239, cmBlend), 1));

    // The source is left blended at the last master alpha.
    EXPECT_EQ(keys->DrawMode, dmBlend);
    EXPECT_EQ(keys->MasterAlpha, 239u);
}

TEST_F(RuntimeResources, RotationSpritesAndAnimationAreFoundInAnyCase) {
    MakeKeyFrames("PineApple_Image", 8);
    MakeRotationFrames("PineApple", 8);

    tSpriteAnimation* anim = FindAnimation("NewPineapple");
    ASSERT_EQ(anim->FrameCount(), 256);
    EXPECT_EQ(anim->Kind, saCycle);
    for (int k : {0, 1, 15, 16, 64, 200, 255}) {
        tSimpleSprite* s = FindSprite("newpineapple_frame_" + std::to_string(k));
        EXPECT_EQ(anim->GetFrame(k), s) << k;
        EXPECT_EQ(s->Image, FindBitmap("NewPineApple_Image"));
        EXPECT_EQ(s->Left, (k / 16) * 8) << k; // frames run down the columns
        EXPECT_EQ(s->Top, (k % 16) * 8) << k;
        EXPECT_EQ(s->Width, 8);
        EXPECT_EQ(s->Height, 8);
        EXPECT_EQ(s->HandleX, 4);
        EXPECT_EQ(s->HandleY, 4);
        EXPECT_EQ(s->DrawMode, dmBlend);
        EXPECT_EQ(s->CombineMode, cmBlend);
    }
}

TEST_F(RuntimeResources, FireBallIsDoubledAndAdditive) {
    auto* image = new tBitmap32RuntimeResource();
    image->SetName("FireBall_Image");
    image->Bitmap->SetSize(30, 8);
    image->Bitmap->Clear(0xFF402010);
    const int handles[3][2] = {{5, 4}, {3, 3}, {0, 7}};
    auto* anim = new tSpriteAnimationResource();
    anim->SetName("FireBall");
    anim->AnimationKind = saForward;
    for (int k = 0; k < 3; ++k) {
        auto* frame = new tSimpleSpriteResource();
        frame->SetName("FireBall_Frame_" + std::to_string(k));
        frame->ImageName = "FireBall_Image";
        frame->Left = k * 10;
        frame->Width = 10;
        frame->Height = 8;
        frame->HandleX = handles[k][0];
        frame->HandleY = handles[k][1];
        anim->FrameNames.Add("FireBall_Frame_" + std::to_string(k));
    }

    MakeScaledAdditive("FireBall", 2);

    tBitmap32* big = FindBitmap("NewFireBall_Image");
    EXPECT_EQ(big->Width(), 60);
    EXPECT_EQ(big->Height(), 16);
    EXPECT_EQ(big->DrawMode, dmOpaque);
    EXPECT_EQ(big->Pixel(31, 9), 0xFF402010u);
    tSpriteAnimation* fire = FindAnimation("newfireball");
    ASSERT_EQ(fire->FrameCount(), 3);
    EXPECT_EQ(fire->Kind, saForward);
    for (int k = 0; k < 3; ++k) {
        tSimpleSprite* s = fire->GetFrame(k);
        EXPECT_EQ(s, FindSprite("NewFireBall_Frame_" + std::to_string(k)));
        EXPECT_EQ(s->Left, k * 20);
        EXPECT_EQ(s->Top, 0);
        EXPECT_EQ(s->Width, 20);
        EXPECT_EQ(s->Height, 16);
        EXPECT_EQ(s->HandleX, 2 * handles[k][0]);
        EXPECT_EQ(s->HandleY, 2 * handles[k][1]);
        EXPECT_EQ(s->CombineMode, cmAdd);
        EXPECT_EQ(s->Image, big);
    }
}

TEST_F(RuntimeResources, EverythingInOrderAndMissingSourcesNameThemselves) {
    try {
        MakeRotationFrames("Crate", W);
        FAIL() << "a missing source must fail";
    } catch (const EResourceNotFound& e) {
        EXPECT_STREQ(e.what(), "Couldn't find resource Crate_Image");
    }

    MakeKeyFrames("Crate_Image", 56);
    MakeKeyFrames("PineApple_Image", 48);
    MakeKeyFrames("Bomb_Image", 48);
    MakeKeyFrames("Tomato_Image", 48);
    auto* image = new tBitmap32RuntimeResource();
    image->SetName("FireBall_Image");
    image->Bitmap->SetSize(40, 40);
    auto* anim = new tSpriteAnimationResource();
    anim->SetName("FireBall");
    auto* frame = new tSimpleSpriteResource();
    frame->SetName("FireBall_Frame_0");
    frame->ImageName = "FireBall_Image";
    frame->Width = frame->Height = 40;
    anim->FrameNames.Add("FireBall_Frame_0");

    std::vector<int> steps;
    MakeRuntimeResources([&](int n) {
        steps.push_back(n);
        // The pieces are built in order: the crate first, the tomato last.
        EXPECT_NE(FindResource("NewCrate"), nullptr);
        EXPECT_EQ(FindResource("NewTomato"), nullptr);
    });
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4}));
    for (const char* name : {"NewCrate", "NewPineApple", "NewBomb", "NewTomato"}) {
        EXPECT_EQ(FindAnimation(name)->FrameCount(), 256) << name;
    }
    EXPECT_EQ(FindBitmap("NewCrate_Image")->Width(), 896);
    EXPECT_EQ(FindBitmap("NewBomb_Image")->Width(), 768);
    EXPECT_EQ(FindAnimation("NewFireBall")->FrameCount(), 1);
}
