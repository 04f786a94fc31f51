#include "shell/Unit1.h"

#include "core/KeyCodes.h"
#include "core/Tick.h"
#include "graphics/PallixDib32.h"
#include "shell/GlobalsU.h"
#include "shell/InputU.h"
#include "shell/Tuning.h"

#include <cmath>
#include <ctime>
#include <iostream>

TForm1* Form1 = nullptr;

namespace {

constexpr int MaxTicksPerFrame = 20;
/// A frame's time at 60 Hz, the least time between two loading pictures.
constexpr std::uint32_t LoadingFrameMs = 16;

std::string TimeOfDayText() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%H:%M:%S", &local);
    return buf;
}

// The tuning steps are taken in double precision and stored back as single.
void StepTuning(float& value, double step, double floor) {
    value = static_cast<float>(static_cast<double>(value) + step);
    if (value < floor)
        value = static_cast<float>(floor);
}

} // namespace

TForm1::TForm1(tFormWindow& Window, tMessageQueue& Queue, tStartUpHooks Hooks)
    : MMTimer1(Queue), FWindow(Window), FQueue(Queue), FHooks(std::move(Hooks)) {
    // The form's stored timer properties start the timer, before the creation handler runs.
    MMTimer1.SetOnTick([this](TMMTimer*) { MMTimer1Tick(); });
    MMTimer1.SetOnTimer([this](TMMTimer*, int Ticks) { MMTimer1Timer(Ticks); });
    MMTimer1.SetResolution(1);
    MMTimer1.SetInterval(16);
    Form1 = this;
}

