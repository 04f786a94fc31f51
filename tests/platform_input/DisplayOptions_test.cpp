#include "platform/PictureFit.h"
#include "platform/SdlWindow.h"
#include "shell/GlobalsU.h"
#include "shell/Settings.h"
#include "support/GameState.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <memory>

namespace {

TEST(PictureFit, SmoothFitAndWholeSteps) {
    const struct {
        int WindowW, WindowH;
        bool Integer;
        tPictureRect Expected;
    } cases[] = {
        {800, 600, false, {0, 0, 800, 600}},
        {800, 600, true, {0, 0, 800, 600}},
        {1024, 768, false, {0, 0, 1024, 768}},
        {1024, 768, true, {112, 84, 800, 600}},
        {1920, 1080, false, {240, 0, 1440, 1080}},
        {1920, 1080, true, {560, 240, 800, 600}},
        {1920, 1200, true, {160, 0, 1600, 1200}},
        {2560, 1440, true, {480, 120, 1600, 1200}},
        {3840, 2160, true, {720, 180, 2400, 1800}}, // 3.6 times fits: 3 times
        {1000, 600, false, {100, 0, 800, 600}},
        {800, 900, false, {0, 150, 800, 600}},
        {640, 480, true, {0, 0, 640, 480}}, // smaller than the picture: fitted even so
        {0, 0, false, {0, 0, 800, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.WindowW) + "x" + std::to_string(c.WindowH) +
                     (c.Integer ? " integer" : ""));
        const tPictureRect r = FitPicture(c.WindowW, c.WindowH, 800, 600, c.Integer);
        EXPECT_EQ(r.X, c.Expected.X);
        EXPECT_EQ(r.Y, c.Expected.Y);
        EXPECT_EQ(r.W, c.Expected.W);
        EXPECT_EQ(r.H, c.Expected.H);
    }
}

TEST(PictureFit, MousePointsLandWhereThePictureShows) {
    const tPictureRect rects[] = {
        FitPicture(800, 600, 800, 600, false), FitPicture(1920, 1080, 800, 600, false),
        FitPicture(1920, 1080, 800, 600, true), FitPicture(2560, 1440, 800, 600, true),
        FitPicture(1001, 777, 800, 600, false)};
    for (const tPictureRect& r : rects) {
        SCOPED_TRACE(std::to_string(r.W) + "x" + std::to_string(r.H));
        for (tPoint p : {tPoint{0, 0}, tPoint{799, 599}, tPoint{400, 300}, tPoint{13, 577}, tPoint{651, 2}}) {
            const tPoint w = PictureToWindow(r, 800, 600, p.X, p.Y);
            EXPECT_GE(w.X, r.X);
            EXPECT_LT(w.X, r.X + r.W);
            EXPECT_EQ(WindowToPicture(r, 800, 600, w.X, w.Y), p);
        }
        // The picture's own corners, and the black bars beside it.
        EXPECT_EQ(WindowToPicture(r, 800, 600, r.X, r.Y), (tPoint{0, 0}));
        EXPECT_EQ(WindowToPicture(r, 800, 600, r.X + r.W - 1, r.Y + r.H - 1), (tPoint{799, 599}));
        EXPECT_LT(WindowToPicture(r, 800, 600, r.X - 1, r.Y).X, 0);
        EXPECT_GE(WindowToPicture(r, 800, 600, r.X + r.W, r.Y).X, 800);
    }
    // At the picture's own size the way is the identity, as the input device expects of a window of
    // 800 x 600 (a point put there reads back unmoved).
    const tPictureRect same = FitPicture(800, 600, 800, 600, false);
    for (int x : {-5, 0, 1, 399, 799, 805})
        EXPECT_EQ(WindowToPicture(same, 800, 600, x, x), (tPoint{x, x}));
}

TEST(DisplaySettings, IntegerScalingKeyThatOlderFilesLack) {
    const struct {
        const char* Text;
        bool Integer;
    } cases[] = {
        {"FullScreen=1\r\nSoundVolume=255\r\nMusicVolume=128\r\nLastCompletedLevel=3\r\n", false},
        {"FullScreen=1\r\nIntegerScaling=1\r\n", true},
        {"IntegerScaling = 1", true},
        {"IntegerScaling=0\r\n", false},
        {"IntegerScaling=yes\r\n", false},
        {"integerscaling=1\r\n", false}, // keys compare with their case
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        tSettings s;
        ApplySettingsText(c.Text, s);
        EXPECT_EQ(s.IntegerScaling, c.Integer);
        const std::string written = FormatSettings(s);
        EXPECT_EQ(written.find("IntegerScaling") != std::string::npos, c.Integer);
        tSettings back;
        ApplySettingsText(written, back);
        EXPECT_EQ(back.IntegerScaling, c.Integer);
    }
    // Off, the file is the one the game always wrote.
    EXPECT_EQ(FormatSettings(tSettings{}),
              "FullScreen=1\r\nSoundVolume=255\r\nMusicVolume=128\r\nLastCompletedLevel=0\r\n");

    ResetGameState();
    tSettings on;
    on.IntegerScaling = true;
    ApplySettingsToGlobals(on);
    EXPECT_TRUE(Video.IntegerScaling);
    tSettings saved;
    SettingsFromGlobals(saved);
    EXPECT_TRUE(saved.IntegerScaling);
    ResetGameState();
    EXPECT_FALSE(Video.IntegerScaling);
}

} // namespace

