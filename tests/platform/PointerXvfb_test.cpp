/** @file The whole game on a real X server (Xvfb), played through XTEST input as a player plays it:
 *  with the mouse untouched, keyboard play must go exactly where the headless game goes with the same
 *  keys, a real mouse movement must steer, and one key press on the title must move the selection by
 *  one and play its sound once. Windowed and in the letterboxed full screen. Run by
 *  pointer_xvfb_test.sh, which starts the X server. */
#include "core/RandomU.h"
#include "game/GameU.h"
#include "level/LevelU.h"
#include "level/PlayerU.h"
#include "platform/SdlApplication.h"
#include "platform/SdlWindow.h"
#include "shell/GlobalsU.h"
#include "shell/InputU.h"
#include "support/GamePackage.h"
#include "support/GameState.h"
#include "support/KeyCodes.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

/// Level 2: open floor on both sides of where the balloon lands, no intro pages before it.
constexpr int TestLevel = 1;
constexpr std::uint32_t Seed = 7;

/// What one tick of the game read and where the hero was after it.
struct tTickRecord {
    std::array<std::uint8_t, InputKeyCount> Held{}, Pressed{};
    std::uint8_t AnyKey = 0, MouseMoved = 0;
    int MouseX = 0, MouseY = 0;
    int Remaining = 0;
    int State = 0;
    float HeroX = 0, HeroY = 0;
    int HeroState = -1;
};

tTickRecord Snapshot(const tGame& game, int remaining) {
    tTickRecord r;
    std::memcpy(r.Held.data(), InputDevice->Held, InputKeyCount);
    std::memcpy(r.Pressed.data(), InputDevice->Pressed, InputKeyCount);
    r.AnyKey = InputDevice->AnyKey;
    r.MouseMoved = InputDevice->MouseMoved;
    r.MouseX = InputDevice->MouseX;
    r.MouseY = InputDevice->MouseY;
    r.Remaining = remaining;
    r.State = game.State();
    if (game.State() == gsPlay && game.Level && game.Level->Player) {
        r.HeroX = game.Level->Player->X;
        r.HeroY = game.Level->Player->Y;
        r.HeroState = game.Level->Player->State;
    }
    return r;
}

/// The game as the window runs it, recording every tick.
class tRecordingGame : public tGameInterface {
public:
    explicit tRecordingGame(tGame& game) : Game(game) {}
    void Update(int remaining) override {
        Game.Update(remaining);
        Log.push_back(Snapshot(Game, remaining));
    }
    void Draw(tBitmap32& target) override { Game.Draw(target); }
    int State() const override { return Game.State(); }
    bool CanClose() const override { return Game.CanClose(); }
    void FadeTo(int state, int kind) override { Game.FadeTo(state, kind); }

    tGame& Game;
    std::vector<tTickRecord> Log;
};

class tCountingSample : public tSample {
public:
    int Plays = 0;
    int Play() override {
        ++Plays;
        return 0;
    }
};

/// A fresh game brought to its title, as the loading stages leave it.
std::unique_ptr<tGame> MakeGame() {
    auto game = std::make_unique<tGame>();
    game->ReadSettings();
    game->LoadInterface();
    game->LoadLevels();
    return game;
}

/// The same starting point for the run on the X server and for its replay.
void StartTestLevel(tGame& game) {
    SeedRandom(Seed);
    SetLcgSeed(Seed);
    Progress.Score = Progress.DisplayedScore = 0;
    Progress.Lives = 3;
    Progress.LettersCollected = {};
    // A player who has read the help pages once.
    std::fill(std::begin(Help.ShowRoundHelp), std::end(Help.ShowRoundHelp), false);
    Help.ShowLetterHelp = false;
    game.GoToLevel(TestLevel);
}

