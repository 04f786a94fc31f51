#include "graphics/ByteMap.h"

#include <gtest/gtest.h>

TEST(ByteMap, ReadsEveryConversion) {
    tBitmap32 b(3, 1);
    b.Pixel(0, 0) = 0x80FF0000;
    b.Pixel(1, 0) = 0x4000FF00;
    b.Pixel(2, 0) = 0xFF102030;
    struct Case {
        tConversionType c;
        std::uint8_t v[3];
    };
    const Case cases[] = {
        {ctRed, {255, 0, 0x10}},       {ctGreen, {0, 255, 0x20}},    {ctBlue, {0, 0, 0x30}},
        {ctAlpha, {0x80, 0x40, 0xFF}}, {ctUniformRGB, {85, 85, 32}}, {ctWeightedRGB, {61, 173, 30}},
    };
    tByteMap m;
    for (const Case& c : cases) {
        m.ReadFrom(b, c.c);
        ASSERT_EQ(m.Width(), 3);
        ASSERT_EQ(m.Height(), 1);
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(m.Value(x, 0), c.v[x]) << "conversion " << c.c << " pixel " << x;
        }
    }
    tBitmap32 white(1, 1);
    white.Clear(0xFFFFFFFF);
    m.ReadFrom(white, ctWeightedRGB);
    EXPECT_EQ(m.Value(0, 0), 255);
}

TEST(ByteMap, WritesIntoOneChannelOrAsGrey) {
    tByteMap m(2, 2);
    m.Value(0, 0) = 0x10;
    m.Value(1, 1) = 0xF0;
    tBitmap32 b(2, 2);
    b.Clear(0x12345678);
    m.WriteTo(b, ctAlpha);
    EXPECT_EQ(b.Pixel(0, 0), 0x10345678u);
    EXPECT_EQ(b.Pixel(1, 0), 0x00345678u);
    EXPECT_EQ(b.Pixel(1, 1), 0xF0345678u);
    m.WriteTo(b, ctGreen);
    EXPECT_EQ(b.Pixel(1, 1), 0xF034F078u);
    m.WriteTo(b, ctUniformRGB);
    EXPECT_EQ(b.Pixel(0, 0), 0xFF101010u);
    EXPECT_EQ(b.Pixel(1, 0), 0xFF000000u);

    // a target of another size takes the map's size
    tBitmap32 other(5, 1);
    other.Clear(0xFFFFFFFF);
    m.WriteTo(other, ctRed);
    EXPECT_EQ(other.Width(), 2);
    EXPECT_EQ(other.Height(), 2);
    EXPECT_EQ(other.Pixel(1, 1), 0x00F00000u);
}

TEST(ByteMap, FillsClipAndCheckedAccess) {
    tByteMap m(4, 6);
    m.FillRows(-3, 2, 7);
    m.FillRows(5, 100, 9);
    m.FillRect({2, 2, 10, 4}, 3);
    m.FillRect({3, 3, 1, 1}, 99);
    const std::uint8_t expected[6][4] = {{7, 7, 7, 7}, {7, 7, 7, 7}, {0, 0, 3, 3},
                                         {0, 0, 3, 3}, {0, 0, 0, 0}, {9, 9, 9, 9}};
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(m.Value(x, y), expected[y][x]) << x << "," << y;
        }
    }
    EXPECT_EQ(m.ValueS(-1, 0, 42), 42);
    EXPECT_EQ(m.ValueS(4, 0), 0);
    m.SetValueS(4, 0, 1);
    m.SetValueS(0, -1, 1);
    m.SetValueS(3, 5, 1);
    EXPECT_EQ(m.Value(3, 5), 1);
    m.SetSize(-1, 5);
    EXPECT_TRUE(m.Empty());
    m.Clear(5);
    tBitmap32 b;
    m.ReadFrom(b, ctAlpha);
    EXPECT_TRUE(m.Empty());
}
