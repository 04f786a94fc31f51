#include "graphics/AffineTransform.h"

#include <gtest/gtest.h>

#include <random>

namespace {

tBitmap32 Random(int w, int h, std::uint32_t seed, bool opaque) {
    std::mt19937 rng(seed);
    tBitmap32 b(w, h);
    for (int i = 0; i < w * h; ++i) {
        b.Bits()[i] = rng() | (opaque ? 0xFF000000u : 0);
    }
    return b;
}

void ExpectSame(const tBitmap32& a, const tBitmap32& b, const char* what) {
    ASSERT_EQ(a.Width(), b.Width());
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y)) << what << " at " << x << "," << y;
        }
    }
}

} // namespace

TEST(Affine, MatrixOperationsComposeInOrder) {
    tAffineTransformation t;
    t.Translate(10, 0);
    t.Scale(2, 3);
    // (1, 1) -> (11, 1) -> (22, 3)
    EXPECT_EQ(t.Transform(1, 1), (tFloatPoint{22, 3}));
    EXPECT_EQ(t.ReverseTransform(22, 3), (tFloatPoint{1, 1}));

    // positive angles turn counter-clockwise on screen: right becomes up
    t.Clear();
    t.Rotate(90);
    EXPECT_EQ(t.Transform(1, 0), (tFloatPoint{0, -1}));
    t.Clear();
    t.Rotate(5, 5, -90); // about (5, 5), clockwise
    EXPECT_EQ(t.Transform(6, 5), (tFloatPoint{5, 6}));
    t.Rotate(5, 5, 450); // a quarter turn back
    EXPECT_EQ(t.Transform(6, 5), (tFloatPoint{6, 5}));
    t.Clear();
    t.Rotate(30);
    const tFloatPoint p = t.Transform(3, 4);
    const tFloatPoint back = t.ReverseTransform(p.X, p.Y);
    EXPECT_NEAR(back.X, 3, 1e-12);
    EXPECT_NEAR(back.Y, 4, 1e-12);

    t.SetMatrix(0, -1, 10, 1, 0, 0); // the "Matrix" rows a b c / d e f
    EXPECT_EQ(t.GetTransformedBounds({0, 0, 4, 2}), (tRect{8, 0, 10, 4}));
    t.Scale(0);
    EXPECT_FALSE(t.IsInvertible());
    EXPECT_EQ(t.ReverseTransform(3, 3), (tFloatPoint{0, 0}));
}

TEST(Affine, IdentityEqualsPlainDrawInEveryMode) {
    const tBitmap32 base = Random(13, 9, 1, false);
    for (tResamplerKind r : {rkNearest, rkDraft}) {
        for (tCombineMode mode : {cmBlend, cmMerge, cmAdd}) {
            tBitmap32 src = Random(11, 7, 2, false);
            src.DrawMode = dmBlend;
            src.CombineMode = mode;
            src.MasterAlpha = 128;
            tBitmap32 a = base, b = base;
            a.Draw(1, 2, src);
            tAffineTransformation t;
            t.Translate(1, 2);
            Transform(b, src, t, r);
            ExpectSame(a, b, r == rkNearest ? "nearest" : "draft");
        }
    }
}

TEST(Affine, QuarterTurnMovesPixelsExactly) {
    const tBitmap32 src = Random(4, 4, 3, false);
    for (tResamplerKind r : {rkNearest, rkDraft}) {
        tBitmap32 dst(4, 4);
        tAffineTransformation t;
        t.SrcRect = {0, 0, 4, 4};
        t.Rotate(2, 2, 90);
        Transform(dst, src, t, r);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                ASSERT_EQ(dst.Pixel(x, y), src.Pixel(3 - y, x)) << x << "," << y;
            }
        }
    }
}

