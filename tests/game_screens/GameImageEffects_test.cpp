// The three picture effects of the screens: the pause blur, the blur-out step and the reveal mask.
#include "game/GameU.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace {

constexpr tColor32 Black = 0xFF000000u;

int Channel(tColor32 c, int shift) {
    return static_cast<int>((c >> shift) & 0xFF);
}

} // namespace

TEST(PauseBlur, AveragesWithTheRowBelowAndDarkensExceptBlueOnEveryOtherRow) {
    tBitmap32 picture(800, 600);
    picture.Clear(0xFF808080u);
    PauseBlurPass(picture, 0);
    // Row 0 is the first row of the pass: every channel loses 4; row 1 (the second) keeps its blue.
    EXPECT_EQ(picture.Pixel(10, 0), 0xFB7C7C7Cu);
    EXPECT_EQ(picture.Pixel(10, 1), 0xFB7C7C80u);
    EXPECT_EQ(picture.Pixel(10, 2), 0xFB7C7C7Cu);
    // Columns 798 are not processed, column 799 and row 599 turn black.
    EXPECT_EQ(picture.Pixel(798, 5), 0xFF808080u);
    EXPECT_EQ(picture.Pixel(799, 5), Black);
    EXPECT_EQ(picture.Pixel(5, 599), Black);
}

TEST(PauseBlur, OddPassesWriteOneRowLowerInPlace) {
    // A white row 100 on black: pass 1 writes row y + 1 from rows y and y + 1, top down: row 100 gets
    // (P99 + P100) / 2 - 4, and row 101 then reads that new row 100 with the black row 101.
    tBitmap32 picture(800, 600);
    picture.Clear(Black);
    picture.FillRectS(0, 100, 800, 101, 0xFFFFFFFFu);
    PauseBlurPass(picture, 1);
    const tColor32 row100 = picture.Pixel(50, 100);
    EXPECT_EQ(Channel(row100, 16), (0 + 255) / 2 - 4);
    const tColor32 row101 = picture.Pixel(50, 101);
    EXPECT_EQ(Channel(row101, 16), (Channel(row100, 16) + 0) / 2 - 4);
    EXPECT_EQ(Channel(picture.Pixel(50, 99), 16), 0); // above: written from rows 98 and 99, both black
    EXPECT_EQ(picture.Pixel(50, 0), Black);           // row 0 is never a target in an odd pass
}

TEST(FadeBlur, SmearsTwoPixelsRightReadingWhatItJustWrote) {
    tBitmap32 picture(800, 600);
    picture.Clear(Black);
    picture.FillRectS(100, 0, 101, 600, 0xFFFFFFFFu); // a white column
    FadeBlurStep(picture, 0);
    // Row 0 is processed left to right in place: x = 98 has already written the black of 98 over 100
    // when x = 100 is read, so x = 102 gets (0 + 255 below) / 2 - 4 = 123; then x = 104 reads the new
    // 102 with black below: 123 / 2 - 4 = 57; x = 106: 57 / 2 - 4 = 24.
    EXPECT_EQ(Channel(picture.Pixel(100, 0), 16), 0);
    EXPECT_EQ(Channel(picture.Pixel(102, 0), 16), 123);
    EXPECT_EQ(Channel(picture.Pixel(104, 0), 16), 57);
    EXPECT_EQ(Channel(picture.Pixel(106, 0), 16), 24);
    EXPECT_EQ(Channel(picture.Pixel(103, 0), 16), 0);
    // Row 1 is not processed with parity 0; with parity 1 it is and row 0 is not.
    EXPECT_EQ(picture.Pixel(102, 1), Black);
    EXPECT_EQ(picture.Pixel(100, 1), 0xFFFFFFFFu);
    // The left strip and the bottom rows are black.
    EXPECT_EQ(picture.Pixel(7, 300), Black);
    EXPECT_EQ(picture.Pixel(100, 596), Black);

    tBitmap32 odd(800, 600);
    odd.Clear(Black);
    odd.FillRectS(100, 0, 101, 600, 0xFFFFFFFFu);
    FadeBlurStep(odd, 1);
    EXPECT_EQ(Channel(odd.Pixel(102, 1), 16), 123);
    EXPECT_EQ(odd.Pixel(102, 0), Black);
}

