#include "graphics/PallixDib32.h"

#include <gtest/gtest.h>

TEST(Canvas, OriginShiftsEveryOperation) {
    tBitmap32 target(200, 100);
    tBitmap32 sprite(4, 3);
    sprite.Clear(0xFFFF0000);
    tXCanvas canvas(&target, 100, 50);

    canvas.DrawRect(0, 0, 4, 3, 100, 50, sprite);
    EXPECT_EQ(target.Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(target.Pixel(3, 2), 0xFFFF0000u);
    EXPECT_EQ(target.Pixel(4, 2), 0u);
    EXPECT_EQ(target.Pixel(3, 3), 0u);

    canvas.FillRect({110, 60, 112, 61}, 0xFF00FF00);
    EXPECT_EQ(target.Pixel(10, 10), 0xFF00FF00u);
    EXPECT_EQ(target.Pixel(11, 10), 0xFF00FF00u);
    EXPECT_EQ(target.Pixel(12, 10), 0u);

    canvas.Line(120, 70, 123, 70, 0xFF0000FF);
    EXPECT_EQ(target.Pixel(20, 20), 0xFF0000FFu);
    EXPECT_EQ(target.Pixel(22, 20), 0xFF0000FFu);
    EXPECT_EQ(target.Pixel(23, 20), 0u); // end point excluded
}

TEST(Canvas, DrawRectUsesTheSourceModesAndPart) {
    tBitmap32 target(4, 1);
    target.Clear(0xFF0000FF);
    tBitmap32 sheet(4, 1);
    sheet.Pixel(2, 0) = 0xFFFF0000;
    sheet.Pixel(3, 0) = 0xFFFF0000;
    sheet.DrawMode = dmBlend;
    sheet.MasterAlpha = 128;
    tXCanvas canvas(&target);
    canvas.DrawRect(2, 0, 1, 1, 1, 0, sheet);
    EXPECT_EQ(target.Pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(target.Pixel(1, 0), 0xFF80007Fu);
    EXPECT_EQ(target.Pixel(2, 0), 0xFF0000FFu);
    canvas.DrawRect(2, 0, 0, 1, 1, 0, sheet);
    canvas.DrawRect(2, 0, 1, -1, 2, 0, sheet);
    EXPECT_EQ(target.Pixel(2, 0), 0xFF0000FFu);
}

TEST(Canvas, FrameRectDrawsEachCornerOnce) {
    tBitmap32 target(7, 7);
    target.Clear(0xFF000000);
    tXCanvas canvas(&target, -1, -1);
    // Canvas (0, 0)-(3, 3) is target (1, 1)-(4, 4): lines run to the right and bottom coordinates.
    canvas.FrameRect({0, 0, 3, 3}, 0x80FFFFFF);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            const bool border =
                x >= 1 && x <= 4 && y >= 1 && y <= 4 && (x == 1 || x == 4 || y == 1 || y == 4);
            ASSERT_EQ(target.Pixel(x, y), border ? 0xFF808080u : 0xFF000000u) << x << "," << y;
        }
    }
}

TEST(Canvas, ClipRectRoundTripsThroughTheOrigin) {
    tBitmap32 target(800, 600);
    target.SetClipRect({10, 20, 300, 400});
    tXCanvas canvas(&target, 100, 50);
    const tRect clip = canvas.GetClipRect();
    EXPECT_EQ(clip, (tRect{110, 70, 400, 450}));
    canvas.SetClipRect(clip);
    EXPECT_EQ(target.ClipRect(), (tRect{10, 20, 300, 400}));

    canvas.SetClipRect({376, 200, 644, 480}); // a panel in canvas space
    EXPECT_EQ(target.ClipRect(), (tRect{276, 150, 544, 430}));
    tBitmap32 sprite(800, 600);
    sprite.Clear(0xFFFFFFFF);
    target.Clear(0);
    canvas.DrawRect(0, 0, 800, 600, 100, 50, sprite);
    EXPECT_EQ(target.Pixel(275, 150), 0u);
    EXPECT_EQ(target.Pixel(276, 150), 0xFFFFFFFFu);
    EXPECT_EQ(target.Pixel(543, 429), 0xFFFFFFFFu);
    EXPECT_EQ(target.Pixel(544, 429), 0u);
}

TEST(Canvas, WithoutTargetNothingHappensAndScopeRestores) {
    tXCanvas none;
    tBitmap32 sprite(2, 2);
    none.DrawRect(0, 0, 2, 2, 0, 0, sprite);
    none.FillRect({0, 0, 2, 2}, 0xFFFFFFFF);
    none.FrameRect({0, 0, 2, 2}, 0xFFFFFFFF);
    none.SetClipRect({0, 0, 1, 1});
    EXPECT_TRUE(none.GetClipRect().IsEmpty());

    EXPECT_EQ(CurrentCanvas, nullptr);
    tBitmap32 target(2, 2);
    tXCanvas outer(&target), inner(&target, 5, 5);
    {
        tCurrentCanvasScope a(outer);
        EXPECT_EQ(CurrentCanvas, &outer);
        {
            tCurrentCanvasScope b(inner);
            EXPECT_EQ(CurrentCanvas, &inner);
        }
        EXPECT_EQ(CurrentCanvas, &outer);
    }
    EXPECT_EQ(CurrentCanvas, nullptr);
}