namespace {

// The window on SDL's dummy driver, whose software renderer reads its pixels back.
class WindowPicture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        std::string error;
        Window = tSdlWindow::Create(TForm1::Caption, 800, 600, error);
        ASSERT_TRUE(Window) << error;
        ResetGameState();
        Buffer.SetSize(800, 600);
        Buffer.Clear(0xFF2080C0u);
    }
    void TearDown() override {
        SetPresentationWindow(nullptr);
        Window.reset();
        ResetGameState();
        SDL_Quit();
    }
    /// The colour shown at a window pixel after presenting the buffer.
    std::uint32_t Shown(int x, int y) {
        Window->Present(Buffer.Bits(), 800, 600, false);
        SDL_Renderer* renderer = SDL_GetRenderer(Window->Handle());
        if (!renderer) { // drawn in software, the picture goes to the window surface
            SDL_Surface* s = SDL_GetWindowSurface(Window->Handle());
            EXPECT_EQ(s->format->BytesPerPixel, 4);
            const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
            std::uint32_t raw = 0;
            std::memcpy(&raw, row + x * 4, 4);
            Uint8 r = 0, g = 0, b = 0;
            SDL_GetRGB(raw, s->format, &r, &g, &b);
            return 0xFF000000u | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
        }
        std::uint32_t pixel = 0;
        SDL_Rect one{x, y, 1, 1};
        EXPECT_EQ(SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0)
            << SDL_GetError();
        return pixel | 0xFF000000u;
    }
    std::unique_ptr<tSdlWindow> Window;
    tBitmap32 Buffer;
};

TEST_F(WindowPicture, AResizedWindowShowsThePictureWholeAndMapsTheMouseToIt) {
    SDL_SetWindowSize(Window->Handle(), 1200, 700);
    const tPictureRect r = Window->PictureRect();
    EXPECT_EQ(r.X, 133);
    EXPECT_EQ(r.W, 933);
    EXPECT_EQ(r.H, 700);
    EXPECT_EQ(Shown(100, 350), 0xFF000000u); // the bar beside the picture
    EXPECT_EQ(Shown(600, 350), 0xFF2080C0u);
    // The input device sees the back buffer's coordinates, whatever the window's size.
    EXPECT_EQ(Window->ClientSize(), (tPoint{800, 600}));
    EXPECT_EQ(Window->WindowToBuffer(133, 0), (tPoint{0, 0}));
    EXPECT_EQ(Window->WindowToBuffer(1065, 699), (tPoint{799, 599}));
    EXPECT_EQ(Window->WindowToBuffer(Window->BufferToWindow(400, 300).X, Window->BufferToWindow(400, 300).Y),
              (tPoint{400, 300}));
}

TEST_F(WindowPicture, FullScreenSmoothOrSharp) {
    ASSERT_TRUE(SwitchDisplayMode(Window.get(), 800, 600, true));
    int w = 0, h = 0;
    SDL_GetWindowSize(Window->Handle(), &w, &h);
    if (w < 800 || h < 600 || (w == 800 && h == 600))
        GTEST_SKIP() << "the dummy display is " << w << "x" << h;
    // Smooth: the picture as large as the screen holds it.
    const tPictureRect smooth = Window->PictureRect();
    EXPECT_TRUE(smooth.W == w || smooth.H == h);
    // Sharp: whole-number steps; the edges of a 1x picture on a larger screen are black.
    Video.IntegerScaling = true;
    const tPictureRect sharp = Window->PictureRect();
    EXPECT_EQ(sharp.W % 800, 0);
    EXPECT_EQ(sharp.H % 600, 0);
    EXPECT_EQ(sharp.W / 800, sharp.H / 600);
    EXPECT_EQ(Shown(w / 2, h / 2), 0xFF2080C0u);
    if (sharp.X > 0) {
        EXPECT_EQ(Shown(sharp.X - 1, h / 2), 0xFF000000u);
    }
    const tPoint centre = Window->BufferToWindow(400, 300);
    EXPECT_EQ(Window->WindowToBuffer(centre.X, centre.Y), (tPoint{400, 300}));
    // A window is always fitted smoothly.
    EXPECT_FALSE(SwitchDisplayMode(Window.get(), 800, 600, false));
    const tPictureRect windowed = Window->PictureRect();
    EXPECT_EQ(windowed.W, 800);
    EXPECT_EQ(windowed.X, 0);
}

} // namespace