/// xdotool with these arguments, in the background; Wait() tells whether it has finished.
class tXdo {
public:
    explicit tXdo(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&FPid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0)
            FPid = -1;
    }
    ~tXdo() {
        // Blocks until xdotool ends.
        int status = 0;
        if (FPid > 0)
            waitpid(FPid, &status, 0);
    }
    bool Started() const { return FPid > 0; }
    bool Finished() {
        if (FPid <= 0)
            return true;
        int status = 0;
        if (waitpid(FPid, &status, WNOHANG) == FPid) {
            FPid = -1;
            FOk = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            return true;
        }
        return false;
    }
    bool Ok() const { return FOk; }

private:
    pid_t FPid = -1;
    bool FOk = false;
};

struct tDisplayCase {
    const char* Name;
    bool FullScreen;
    /// Own: as where the cursor may not be warped, the game's own pointer moved by relative motion.
    tSdlPointer::tTracking Tracking;
};

class PointerOnX : public ::testing::TestWithParam<tDisplayCase> {
protected:
    static void SetUpTestSuite() {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (!driver || std::strcmp(driver, "x11") != 0 || !std::getenv("DISPLAY"))
            return;
        if (!BringUpGamePackage())
            return;
        Ready = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
        // Every start of the title's select sound is counted.
        auto* resource = dynamic_cast<tSampleResource*>(FindResource("MainMenuSelectSound"));
        if (resource) {
            auto sample = std::make_unique<tCountingSample>();
            SelectSound = sample.get();
            resource->Sample = std::move(sample);
            resource->Loaded = true;
        }
    }
    static void TearDownTestSuite() {
        if (Ready)
            SDL_Quit();
        Ready = false;
    }

    void SetUp() override {
        if (!Ready)
            GTEST_SKIP() << "needs an X server (SDL_VIDEODRIVER=x11) and the built package";
        ASSERT_NE(SelectSound, nullptr);
        ResetGameState();
        std::string error;
        Window = tSdlWindow::Create(TForm1::Caption, 800, 600, error);
        ASSERT_TRUE(Window) << error;
        ASSERT_EQ(Window->Pointer().Tracking(), tSdlPointer::tTracking::Server);
        Window->SetPointerTracking(GetParam().Tracking);
        InputDevice->SetWindow(Window.get());
        SetPresentationWindow(Window.get());
        Application = std::make_unique<tSdlApplication>(*Window, Queue);
        TheGame = MakeGame();
        Recorder = std::make_unique<tRecordingGame>(*TheGame);
        tStartUpHooks hooks;
        hooks.Log = [](const std::string&) {};
        hooks.CreateGame = [this]() -> std::unique_ptr<tGameInterface> {
            Video.FullScreen = GetParam().FullScreen;
            return std::make_unique<tForward>(*Recorder);
        };
        Form = std::make_unique<TForm1>(*Window, Queue, hooks);
        Form->FormCreate();
        Queue.DispatchPending(); // the loading stages: the display mode
        ASSERT_TRUE(Form->Running);
        ASSERT_EQ(Window->FullScreenShown(), GetParam().FullScreen);
        // There is no window manager: the game takes the focus itself.
        SDL_RaiseWindow(Window->Handle());
        SDL_SetWindowInputFocus(Window->Handle());
        for (int i = 0; i < 200 && !Window->IsApplicationActive(); ++i)
            Frame();
        ASSERT_TRUE(Window->IsApplicationActive()) << "the window never got the input focus";
        // The player's mouse rests over the window, away from the menu, and is not touched again.
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(Window->Handle(), &x, &y);
        SDL_GetWindowSize(Window->Handle(), &w, &h);
        tXdo rest({"mousemove", std::to_string(x + w * 7 / 8), std::to_string(y + h * 7 / 8)});
        ASSERT_TRUE(FramesWhile(rest));
    }
    void TearDown() override {
        Form.reset();
        Application.reset();
        Recorder.reset();
        TheGame.reset();
        SetPresentationWindow(nullptr);
        InputDevice->SetWindow(nullptr);
        Window.reset();
        FreeAllMusic();
    }

