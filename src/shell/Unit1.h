/** @file TForm1, the main window: start-up, the frame routine, keys, the debug overlay, closing. */
#pragma once

#include "graphics/Bitmap32.h"
#include "graphics/PallixDirectDraw32.h"
#include "shell/GameInterface.h"
#include "shell/MessageQueue.h"
#include "shell/VaskComponents.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

/// Modifier keys held with a key or button event.
enum tShiftFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using tShiftState = unsigned;

/// The window the form lives in, as the form sees it; the platform layer implements it.
class tFormWindow {
public:
    virtual ~tFormWindow() = default;
    virtual bool IsMinimised() = 0;
    /// The application has the input focus.
    virtual bool IsApplicationActive() = 0;
    /// true: keep the cursor inside the client area; false: free it (the whole screen).
    virtual void ConfineCursor(bool toClientArea) = 0;
    /// Ends the application's message loop; the window goes away after it.
    virtual void CloseWindow() = 0;
    /// The display the back buffer is presented to.
    virtual tDisplayBackend* Display() = 0;
    /// The multimedia clock in milliseconds; it wraps at 2^32 like the system's.
    virtual std::uint32_t MultimediaTime() = 0;
    /// The high-resolution counter's current count.
    virtual std::int64_t PerformanceCounter() = 0;
};

/// The subsystems the start-up and the close reach. Each hook that is not set is skipped, so the
/// window runs with whatever subsystems exist.
struct tStartUpHooks {
    std::function<void()> MountPackage;
    /// Decode "Media/UI/Loading.jpg" / "Media/UI/loading-bar-gold.nqn"; false when they are absent.
    std::function<bool(tBitmap32&)> LoadLoadingPicture;
    std::function<bool(tBitmap32&)> LoadLoadingBar;
    /// Loading stage 1: the game object, which reads the settings.
    std::function<std::unique_ptr<tGameInterface>()> CreateGame;
    std::function<void()> StartSound;
    std::function<void()> StartTitleMusic;
    std::function<void()> LoadResourceDefinitions;
    /// Calls its argument with 1..4 as the groups are made.
    std::function<void(const std::function<void(int)>&)> MakeRuntimeResources;
    std::function<void()> LoadInterface;
    /// Calls its argument with the index of each level description read.
    std::function<void(const std::function<void(int)>&)> LoadLevels;
    /// Looks an animation up by name (loading it and what it needs).
    std::function<void(const std::string&)> FindAnimation;
    /// After the animation list: loads whatever else play can use, so that nothing loads on first use.
    std::function<void()> PreloadRest;
    /// Finds "BaseFont" and returns its text drawing (left edge at x, scale 1) into CurrentCanvas.
    std::function<std::function<void(int, int, const std::string&)>()> FindDebugFont;
    std::function<void()> StopSound;
    /// The music player's envelope step (timer thread) and clean-up (main thread).
    std::function<void()> UpdateAllMusic;
    std::function<void()> RemoveFinishedMusic;
    /// One line of the loading log; default: stderr.
    std::function<void(const std::string&)> Log;
};

class TForm1 : public tMessageTarget {
public:
    TForm1(tFormWindow& Window, tMessageQueue& Queue, tStartUpHooks Hooks = {});
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    static constexpr const char* Caption = "Tolvek the monkey";
    static constexpr int ClientWidth = 800;
    static constexpr int ClientHeight = 600;

    tWindowsBitmap32 BackBuffer;
    std::int32_t FrameCount = 0;
    std::int32_t FramesPerSecond = 0;
    std::function<void(int, int, const std::string&)> DebugFont;
    bool Running = false;
    std::int64_t LastTick = 0;
    std::unique_ptr<tGameInterface> Game;
    tBitmap32 LoadingPicture;
    tBitmap32 LoadingBar;
    bool WasMinimised = false;
    /// Ticks run by the last frame (after the cap), for the overlay.
    int LastFrameTicks = 0;
    /// Where Ctrl+S writes the tuning lines ("Globals.txt" beside the executable); empty: nowhere.
    std::string TuningFileName;
    TMMTimer MMTimer1;

    // Start-up.
    void FormCreate();
    void WMStartLoading();
    void ShowProgress(float Percent);
    void ResourceProgress(int Index);
    void LevelProgress(int Index);
    void PreloadAnimations();
    /// Gives the game object directly and marks loading done (tests and the stand-in).
    void FinishLoading();

    /// The frame routine; Done tells the caller whether to wait for the next event.
    void AppIdle(bool& Done);
    void Timer1Timer();
    void FormKeyDown(int& Key, tShiftState Shift);
    void FormKeyUp(int Key);
    /// Button 1 left, 2 right, 4 middle; other codes are ignored.
    void FormMouseDown(int Button);
    void FormMouseUp(int Button);
    void FormCloseQuery(bool& CanClose);
    void FormClose();
    void FormDestroy();
    void WMApplyDisplayMode();
    void MMTimer1Tick();
    void MMTimer1Timer(int Ticks);

    bool ApplyDisplayMode();
    /// A close request: the game's exit sequence first, unless it may close now.
    void Close();
    /// A close request from outside the game (the window's close button, the system): as Close, but
    /// while the application is inactive, when no frame can run the exit fade, the window closes at once.
    void CloseRequest();
    bool Closed() const { return FClosed; }
    /// A loading stage raised: the frame routine never came, so a close proceeds at once.
    bool LoadingFailed() const { return FLoadingStarted && !FLoadingDone; }

    /// The overlay's lines as (y, text), for ticks run in the frame.
    std::vector<std::pair<int, std::string>> DebugOverlayLines(int Ticks) const;
    void DrawDebugOverlay(int Ticks);

    void HandleMessage(const tMessage& message) override;
    void PostMessage(std::uint32_t Msg) { FQueue.Post(this, {Msg, 0, 0}); }

private:
    void Log(const std::string& label);
    /// Ctrl and Alt may start a combination of the window's (Alt+Enter, Ctrl+D, Ctrl+S, Ctrl+V)
    /// whose keys must not act on the screens too: their press waits for the next key or their release.
    bool HoldsBack(int Key) const;
    void PassPendingModifiers();

    tFormWindow& FWindow;
    tMessageQueue& FQueue;
    tStartUpHooks FHooks;
    bool FClosed = false;
    bool FDestroyed = false;
    bool FLoadingStarted = false;
    bool FLoadingDone = false;
    bool FPendingCtrl = false, FPendingAlt = false;
    bool FProgressShown = false;
    std::uint32_t FLastProgressTime = 0;
};

/// The main form, while it exists.
extern TForm1* Form1;
