#include "ui/MessageOverlayU.h"

#include "GameFixtures.h"
#include "graphics/PallixDib32.h"

#include <gtest/gtest.h>

namespace {

class Overlay : public ::testing::Test {
protected:
    void SetUp() override {
        Go = RegisterSprite("Go_frame_0", 2, 2, 1, 1, 0xFF00FF00);
        Ready = RegisterSprite("Get-ready_frame_0", 2, 2, 1, 1, 0xFFFF0000);
        Incoming = Outgoing = nullptr;
        IncomingPos = OutgoingPos = {};
        HoldTicks = 0;
    }
    void TearDown() override {
        Incoming = Outgoing = nullptr;
        FreeAllResources();
    }
    tSprite* Go = nullptr;
    tSprite* Ready = nullptr;
};

} // namespace

TEST_F(Overlay, HeldMessageSettlesThenSlidesOffToTheLeft) {
    OverlayShow("go_FRAME_0", 300);
    EXPECT_EQ(Incoming, Go);
    EXPECT_EQ(IncomingPos.X, 1000.0f);
    EXPECT_EQ(IncomingPos.Y, 300.0f);
    float last = IncomingPos.X;
    for (int tick = 1; tick < 300; ++tick) {
        OverlayStep();
        ASSERT_LE(IncomingPos.X, last); // slowing down towards 400
        last = IncomingPos.X;
    }
    EXPECT_NEAR(IncomingPos.X, 400.0f, 0.01f);
    EXPECT_EQ(Incoming, Go);
    OverlayStep(); // the 300th tick
    EXPECT_EQ(Incoming, nullptr);
    EXPECT_EQ(Outgoing, Go);
    EXPECT_NEAR(OutgoingPos.X, 400.0f, 0.01f);
    for (int tick = 0; tick < 40; ++tick) {
        OverlayStep();
    }
    EXPECT_LT(OutgoingPos.X, -100.0f);
    EXPECT_EQ(OutgoingPos.Y, 300.0f);
    EXPECT_EQ(Outgoing, Go); // never cleared by the overlay itself
}

TEST_F(Overlay, ReplacingMakesTheOldMessageLeaveFromWhereItIs) {
    OverlayShow("Get-ready_frame_0", 0);
    for (int tick = 0; tick < 10; ++tick) {
        OverlayStep();
    }
    const float reachedX = IncomingPos.X;
    EXPECT_GT(reachedX, 700.0f);
    OverlayShow("Go_frame_0", 300);
    EXPECT_EQ(Outgoing, Ready);
    EXPECT_EQ(OutgoingPos.X, reachedX);
    EXPECT_EQ(OutgoingPos.Y, 300.0f);
    EXPECT_EQ(IncomingPos.X, 1000.0f);

    // Twice in one tick: the first copy leaves from x = 1000, off the right edge.
    OverlayShow("Go_frame_0", 300);
    EXPECT_EQ(Outgoing, Go);
    EXPECT_EQ(OutgoingPos.X, 1000.0f);
}

TEST_F(Overlay, WithoutHoldTheMessageStaysAndBothSlotsAreDrawn) {
    OverlayShow("Get-ready_frame_0", 0);
    for (int tick = 0; tick < 2000; ++tick) {
        OverlayStep();
    }
    EXPECT_EQ(Incoming, Ready);
    EXPECT_NEAR(IncomingPos.X, 400.0f, 0.001f);
    EXPECT_EQ(HoldTicks, 0);

    OverlayShow("Go_frame_0", 0);
    OutgoingPos = {10.5f, 300.0f}; // rounds to the even 10
    tBitmap32 screen(800, 600);
    tXCanvas canvas(&screen);
    tCurrentCanvasScope scope(canvas);
    IncomingPos.X = 700.0f;
    OverlayDraw();
    EXPECT_EQ(screen.Pixel(699, 299), 0xFF00FF00u);
    EXPECT_EQ(screen.Pixel(9, 299), 0xFFFF0000u);
    EXPECT_EQ(screen.Pixel(11, 299), 0u);
}
