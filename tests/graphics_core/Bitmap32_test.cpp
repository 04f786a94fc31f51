#include "graphics/Bitmap32.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>

namespace {

std::uint32_t Ch(tColor32 c, int shift) {
    return (c >> shift) & 0xFF;
}

// The documented formulas, written out independently in floating point.
tColor32 Reference(tColor32 F, tColor32 B, std::uint32_t M, tCombineMode mode) {
    M = std::min<std::uint32_t>(M, 255);
    const double a = std::nearbyint(Ch(F, 24) * M / 255.0);
    if (a == 0) {
        return B;
    }
    const double ba = Ch(B, 24);
    tColor32 r = 0;
    for (int s = 0; s < 24; s += 8) {
        const double f = Ch(F, s), b = Ch(B, s);
        double c = 0;
        switch (mode) {
        case cmBlend:
            c = std::floor((f * a + b * (255 - a)) / 255 + 0.5);
            break;
        case cmMerge: {
            const double wF = 255 * a, wB = ba * (255 - a);
            c = std::floor((f * wF + b * wB + std::floor((wF + wB) / 2)) / (wF + wB));
            break;
        }
        case cmAdd:
            c = std::min(255.0, b + std::floor(f * a / 255 + 0.5));
            break;
        }
        r |= static_cast<tColor32>(c) << s;
    }
    const double al =
        mode == cmAdd ? std::min(255.0, ba + a) : std::floor((255 * a + ba * (255 - a)) / 255 + 0.5);
    return r | static_cast<tColor32>(al) << 24;
}

tBitmap32 RandomBitmap(int w, int h, std::uint32_t seed) {
    std::mt19937 rng(seed);
    tBitmap32 b(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            tColor32 c = rng();
            // Plenty of fully transparent and fully opaque pixels, which the fast paths treat apart.
            switch (rng() % 4) {
            case 0:
                c &= 0x00FFFFFF;
                break;
            case 1:
                c |= 0xFF000000;
                break;
            default:
                break;
            }
            b.Pixel(x, y) = c;
        }
    }
    return b;
}

} // namespace

TEST(Blend, Div255RoundsExactlyOverItsWholeRange) {
    for (std::uint32_t x = 0; x <= 65535; ++x) {
        ASSERT_EQ(Div255(x), (2 * x + 255) / 510) << x;
    }
}

TEST(Blend, CombinePixelKnownValues) {
    struct Case {
        tColor32 F, B;
        std::uint32_t a;
        tCombineMode mode;
        tColor32 expected;
    };
    const Case cases[] = {
        // half red over opaque blue: red 128, blue 127, target stays opaque
        {0x80FF0000, 0xFF0000FF, 128, cmBlend, 0xFF80007F},
        // over a transparent target the alpha builds up; the colour still mixes with the target's
        {0xFFFF0000, 0x000000FF, 128, cmBlend, 0x8080007F},
        // merge over a transparent target keeps the colour and takes alpha a
        {0xFFFF0000, 0x000000FF, 128, cmMerge, 0x80FF0000},
        // merge over an opaque target equals blend
        {0xFF00FF00, 0xFF0000FF, 128, cmMerge, 0xFF00807F},
        // merge of two half layers: A = 128 + 128 * 127 / 255 = 192, colour weighted 255*128 : 128*127
        {0xFFFF0000, 0x800000FF, 128, cmMerge, 0xC0AA0055},
        // additive clamps at 255 in every channel, alpha too
        {0xFFFF8040, 0xC0808080, 255, cmAdd, 0xFFFFFFC0},
        {0xFF804020, 0x10000000, 128, cmAdd, 0x90402010},
        // a = 0 changes nothing, whatever the mode
        {0xFFFFFFFF, 0x12345678, 0, cmBlend, 0x12345678},
        {0xFFFFFFFF, 0x12345678, 0, cmMerge, 0x12345678},
        {0xFFFFFFFF, 0x12345678, 0, cmAdd, 0x12345678},
        // a = 255 gives F exactly in blend and merge
        {0xFF123456, 0x80ABCDEF, 255, cmBlend, 0xFF123456},
        {0xFF123456, 0x80ABCDEF, 255, cmMerge, 0xFF123456},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CombinePixel(c.F, c.B, c.a, c.mode), c.expected)
            << std::hex << c.F << " " << c.B << " " << std::dec << c.a << " mode " << c.mode;
        // the independent reference agrees, with the alpha folded into F
        EXPECT_EQ(Reference((c.F & 0x00FFFFFF) | c.a << 24, c.B, 255, c.mode), c.expected);
    }
}

