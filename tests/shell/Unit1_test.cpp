#include "ShellFakes.h"

#include "graphics/PallixDirectDraw32.h"
#include "shell/GlobalsU.h"
#include "shell/InputU.h"
#include "shell/Tuning.h"
#include "shell/Unit1.h"
#include "support/GameState.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>

namespace {

class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGameState();
        WaitForVBlank = true;
        SwitchDisplayMode(&Window, 800, 600, false);
        Window.WindowedEntries = 0;
        Form = std::make_unique<TForm1>(Window, Queue);
        Form->BackBuffer.SetSize(800, 600);
        auto game = std::make_unique<tFakeGame>();
        Game = game.get();
        Form->Game = std::move(game);
        Form->FinishLoading();
    }
    void TearDown() override {
        Form.reset();
        SetPresentationWindow(nullptr);
    }

    // One pass of the frame routine at the given clock time.
    bool Frame(std::uint32_t timeMs) {
        Window.Time = timeMs;
        bool done = true;
        Form->AppIdle(done);
        return done;
    }

    tFakeWindow Window;
    tMessageQueue Queue;
    std::unique_ptr<TForm1> Form;
    tFakeGame* Game = nullptr;
};

TEST_F(FormTest, TickArithmetic) {
    // The first frame after loading runs exactly one tick, whatever the clock says.
    EXPECT_FALSE(Frame(10000));
    EXPECT_EQ(Game->Updates, std::vector<int>({0}));
    EXPECT_EQ(Window.Presents, 1);

    // Less than 5 ms later: no tick, but the frame is drawn and presented.
    Frame(10004);
    EXPECT_EQ(Game->Updates.size(), 1u);
    EXPECT_EQ(Game->Draws, 2);
    EXPECT_EQ(Window.Presents, 2);

    // 15 ms: three ticks, counting down to 0.
    Game->Updates.clear();
    Frame(10015);
    EXPECT_EQ(Game->Updates, std::vector<int>({2, 1, 0}));

    // A two-second stall: 20 ticks, the rest dropped for good.
    Game->Updates.clear();
    Frame(12015);
    ASSERT_EQ(Game->Updates.size(), 20u);
    EXPECT_EQ(Game->Updates.front(), 19);
    EXPECT_EQ(Game->Updates.back(), 0);
    EXPECT_EQ(Form->DebugOverlayLines(Form->LastFrameTicks)[0].second, "0 FPS      Ticks 20");
    Game->Updates.clear();
    Frame(12020);
    EXPECT_EQ(Game->Updates.size(), 1u);
    EXPECT_EQ(Form->FrameCount, 5);
}

TEST_F(FormTest, ClockWrapRunsOneTick) {
    Frame(4294967295u); // the first frame
    Game->Updates.clear();
    Frame(20); // the 32-bit clock wrapped: now < last
    EXPECT_EQ(Game->Updates.size(), 1u);
}

TEST_F(FormTest, InactiveWindowRunsNothing) {
    Frame(1000);
    Window.Active = false;
    Game->Updates.clear();
    const int draws = Game->Draws;
    EXPECT_TRUE(Frame(3000));
    EXPECT_TRUE(Game->Updates.empty());
    EXPECT_EQ(Game->Draws, draws);
    EXPECT_EQ(Window.Confined, 0);
    Window.Active = true;
    Frame(9000);
    EXPECT_EQ(Game->Updates.size(), 20u);
}

TEST_F(FormTest, NothingRunsBeforeLoadingEnds) {
    Form->Running = false;
    EXPECT_TRUE(Frame(5000));
    EXPECT_TRUE(Game->Updates.empty());
    EXPECT_EQ(Window.Presents, 0);
}

TEST_F(FormTest, RestoringAMinimisedFullScreenReappliesItOnce) {
    Video.FullScreen = true;
    Frame(1000);
    Window.Minimised = true;
    Window.Active = false;
    Frame(1100);
    Frame(1200);
    EXPECT_TRUE(Form->WasMinimised);
    Window.Minimised = false;
    Window.Active = true;
    Frame(1300);
    EXPECT_EQ(Window.FullScreenEntries, 1);
    EXPECT_FALSE(Form->WasMinimised);
    Frame(1400);
    EXPECT_EQ(Window.FullScreenEntries, 1);
    EXPECT_TRUE(IsFullScreen());
}

