#include "platform/SdlApplication.h"
#include "platform/SdlKeys.h"
#include "platform/SdlPointer.h"
#include "platform/SdlWindow.h"
#include "platform/StandInGame.h"
#include "shell/GlobalsU.h"
#include "shell/InputU.h"
#include "support/GameState.h"

#include <gtest/gtest.h>

#include <SDL.h>

namespace {

TEST(KeyTable, KeysTheGameUses) {
    struct {
        SDL_Keycode Key;
        int Code;
    } cases[] = {
        {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_LCTRL, 17},  {SDLK_RCTRL, 17},  {SDLK_PAUSE, 19},
        {SDLK_ESCAPE, 27}, {SDLK_SPACE, 32},    {SDLK_LEFT, 37},   {SDLK_UP, 38},     {SDLK_RIGHT, 39},
        {SDLK_DOWN, 40},   {SDLK_p, 80},        {SDLK_z, 90},      {SDLK_a, 65},      {SDLK_d, 68},
        {SDLK_s, 83},      {SDLK_v, 86},        {SDLK_0, 48},      {SDLK_9, 57},      {SDLK_F1, 112},
        {SDLK_F8, 119},    {SDLK_F12, 123},     {SDLK_LSHIFT, 16}, {SDLK_RSHIFT, 16}, {SDLK_LALT, 18},
        {SDLK_RALT, 18},   {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9},     {SDLK_DELETE, 46}, {SDLK_KP_5, 101},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VirtualKeyFromSdl(c.Key), c.Code) << SDL_GetKeyName(c.Key);
    EXPECT_EQ(VirtualKeyFromSdl(SDLK_AUDIOPLAY), 0);
    for (SDL_Keycode k = SDLK_a; k <= SDLK_z; ++k)
        EXPECT_EQ(VirtualKeyFromSdl(k), 'A' + (k - SDLK_a));
}

TEST(KeyTable, ModifiersAndButtons) {
    EXPECT_EQ(ShiftStateFromSdl(KMOD_LALT), ssAlt);
    EXPECT_EQ(ShiftStateFromSdl(KMOD_RALT | KMOD_LSHIFT), ssAlt | ssShift);
    EXPECT_EQ(ShiftStateFromSdl(KMOD_RCTRL | KMOD_NUM | KMOD_CAPS), ssCtrl);
    EXPECT_EQ(ShiftStateFromSdl(KMOD_NONE), 0u);
    EXPECT_EQ(MouseButtonCode(SDL_BUTTON_LEFT), 1);
    EXPECT_EQ(MouseButtonCode(SDL_BUTTON_RIGHT), 2);
    EXPECT_EQ(MouseButtonCode(SDL_BUTTON_MIDDLE), 4);
    EXPECT_EQ(MouseButtonCode(SDL_BUTTON_X1), 0);
}

class SdlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        std::string error;
        Window = tSdlWindow::Create(TForm1::Caption, 800, 600, error);
        ASSERT_TRUE(Window) << error;
        ResetGameState();
    }
    void TearDown() override {
        SetPresentationWindow(nullptr);
        InputDevice->SetWindow(nullptr);
        Window.reset();
        SDL_Quit();
    }
    std::unique_ptr<tSdlWindow> Window;
};

