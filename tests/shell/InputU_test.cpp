#include "graphics/PallixDirectDraw32.h"
#include "shell/InputU.h"

#include <gtest/gtest.h>

namespace {

class tFakePointer : public tPointerWindow {
public:
    tPoint Cursor{0, 0};
    tPoint Client{800, 600};
    tPoint Moved{-1, -1};
    tPoint CursorClientPos() override { return Cursor; }
    tPoint ClientSize() override { return Client; }
    void MoveCursorToClient(tPoint p) override {
        Moved = p;
        Cursor = p;
    }
};

class tNullDisplay : public tDisplayBackend {
    void EnterFullScreen(int, int) override {}
    void EnterWindowed(int, int) override {}
    void Present(const tColor32*, int, int, bool) override {}
    int RefreshRate() override { return 60; }
};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        SwitchDisplayMode(&Display, 800, 600, false);
        Device.SetWindow(&Pointer);
    }
    void TearDown() override { SetPresentationWindow(nullptr); }
    tNullDisplay Display;
    tFakePointer Pointer;
    tInputDevice Device;
};

TEST_F(InputTest, PressAndReleaseBetweenTicks) {
    Device.KeyPress(32);
    Device.KeyRelease(32);
    Device.Tick();
    EXPECT_EQ(Device.Pressed[32], 1);
    EXPECT_EQ(Device.Held[32], 0);
    EXPECT_EQ(Device.AnyKey, 1);
    Device.Tick();
    EXPECT_EQ(Device.Pressed[32], 0);
    EXPECT_EQ(Device.AnyKey, 0);
}

TEST_F(InputTest, HeldKeyPressesOnceAndLaterTicksOfAFrameSeeNoPress) {
    Device.KeyPress(37);
    Device.KeyPress(37); // auto-repeat
    Device.KeyPress(37);
    Device.Tick();
    EXPECT_EQ(Device.Pressed[37], 1);
    EXPECT_EQ(Device.Held[37], 1);
    Device.KeyPress(37);
    Device.Tick();
    EXPECT_EQ(Device.Pressed[37], 0);
    EXPECT_EQ(Device.Held[37], 1);
    EXPECT_EQ(Device.AnyKey, 0);
    Device.KeyRelease(37);
    Device.Tick();
    EXPECT_EQ(Device.Held[37], 0);
}

TEST_F(InputTest, ClickIsAPressAndAnyKey) {
    Device.KeyPress(1);
    Device.Tick();
    EXPECT_EQ(Device.Pressed[1], 1);
    EXPECT_EQ(Device.AnyKey, 1);
}

TEST_F(InputTest, CodesOutsideTheTableAreIgnored) {
    for (int code : {-1, 262, 1000}) {
        Device.KeyPress(code);
        Device.KeyRelease(code);
    }
    Device.Tick();
    EXPECT_EQ(Device.AnyKey, 0);
    Device.KeyPress(261);
    Device.Tick();
    EXPECT_EQ(Device.Pressed[261], 1);
}

TEST_F(InputTest, MouseInWindowCoordinates) {
    struct {
        tPoint Client, Cursor, Game;
    } cases[] = {
        {{800, 600}, {123, 456}, {123, 456}},   // unscaled
        {{800, 600}, {-15, 700}, {-15, 700}},   // outside the client area
        {{1600, 1200}, {801, 599}, {400, 299}}, // scaled, truncating
        {{400, 300}, {399, 299}, {798, 598}},
    };
    for (const auto& c : cases) {
        Pointer.Client = c.Client;
        Pointer.Cursor = c.Cursor;
        Device.Tick();
        EXPECT_EQ(Device.MouseX, c.Game.X);
        EXPECT_EQ(Device.MouseY, c.Game.Y);
    }
    EXPECT_EQ(Device.MouseMoved, 1);
    Device.Tick();
    EXPECT_EQ(Device.MouseMoved, 0);
}

TEST_F(InputTest, FullScreenPositionsAreNotScaled) {
    SwitchDisplayMode(&Display, 800, 600, true);
    Pointer.Client = {1600, 1200}; // whatever the window says, full screen is 800 x 600
    Pointer.Cursor = {700, 500};
    Device.Tick();
    EXPECT_EQ(Device.MouseX, 700);
    EXPECT_EQ(Device.MouseY, 500);
}

TEST_F(InputTest, SetMousePositionRoundTrips) {
    Device.SetMousePosition(400, 300);
    EXPECT_EQ(Pointer.Moved, (tPoint{400, 300}));
    Device.Tick();
    EXPECT_EQ(Device.MouseMoved, 0);
    EXPECT_EQ(Device.MouseX, 400);

    Pointer.Client = {1600, 1200};
    Device.SetMousePosition(10, 20);
    EXPECT_EQ(Pointer.Moved, (tPoint{20, 40}));
    Device.Tick();
    EXPECT_EQ(Device.MouseMoved, 0);
}

} // namespace
