// Every text of the built pictures reads against what lies behind it: a contrast ratio of at least
// 4.5:1 between the text's colour and its backing. Text painted on a picture (a panel, a page, a
// button) is measured against the surface around it; a text sprite or font, which the game draws over
// anything, against its own outline.
#include "graphics/PallixDib32.h"
#include "graphics/PallixFonts32.h"
#include "graphics/PallixImages32.h"
#include "graphics/PallixSprites32.h"

#include "support/GamePackage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

double Channel(std::uint32_t v) {
    const double c = double(v & 255) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

/// Relative luminance of an $AARRGGBB colour, as the usual contrast formula takes it.
double Luminance(std::uint32_t p) {
    return 0.2126 * Channel(p >> 16) + 0.7152 * Channel(p >> 8) + 0.0722 * Channel(p);
}

/// A picture's pixels with the rectangle it is measured in.
struct tView {
    const tBitmap32* Image = nullptr;
    int Left = 0, Top = 0; ///< where the view's (0, 0) lies in Image
};

/// Luminances of the opaque pixels of the view in a rectangle, less an inner one (empty: none less).
std::vector<double> Luminances(const tView& v, int x0, int y0, int x1, int y1, int ix0 = 0, int iy0 = 0,
                               int ix1 = 0, int iy1 = 0) {
    std::vector<double> lum;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (x >= ix0 && x < ix1 && y >= iy0 && y < iy1)
                continue;
            const int px = v.Left + x, py = v.Top + y;
            if (px < 0 || py < 0 || px >= v.Image->Width() || py >= v.Image->Height())
                continue;
            const std::uint32_t p = v.Image->Pixel(px, py);
            if ((p >> 24) < 200)
                continue;
            lum.push_back(Luminance(p));
        }
    std::sort(lum.begin(), lum.end());
    return lum;
}

/// The contrast ratio of a text in the rectangle (x0, y0)-(x1, y1), which hugs it. The text's colour is
/// the mean of its lightest (or darkest) 5 % of pixels. What lies behind it is the median of the band
/// just around the rectangle or, onOutline, of the pixels inside it that are darker than the fill.
double Contrast(const tView& v, int x0, int y0, int x1, int y1, bool lightText, bool onOutline) {
    const std::vector<double> lum = Luminances(v, x0, y0, x1, y1);
    if (lum.size() < 40)
        return 0;
    const std::size_t n = std::max<std::size_t>(1, lum.size() / 20);
    double text = 0;
    for (std::size_t i = 0; i < n; ++i)
        text += lightText ? lum[lum.size() - 1 - i] : lum[i];
    text /= double(n);
    std::vector<double> behind;
    if (onOutline) {
        // The fill is the part within a third of the way from the text's colour to the darkest.
        const double cut = text - (text - lum.front()) / 3;
        for (double l : lum)
            if (l < cut)
                behind.push_back(l);
    } else {
        constexpr int Band = 5;
        behind = Luminances(v, x0 - Band, y0 - Band, x1 + Band, y1 + Band, x0, y0, x1, y1);
    }
    if (behind.empty())
        return 0;
    const double back = behind[behind.size() / 2];
    return (std::max(text, back) + 0.05) / (std::min(text, back) + 0.05);
}

bool Ready = false;

class TextContrast : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Ready = BringUpGamePackage(); }
    static void TearDownTestSuite() {
        if (Ready)
            TakeDownGamePackage();
        Ready = false;
    }
    void SetUp() override {
        if (!Ready)
            GTEST_SKIP() << "no media package built";
    }
};

/// A sprite as a view whose (0, 0) is its handle.
tView AtHandle(const char* name) {
    auto* s = dynamic_cast<tSimpleSprite*>(FindSprite(name));
    EXPECT_NE(s, nullptr) << name;
    if (s == nullptr)
        return {};
    return {s->Image, s->Left + s->HandleX, s->Top + s->HandleY};
}

struct tPlace {
    const char* Where; ///< a sprite (coordinates from its handle) or a picture file (from its corner)
    const char* What;
    int X0, Y0, X1, Y1;
    bool Light;
};

TEST_F(TextContrast, TextOnPanelsPagesAndButtonsStandsOutFromItsSurface) {
    // Rectangles hug each text; panel coordinates count from the panel's centre, its handle.
    const tPlace places[] = {
        {"HelpPanel", "Don't show again", -116, 58, -4, 78, true},
        {"HelpPanel", "OK", 88, 56, 114, 78, true},
        {"QuitQuery", "Quit this game?", -100, -46, 100, -12, false},
        {"QuitQuery", "Stay", -138, 40, -100, 62, true},
        {"QuitQuery", "Quit", 98, 40, 134, 62, true},
        {"OptionsMenu", "Options", -52, -158, 52, -128, true},
        {"OptionsMenu", "Sound effects", -125, -124, -20, -102, true},
        {"OptionsMenu", "Music", -125, -37, -78, -15, true},
        {"OptionsMenu", "Window", -72, 52, -10, 74, true},
        {"OptionsMenu", "Full screen", -73, 106, 15, 128, true},
        {"ContinueQuery", "Welcome back!", -85, -62, 85, -28, true},
        {"ContinueQuery", "Continue the journey", -95, -8, 95, 13, true},
        {"ContinueQuery", "Start from the first glade", -105, 43, 105, 64, true},
        {"HowToPlay1", "How to play", -85, -156, 85, -118, true},
        {"HowToPlay1", "its upper text", -180, -96, 180, -12, false},
        {"HowToPlay1", "its lower text", -180, 48, 180, 130, false},
        {"HowToPlay2", "The rounds", -80, -156, 80, -118, true},
        {"HowToPlay2", "its upper text", -180, -96, 180, -12, false},
        {"HowToPlay2", "its lower text", -180, 48, 180, 110, false},
        {"Media/UI/intro-page-1.jpg", "the story", 76, 150, 392, 420, false},
        {"Media/UI/intro-page-1.jpg", "Press any key", 330, 545, 470, 574, true},
        {"Media/UI/intro-page-2.jpg", "the story", 76, 150, 392, 420, false},
        {"Media/UI/intro-page-2.jpg", "Press any key", 330, 545, 470, 574, true},
        {"Media/UI/Loading.jpg", "Loading the jungle...", 320, 286, 480, 310, true},
    };
    std::vector<tBitmap32> files;
    files.reserve(std::size(places));
    for (const tPlace& p : places) {
        tView v;
        if (std::string(p.Where).find('/') != std::string::npos) {
            files.emplace_back();
            LoadFromFile(files.back(), p.Where);
            v = {&files.back(), 0, 0};
        } else {
            v = AtHandle(p.Where);
        }
        if (v.Image == nullptr)
            continue;
        const double ratio = Contrast(v, p.X0, p.Y0, p.X1, p.Y1, p.Light, false);
        std::printf("%-28s %-28s %5.1f : 1\n", p.Where, p.What, ratio);
        EXPECT_GE(ratio, 4.5) << p.What << " on " << p.Where;
    }
}