TEST_F(SdlTest, WindowAndPresentation) {
    int w = 0, h = 0;
    SDL_GetWindowSize(Window->Handle(), &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_STREQ(SDL_GetWindowTitle(Window->Handle()), "Tolvek the monkey");
    EXPECT_EQ(Window->ClientSize(), (tPoint{800, 600}));

    tWindowsBitmap32 buffer(800, 600);
    buffer.Clear(0xFF336699u);
    EXPECT_FALSE(SwitchDisplayMode(Window.get(), 800, 600, false));
    PresentFrame(buffer);
    WaitForVBlank = false;
    PresentFrame(buffer);
    WaitForVBlank = true;
    EXPECT_EQ(GetMonitorFrequency(), -1);
}

TEST_F(SdlTest, FullScreenLetterboxMapping) {
    EXPECT_TRUE(SwitchDisplayMode(Window.get(), 800, 600, true));
    EXPECT_TRUE(Window->FullScreenShown());
    EXPECT_GE(GetMonitorFrequency(), 0);
    EXPECT_EQ(Window->ClientSize(), (tPoint{800, 600}));
    int w = 0, h = 0;
    SDL_GetWindowSize(Window->Handle(), &w, &h);
    // Every back-buffer point survives the trip to the window and back (the game moves the pointer
    // and must read back what it set).
    for (int i = 0; i < 800; ++i) {
        const tPoint p{i, i * 3 / 4};
        const tPoint win = Window->BufferToWindow(p.X, p.Y);
        EXPECT_GE(win.X, 0);
        EXPECT_LT(win.X, w);
        ASSERT_EQ(Window->WindowToBuffer(win.X, win.Y), p) << "window size " << w << " x " << h;
    }
    // The window's centre is the buffer's centre.
    const tPoint c = Window->WindowToBuffer(w / 2, h / 2);
    EXPECT_NEAR(c.X, 400, 1);
    EXPECT_NEAR(c.Y, 300, 1);

    EXPECT_FALSE(SwitchDisplayMode(Window.get(), 800, 600, false));
    EXPECT_FALSE(Window->FullScreenShown());
    SDL_GetWindowSize(Window->Handle(), &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(GetMonitorFrequency(), -1);
}

TEST_F(SdlTest, OwnPointerFollowsTheCursorAndMovesByRelativeMotionWhileConfined) {
    tSdlPointer pointer(Window->Handle(), tSdlPointer::tTracking::Own);
    const Uint32 id = SDL_GetWindowID(Window->Handle());
    auto motion = [&](int x, int y, int dx, int dy) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = id;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        pointer.HandleEvent(e);
    };
    auto at = [&](int x, int y) {
        const SDL_Point p = pointer.Position();
        return p.x == x && p.y == y;
    };
    motion(100, 50, 3, 3); // free: where the cursor is
    EXPECT_TRUE(at(100, 50));
    pointer.MoveTo({300, 200}); // the game's move holds, whatever the system did with it
    EXPECT_TRUE(at(300, 200));
    pointer.Confine(true);
    EXPECT_TRUE(pointer.Confined());
    motion(5, 5, 7, -4); // confined: the movement, not the system's position
    EXPECT_TRUE(at(307, 196));
    pointer.MoveTo({10, 20});
    motion(0, 0, -30, 1000); // and never off the window
    EXPECT_TRUE(at(0, 599));
    SDL_Event other{};
    other.type = SDL_MOUSEMOTION;
    other.motion.windowID = id + 1;
    other.motion.xrel = 50;
    pointer.HandleEvent(other);
    EXPECT_TRUE(at(0, 599));
    // Losing the focus lets the cursor go.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    focus.window.windowID = id;
    pointer.HandleEvent(focus);
    EXPECT_FALSE(pointer.Confined());
    motion(400, 300, 1, 1);
    EXPECT_TRUE(at(400, 300));
}

TEST_F(SdlTest, EventsReachTheFormAndEscClosesTheTitle) {
    tMessageQueue queue;
    tSdlApplication app(*Window, queue);
    InputDevice->SetWindow(Window.get());
    SetPresentationWindow(Window.get());
    tStartUpHooks hooks;
    hooks.Log = [](const std::string&) {};
    hooks.CreateGame = [] { return std::make_unique<tStandInGame>(); };
    Video.FullScreen = false;
    TForm1 form(*Window, queue, hooks);
    form.FormCreate();
    queue.DispatchPending(); // the loading stages
    ASSERT_TRUE(form.Running);

    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_LCTRL;
    e.key.keysym.mod = KMOD_LCTRL;
    app.HandleEvent(form, e);
    e.key.keysym.sym = SDLK_d;
    app.HandleEvent(form, e);
    EXPECT_TRUE(MainWindow.ShowDebugInfo);
    EXPECT_FALSE(InputDevice->KeyHit[17] || InputDevice->KeyHit['D']); // the window's keys, not the title's
    e.type = SDL_KEYUP;
    app.HandleEvent(form, e);
    EXPECT_FALSE(InputDevice->KeyDown['D']);
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    app.HandleEvent(form, e);
    EXPECT_TRUE(InputDevice->KeyDown[2]);

    // The stand-in reaches the title, then the window's close request fades out and closes.
    tStandInGame& game = static_cast<tStandInGame&>(*form.Game);
    for (int i = 0; i < 200 && game.State() != 1; ++i) {
        bool done = true;
        form.AppIdle(done);
        if (done) // no input focus with the dummy driver: drive the game directly
            game.Update(0);
    }
    ASSERT_EQ(game.State(), 1);
    // Esc on the title fades out first.
    e = SDL_Event{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    app.HandleEvent(form, e);
    EXPECT_EQ(game.State(), 10);
    EXPECT_FALSE(Window->CloseRequested());
    if (!Window->IsApplicationActive()) {
        // No focus (the dummy driver): no frame can run the fade, so a close request from outside
        // closes at once.
        e = SDL_Event{};
        e.type = SDL_QUIT;
        app.HandleEvent(form, e);
        EXPECT_TRUE(Window->CloseRequested());
        EXPECT_TRUE(form.Closed());
    }
    for (int i = 0; i < 40 && game.State() != 9; ++i)
        game.Update(0);
    ASSERT_EQ(game.State(), 9);
    form.Close();
    EXPECT_TRUE(Window->CloseRequested());
    EXPECT_EQ(app.Run(form), 0); // returns at once: the window is closing
}

TEST_F(SdlTest, FailedLoadingEndsWithStatusOne) {
    tMessageQueue queue;
    tSdlApplication app(*Window, queue);
    tStartUpHooks hooks;
    hooks.Log = [](const std::string&) {};
    hooks.CreateGame = [] { return std::make_unique<tStandInGame>(); };
    hooks.LoadResourceDefinitions = [] { throw EGameError("Media.Plix is damaged"); };
    Video.FullScreen = false;
    TForm1 form(*Window, queue, hooks);
    // A player who started the game from a desktop has no terminal: the failure is shown in a box.
    std::vector<std::pair<std::string, std::string>> boxes;
    app.ShowMessageBox = [&](const std::string& title, const std::string& text) {
        boxes.emplace_back(title, text);
    };
    app.FailureNote = [] { return std::string("Where the media were looked for."); };
    form.FormCreate();
    testing::internal::CaptureStderr();
    EXPECT_EQ(app.Run(form), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Media.Plix is damaged"), std::string::npos);
    EXPECT_NE(err.find("Where the media were looked for."), std::string::npos);
    EXPECT_TRUE(form.Closed());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "Tolvek the monkey");
    EXPECT_EQ(boxes[0].second, "Where the media were looked for.\n\nMedia.Plix is damaged");
    // A failure after loading, which the game survives, goes to stderr only.
    testing::internal::CaptureStderr();
    app.ReportException(EGameError("a sound would not play"));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(boxes.size(), 1u);
}

} // namespace