TForm1::~TForm1() {
    FormDestroy();
    FQueue.Discard(this);
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::Log(const std::string& label) {
    const std::string line = label + TimeOfDayText();
    if (FHooks.Log)
        FHooks.Log(line);
    else
        std::cerr << line << "\n";
}

void TForm1::FormCreate() {
    Video.FullScreen = true;
    if (FHooks.MountPackage)
        FHooks.MountPackage();
    BackBuffer.SetSize(ClientWidth, ClientHeight);
    BackBuffer.Clear(0xFF000000);
    if (FHooks.LoadLoadingPicture && FHooks.LoadLoadingPicture(LoadingPicture))
        BackBuffer.Draw(0, 0, LoadingPicture);
    if (FHooks.LoadLoadingBar && FHooks.LoadLoadingBar(LoadingBar))
        LoadingBar.DrawMode = dmBlend;
    PostMessage(WM_STARTLOADING);
    Log("Start: ");
}

void TForm1::ShowProgress(float Percent) {
    if (!LoadingPicture.Empty())
        BackBuffer.Draw(0, 0, LoadingPicture);
    if (!LoadingBar.Empty()) {
        const int width = static_cast<int>(std::nearbyint(512.0 * Percent / 100.0));
        BackBuffer.Draw(141, 321, tRect{0, 0, width, 33}, LoadingBar);
    }
    // The bar fills as fast as the display takes it: no wait for the vertical blank, and no more
    // than one picture in a frame's time, so that the loading itself never waits for the display.
    const std::uint32_t now = FWindow.MultimediaTime();
    if (FProgressShown && now - FLastProgressTime < LoadingFrameMs)
        return;
    FProgressShown = true;
    FLastProgressTime = now;
    PresentFrame(BackBuffer, false);
}

void TForm1::ResourceProgress(int Index) {
    ShowProgress(static_cast<float>(4 * Index + 19));
}

void TForm1::LevelProgress(int Index) {
    ShowProgress(static_cast<float>(Index / 5.0 + 50));
}

void TForm1::WMStartLoading() {
    // The stages run inside this one message, so nothing else is handled until they end or one raises.
    FLoadingStarted = true;
    if (FHooks.CreateGame)
        Game = FHooks.CreateGame();
    if (FHooks.StartSound)
        FHooks.StartSound();
    ApplyDisplayMode();
    if (FHooks.StartTitleMusic)
        FHooks.StartTitleMusic();
    ShowProgress(16);
    Log("MusicAndDisplay: ");
    if (FHooks.LoadResourceDefinitions)
        FHooks.LoadResourceDefinitions();
    ShowProgress(19);
    Log("Loaded Resources: ");
    if (FHooks.MakeRuntimeResources)
        FHooks.MakeRuntimeResources([this](int i) { ResourceProgress(i); });
    ShowProgress(48);
    Log("Made Resources: ");
    if (FHooks.LoadInterface)
        FHooks.LoadInterface();
    if (FHooks.LoadLevels)
        FHooks.LoadLevels([this](int i) { LevelProgress(i); });
    if (Game) {
        Game->Draw(BackBuffer);
        PresentFrame(BackBuffer, false);
    }
    if (FHooks.FindAnimation)
        FHooks.FindAnimation("tolvekwalkleft");
    if (FHooks.FindDebugFont)
        DebugFont = FHooks.FindDebugFont();
    ShowProgress(70);
    PreloadAnimations();
    Log("Preload complete: ");
    FinishLoading();
    Log("Done: ");
    Log("Done: ");
}

void TForm1::PreloadAnimations() {
    struct tGroup {
        std::vector<const char*> Names;
        int Progress; // 0: none
    };
    static const tGroup Groups[] = {
        {{"Balloon"}, 71},
        {{"TolvekDieLeft"}, 72},
        {{"TolvekDieRight"}, 73},
        {{"TolvekClimbLeft"}, 74},
        {{"TolvekClimbRight"}, 75},
        {{"TolvekSlideDownLeft"}, 76},
        {{"TolvekSlideDownRight"}, 77},
        {{"TolvekWalkLeft"}, 78},
        {{"TolvekWalkRight"}, 79},
        {{"TolvekFlyLeft"}, 80},
        {{"TolvekFlyRight"}, 81},
        {{"TolvekJumpLeftUp"}, 82},
        {{"TolvekJumpRightUp"}, 83},
        {{"BruteAttackLeft"}, 84},
        {{"BruteAttackRight"}, 85},
        {{"BruteStill"}, 86},
        {{"FrogWalkLeft"}, 87},
        {{"FrogWalkRight"}, 88},
        {{"FrogTurnLeft"}, 89},
        {{"ArcherWalkLeft"}, 90},
        {{"ArcherWalkRight"}, 91},
        {{"ArcherTurnLeft"}, 92},
        {{"PelicanFlyLeft"}, 93},
        {{"PelicanFlyRight"}, 94},
        {{"Dust-no-alpha"}, 95},
        {{"PineappleDance"}, 96},
        {{"Frag-A", "Frag-B", "Frag-C", "Frag-D"}, 97},
        {{"Stun", "Get-Ready"}, 98},
        {{"Go", "Level-Up"}, 99},
        {{"Game-Over"}, 0},
    };
    if (!FHooks.FindAnimation)
        return;
    for (const auto& g : Groups) {
        for (const char* name : g.Names)
            FHooks.FindAnimation(name);
        if (g.Progress)
            ShowProgress(static_cast<float>(g.Progress));
    }
    if (FHooks.PreloadRest)
        FHooks.PreloadRest();
}

void TForm1::FinishLoading() {
    FLoadingDone = true;
    Running = true;
    // Far ahead of the tick clock, so the first frame runs exactly one tick.
    LastTick = FWindow.PerformanceCounter();
}

void TForm1::AppIdle(bool& Done) {
    const bool minimised = FWindow.IsMinimised();
    const bool active = FWindow.IsApplicationActive();
    if (minimised)
        WasMinimised = true;
    FWindow.ConfineCursor(!MainWindow.PointerVisible && active);
    if (!Running || !active)
        return;
    if (!minimised && WasMinimised && Video.FullScreen) {
        WasMinimised = false;
        ReleaseDirectDraw();
        ApplyDisplayMode();
    }
    Done = false;
    const std::int64_t now = static_cast<std::int64_t>(FWindow.MultimediaTime() / TickMs);
    std::int64_t n = now < LastTick ? 1 : now - LastTick;
    if (n > MaxTicksPerFrame)
        n = MaxTicksPerFrame;
    LastFrameTicks = static_cast<int>(n);
    if (Game) {
        for (int k = 1; k <= n; ++k)
            Game->Update(static_cast<int>(n - k));
        if (Game->State() == gsExit)
            Close();
        Game->Draw(BackBuffer);
    }
    if (MainWindow.ShowDebugInfo)
        DrawDebugOverlay(LastFrameTicks);
    PresentFrame(BackBuffer);
    ++FrameCount;
    LastTick = now;
}

void TForm1::Timer1Timer() {
    FramesPerSecond = FrameCount;
    FrameCount = 0;
}

bool TForm1::HoldsBack(int Key) const {
    // Alt is no game key; Ctrl is one only where the game shows its pointer (a menu key there), not
    // in play, where it jumps at once.
    return Key == VkAlt || (Key == VkControl && MainWindow.PointerVisible);
}

void TForm1::PassPendingModifiers() {
    if (FPendingCtrl)
        InputDevice->KeyPress(VkControl);
    if (FPendingAlt)
        InputDevice->KeyPress(VkAlt);
    FPendingCtrl = FPendingAlt = false;
}

void TForm1::FormKeyDown(int& Key, tShiftState Shift) {
    const bool ctrl = (Shift & ssCtrl) != 0;
    const bool windowKeys =
        (Key == VkEnter && Shift == ssAlt) || (ctrl && (Key == 'D' || Key == 'S' || Key == 'V'));
    if (windowKeys) {
        // The window's own combination: neither of its keys reaches the screens.
        FPendingCtrl = FPendingAlt = false;
    } else if (HoldsBack(Key)) {
        // A modifier's press waits until it is known not to start a combination.
        (Key == VkControl ? FPendingCtrl : FPendingAlt) = true;
    } else {
        PassPendingModifiers();
        InputDevice->KeyPress(Key);
    }
    switch (Key) {
    case VkEnter:
        if (Shift == ssAlt) {
            Video.FullScreen = !Video.FullScreen;
            ApplyDisplayMode();
        }
        break;
    case VkEscape:
        if (!Game || Game->State() == gsStart || Game->State() == gsMenu || Game->State() == gsExit)
            Close();
        break;
    case 'D':
        if (ctrl)
            MainWindow.ShowDebugInfo = !MainWindow.ShowDebugInfo;
        break;
    case 'S':
        if (Shift == ssAlt) // full screen: sharp whole-number steps or the smooth fit
            Video.IntegerScaling = !Video.IntegerScaling;
        if (ctrl) {
            const std::string lines = FormatTuningLines();
            std::cout << lines << std::flush;
            if (!TuningFileName.empty())
                SaveTuningFile(TuningFileName);
        }
        break;
    case 'V':
        if (ctrl)
            WaitForVBlank = !WaitForVBlank;
        break;
    case 112:
        StepTuning(Tuning.PlayerAnimSpeed, -0.001, 0.001);
        break;
    case 113:
        StepTuning(Tuning.PlayerAnimSpeed, 0.001, -1e30);
        break;
    case 114:
        StepTuning(Tuning.PlayerWalkSpeed, -0.1, 0.1);
        break;
    case 115:
        StepTuning(Tuning.PlayerWalkSpeed, 0.1, -1e30);
        break;
    case 116:
        StepTuning(Tuning.JumpForce, -0.1, 0.1);
        break;
    case 117:
        StepTuning(Tuning.JumpForce, 0.1, -1e30);
        break;
    case 118:
        StepTuning(Tuning.Gravity, -0.001, 0.001);
        break;
    case 119:
        StepTuning(Tuning.Gravity, 0.001, -1e30);
        break;
    default:
        break;
    }
    // Alt alone is swallowed, so no menu mode takes the next keys; the device records it.
    if (Key == VkAlt)
        Key = 0;
}

void TForm1::FormKeyUp(int Key) {
    // A modifier let go without a combination was a plain press after all.
    bool& pending = Key == VkControl ? FPendingCtrl : FPendingAlt;
    if ((Key == VkControl || Key == VkAlt) && pending) {
        pending = false;
        InputDevice->KeyPress(Key);
    }
    InputDevice->KeyRelease(Key);
}

void TForm1::FormMouseDown(int Button) {
    if (Button == VkLeftButton || Button == VkRightButton || Button == VkMiddleButton) {
        PassPendingModifiers();
        InputDevice->KeyPress(Button);
    }
}

void TForm1::FormMouseUp(int Button) {
    if (Button == VkLeftButton || Button == VkRightButton || Button == VkMiddleButton)
        InputDevice->KeyRelease(Button);
}

void TForm1::FormCloseQuery(bool& CanClose) {
    if (!Game || Game->CanClose() || LoadingFailed()) {
        CanClose = true;
        return;
    }
    Game->FadeTo(gsExit, 0);
    CanClose = false;
}

void TForm1::Close() {
    if (FClosed)
        return;
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose)
        return;
    FormClose();
    FWindow.CloseWindow();
}