TEST(Blend, CombinePixelMatchesReferenceOnRandomPixels) {
    std::mt19937 rng(7);
    for (int i = 0; i < 200000; ++i) {
        const tColor32 F = rng(), B = rng();
        const std::uint32_t a = rng() % 256;
        const auto mode = static_cast<tCombineMode>(i % 3);
        ASSERT_EQ(CombinePixel(F, B, a, mode), Reference((F & 0x00FFFFFF) | a << 24, B, 255, mode))
            << std::hex << F << " " << B << " " << a << " " << mode;
    }
}

TEST(Blend, ModulateColorScalesEveryChannel) {
    EXPECT_EQ(ModulateColor32(0xFF804020, 0xFFFFFFFF), 0xFE7F3F1Fu);
    EXPECT_EQ(ModulateColor32(0xFFFFFFFF, 0x80FF0000), 0x7FFE0000u);
    EXPECT_EQ(ModulateColor32(0x12345678, 0), 0u);
}

// Every combine mode at several master alphas, over rows long enough for the vector paths and their
// scalar tails, against the per-pixel formula.
TEST(Draw, BlendModesMatchTheFormulaOnEveryPixel) {
    const tBitmap32 srcBase = RandomBitmap(37, 5, 1);
    const tBitmap32 dstBase = RandomBitmap(40, 7, 2);
    for (tCombineMode mode : {cmBlend, cmMerge, cmAdd}) {
        for (std::uint32_t m : {0u, 1u, 128u, 254u, 255u, 256u, 1000u}) {
            tBitmap32 src = srcBase, dst = dstBase;
            src.DrawMode = dmBlend;
            src.CombineMode = mode;
            src.MasterAlpha = m;
            dst.Draw(2, 1, src);
            for (int y = 0; y < dst.Height(); ++y) {
                for (int x = 0; x < dst.Width(); ++x) {
                    const bool in = x >= 2 && x < 39 && y >= 1 && y < 6;
                    const tColor32 expected =
                        in ? Reference(src.Pixel(x - 2, y - 1), dstBase.Pixel(x, y), m, mode)
                           : dstBase.Pixel(x, y);
                    ASSERT_EQ(dst.Pixel(x, y), expected)
                        << "mode " << mode << " M " << m << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(Draw, MasterAlphaAbove255DrawsLike255) {
    tBitmap32 src = RandomBitmap(9, 3, 3), a = RandomBitmap(9, 3, 4), b = a;
    src.DrawMode = dmBlend;
    src.MasterAlpha = 255;
    a.Draw(0, 0, src);
    src.MasterAlpha = 510; // a sprite opacity factor of 2
    b.Draw(0, 0, src);
    for (int i = 0; i < 27; ++i) {
        EXPECT_EQ(a.Bits()[i], b.Bits()[i]);
    }
}

TEST(Draw, OpaqueTransparentAndCustomModes) {
    tBitmap32 src(3, 1);
    src.Pixel(0, 0) = 0x00112233;
    src.Pixel(1, 0) = 0xFF00FF00;
    src.Pixel(2, 0) = 0x80445566;
    src.MasterAlpha = 10;

    tBitmap32 dst(3, 1);
    dst.Clear(0xFFFFFFFF);
    src.DrawMode = dmOpaque; // copies everything, alpha included, master alpha ignored
    dst.Draw(0, 0, src);
    EXPECT_EQ(dst.Pixel(0, 0), 0x00112233u);
    EXPECT_EQ(dst.Pixel(2, 0), 0x80445566u);

    dst.Clear(0xFFFFFFFF);
    src.DrawMode = dmTransparent;
    src.TransparentColor = 0xFF00FF00;
    dst.Draw(0, 0, src);
    EXPECT_EQ(dst.Pixel(0, 0), 0x00112233u);
    EXPECT_EQ(dst.Pixel(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(dst.Pixel(2, 0), 0x80445566u);

    dst.Clear(0x01010101);
    src.DrawMode = dmCustom;
    src.MasterAlpha = 400;
    std::vector<std::uint32_t> masters;
    src.OnPixelCombine = [&](tColor32 F, tColor32& B, std::uint32_t M) {
        masters.push_back(M);
        B = F ^ B;
    };
    dst.Draw(0, 0, src);
    EXPECT_EQ(masters, (std::vector<std::uint32_t>{255, 255, 255}));
    EXPECT_EQ(dst.Pixel(1, 0), 0xFE01FE01u);

    // custom without a handler draws nothing
    src.OnPixelCombine = nullptr;
    dst.Clear(7);
    dst.Draw(0, 0, src);
    EXPECT_EQ(dst.Pixel(0, 0), 7u);
}

// Draw clipped at every edge, fully outside, at extreme positions, with source rectangles that stick
// out of the source, against a per-pixel model.
TEST(Draw, ClipsAtEveryEdge) {
    const tBitmap32 src = RandomBitmap(6, 5, 9);
    struct Case {
        int x, y;
        tRect srcRect;
        tRect clip;
    };
    const tRect all{0, 0, 6, 5};
    const tRect wholeDst{0, 0, 10, 8};
    const Case cases[] = {
        {2, 1, all, wholeDst},
        {-3, -2, all, wholeDst},
        {7, 5, all, wholeDst},
        {-6, 0, all, wholeDst},
        {10, 0, all, wholeDst},
        {0, 8, all, wholeDst},
        {0, -5, all, wholeDst},
        {INT_MIN, INT_MIN, all, wholeDst},
        {INT_MAX, INT_MAX, all, wholeDst},
        {INT_MAX - 2, 0, all, wholeDst},
        {1, 1, {-2, -1, 9, 9}, wholeDst},
        {1, 1, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, wholeDst},
        {1, 1, {3, 3, 2, 2}, wholeDst},
        {1, 1, {2, 1, 5, 4}, wholeDst},
        {0, 0, all, {2, 2, 5, 4}},
        {3, 3, all, {2, 2, 5, 4}},
        {0, 0, all, {3, 3, 3, 6}},
    };
    for (const Case& c : cases) {
        tBitmap32 dst = RandomBitmap(10, 8, 10);
        const tBitmap32 before = dst;
        dst.SetClipRect(c.clip);
        dst.Draw(c.x, c.y, c.srcRect, src);
        const tRect visible = IntersectRects(c.srcRect, src.BoundsRect());
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 10; ++x) {
                const long long sx = static_cast<long long>(x) - c.x + c.srcRect.Left;
                const long long sy = static_cast<long long>(y) - c.y + c.srcRect.Top;
                const bool in = dst.ClipRect().Contains(x, y) && sx >= visible.Left && sx < visible.Right &&
                                sy >= visible.Top && sy < visible.Bottom;
                const tColor32 expected =
                    in ? src.Pixel(static_cast<int>(sx), static_cast<int>(sy)) : before.Pixel(x, y);
                ASSERT_EQ(dst.Pixel(x, y), expected)
                    << "case at " << c.x << "," << c.y << " pixel " << x << "," << y;
            }
        }
    }
}

TEST(Draw, EmptyBitmapsAndSelfOverlap) {
    tBitmap32 empty, dst(4, 4);
    dst.Clear(5);
    dst.Draw(0, 0, empty);
    empty.Draw(0, 0, dst);
    EXPECT_EQ(dst.Pixel(0, 0), 5u);
    EXPECT_TRUE(empty.Empty());

    // a bitmap drawn onto itself, overlapping, in blend mode: the source is read before it is changed
    tBitmap32 b(8, 1);
    for (int x = 0; x < 8; ++x) {
        b.Pixel(x, 0) = 0xFF000000u | static_cast<tColor32>(x);
    }
    b.DrawMode = dmBlend;
    b.Draw(2, 0, b);
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(b.Pixel(x, 0) & 0xFF, static_cast<tColor32>(x < 2 ? x : x - 2));
    }
}

TEST(Bitmap, SizePixelAccessAndClipRect) {
    tBitmap32 b(-3, 4);
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(b.Width(), 0);
    b.SetSize(4, 3);
    EXPECT_EQ(b.Pixel(3, 2), 0u);
    b.OuterColor = 0xDEADBEEF;
    EXPECT_EQ(b.PixelS(-1, 0), 0xDEADBEEFu);
    EXPECT_EQ(b.PixelS(4, 0), 0xDEADBEEFu);
    EXPECT_EQ(b.PixelS(0, 3), 0xDEADBEEFu);
    b.SetClipRect({1, 1, 10, 10});
    EXPECT_EQ(b.ClipRect(), (tRect{1, 1, 4, 3}));
    b.SetPixelS(0, 0, 1);
    b.SetPixelS(1, 1, 2);
    b.SetPixelS(4, 1, 3);
    EXPECT_EQ(b.Pixel(0, 0), 0u);
    EXPECT_EQ(b.Pixel(1, 1), 2u);
    b.SetClipRect({5, 5, 8, 8});
    EXPECT_TRUE(b.ClipRect().IsEmpty());
    b.Clear(9); // ignores the clip rectangle
    EXPECT_EQ(b.Pixel(0, 0), 9u);
    b.SetSize(2, 2);
    EXPECT_EQ(b.ClipRect(), (tRect{0, 0, 2, 2}));
}

TEST(Fill, OpaqueAndBlendedFillsClip) {
    tBitmap32 b(5, 4);
    b.Clear(0xFF0000FF);
    b.SetClipRect({1, 0, 5, 3});
    b.FillRectS(-10, -10, 3, 2, 0xFFFF0000);
    EXPECT_EQ(b.Pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(b.Pixel(1, 0), 0xFFFF0000u);
    EXPECT_EQ(b.Pixel(2, 1), 0xFFFF0000u);
    EXPECT_EQ(b.Pixel(3, 1), 0xFF0000FFu);
    EXPECT_EQ(b.Pixel(1, 2), 0xFF0000FFu);

    b.Clear(0xFF0000FF);
    b.FillRectTS(0, 0, 100, 100, 0x80FF0000);
    EXPECT_EQ(b.Pixel(0, 0), 0xFF0000FFu); // outside the clip rectangle
    EXPECT_EQ(b.Pixel(4, 2), 0xFF80007Fu);
    EXPECT_EQ(b.Pixel(4, 3), 0xFF0000FFu);

    // empty, inverted and fully transparent fills change nothing
    const tBitmap32 before = b;
    b.FillRectTS(3, 1, 3, 2, 0xFFFFFFFF);
    b.FillRectTS(4, 2, 2, 1, 0xFFFFFFFF);
    b.FillRectS(4, 2, 2, 1, 0xFFFFFFFF);
    b.FillRectTS(0, 0, 5, 4, 0x00FFFFFF);
    b.FillRectTS(INT_MIN, INT_MIN, INT_MIN + 1, INT_MAX, 0xFFFFFFFF);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(b.Bits()[i], before.Bits()[i]);
    }
}

namespace {
std::string Render(const tBitmap32& b) {
    std::string s;
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            s += b.Pixel(x, y) == 0 ? '.' : '#';
        }
        s += '\n';
    }
    return s;
}
} // namespace

TEST(Line, EndPointsSkipEndAndShapes) {
    struct Case {
        int x1, y1, x2, y2;
        bool skipEnd;
        const char* picture;
    };
    const Case cases[] = {
        {0, 0, 3, 0, true, "###..\n.....\n.....\n.....\n"},
        {0, 0, 3, 0, false, "####.\n.....\n.....\n.....\n"},
        {3, 0, 0, 0, true, ".###.\n.....\n.....\n.....\n"},
        {0, 0, 3, 3, false, "#....\n.#...\n..#..\n...#.\n"},
        {4, 3, 0, 1, false, ".....\n##...\n..##.\n....#\n"},
        {1, 0, 1, 3, true, ".#...\n.#...\n.#...\n.....\n"},
        {2, 2, 2, 2, true, ".....\n.....\n.....\n.....\n"},
        {2, 2, 2, 2, false, ".....\n.....\n..#..\n.....\n"},
        // clipped at the edges and beyond them
        {-2, 1, 7, 1, false, ".....\n#####\n.....\n.....\n"},
        {INT_MIN, 2, INT_MAX, 2, false, ".....\n.....\n#####\n.....\n"},
        {3, INT_MAX, 3, INT_MIN, false, "...#.\n...#.\n...#.\n...#.\n"},
        {-5, -5, -1, -1, false, ".....\n.....\n.....\n.....\n"},
        {-2, -2, 2, 2, true, "#....\n.#...\n.....\n.....\n"},
    };
    for (const Case& c : cases) {
        tBitmap32 b(5, 4);
        b.LineTS(c.x1, c.y1, c.x2, c.y2, 0xFFFFFFFF, c.skipEnd);
        EXPECT_EQ(Render(b), c.picture) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    }
}

TEST(Line, LongSteepLineAcrossTheClipAndBlending) {
    tBitmap32 b(5, 4);
    b.SetClipRect({1, 1, 4, 3});
    b.LineTS(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0xFFFFFFFF, false);
    EXPECT_EQ(Render(b), ".....\n.#...\n..#..\n.....\n");
    b.ResetClipRect();
    b.Clear(0xFF000000);
    b.LineTS(0, 0, 4, 0, 0x80FFFFFF);
    EXPECT_EQ(b.Pixel(0, 0), 0xFF808080u);
    EXPECT_EQ(b.Pixel(4, 0), 0xFF000000u);
    b.LineTS(0, 1, 4, 1, 0x00FFFFFF, false);
    EXPECT_EQ(b.Pixel(0, 1), 0xFF000000u);
}

TEST(Line, FrameRectBlendsEveryBorderPixelOnce) {
    for (const tRect& r : {tRect{1, 1, 5, 4}, tRect{0, 0, 1, 1}, tRect{2, 1, 3, 4}, tRect{1, 2, 5, 3}}) {
        tBitmap32 b(6, 5);
        b.Clear(0xFF000000);
        b.FrameRectTS(r, 0x80FFFFFF);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 6; ++x) {
                const bool border =
                    r.Contains(x, y) && (x == r.Left || x == r.Right - 1 || y == r.Top || y == r.Bottom - 1);
                ASSERT_EQ(b.Pixel(x, y), border ? 0xFF808080u : 0xFF000000u) << x << "," << y;
            }
        }
    }
    tBitmap32 b(3, 3);
    b.FrameRectTS({2, 2, 1, 1}, 0xFFFFFFFF);
    EXPECT_EQ(Render(b), "...\n...\n...\n");
}