TEST_F(FormTest, CursorIsConfinedOnlyDuringPlayWithFocus) {
    MainWindow.PointerVisible = false;
    Frame(1000);
    EXPECT_EQ(Window.Confined, 1);
    MainWindow.PointerVisible = true;
    Frame(1010);
    EXPECT_EQ(Window.Confined, 0);
    MainWindow.PointerVisible = false;
    Window.Active = false;
    Frame(1020);
    EXPECT_EQ(Window.Confined, 0);
}

TEST_F(FormTest, CloseDuringPlayFadesOutFirst) {
    Game->CurrentState = 2;
    Form->Close();
    EXPECT_EQ(Game->Fades, (std::vector<std::pair<int, int>>{{9, 0}}));
    EXPECT_EQ(Window.CloseCalls, 0);
    EXPECT_TRUE(Form->Running);

    // The fade ends in state 9; the frame routine closes, and the frame still completes.
    Frame(1000);
    Game->CurrentState = 9;
    const int presents = Window.Presents;
    Frame(1010);
    EXPECT_EQ(Window.CloseCalls, 1);
    EXPECT_FALSE(Form->Running);
    EXPECT_EQ(Window.Presents, presents + 1);
    EXPECT_EQ(Window.Confined, 0);
    // Closed: the routine only confines the cursor.
    EXPECT_TRUE(Frame(1020));
    EXPECT_EQ(Window.Presents, presents + 1);
}

TEST_F(FormTest, CloseRequestWhileInactiveClosesAtOnce) {
    Game->CurrentState = 2;
    Window.Active = false; // no frame could run the fade
    Form->CloseRequest();
    EXPECT_TRUE(Game->Fades.empty());
    EXPECT_EQ(Window.CloseCalls, 1);
    EXPECT_TRUE(Form->Closed());
}

TEST_F(FormTest, CloseRequestWhileActiveFades) {
    Game->CurrentState = 2;
    Form->CloseRequest();
    EXPECT_EQ(Game->Fades.size(), 1u);
    EXPECT_EQ(Window.CloseCalls, 0);
}

TEST_F(FormTest, CloseWithoutGameProceedsAtOnce) {
    Form->Game.reset();
    Form->Close();
    EXPECT_EQ(Window.CloseCalls, 1);
}

TEST_F(FormTest, EscClosesOnlyOnTitleStartAndExit) {
    struct {
        int State;
        bool Fades;
    } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}, {7, false}, {9, false}};
    for (const auto& c : cases) {
        Game->CurrentState = c.State;
        Game->Fades.clear();
        Window.CloseCalls = 0;
        int key = 27;
        Form->FormKeyDown(key, 0);
        if (c.State == 9) {
            EXPECT_EQ(Window.CloseCalls, 1) << "state 9 closes at once";
            break; // the form is closed now
        }
        EXPECT_EQ(!Game->Fades.empty(), c.Fades) << "state " << c.State;
        EXPECT_EQ(Window.CloseCalls, 0);
    }
    EXPECT_TRUE(InputDevice->KeyDown[27]);
}

TEST_F(FormTest, AltEnterTogglesFullScreenOnlyWithAltAlone) {
    Video.FullScreen = false;
    for (int state : {1, 2, 3, 10}) {
        Game->CurrentState = state;
        int key = 13;
        Form->FormKeyDown(key, ssAlt);
        EXPECT_TRUE(Video.FullScreen);
        EXPECT_TRUE(IsFullScreen());
        Form->FormKeyUp(13);
        Form->FormKeyDown(key, ssAlt);
        EXPECT_FALSE(Video.FullScreen);
        EXPECT_FALSE(IsFullScreen());
    }
    int key = 13;
    Form->FormKeyDown(key, ssAlt | ssShift);
    EXPECT_FALSE(Video.FullScreen);
    Form->FormKeyDown(key, 0);
    EXPECT_FALSE(Video.FullScreen);
    EXPECT_EQ(GetMonitorFrequency(), -1);
}

