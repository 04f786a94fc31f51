#include "ui/PopupU.h"

#include "GameFixtures.h"
#include "graphics/PallixDib32.h"
#include "shell/GlobalsU.h"
#include "sound/MusicU.h"
#include "support/KeyCodes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr tColor32 PanelColour = 0xFF202020, LightColour = 0xFFFFFF00;

class Popups : public ::testing::Test {
protected:
    void SetUp() override {
        InputDevice->Reset();
        for (const char* name : {"HelpPanel", "QuitQuery", "OptionsMenu", "ContinueQuery", "HowToPlay1"}) {
            RegisterSprite(name, 300, 200, 150, 100, PanelColour);
        }
        RegisterSprite("BananaRound", 20, 20, 10, 10,
                       0xFF0000FF); // drawn over the panel, clear of the buttons
        RegisterSprite("ButtonLight", 4, 4, 2, 2, LightColour);
        RegisterSprite("ContinueLight", 4, 4, 2, 2, 0xFF00FFFF);
        RegisterSprite("VolumeSlider", 1, 1, 0, 0, 0xFFFF0000);
        RegisterSprite("GreenLight", 1, 1, 0, 0, 0xFF00FF00);
        Click = RegisterCountingSample("RadioButtonClick");
        Select = RegisterCountingSample("MainMenuSelectSound");
        PostToMainWindow = [this](std::uint32_t message) { Posted.push_back(message); };
        Video.FullScreen = true;
        SetSoundVolume(255);
        MusicVolume = 0.5f;
        MainWindow.DebugString.clear();
    }
    void TearDown() override {
        PostToMainWindow = nullptr;
        FreeAllResources();
        InputDevice->Reset();
    }

    static void Open(tPopup& popup) {
        for (int i = 0; i < 43; ++i) {
            InputTick();
            popup.Update();
        }
        ASSERT_EQ(popup.Phase, PopupOpen);
    }
    static void ClickAt(tPopup& popup, int x, int y) {
        InputDevice->SetMousePosition(x, y);
        InputTick({VkLeftButton});
        popup.Update();
    }

    tCountingSample* Click = nullptr;
    tCountingSample* Select = nullptr;
    std::vector<std::uint32_t> Posted;
};

} // namespace

TEST_F(Popups, OpensIn43TicksIgnoringKeysThenAKeyClosesIn43More) {
    for (int key : {VkSpace, VkEnter, VkEscape}) {
        tQuitQueryPopup popup;
        popup.SetPosition({400, 260});
        for (int tick = 1; tick <= 43; ++tick) {
            InputTick({key}); // pressed every tick of the opening: all ignored
            popup.Update();
            EXPECT_EQ(popup.Phase, tick < 43 ? PopupOpening : PopupOpen) << tick;
        }
        EXPECT_EQ(popup.Visibility, 1.0f);
        EXPECT_EQ(popup.Result, 0);
        InputTick();
        popup.Update();
        EXPECT_EQ(popup.Phase, PopupOpen);
        InputTick({key});
        popup.Update();
        EXPECT_EQ(popup.Phase, PopupClosing);
        EXPECT_EQ(popup.Result, 1);
        for (int tick = 1; tick <= 43; ++tick) {
            EXPECT_EQ(popup.Phase, PopupClosing) << tick;
            InputTick();
            popup.Update();
        }
        EXPECT_EQ(popup.Phase, PopupClosed);
        EXPECT_EQ(popup.Visibility, 0.0f);
    }
}

TEST_F(Popups, RoundButtonsAnswerOnlyWhenOpenAndHit) {
    tQuitQueryPopup popup;
    popup.SetPosition({400, 260});
    ClickAt(popup, 476, 310); // on "quit" during the fade: nothing
    EXPECT_EQ(popup.Result, 0);
    Open(popup);
    ClickAt(popup, 400, 310);      // between the buttons
    ClickAt(popup, 476 + 16, 310); // on the rim: radius 16 is outside
    EXPECT_EQ(popup.Phase, PopupOpen);
    InputDevice->SetMousePosition(476 + 15, 310);
    InputTick(); // hovering without a click
    popup.Update();
    EXPECT_EQ(popup.Phase, PopupOpen);
    ClickAt(popup, 476 + 15, 310);
    EXPECT_EQ(popup.Phase, PopupClosing);
    EXPECT_EQ(popup.Result, 2);

    tQuitQueryPopup stay;
    stay.SetPosition({400, 260});
    Open(stay);
    ClickAt(stay, 322, 300);
    EXPECT_EQ(stay.Result, 1);

    // Where buttons overlap, the later one wins; a click in the same tick as a key overrides it.
    tPopup both("QuitQuery");
    both.SetPosition({100, 100});
    both.AddButton({0, 0}, 5);
    both.AddButton({10, 0}, 6);
    Open(both);
    InputDevice->SetMousePosition(105, 100);
    InputTick({VkSpace, VkLeftButton});
    both.Update();
    EXPECT_EQ(both.Result, 6);
}