TEST(Stretch, NearestDoublesAndHalves) {
    tBitmap32 src(2, 2);
    src.Pixel(0, 0) = 1;
    src.Pixel(1, 0) = 2;
    src.Pixel(0, 1) = 3;
    src.Pixel(1, 1) = 4;
    tBitmap32 dst(5, 5);
    dst.Clear(9);
    dst.StretchDraw({1, 1, 5, 5}, src);
    const tColor32 expected[5][5] = {
        {9, 9, 9, 9, 9}, {9, 1, 1, 2, 2}, {9, 1, 1, 2, 2}, {9, 3, 3, 4, 4}, {9, 3, 3, 4, 4}};
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(dst.Pixel(x, y), expected[y][x]) << x << "," << y;
        }
    }
    // clipped: only the visible part is drawn, with the same source pixels as unclipped
    dst.Clear(9);
    dst.SetClipRect({3, 0, 5, 2});
    dst.StretchDraw({-1, -1, 7, 7}, src);
    EXPECT_EQ(dst.Pixel(3, 0), 2u);
    EXPECT_EQ(dst.Pixel(3, 2), 9u);
    EXPECT_EQ(dst.Pixel(2, 0), 9u);
}

TEST(Stretch, DraftAveragesWhenShrinkingAndIgnoresTransparentColour) {
    tBitmap32 src(4, 2);
    src.Resampler = rkDraft;
    src.Pixel(0, 0) = src.Pixel(0, 1) = 0xFF000000;
    src.Pixel(1, 0) = src.Pixel(1, 1) = 0xFFFFFFFF;
    src.Pixel(2, 0) = src.Pixel(2, 1) = 0xFFFF0000;
    src.Pixel(3, 0) = src.Pixel(3, 1) = 0x000000FF; // transparent blue lends no blue
    tBitmap32 dst(2, 1);
    dst.StretchDraw({0, 0, 2, 1}, src);
    EXPECT_EQ(dst.Pixel(0, 0), 0xFF808080u);
    EXPECT_EQ(dst.Pixel(1, 0), 0x80FF0000u);

    // enlarging: a linear ramp between pixel centres, exact at the ends
    tBitmap32 ramp(2, 1);
    ramp.Resampler = rkDraft;
    ramp.Pixel(0, 0) = 0xFF000000;
    ramp.Pixel(1, 0) = 0xFF0000FF;
    tBitmap32 wide(8, 1);
    wide.StretchDraw({0, 0, 8, 1}, ramp);
    EXPECT_EQ(wide.Pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(wide.Pixel(7, 0), 0xFF0000FFu);
    for (int x = 1; x < 8; ++x) {
        EXPECT_GE(wide.Pixel(x, 0) & 0xFF, wide.Pixel(x - 1, 0) & 0xFF);
    }
    EXPECT_NEAR(static_cast<int>(wide.Pixel(4, 0) & 0xFF), 159, 1);
}

// Random far-off and degenerate arguments for every drawing operation: nothing may be touched
// outside the clip rectangle (and the sanitizers see every stray access).
TEST(Clipping, RandomOperationsStayInsideTheClipRect) {
    std::mt19937 rng(11);
    const int extremes[] = {INT_MIN, INT_MIN + 1, -100000, -65, -1,     0,           1,      3,
                            7,       15,          16,      17,  100000, INT_MAX - 1, INT_MAX};
    auto coord = [&]() {
        return rng() % 3 == 0 ? extremes[rng() % std::size(extremes)] : static_cast<int>(rng() % 40) - 12;
    };
    tBitmap32 src = RandomBitmap(9, 7, 12);
    src.Resampler = rkDraft;
    for (int n = 0; n < 3000; ++n) {
        tBitmap32 dst = RandomBitmap(16, 16, 13);
        const tBitmap32 before = dst;
        dst.SetClipRect({coord(), coord(), coord(), coord()});
        src.DrawMode = static_cast<tDrawMode>(rng() % 4);
        src.CombineMode = static_cast<tCombineMode>(rng() % 3);
        src.MasterAlpha = rng() % 300;
        src.Resampler = static_cast<tResamplerKind>(rng() % 2);
        const tRect r{coord(), coord(), coord(), coord()};
        switch (n % 6) {
        case 0:
            dst.Draw(coord(), coord(), r, src);
            break;
        case 1:
            dst.StretchDraw(r, {coord(), coord(), coord(), coord()}, src);
            break;
        case 2:
            dst.FillRectTS(r, rng());
            break;
        case 3:
            dst.FillRectS(r, rng());
            break;
        case 4:
            dst.LineTS(r.Left, r.Top, r.Right, r.Bottom, rng(), rng() % 2 == 0);
            break;
        case 5:
            dst.FrameRectTS(r, rng());
            break;
        }
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                if (!dst.ClipRect().Contains(x, y)) {
                    ASSERT_EQ(dst.Pixel(x, y), before.Pixel(x, y)) << "operation " << n % 6 << " run " << n;
                }
            }
        }
    }
}