TEST_F(FormTest, CtrlTogglesActOnEveryKeyDown) {
    int key = 'D';
    Form->FormKeyDown(key, ssCtrl | ssShift);
    EXPECT_TRUE(MainWindow.ShowDebugInfo);
    key = 'D'; // auto-repeat: another key-down event
    Form->FormKeyDown(key, ssCtrl);
    EXPECT_FALSE(MainWindow.ShowDebugInfo);
    key = 'D';
    Form->FormKeyDown(key, 0);
    EXPECT_FALSE(MainWindow.ShowDebugInfo);
    key = 'V';
    Form->FormKeyDown(key, ssCtrl);
    EXPECT_FALSE(WaitForVBlank);
    Frame(1000);
    EXPECT_FALSE(Window.LastVSync);
    key = 'V';
    Form->FormKeyDown(key, ssCtrl);
    EXPECT_TRUE(WaitForVBlank);
}

TEST_F(FormTest, TuningKeysStepAndStopAtTheirFloors) {
    struct {
        int Key;
        float* Value;
        float Floor;
        int UpKey;
    } cases[] = {{112, &Tuning.PlayerAnimSpeed, 0.001f, 113},
                 {114, &Tuning.PlayerWalkSpeed, 0.1f, 115},
                 {116, &Tuning.JumpForce, 0.1f, 117},
                 {118, &Tuning.Gravity, 0.001f, 119}};
    for (const auto& c : cases) {
        for (int i = 0; i < 100; ++i) {
            int key = c.Key;
            Form->FormKeyDown(key, 0);
            ASSERT_GE(*c.Value, c.Floor) << "key " << c.Key;
        }
        EXPECT_FLOAT_EQ(*c.Value, c.Floor);
        int key = c.UpKey;
        Form->FormKeyDown(key, 0);
        EXPECT_GT(*c.Value, c.Floor);
    }
    ResetTuningValues();
    int key = 113;
    Form->FormKeyDown(key, 0);
    EXPECT_FLOAT_EQ(Tuning.PlayerAnimSpeed, 0.101f);
}

TEST_F(FormTest, AltIsRecordedThenSwallowed) {
    int key = 18;
    Form->FormKeyDown(key, ssAlt);
    EXPECT_EQ(key, 0);
    Form->FormKeyUp(18);
    InputDevice->Tick();
    EXPECT_EQ(InputDevice->Pressed[18], 1);
}