void TForm1::CloseRequest() {
    if (FClosed)
        return;
    if (Running && (!FWindow.IsApplicationActive() || FWindow.IsMinimised())) {
        FormClose();
        FWindow.CloseWindow();
        return;
    }
    Close();
}

void TForm1::FormClose() {
    FClosed = true;
    Running = false;
    ReleaseDirectDraw();
    FWindow.ConfineCursor(false);
}

void TForm1::FormDestroy() {
    if (FDestroyed)
        return;
    FDestroyed = true;
    // The timer thread reaches the music player; it stops before the sound system goes.
    MMTimer1.SetEnabled(false);
    if (FHooks.StopSound)
        FHooks.StopSound();
    BackBuffer.SetSize(0, 0);
}

void TForm1::WMApplyDisplayMode() {
    ApplyDisplayMode();
}

void TForm1::MMTimer1Tick() {
    if (FHooks.UpdateAllMusic)
        FHooks.UpdateAllMusic();
}

void TForm1::MMTimer1Timer(int) {
    if (FHooks.RemoveFinishedMusic)
        FHooks.RemoveFinishedMusic();
}

bool TForm1::ApplyDisplayMode() {
    return SwitchDisplayMode(FWindow.Display(), ClientWidth, ClientHeight, Video.FullScreen);
}