TEST_F(Popups, RestartQuestionHasRectangularBars) {
    struct {
        int X, Y, Result;
    } cases[] = {
        {400 - 135, 200 - 16, 2}, // top-left corner of the upper bar is inside
        {400 + 132, 200 + 17, 2}, //
        {400 + 133, 200, 0},      // right and bottom edges are outside
        {400, 218, 0},            // between the bars
        {400, 251 - 16, 1},
        {400 - 136, 251, 0},
    };
    for (const auto& c : cases) {
        tRestartQueryPopup popup;
        popup.SetPosition({400, 200});
        Open(popup);
        ClickAt(popup, c.X, c.Y);
        EXPECT_EQ(popup.Result, c.Result) << c.X << "," << c.Y;
        EXPECT_EQ(popup.Phase, c.Result ? PopupClosing : PopupOpen) << c.X << "," << c.Y;
    }
    tRestartQueryPopup popup;
    EXPECT_EQ(popup.Highlight, FindSprite("ContinueLight"));
}

TEST_F(Popups, RestartQuestionIsAChoiceAndEscLeavesItUnanswered) {
    // Keys in order once the question is open; the answer, and how often the highlight moved.
    struct {
        std::vector<int> Keys;
        int Result, Moves;
    } cases[] = {
        {{VkEnter}, 2, 0}, // "continue" is highlighted first
        {{VkSpace}, 2, 0},
        {{VkControl}, 2, 0},
        {{VkDown, VkEnter}, 1, 1},
        {{VkUp, VkSpace}, 1, 1}, // two answers: up from the first wraps to the second
        {{VkDown, VkDown, VkControl}, 2, 2},
        {{VkEscape}, PopupNoAnswer, 0},
        {{VkDown, VkEscape}, PopupNoAnswer, 1},
    };
    for (const auto& c : cases) {
        tRestartQueryPopup popup;
        popup.SetPosition({400, 200});
        InputDevice->SetMousePosition(700, 500); // away from both bars
        Open(popup);
        Select->Plays = 0;
        for (int key : c.Keys) {
            EXPECT_EQ(popup.Phase, PopupOpen);
            InputTick({key});
            popup.Update();
        }
        EXPECT_EQ(popup.Phase, PopupClosing);
        EXPECT_EQ(popup.Result, c.Result) << c.Keys.size();
        EXPECT_EQ(Select->Plays, c.Moves) << c.Keys.size();
    }

    // The mouse highlights the bar it moves onto; the highlight shows on the chosen bar only.
    tRestartQueryPopup popup;
    popup.SetPosition({400, 200});
    tBitmap32 screen(800, 600);
    tXCanvas canvas(&screen);
    tCurrentCanvasScope scope(canvas);
    InputDevice->SetMousePosition(700, 500);
    Open(popup);
    auto lit = [&](int y) {
        screen.Clear(0);
        popup.Draw();
        return screen.Pixel(400, y) == 0xFF00FFFFu;
    };
    EXPECT_TRUE(lit(200));
    EXPECT_FALSE(lit(251));
    InputDevice->SetMousePosition(400, 251);
    InputTick();
    InputDevice->MouseMoved = 1; // as a window reports it
    popup.Update();
    EXPECT_EQ(popup.Selection, 1);
    EXPECT_FALSE(lit(200));
    EXPECT_TRUE(lit(251));
    InputTick({VkUp}); // keys move it on from there, the mouse standing still
    popup.Update();
    EXPECT_EQ(popup.Selection, 0);
    EXPECT_TRUE(lit(200));
    InputTick({VkEnter});
    popup.Update();
    EXPECT_EQ(popup.Result, 2);
}