TEST_F(TextContrast, RoundHelpTextsReadOnTheHelpPanel) {
    // Each text sprite is drawn centred over "HelpPanel" at the popup's position.
    const tView panel = AtHandle("HelpPanel");
    ASSERT_NE(panel.Image, nullptr);
    for (const char* name :
         {"BananaRound", "BonusRound", "EggRescue", "ChickRescue", "BossRound", "SpellTolvek"}) {
        tBitmap32 shown(500, 300);
        shown.Clear(0);
        auto* back = dynamic_cast<tSimpleSprite*>(FindSprite("HelpPanel"));
        auto* text = dynamic_cast<tSimpleSprite*>(FindSprite(name));
        ASSERT_TRUE(back && text) << name;
        back->DrawTo(shown, 250, 150, 1.0f);
        text->DrawTo(shown, 250, 150, 1.0f);
        const tView v{&shown, 250, 150};
        const double title = Contrast(v, -100, -104, 100, -66, false, false);
        const double body = Contrast(v, -170, -56, 170, 40, false, false);
        std::printf("%-12s title %5.1f : 1, text %5.1f : 1\n", name, title, body);
        EXPECT_GE(title, 4.5) << name;
        EXPECT_GE(body, 4.5) << name;
    }
}

TEST_F(TextContrast, AMessageReadsOnItsPanel) {
    // The game writes a message's heading, lines and last line in "BaseFont" over "MessagePanel".
    auto* panel = dynamic_cast<tSimpleSprite*>(FindSprite("MessagePanel"));
    tPallixFont* font = FindFont("BaseFont");
    ASSERT_TRUE(panel && font);
    tBitmap32 shown(600, 400);
    shown.Clear(0);
    panel->DrawTo(shown, 300, 200, 1.0f);
    {
        tXCanvas canvas(&shown);
        tCurrentCanvasScope scope(canvas);
        font->DrawAligned(300, 200 - 92, "This level could not be read", 1.0f, taCentre);
        font->DrawAligned(300, 200 - 40, "Media/Levels/level03.txt: line 4", 1.0f, taCentre);
    }
    for (int y : {-92, -40}) {
        const double ratio = Contrast({&shown, 300, 200}, -130, y, 130, y + 18, true, false);
        std::printf("message line at %d: %5.1f : 1\n", y, ratio);
        EXPECT_GE(ratio, 4.5) << "the line at " << y;
    }
}

TEST_F(TextContrast, TextSpritesAndFontsStandOutFromTheirOutline) {
    for (const char* name :
         {"Leveltext", "TimeBonustext", "Press-any-key", "extra-life-text", "Get-Ready_frame_0", "Go_frame_0",
          "Level-Up_frame_0", "Game-Over_frame_0", "total-coins", "total-Bonus", "Start_Frame_0",
          "Help_Frame_0", "Options_Frame_0", "Quit_Frame_0", "tolvek-logo_Frame_0"}) {
        auto* s = dynamic_cast<tSimpleSprite*>(FindSprite(name));
        ASSERT_NE(s, nullptr) << name;
        const tView v{s->Image, s->Left, s->Top};
        const double ratio = Contrast(v, 0, 0, s->Width, s->Height, true, true);
        std::printf("%-22s %5.1f : 1\n", name, ratio);
        EXPECT_GE(ratio, 4.5) << name;
    }
    for (auto [name, sample] : {std::pair{"ScoreFont", "0123PAUSED"},
                                {"ScoreFont_Small", "0123456789"},
                                {"BonusDigitsFont", "0123456789"},
                                {"FruitFont", "0123456789"},
                                {"BalloonMessageFont", "READY TO GO"},
                                {"BaseFont", "Tolvek 1234"}}) {
        tPallixFont* font = FindFont(name);
        ASSERT_NE(font, nullptr) << name;
        tBitmap32 shown(600, 120);
        shown.Clear(0);
        {
            tXCanvas canvas(&shown);
            tCurrentCanvasScope scope(canvas);
            font->DrawText(10, 10, sample, 1.0f);
        }
        const double ratio = Contrast({&shown, 0, 0}, 0, 0, 600, 120, true, true);
        std::printf("%-22s %5.1f : 1\n", name, ratio);
        EXPECT_GE(ratio, 4.5) << name;
    }
}

} // namespace