TEST(FadeMask, RevealsFromTheMiddleOutwards) {
    tByteMap mask(800, 600);
    struct tCase {
        int L, Row, Expected;
    } cases[] = {
        {1, 0, 0},   {1, 254, 0},     {1, 255, 1},     {1, 299, 45},  {1, 300, 45},    {1, 599, 0},
        {128, 0, 0}, {128, 100, 100}, {128, 299, 255}, {253, 0, 250}, {253, 599, 250}, {253, 5, 255},
    };
    for (const tCase& c : cases) {
        FillFadeMask(mask, c.L);
        EXPECT_EQ(mask.Value(0, c.Row), c.Expected) << "L " << c.L << " row " << c.Row;
        EXPECT_EQ(mask.Value(799, c.Row), c.Expected) << "L " << c.L << " row " << c.Row;
    }
}

namespace {

/// Both blurs pixel by pixel and channel by channel, as they are defined.
std::uint8_t MeanLess(tColor32 a, tColor32 b, int shift, int sub) {
    const int v = (Channel(a, shift) + Channel(b, shift)) / 2 - sub;
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

tColor32 MeanLessPixel(tColor32 a, tColor32 b, int blueSub) {
    tColor32 out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= tColor32{MeanLess(a, b, shift, shift == 0 ? blueSub : 4)} << shift;
    return out;
}

void SlowPauseBlurPass(tBitmap32& picture, int pass) {
    for (int y = 0; y <= 597; ++y)
        for (int x = 0; x <= 797; ++x)
            picture.Pixel(x, y + pass % 2) =
                MeanLessPixel(picture.Pixel(x, y), picture.Pixel(x, y + 1), y % 2 == 1 ? 0 : 4);
    for (int y = 0; y < 600; ++y)
        picture.Pixel(799, y) = Black;
    for (int x = 0; x < 800; ++x)
        picture.Pixel(x, 599) = Black;
}

void SlowFadeBlurStep(tBitmap32& picture, int parity) {
    for (int y = parity % 2; y < 596; y += 2)
        for (int x = 0; x <= 797; ++x)
            picture.Pixel(x + 2, y) = MeanLessPixel(picture.Pixel(x, y), picture.Pixel(x, y + 1), 4);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 8; ++x)
            picture.Pixel(x, y) = Black;
    for (int y = 596; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            picture.Pixel(x, y) = Black;
}

/// Noise with many channels near 0 and 255, where the rounding and the floor at 0 show.
tBitmap32 Noise(std::uint32_t seed) {
    tBitmap32 picture(800, 600);
    std::uint32_t s = seed;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            tColor32 c = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                s = s * 1664525u + 1013904223u;
                const std::uint32_t r = s >> 24;
                const std::uint32_t v = r < 64 ? r % 9 : r < 128 ? 255 - r % 9 : r;
                c |= v << shift;
            }
            picture.Pixel(x, y) = c;
        }
    return picture;
}

} // namespace

TEST(PictureEffects, BothBlursGiveExactlyThePixelByPixelResultOverManyPasses) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        tBitmap32 fast = Noise(seed), slow = Noise(seed);
        for (int pass = 0; pass < 7; ++pass) {
            PauseBlurPass(fast, pass);
            SlowPauseBlurPass(slow, pass);
        }
        ASSERT_TRUE(std::equal(fast.Bits(), fast.Bits() + 800 * 600, slow.Bits())) << "pause, seed " << seed;
        fast = Noise(seed + 10);
        slow = Noise(seed + 10);
        for (int step = 0; step < 5; ++step) {
            FadeBlurStep(fast, step % 2);
            SlowFadeBlurStep(slow, step % 2);
        }
        ASSERT_TRUE(std::equal(fast.Bits(), fast.Bits() + 800 * 600, slow.Bits())) << "fade, seed " << seed;
    }
}