TEST_F(FormTest, TheWindowsOwnKeyCombinationsNeverReachTheScreens) {
    enum { Down, Up };
    struct tKey {
        int Way, Code;
        tShiftState Shift;
    };
    struct {
        const char* Name;
        bool Screens; // the game shows its pointer (menus, popups); else play
        std::vector<tKey> Keys;
        std::vector<int> Pressed; // what the next tick reads as pressed
    } cases[] = {
        {"Ctrl+D on the title",
         true,
         {{Down, 17, ssCtrl}, {Down, 'D', ssCtrl}, {Up, 'D', ssCtrl}, {Up, 17, 0}},
         {}},
        {"Ctrl+S", true, {{Down, 17, ssCtrl}, {Down, 'S', ssCtrl}, {Up, 17, 0}}, {}},
        {"Ctrl+V", true, {{Down, 17, ssCtrl}, {Down, 'V', ssCtrl}, {Up, 17, 0}}, {}},
        {"Alt+Enter", true, {{Down, 18, ssAlt}, {Down, 13, ssAlt}, {Up, 13, ssAlt}, {Up, 18, 0}}, {}},
        {"Alt+Enter in play", false, {{Down, 18, ssAlt}, {Down, 13, ssAlt}, {Up, 18, 0}}, {}},
        {"Ctrl alone is the menu key", true, {{Down, 17, ssCtrl}, {Up, 17, 0}}, {17}},
        {"Ctrl with an arrow", true, {{Down, 17, ssCtrl}, {Down, 40, ssCtrl}}, {17, 40}},
        {"Ctrl with a click", true, {{Down, 17, ssCtrl}, {Down, 1, ssCtrl}}, {1, 17}},
        {"Alt+Shift+Enter is Enter", true, {{Down, 13, ssAlt | ssShift}}, {13}},
        {"Ctrl jumps at once in play", false, {{Down, 17, ssCtrl}}, {17}},
        {"Ctrl+D in play", false, {{Down, 17, ssCtrl}, {Down, 'D', ssCtrl}}, {17}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        InputDevice->Reset();
        MainWindow.PointerVisible = c.Screens;
        MainWindow.ShowDebugInfo = false;
        for (const tKey& k : c.Keys) {
            int key = k.Code;
            if (k.Way == Up)
                key == 1 ? Form->FormMouseUp(key) : Form->FormKeyUp(key);
            else
                key == 1 ? Form->FormMouseDown(key) : Form->FormKeyDown(key, k.Shift);
        }
        InputDevice->Tick();
        std::vector<int> pressed;
        for (int code = 0; code < InputKeyCount; ++code)
            if (InputDevice->Pressed[code])
                pressed.push_back(code);
        EXPECT_EQ(pressed, c.Pressed);
        EXPECT_EQ(InputDevice->AnyKey, c.Pressed.empty() ? 0 : 1);
    }
    EXPECT_TRUE(MainWindow.ShowDebugInfo); // the last case's Ctrl+D still toggled it
}

TEST_F(FormTest, MouseButtonsBecomeKeyCodes) {
    Form->FormMouseDown(1);
    Form->FormMouseDown(4);
    Form->FormMouseDown(3); // not a button the game knows
    EXPECT_TRUE(InputDevice->KeyDown[1]);
    EXPECT_TRUE(InputDevice->KeyDown[4]);
    EXPECT_FALSE(InputDevice->KeyDown[3]);
    Form->FormMouseUp(1);
    EXPECT_FALSE(InputDevice->KeyDown[1]);
}

TEST_F(FormTest, TimerLatchesFramesPerSecond) {
    Frame(1000);
    Frame(1010);
    Form->Timer1Timer();
    EXPECT_EQ(Form->FramesPerSecond, 2);
    EXPECT_EQ(Form->FrameCount, 0);
}

TEST_F(FormTest, DebugOverlayTextAndDrawing) {
    Files.DataDirectory = "/home/x/.config/Tolvek";
    MainWindow.DebugString = "42";
    Form->FramesPerSecond = 60;
    const auto lines = Form->DebugOverlayLines(3);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], std::make_pair(20, std::string("60 FPS      Ticks 3")));
    EXPECT_EQ(lines[1].second, "Alt-Enter toggles fullscreen");
    EXPECT_EQ(lines[2].second, "AnimSpeed 0.100 WalkSpeed 1.00   Gravity 0.0450    Jump 2.00");
    EXPECT_EQ(lines[3].second, "Data Directory /home/x/.config/Tolvek");
    EXPECT_EQ(lines[4].second, "MonitorFrequency -1");
    EXPECT_EQ(lines[5], std::make_pair(120, std::string("DebugString: 42")));

    std::vector<std::pair<int, int>> drawn;
    Form->DebugFont = [&](int x, int y, const std::string&) { drawn.emplace_back(x, y); };
    MainWindow.ShowDebugInfo = true;
    Frame(1000);
    ASSERT_EQ(drawn.size(), 6u);
    EXPECT_EQ(drawn[0], std::make_pair(20, 20));
    EXPECT_EQ(drawn[5], std::make_pair(20, 120));
}

TEST_F(FormTest, CtrlSPrintsAndSavesTheTuningLines) {
    const std::string path = ::testing::TempDir() + "tolvek-ctrl-s-Globals.txt";
    std::remove(path.c_str());
    Form->TuningFileName = path;
    ::testing::internal::CaptureStdout();
    int key = 'S';
    Form->FormKeyDown(key, ssCtrl);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, FormatTuningLines());
    std::ifstream in(path);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "Gravity= 0.0450");
    std::remove(path.c_str());
}