std::vector<std::pair<int, std::string>> TForm1::DebugOverlayLines(int Ticks) const {
    return {
        {20, std::to_string(FramesPerSecond) + " FPS      Ticks " + std::to_string(Ticks)},
        {40, "Alt-Enter toggles fullscreen"},
        {60, "AnimSpeed " + FormatFixed(Tuning.PlayerAnimSpeed, 3) + " WalkSpeed " +
                 FormatFixed(Tuning.PlayerWalkSpeed, 2) + "   Gravity " + FormatFixed(Tuning.Gravity, 4) +
                 "    Jump " + FormatFixed(Tuning.JumpForce, 2)},
        {80, "Data Directory " + Files.DataDirectory},
        {100, "MonitorFrequency " + std::to_string(GetMonitorFrequency())},
        {120, "DebugString: " + MainWindow.DebugString},
    };
}

void TForm1::DrawDebugOverlay(int Ticks) {
    if (!DebugFont)
        return; // the font arrives with the resources
    tXCanvas canvas(&BackBuffer);
    tCurrentCanvasScope scope(canvas);
    for (const auto& [y, text] : DebugOverlayLines(Ticks))
        DebugFont(20, y, text);
}

void TForm1::HandleMessage(const tMessage& message) {
    switch (message.Msg) {
    case WM_STARTLOADING:
        WMStartLoading();
        break;
    case WM_APPLYDISPLAYMODE:
        WMApplyDisplayMode();
        break;
    default:
        break;
    }
}