    /// One pass of the application's loop, paced like a 60 Hz display.
    void Frame() {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            Application->HandleEvent(*Form, e);
        Queue.DispatchPending();
        bool done = true;
        Form->AppIdle(done);
        const Uint32 now = SDL_GetTicks();
        const Uint32 spent = now - LastFrame;
        if (spent < 16)
            SDL_Delay(16 - spent);
        LastFrame = SDL_GetTicks();
    }
    /// Frames until the condition holds or the time runs out; whether it held.
    template <typename F>
    bool FramesUntil(F&& condition, Uint32 ms) {
        const Uint32 end = SDL_GetTicks() + ms;
        while (!condition()) {
            if (static_cast<Sint32>(SDL_GetTicks() - end) > 0)
                return false;
            Frame();
        }
        return true;
    }
    void FramesFor(Uint32 ms) {
        FramesUntil([] { return false; }, ms);
    }
    /// Frames while xdotool runs; false if it failed.
    bool FramesWhile(tXdo& xdo) {
        if (!xdo.Started())
            return false;
        while (!xdo.Finished())
            Frame();
        FramesFor(100);
        return xdo.Ok();
    }
    const tplayer* Hero() const {
        return TheGame->State() == gsPlay && TheGame->Level ? TheGame->Level->Player : nullptr;
    }
    std::size_t Ticks() const { return Recorder->Log.size(); }
    /// Frames until the hero stands still, so that the game holds the pointer where it is.
    bool UntilHeroStandsStill() {
        float lastX = Hero()->X;
        Frame();
        return FramesUntil(
            [&] {
                const bool still = Hero()->X == lastX;
                lastX = Hero()->X;
                return still;
            },
            5000);
    }

    /// The form owns its game object; this one hands the ticks to the recorder the test keeps.
    class tForward : public tGameInterface {
    public:
        explicit tForward(tGameInterface& to) : To(to) {}
        void Update(int r) override { To.Update(r); }
        void Draw(tBitmap32& t) override { To.Draw(t); }
        int State() const override { return To.State(); }
        bool CanClose() const override { return To.CanClose(); }
        void FadeTo(int s, int k) override { To.FadeTo(s, k); }
        tGameInterface& To;
    };

    static inline bool Ready = false;
    static inline tCountingSample* SelectSound = nullptr;
    std::unique_ptr<tSdlWindow> Window;
    tMessageQueue Queue;
    std::unique_ptr<tSdlApplication> Application;
    std::unique_ptr<tGame> TheGame;
    std::unique_ptr<tRecordingGame> Recorder;
    std::unique_ptr<TForm1> Form;
    Uint32 LastFrame = 0;
};

/// The recorded ticks again, headless: the same keys on the same ticks, the mouse never moving.
std::vector<tTickRecord> Replay(const std::vector<tTickRecord>& ticks) {
    const tInputDevice saved = *InputDevice;
    InputDevice->SetWindow(nullptr);
    InputDevice->Reset();
    auto game = MakeGame();
    tBitmap32 back(800, 600);
    for (int i = 0; i < 400 && game->State() != gsMenu; ++i) {
        game->Update(0);
        game->Draw(back);
    }
    StartTestLevel(*game);
    std::vector<tTickRecord> out;
    for (const tTickRecord& t : ticks) {
        for (int k = 0; k < InputKeyCount; ++k) {
            if (t.Pressed[static_cast<std::size_t>(k)]) {
                InputDevice->KeyRelease(k);
                InputDevice->KeyPress(k);
            }
            if (!t.Held[static_cast<std::size_t>(k)])
                InputDevice->KeyRelease(k);
        }
        game->Update(t.Remaining);
        if (t.Remaining == 0)
            game->Draw(back);
        out.push_back(Snapshot(*game, t.Remaining));
    }
    game.reset();
    *InputDevice = saved;
    return out;
}