TEST(Affine, ScaleTwoNearestAndDraft) {
    const tBitmap32 src = Random(3, 2, 4, true);
    tBitmap32 dst(8, 5);
    dst.Clear(0x11111111);
    tAffineTransformation t;
    t.Scale(2);
    t.Translate(1, 0);
    Transform(dst, src, t, rkNearest);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool in = x >= 1 && x < 7 && y < 4;
            ASSERT_EQ(dst.Pixel(x, y), in ? src.Pixel((x - 1) / 2, y / 2) : 0x11111111u) << x << "," << y;
        }
    }

    // draft enlarging: pixel centres between two source centres take the mean; corner pixels keep
    // the colour but keep only the weight of their one inside neighbour, 9/16 (OuterColor is transparent)
    tBitmap32 two(2, 1);
    two.Pixel(0, 0) = 0xFF000000;
    two.Pixel(1, 0) = 0xFF0000FF;
    tBitmap32 wide(4, 2);
    t.Clear();
    t.Scale(2);
    Transform(wide, two, t, rkDraft);
    EXPECT_EQ(wide.Pixel(1, 0) & 0xFF, 64u);  // 1/4 of the way from 0 to 255
    EXPECT_EQ(wide.Pixel(2, 0) & 0xFF, 191u); // 3/4 of the way
    EXPECT_EQ(wide.Pixel(0, 0), 0x8F000000u); // alpha 255 * 5/8 towards the transparent outside
    EXPECT_EQ(wide.Pixel(3, 1), 0x8F0000FFu);
}

TEST(Affine, DraftShrinkAveragesBoxes) {
    tBitmap32 src(4, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            src.Pixel(x, y) = (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000;
        }
    }
    src.Pixel(2, 0) = src.Pixel(3, 0) = src.Pixel(2, 1) = src.Pixel(3, 1) = 0x00FF0000; // transparent
    src.Pixel(3, 1) = 0xFFFF0000;
    tBitmap32 dst(2, 2);
    tAffineTransformation t;
    t.Scale(0.5);
    Transform(dst, src, t, rkDraft);
    EXPECT_EQ(dst.Pixel(0, 0), 0xFF808080u);
    EXPECT_EQ(dst.Pixel(1, 1), 0xFF808080u);
    EXPECT_EQ(dst.Pixel(1, 0), 0x40FF0000u); // one opaque red pixel among four: red at quarter alpha
}

TEST(Affine, SourceRectangleLimitsDrawingAndSampling) {
    tBitmap32 src(4, 4);
    src.Clear(0xFFFF0000);
    src.FillRectS(1, 1, 3, 3, 0xFF00FF00);
    src.OuterColor = 0x000000FF;
    tAffineTransformation t;
    t.SrcRect = {1, 1, 3, 3};
    tBitmap32 dst(4, 4);
    dst.Clear(0xFF777777);
    Transform(dst, src, t, rkNearest);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool in = x >= 1 && x < 3 && y >= 1 && y < 3;
            EXPECT_EQ(dst.Pixel(x, y), in ? 0xFF00FF00u : 0xFF777777u) << x << "," << y;
        }
    }
    // half a pixel off: draft samples at the edge of SrcRect read OuterColor, never the red frame
    t.Translate(0.5, 0);
    dst.Clear(0xFF777777);
    Transform(dst, src, t, rkDraft);
    for (int y = 1; y < 3; ++y) {
        for (int x = 1; x < 3; ++x) {
            EXPECT_EQ((dst.Pixel(x, y) >> 16) & 0xFF, 0u) << x << "," << y;
        }
    }
    EXPECT_EQ(dst.Pixel(2, 1), 0xFF00FF00u);
    EXPECT_EQ(dst.Pixel(1, 1), 0x8000FF00u); // half the weight outside: alpha 127.5 rounded up
    EXPECT_EQ(dst.Pixel(3, 1), 0xFF777777u);
}

TEST(Affine, ClippingFarOffAndDegenerateTransforms) {
    const tBitmap32 src = Random(16, 16, 5, true);
    tBitmap32 dst(10, 10);
    dst.Clear(1);
    dst.SetClipRect({2, 3, 5, 6});
    tAffineTransformation t;
    t.Rotate(8, 8, 37);
    t.Translate(-3, -3);
    Transform(dst, src, t, rkDraft);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            if (!dst.ClipRect().Contains(x, y)) {
                ASSERT_EQ(dst.Pixel(x, y), 1u);
            }
        }
    }
    EXPECT_NE(dst.Pixel(3, 4), 1u);

    dst.ResetClipRect();
    dst.Clear(1);
    for (double shift : {-1e9, 1e9, 1e300}) {
        t.Clear();
        t.Translate(shift, shift);
        Transform(dst, src, t, rkDraft);
        Transform(dst, src, t, rkNearest);
    }
    t.Clear();
    t.Scale(1e-20);
    Transform(dst, src, t, rkDraft);
    t.Clear();
    t.Scale(0, 1);
    Transform(dst, src, t, rkNearest);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(dst.Bits()[i], 1u);
    }
    // nearly singular: the inverse has entries near 10^11, the picture is a sliver across a wide target
    tBitmap32 wide(5000, 3);
    t.SetMatrix(1, 1, 0, 1, 1 + 1e-11, 0);
    Transform(wide, src, t, rkDraft);
    Transform(wide, src, t, rkNearest);
    std::vector<tColor32> out(64);
    std::vector<std::uint8_t> in(64, 1);
    SampleDraftRow(src, {}, {0, 0, std::int64_t{1} << 62, 0}, 64, out.data(), in.data());
    EXPECT_EQ(in[0], 0);
    // a huge enlargement fills the whole target
    t.Clear();
    t.Scale(1e6);
    Transform(dst, src, t, rkNearest);
    EXPECT_EQ(dst.Pixel(9, 9), src.Pixel(0, 0));
}