TEST_F(FormTest, AFailedFullScreenSwitchLeavesTheWindow) {
    struct tRefusingDisplay : tFakeWindow {
        void EnterFullScreen(int, int) override {
            throw EDirectDraw(-1, "no such mode", "SetDisplayMode failed");
        }
    } refusing;
    SwitchDisplayMode(&refusing, 800, 600, false);
    try {
        SwitchDisplayMode(&refusing, 800, 600, true);
        FAIL() << "no exception";
    } catch (const EDirectDraw& e) {
        EXPECT_STREQ(e.what(), "no such mode\rSetDisplayMode failed");
    }
    EXPECT_FALSE(IsFullScreen());
    EXPECT_EQ(GetMonitorFrequency(), -1);
    SetPresentationWindow(nullptr);
}

TEST_F(FormTest, MonitorFrequencyInFullScreen) {
    Video.FullScreen = true;
    Form->ApplyDisplayMode();
    EXPECT_EQ(GetMonitorFrequency(), 75);
    ReleaseDirectDraw();
    EXPECT_EQ(GetMonitorFrequency(), -1);
}

TEST_F(FormTest, PrivateMessagesReachTheForm) {
    Video.FullScreen = true;
    Form->PostMessage(WM_APPLYDISPLAYMODE);
    EXPECT_EQ(Window.FullScreenEntries, 0);
    EXPECT_GE(Queue.DispatchPending(), 1); // the timer may have posted too
    EXPECT_EQ(Window.FullScreenEntries, 1);
}

// The start-up with every subsystem hook recorded.
class LoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGameState();
        SwitchDisplayMode(&Window, 800, 600, false);
        SetPresentationWindow(&Window);
    }
    void TearDown() override { SetPresentationWindow(nullptr); }

    tStartUpHooks Hooks() {
        tStartUpHooks h;
        h.Log = [this](const std::string& line) { Calls.push_back(line.substr(0, line.find(':') + 1)); };
        h.MountPackage = [this] { Calls.push_back("mount"); };
        h.LoadLoadingPicture = [this](tBitmap32& b) {
            Calls.push_back("picture");
            b.SetSize(800, 600);
            b.Clear(0xFF000000);
            return true;
        };
        h.LoadLoadingBar = [this](tBitmap32& b) {
            b.SetSize(512, 33);
            b.Clear(0xFFFFFFFF);
            return true;
        };
        h.CreateGame = [this]() -> std::unique_ptr<tGameInterface> {
            Calls.push_back("game");
            Video.FullScreen = false; // as a settings file with FullScreen=0 would
            return std::make_unique<tFakeGame>();
        };
        h.StartSound = [this] { Calls.push_back("sound"); };
        h.StartTitleMusic = [this] { Calls.push_back("music"); };
        h.LoadResourceDefinitions = [this] { Calls.push_back("resources"); };
        h.MakeRuntimeResources = [this](const std::function<void(int)>& progress) {
            Calls.push_back("runtime");
            for (int i = 1; i <= 4; ++i)
                progress(i);
        };
        h.LoadInterface = [this] { Calls.push_back("interface"); };
        h.LoadLevels = [this](const std::function<void(int)>& progress) {
            Calls.push_back("levels");
            progress(0);
        };
        h.FindAnimation = [this](const std::string& name) { Animations.push_back(name); };
        h.PreloadRest = [this] { Calls.push_back("rest"); };
        h.FindDebugFont = [this] {
            Calls.push_back("font");
            return std::function<void(int, int, const std::string&)>([](int, int, const std::string&) {});
        };
        return h;
    }

    tFakeWindow Window;
    tMessageQueue Queue;
    std::vector<std::string> Calls;
    std::vector<std::string> Animations;
};