TEST_P(PointerOnX, KeyboardPlayIsExactAndTheMouseStillSteers) {
    // The title, with its menu slid in.
    ASSERT_TRUE(FramesUntil([&] { return TheGame->State() == gsMenu; }, 10000));
    // The menu slides in over its first 100 ticks (300 px at 3 a tick).
    ASSERT_TRUE(FramesUntil([&] { return TheGame->MenuTicks >= 100; }, 5000)) << "the menu never slid in";
    // Each Down press moves the selection by one and plays its sound once; the game moves the
    // pointer onto the new item, and the second press starts from there.
    for (int press = 0; press < 2; ++press) {
        const int selection = TheGame->MenuSelection;
        SelectSound->Plays = 0;
        tXdo down({"key", "Down"});
        ASSERT_TRUE(FramesWhile(down));
        FramesFor(400);
        EXPECT_EQ(TheGame->MenuSelection, (selection + 1) % 4)
            << "Down press " << press + 1 << " on the title";
        EXPECT_EQ(SelectSound->Plays, 1) << "select sound starts for Down press " << press + 1;
    }

    EXPECT_FALSE(Window->Pointer().Confined()) << "the cursor is confined while the game shows its pointer";
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);

    // A level, with the mouse not touched.
    Recorder->Log.clear();
    StartTestLevel(*TheGame);
    ASSERT_TRUE(FramesUntil(
        [&] {
            const tplayer* hero = Hero();
            return hero && hero->State != psInBalloon && hero->State != psJump;
        },
        20000))
        << "the hero never landed";
    FramesFor(300);
    const std::size_t landed = Ticks();
    const float landedX = Hero()->X;
    FramesFor(1000);
    const std::size_t beforeKeys = Ticks();
    const float standX = Hero()->X;
    EXPECT_NEAR(standX, landedX, 1.0f) << "Tolvek walked on his own after landing";

    {
        tXdo keys({"keydown", "Right", "sleep", "1.5", "keyup", "Right", "keydown", "Left", "sleep", "1.5",
                   "keyup", "Left"});
        ASSERT_TRUE(FramesWhile(keys));
    }
    FramesFor(300);
    const std::size_t afterKeys = Ticks();
    ASSERT_NE(Hero(), nullptr);

    // Where the keys took him, tick by tick, against the headless game with the same keys.
    const std::vector<tTickRecord> run(Recorder->Log.begin(), Recorder->Log.begin() + afterKeys);
    const std::vector<tTickRecord> replay = Replay(run);
    std::size_t rightDown = 0, rightUp = 0, leftUp = 0;
    int moved = 0;
    for (std::size_t i = landed; i < afterKeys; ++i) {
        moved += run[i].MouseMoved;
        if (!rightDown && run[i].Held[VkRight])
            rightDown = i;
        if (rightDown && !rightUp && !run[i].Held[VkRight])
            rightUp = i;
        if (run[i].Held[VkLeft])
            leftUp = i + 1;
    }
    ASSERT_GT(rightDown, beforeKeys - 1);
    ASSERT_GT(rightUp, rightDown);
    ASSERT_GT(leftUp, rightUp);
    const float right = run[rightUp].HeroX - run[rightDown].HeroX;
    const float left = run[leftUp].HeroX - run[rightUp].HeroX;
    const float replayRight = replay[rightUp].HeroX - replay[rightDown].HeroX;
    const float replayLeft = replay[leftUp].HeroX - replay[rightUp].HeroX;
    std::printf(
        "%s: Right %.1f s moved %+.0f px (headless %+.0f), Left %.1f s moved %+.0f px (headless %+.0f); "
        "stood %+.0f px after landing; %d ticks saw the mouse move\n",
        GetParam().Name, (rightUp - rightDown) / 200.0, right, replayRight, (leftUp - rightUp) / 200.0, left,
        replayLeft, standX - landedX, moved);
    EXPECT_EQ(moved, 0) << "ticks that saw a mouse movement nobody made";
    EXPECT_NEAR(right, replayRight, 3.0f);
    EXPECT_NEAR(left, replayLeft, 3.0f);
    for (std::size_t i = landed; i < afterKeys; ++i)
        if (std::fabs(run[i].HeroX - replay[i].HeroX) > 3.0f) {
            ADD_FAILURE() << "tick " << i << ": hero at x " << run[i].HeroX << ", headless at "
                          << replay[i].HeroX;
            break;
        }

    // A real movement of the mouse steers him toward it, and is seen on exactly one tick. He stands
    // still first, so that the game holds the pointer where it is.
    ASSERT_TRUE(UntilHeroStandsStill());
    FramesFor(100);
    const std::size_t beforeMouse = Ticks();
    const float mouseStartX = Hero()->X;
    {
        // About 100 game pixels to the right of the pointer, which is held just above him.
        const int dx = GetParam().FullScreen ? 120 : 100;
        tXdo move({"mousemove_relative", "--", std::to_string(dx), "0"});
        ASSERT_TRUE(FramesWhile(move));
    }
    FramesFor(2000);
    int seen = 0;
    for (std::size_t i = beforeMouse; i < Ticks(); ++i)
        seen += Recorder->Log[i].MouseMoved;
    EXPECT_EQ(seen, 1) << "ticks that saw the one mouse movement";
    EXPECT_GT(Hero()->X - mouseStartX, 30.0f) << "the mouse did not steer him";

    // The hidden cursor stays in the window during play, and is let go when another window takes
    // the focus. The system cursor never shows over the game.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_TRUE(Window->Pointer().Confined());
    EXPECT_TRUE(SDL_GetWindowGrab(Window->Handle()));
    SDL_Window* other = SDL_CreateWindow("other", 0, 0, 100, 100, 0);
    ASSERT_NE(other, nullptr);
    FramesFor(200);
    SDL_SetWindowInputFocus(other);
    EXPECT_TRUE(FramesUntil([&] { return !Window->IsApplicationActive(); }, 3000))
        << "the focus did not move";
    EXPECT_FALSE(Window->Pointer().Confined());
    EXPECT_FALSE(SDL_GetWindowGrab(Window->Handle()));
    SDL_DestroyWindow(other);
    SDL_SetWindowInputFocus(Window->Handle());
    EXPECT_TRUE(FramesUntil([&] { return Window->IsApplicationActive(); }, 3000))
        << "the focus did not come back";
    FramesFor(100);
    EXPECT_TRUE(Window->Pointer().Confined());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);

    // Full screen and back, quickly and again: the window moves and changes its size under a
    // cursor that stays put, which is no movement of the mouse.
    ASSERT_TRUE(UntilHeroStandsStill());
    const std::size_t beforeToggles = Ticks();
    const float toggleStartX = Hero()->X;
    {
        tXdo toggles({"key", "--delay", "150", "alt+Return", "alt+Return", "alt+Return", "alt+Return"});
        ASSERT_TRUE(FramesWhile(toggles));
    }
    FramesFor(1500);
    int toggleMoves = 0;
    for (std::size_t i = beforeToggles; i < Ticks(); ++i)
        toggleMoves += Recorder->Log[i].MouseMoved;
    EXPECT_EQ(toggleMoves, 0) << "ticks that took a switch of the display for a mouse movement";
    EXPECT_NEAR(Hero()->X, toggleStartX, 1.0f) << "Tolvek walked while the display switched";
}

INSTANTIATE_TEST_SUITE_P(DisplayModes, PointerOnX,
                         ::testing::Values(tDisplayCase{"Windowed", false, tSdlPointer::tTracking::Server},
                                           tDisplayCase{"FullScreen", true, tSdlPointer::tTracking::Server},
                                           tDisplayCase{"FullScreenOwnPointer", true,
                                                        tSdlPointer::tTracking::Own}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