TEST_F(Popups, EverythingFadesWithThePanelAndHighlightsShowOnlyWhenFullyVisible) {
    tLevelHelpPopup popup("BananaRound");
    popup.SetPosition({400, 260});
    tBitmap32 screen(800, 600);
    tXCanvas canvas(&screen);
    tCurrentCanvasScope scope(canvas);
    InputDevice->SetMousePosition(400 + 138, 260 + 66); // over the close button all along
    constexpr tColor32 Under = 0xFF00FF00u;

    // The panel (grey), its text (blue) and what lies under them (green), blended at opacity a.
    auto blended = [](tColor32 c, float a) {
        auto channel = [&](int shift) {
            const float v = static_cast<float>((c >> shift) & 0xFF) * a +
                            static_cast<float>((Under >> shift) & 0xFF) * (1.0f - a);
            return v;
        };
        return std::array<float, 3>{channel(16), channel(8), channel(0)};
    };
    auto near = [](tColor32 pixel, std::array<float, 3> want) {
        return std::abs(static_cast<float>((pixel >> 16) & 0xFF) - want[0]) <= 2.0f &&
               std::abs(static_cast<float>((pixel >> 8) & 0xFF) - want[1]) <= 2.0f &&
               std::abs(static_cast<float>(pixel & 0xFF) - want[2]) <= 2.0f;
    };
    auto draw = [&] {
        screen.Clear(Under);
        popup.Draw();
    };
    auto check = [&](const char* phase, int tick) {
        draw();
        const float a = popup.PanelAlpha();
        EXPECT_TRUE(near(screen.Pixel(300, 200), blended(PanelColour, a))) << phase << tick;
        EXPECT_TRUE(near(screen.Pixel(400, 260), blended(0xFF0000FFu, a))) << phase << tick;
        EXPECT_EQ(screen.Pixel(100, 100), Under) << phase << tick;
        EXPECT_NE(screen.Pixel(538, 326), LightColour) << phase << tick;
    };
    for (int tick = 1; tick <= 42; ++tick) {
        InputTick();
        popup.Update();
        EXPECT_FLOAT_EQ(popup.PanelAlpha(), std::sqrt(popup.Visibility));
        check("opening ", tick);
    }
    InputTick();
    popup.Update();
    draw();
    EXPECT_EQ(screen.Pixel(538, 326), LightColour);
    EXPECT_NE(screen.Pixel(400 - 138, 326), LightColour); // the other button is not hovered
    EXPECT_EQ(screen.Pixel(400, 260), 0xFF0000FFu);

    ClickAt(popup, 400 - 138, 260 + 66);
    EXPECT_EQ(popup.Result, 2);
    for (int tick = 1; tick <= 42; ++tick) {
        InputTick();
        popup.Update();
        EXPECT_FLOAT_EQ(popup.PanelAlpha(), 1.0f - std::sqrt(1.0f - popup.Visibility));
        check("closing ", tick);
    }
}

TEST_F(Popups, MenuHelpPageHasOneCloseButton) {
    tmenuHelpPopup popup("HowToPlay1");
    EXPECT_EQ(popup.Panel, FindSprite("HowToPlay1"));
    popup.SetPosition({427, 333});
    Open(popup);
    ClickAt(popup, 427, 333 + 171);
    EXPECT_EQ(popup.Result, 1);
    EXPECT_EQ(popup.Phase, PopupClosing);
}

TEST_F(Popups, MissingPanelNamesItself) {
    try {
        tmenuHelpPopup popup("HowToPlay3");
        FAIL() << "a missing panel must fail";
    } catch (const EResourceNotFound& e) {
        EXPECT_STREQ(e.what(), "Couldn't find sprite resource HowToPlay3");
    }
}

TEST_F(Popups, GrabbingAKnobDoesNotMakeItJump) {
    SetSoundVolume(200);
    tOptionsPopup popup;
    popup.SetPosition({427, 333});
    const int knob = popup.SoundKnobX();
    EXPECT_EQ(knob, 200 * 225 / 255 + 312);
    InputDevice->SetMousePosition(knob + 5, 333 - 87);
    InputDevice->KeyPress(VkLeftButton);
    InputTick();
    popup.Update(); // sliders work while the panel still fades in
    EXPECT_EQ(popup.DragMode, 1);
    EXPECT_EQ(popup.GrabOffset, 5);
    for (int i = 0; i < 5; ++i) {
        InputTick();
        popup.Update();
        EXPECT_LE(std::abs(popup.SoundKnobX() - knob), 1);
    }
    EXPECT_EQ(GetSoundVolume(), 199); // one step lost to the integer round trip, then stable

    InputDevice->SetMousePosition(0, 100);
    InputTick();
    popup.Update();
    EXPECT_EQ(GetSoundVolume(), 0);
    EXPECT_EQ(MainWindow.DebugString, std::to_string((0 - 5 - 312) * 255 / 225));
    EXPECT_EQ(MainWindow.DebugString, "-359");
    InputDevice->SetMousePosition(799, 100);
    InputTick();
    popup.Update();
    EXPECT_EQ(GetSoundVolume(), 255);

    InputDevice->KeyRelease(VkLeftButton);
    InputTick();
    popup.Update();
    EXPECT_EQ(popup.DragMode, 0);
    InputDevice->SetMousePosition(312, 100);
    InputTick();
    popup.Update();
    EXPECT_EQ(GetSoundVolume(), 255); // no longer dragging
}