TEST(Affine, CustomModeSeesEverySampleAndSelfTransformReadsACopy) {
    tBitmap32 src(2, 2);
    src.Clear(0xFF204080);
    src.DrawMode = dmCustom;
    const tColor32 tint = 0x80FFFFFF;
    src.OnPixelCombine = [&](tColor32 F, tColor32& B, std::uint32_t) {
        B = CombinePixel(ModulateColor32(F, tint), B, ModulateColor32(F, tint) >> 24, cmBlend);
    };
    tBitmap32 dst(2, 2);
    dst.Clear(0xFF000000);
    tAffineTransformation t;
    Transform(dst, src, t, rkDraft);
    EXPECT_EQ(dst.Pixel(1, 1), CombinePixel(0x7F1F3F7F, 0xFF000000, 0x7F, cmBlend));

    tBitmap32 b(4, 1);
    for (int x = 0; x < 4; ++x) {
        b.Pixel(x, 0) = static_cast<tColor32>(x);
    }
    t.Clear();
    t.Translate(1, 0);
    Transform(b, b, t, rkNearest);
    EXPECT_EQ(b.Pixel(1, 0), 0u);
    EXPECT_EQ(b.Pixel(3, 0), 2u);
}

// The vector row sampler against the scalar one, over rows that run in and out of the source.
TEST(Affine, VectorDraftRowsGiveTheSameBitsAsScalar) {
    tBitmap32 src = Random(64, 48, 6, false);
    for (int i = 0; i < 64 * 48; i += 7) {
        src.Bits()[i] &= 0x00FFFFFF; // some fully transparent pixels
    }
    for (int i = 3; i < 64 * 48; i += 5) {
        src.Bits()[i] |= 0xFF000000; // and some opaque ones
    }
    src.OuterColor = 0x80FF00FF;
    struct Case {
        double angle, scale, dx, dy;
        tFloatRect srcRect;
    };
    const Case cases[] = {
        {0, 1, 0.25, 0.75, {}}, {17, 1.3, 10.2, 3.7, {}},         {90, 2, 40, 0, {}},
        {200, 0.8, 70, 60, {}}, {-33, 3.1, 5, 5, {4, 3, 50, 40}}, {45, 1, 30, -10, {0.5, 0.5, 63.5, 47.5}},
    };
    std::vector<tColor32> a(120), b(120);
    std::vector<std::uint8_t> ia(120), ib(120);
    int compared = 0;
    for (const Case& c : cases) {
        tAffineTransformation t;
        t.Rotate(32, 24, c.angle);
        t.Scale(c.scale);
        t.Translate(c.dx, c.dy);
        for (int y = -10; y < 120; y += 3) {
            const tFloatPoint p = t.ReverseTransform(-10 + 0.5, y + 0.5);
            const tFloatPoint q = t.ReverseTransform(-10 + 1.5, y + 0.5);
            const tSampleRow row{std::llround(p.X * 65536), std::llround(p.Y * 65536),
                                 std::llround((q.X - p.X) * 65536), std::llround((q.Y - p.Y) * 65536)};
            SampleDraftRow(src, c.srcRect, row, 120, b.data(), ib.data(), 1);
            for (int width : {4, 8}) {
                SampleDraftRow(src, c.srcRect, row, 120, a.data(), ia.data(), width);
                for (int i = 0; i < 120; ++i) {
                    ASSERT_EQ(ia[i], ib[i])
                        << width << " wide, angle " << c.angle << " row " << y << " pixel " << i;
                    if (ia[i]) {
                        ASSERT_EQ(a[i], b[i])
                            << width << " wide, angle " << c.angle << " row " << y << " pixel " << i;
                        ++compared;
                    }
                }
            }
        }
    }
    EXPECT_GT(compared, 10000); // the rows really cross the picture
}