TEST_F(LoadingTest, StagesRunInOrderAndEndInTheFrameRoutine) {
    TForm1 form(Window, Queue, Hooks());
    form.FormCreate();
    EXPECT_TRUE(Video.FullScreen);
    EXPECT_EQ(Calls, (std::vector<std::string>{"mount", "picture", "Start:"}));
    // The bar is not drawn by the creation.
    EXPECT_EQ(form.BackBuffer.Pixel(141, 321), 0xFF000000u);
    EXPECT_EQ(form.LoadingBar.DrawMode, dmBlend);
    EXPECT_FALSE(form.Running);

    Calls.clear();
    EXPECT_GE(Queue.DispatchPending(), 1); // the timer may have posted too
    EXPECT_EQ(Calls,
              (std::vector<std::string>{"game", "sound", "music", "MusicAndDisplay:", "resources",
                                        "Loaded Resources:", "runtime", "Made Resources:", "interface",
                                        "levels", "font", "rest", "Preload complete:", "Done:", "Done:"}));
    // The settings' window mode is applied by the display stage.
    EXPECT_EQ(Window.WindowedEntries, 2);
    EXPECT_FALSE(IsFullScreen());
    ASSERT_EQ(Animations.size(), 36u);
    EXPECT_EQ(Animations.front(), "tolvekwalkleft");
    EXPECT_EQ(Animations[1], "Balloon");
    EXPECT_EQ(Animations.back(), "Game-Over");
    EXPECT_TRUE(form.Running);
    EXPECT_EQ(form.LastTick, Window.Counter);
    EXPECT_TRUE(form.DebugFont != nullptr);
    // The clock stood still: the bar's first picture and the game's frame; the rest were less than
    // a frame apart. Loading never waits for the vertical blank.
    EXPECT_EQ(Window.Presents, 2);
    EXPECT_FALSE(Window.LastVSync);
}

TEST_F(LoadingTest, EveryProgressPictureAFrameApartIsShown) {
    TForm1 form(Window, Queue, Hooks());
    form.FormCreate();
    Window.TimeStep = 8; // two reads of the clock a frame
    Queue.DispatchPending();
    // 16, 19, 23..35, 48, 50, the game's frame, 70, 71..99: every other one of the progress pictures.
    const int progress = 1 + 1 + 4 + 1 + 1 + 1 + 29;
    EXPECT_NEAR(Window.Presents, 1 + progress / 2, 1);
    Window.Presents = 0;
    Window.TimeStep = 20;
    form.ShowProgress(50);
    form.ShowProgress(60);
    EXPECT_EQ(Window.Presents, 2);
    EXPECT_FALSE(Window.LastVSync);
}

TEST_F(LoadingTest, ProgressBarWidth) {
    TForm1 form(Window, Queue, Hooks());
    form.FormCreate();
    form.ShowProgress(99);
    EXPECT_EQ(form.BackBuffer.Pixel(141 + 506, 321), 0xFFFFFFFFu);
    EXPECT_EQ(form.BackBuffer.Pixel(141 + 507, 321), 0xFF000000u);
    EXPECT_EQ(form.BackBuffer.Pixel(141, 321 + 32), 0xFFFFFFFFu);
    EXPECT_EQ(form.BackBuffer.Pixel(141, 321 + 33), 0xFF000000u);
    form.ShowProgress(16); // the picture is drawn again first
    EXPECT_EQ(form.BackBuffer.Pixel(141 + 82, 321), 0xFF000000u);
    EXPECT_EQ(form.BackBuffer.Pixel(141 + 81, 321), 0xFFFFFFFFu);
}

TEST_F(LoadingTest, AFailingStageStopsTheRest) {
    auto hooks = Hooks();
    hooks.LoadResourceDefinitions = [] { throw EGameError("Resource not found: x"); };
    TForm1 form(Window, Queue, hooks);
    form.FormCreate();
    EXPECT_THROW(Queue.DispatchPending(), EGameError);
    EXPECT_FALSE(form.Running);
    EXPECT_TRUE(Animations.empty());
    // No frame routine, but a close is still possible.
    form.Close();
    EXPECT_TRUE(form.Closed());
}

} // namespace