TEST_F(Popups, MusicKnobFollowsTheMouseWithinItsTravel) {
    tOptionsPopup popup;
    popup.SetPosition({427, 333});
    EXPECT_EQ(popup.MusicKnobX(), 312 + 112); // round(112.5) goes to the even 112
    InputDevice->SetMousePosition(430, 340);
    InputDevice->KeyPress(VkLeftButton);
    InputTick();
    popup.Update();
    ASSERT_EQ(popup.DragMode, 2);
    EXPECT_EQ(popup.GrabOffset, 6);
    struct {
        int MouseX;
        float Volume;
    } steps[] = {{312 + 6 + 45, 0.2f}, {312 + 6 + 500, 1.0f}, {0, 0.0f}, {312 + 6 + 225, 1.0f}};
    for (const auto& s : steps) {
        InputDevice->SetMousePosition(s.MouseX, 0);
        InputTick();
        popup.Update();
        EXPECT_FLOAT_EQ(MusicVolume.load(), s.Volume) << s.MouseX;
    }
    InputDevice->KeyRelease(VkLeftButton);
    InputTick();
    popup.Update();
    EXPECT_EQ(popup.DragMode, 0);
}

TEST_F(Popups, DisplayChoiceTogglesPlaysAndPostsOnlyOnChange) {
    tOptionsPopup popup;
    popup.SetPosition({427, 333});
    ClickAt(popup, 427 - 128, 333 + 46); // windowed, while opening
    EXPECT_FALSE(Video.FullScreen);
    EXPECT_EQ(Click->Plays, 1);
    EXPECT_EQ(Posted, std::vector<std::uint32_t>{0x7819});
    ClickAt(popup, 427 - 128 + 41, 333 + 46 + 31); // windowed again: nothing
    ClickAt(popup, 427 - 128 + 42, 333 + 46);      // just outside
    EXPECT_EQ(Click->Plays, 1);
    EXPECT_EQ(Posted.size(), 1u);
    ClickAt(popup, 427 - 129, 333 + 100); // full screen
    EXPECT_TRUE(Video.FullScreen);
    EXPECT_EQ(Click->Plays, 2);
    EXPECT_EQ(Posted, (std::vector<std::uint32_t>{0x7819, 0x7819}));

    // The light and the knobs are drawn where the choice and the volumes are, and fade with the panel.
    tBitmap32 screen(800, 600);
    tXCanvas canvas(&screen);
    tCurrentCanvasScope scope(canvas);
    Open(popup);
    popup.Draw();
    EXPECT_EQ(screen.Pixel(427 - 108, 333 + 116), 0xFF00FF00u);
    Video.FullScreen = false;
    screen.Clear(0);
    popup.Draw();
    EXPECT_EQ(screen.Pixel(427 - 107, 333 + 62), 0xFF00FF00u);
    EXPECT_EQ(screen.Pixel(popup.SoundKnobX(), 333 - 87), 0xFFFF0000u);
    EXPECT_EQ(screen.Pixel(popup.MusicKnobX(), 333), 0xFFFF0000u);
    InputTick({VkSpace});
    popup.Update();
    for (int i = 0; i < 20; ++i) {
        InputTick();
        popup.Update();
    }
    ASSERT_EQ(popup.Phase, PopupClosing);
    screen.Clear(0xFF000000u);
    popup.Draw();
    const tColor32 knob = screen.Pixel(popup.MusicKnobX(), 333);
    EXPECT_GT((knob >> 16) & 0xFF, 0u);
    EXPECT_LT((knob >> 16) & 0xFF, 0xF0u);
}
