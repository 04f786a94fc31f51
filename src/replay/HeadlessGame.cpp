#include "replay/HeadlessGame.h"

#include "core/RandomU.h"
#include "core/Tick.h"
#include "game/GameStartUp.h"
#include "game/GameU.h"
#include "graphics/NQN.h"
#include "graphics/PallixDirectDraw32.h"
#include "graphics/PallixFonts32.h"
#include "graphics/PallixImages32.h"
#include "graphics/PallixSprites32.h"
#include "level/CreatureU.h"
#include "level/LevelU.h"
#include "level/PickupU.h"
#include "level/PlayerU.h"
#include "levelsets/ImageConstructorU.h"
#include "levelsets/RuntimeCreatedResourcesU.h"
#include "package/PackageFiles.h"
#include "platform/os/System.h"
#include "resources/PallixResources.h"
#include "shell/GlobalsU.h"
#include "shell/InputU.h"
#include "shell/MessageQueue.h"
#include "shell/Settings.h"
#include "shell/Tuning.h"
#include "shell/Unit1.h"
#include "sound/AudioOutput.h"
#include "sound/MusicU.h"
#include "sound/PallixSound.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace {

/// An output that plays nothing and is pulled by the game itself, one tick's worth per tick, so
/// that sounds end in game time on every machine.
class tPulledOutput final : public tAudioOutput {
public:
    explicit tPulledOutput(int rate, tAudioSource& source) : Rate(rate), Source(source) {}
    std::string Name() const override { return "replay"; }
    void Pull(std::int64_t tick) {
        const std::int64_t frames = (tick + 1) * Rate / TicksPerSecond - tick * Rate / TicksPerSecond;
        Scratch.resize(static_cast<std::size_t>(frames) * 2);
        if (frames > 0)
            Source.RenderAudio(Scratch.data(), static_cast<int>(frames));
    }
    int Rate;
    tAudioSource& Source;
    std::vector<std::int16_t> Scratch;
};

tPulledOutput* PulledOutput = nullptr;

class tPulledBackend final : public tAudioBackend {
public:
    std::unique_ptr<tAudioOutput> Open(tAudioOutputKind, int rate, tAudioSource& source) override {
        auto out = std::make_unique<tPulledOutput>(rate, source);
        PulledOutput = out.get();
        return out;
    }
};
tPulledBackend PulledBackend;

class tNoDisplay final : public tDisplayBackend {
public:
    void EnterFullScreen(int, int) override {}
    void EnterWindowed(int, int) override {}
    void Present(const tColor32*, int, int, bool) override {}
    int RefreshRate() override { return 60; }
};

bool UnitsUp = false;
bool ResourcesLoaded = false;
tGame* CreatedGame = nullptr;

void BringUnitsUp(const std::string& packagePath) {
    if (UnitsUp)
        return;
    const std::filesystem::path package = std::filesystem::absolute(packagePath);
    if (!std::filesystem::exists(package))
        throw std::runtime_error("no media package at " + package.string());
    SetExecutableFolder(package.parent_path().string() + "/");
    InitialiseUnits();
    MountPackage(package.string());
    UnitsUp = true;
}

std::string Fixed2(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    return buf;
}

std::string TuningText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

struct tTuningName {
    const char* Name;
    float* Value;
};
const tTuningName TuningNames[] = {
    {"Gravity", &Tuning.Gravity},
    {"JumpForce", &Tuning.JumpForce},
    {"PlayerWalkSpeed", &Tuning.PlayerWalkSpeed},
    {"PlayerAnimSpeed", &Tuning.PlayerAnimSpeed},
    {"FricketAnimSpeed", &Tuning.FricketAnimSpeed},
    {"FricketWalkSpeed", &Tuning.FricketWalkSpeed},
    {"BruteAnimSpeed", &Tuning.BruteAnimSpeed},
    {"PelicanAnimSpeed", &Tuning.PelicanAnimSpeed},
    {"PelicanFlySpeed", &Tuning.PelicanFlySpeed},
};

} // namespace

const char* LevelEndingName(tLevelEnding e) {
    switch (e) {
    case tLevelEnding::Won:
        return "won";
    case tLevelEnding::Lost:
        return "lost";
    case tLevelEnding::Quit:
        return "quit";
    case tLevelEnding::None:
        break;
    }
    return "none";
}

/// The window as the form and the input device see it: always active, 800 x 600, a clock that
/// moves 5 ms per frame, and a cursor that only the replay and the game move.
struct tHeadlessGame::tImpl final : public tFormWindow, public tPointerWindow {
    bool IsMinimised() override { return false; }
    bool IsApplicationActive() override { return true; }
    void ConfineCursor(bool) override {}
    void CloseWindow() override { Closed = true; }
    tDisplayBackend* Display() override { return &NoDisplay; }
    std::uint32_t MultimediaTime() override { return Clock; }
    std::int64_t PerformanceCounter() override { return std::int64_t(1) << 40; }
    tPoint CursorClientPos() override { return Cursor; }
    tPoint ClientSize() override { return {800, 600}; }
    void MoveCursorToClient(tPoint p) override { Cursor = p; }

    tNoDisplay NoDisplay;
    tMessageQueue Queue;
    std::uint32_t Clock = 0;
    tPoint Cursor{400, 300};
    bool Closed = false;
    std::filesystem::path Folder;
};

tHeadlessGame::tHeadlessGame(const std::string& packagePath) : FImpl(std::make_unique<tImpl>()) {
    BringUnitsUp(packagePath);
    FImpl->Folder =
        std::filesystem::temp_directory_path() / ("tolvek-replay-" + std::to_string(CurrentProcessId()));
    std::filesystem::create_directories(FImpl->Folder);
    if (!ResourcesLoaded) {
        SetAudioBackend(&PulledBackend);
        StartSound();
    }
}

tHeadlessGame::~tHeadlessGame() {
    Stop();
    InputDevice->SetWindow(nullptr);
    SetPresentationWindow(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(FImpl->Folder, ec);
}

void tHeadlessGame::Stop() {
    FForm.reset();
    FGame = nullptr;
    FreeAllMusic();
}

void tHeadlessGame::Start(const tReplay& replay) {
    Stop();
    ResetGlobals();
    InputDevice->Reset();
    InputDevice->SetWindow(FImpl.get());
    SetPresentationWindow(&FImpl->NoDisplay);
    FImpl->Clock = 0;
    FImpl->Cursor = {400, 300};
    FImpl->Closed = false;
    Files.DataDirectory = FImpl->Folder.string();
    Files.SettingsFileName = (FImpl->Folder / "TolvekData.cfg").string();

    tSettings settings;
    for (const auto& [key, value] : replay.Settings) {
        std::int32_t n = 0;
        const bool number = ParseInt32(value, n);
        bool known = true;
        if (key == "LastCompletedLevel" && number)
            settings.LastCompletedLevel = n;
        else if (key == "FullScreen" && number)
            settings.FullScreen = n != 0;
        else if (key == "SoundVolume" && number)
            settings.SoundVolume = n;
        else if (key == "LetterPopup" && number)
            settings.ShowLetterHelp = n != 0;
        else {
            known = false;
            for (int i = 0; i < RoundTypeCount; ++i)
                if (key == RoundNames[i] && number) {
                    settings.ShowRoundHelp[i] = n != 0;
                    known = true;
                }
            for (const auto& t : TuningNames)
                if (key == t.Name) {
                    std::ostringstream log;
                    ApplyTuningText(key + "=" + value, log);
                    if (!log.str().empty())
                        throw EReplayFormat("setting " + key + ": " + log.str());
                    known = true;
                }
        }
        if (!known)
            throw EReplayFormat("unknown setting " + key + "=" + value);
    }
    WriteSettingsFile(Files.SettingsFileName, settings);

    tStartUpHooks hooks;
    SetSharedStartUpHooks(hooks);
    hooks.CreateGame = []() -> std::unique_ptr<tGameInterface> {
        auto game = std::make_unique<tGame>();
        game->ReadSettings();
        CreatedGame = game.get();
        return game;
    };
    if (!ResourcesLoaded) {
        // The registry keeps what it loaded for the rest of the run, as in the game.
        hooks.LoadResourceDefinitions = [] { LoadAllResourceDefinitions(); };
        hooks.MakeRuntimeResources = [](const std::function<void(int)>& progress) {
            MakeRuntimeResources(progress);
        };
    }
    hooks.LoadInterface = [] { CreatedGame->LoadInterface(); };
    hooks.LoadLevels = [](const std::function<void(int)>& progress) {
        CreatedGame->LevelSet->OnLevelLoaded = progress;
        CreatedGame->LoadLevels();
    };
    hooks.Log = [](const std::string&) {};
    FForm = std::make_unique<TForm1>(*FImpl, FImpl->Queue, std::move(hooks));
    // The music envelopes belong to the timer thread; here nothing listens to the music.
    FForm->MMTimer1.SetEnabled(false);
    FForm->FormCreate();
    FForm->WMStartLoading();
    FImpl->Queue.Discard(FForm.get());
    ResourcesLoaded = true;
    FGame = CreatedGame;

    SeedRandom(replay.Seed);
    SetLcgSeed(replay.LcgSeed);
    if (replay.StartLevel > 0) {
        // The level starts as from the map: the swing settles, the level loads, the hero falls in,
        // with a frame drawn each tick. None of it counts as the replay's ticks, which begin with the
        // level's first tick of play.
        const int index = replay.StartLevel - 1;
        Progress.Lives = replay.StartLives;
        Progress.Score = Progress.DisplayedScore = replay.StartScore;
        Progress.LettersCollected = tLetterSet{replay.StartLetters};
        FGame->LevelIndex = index;
        FGame->MapProgress = static_cast<float>(index);
        FGame->SwingY = -300.0f;
        FGame->LoadPicture("Media/UI/Map.jpg");
        FGame->SetState(gsMap);
        for (int t = 0; t < 2000 && FGame->State() != gsPlay; ++t) {
            FImpl->Clock += TickMs;
            bool done = true;
            FForm->AppIdle(done);
        }
        if (FGame->State() != gsPlay)
            throw std::runtime_error("level " + std::to_string(replay.StartLevel) +
                                     " never started from the map");
        SeedRandom(replay.Seed);
        SetLcgSeed(replay.LcgSeed);
    }
    FTicks = 0;
    FNewEnding = tLevelEnding::None;
    FWatch = {};
}

void tHeadlessGame::Apply(const tReplayEvent& e) {
    tShiftState shift = 0;
    if (InputDevice->KeyDown[16])
        shift |= ssShift;
    if (InputDevice->KeyDown[17])
        shift |= ssCtrl;
    if (InputDevice->KeyDown[18])
        shift |= ssAlt;
    int code = e.Code;
    switch (e.Kind) {
    case tReplayEventKind::KeyDown:
        FForm->FormKeyDown(code, shift);
        break;
    case tReplayEventKind::KeyUp:
        FForm->FormKeyUp(code);
        break;
    case tReplayEventKind::ButtonDown:
        FForm->FormMouseDown(code);
        break;
    case tReplayEventKind::ButtonUp:
        FForm->FormMouseUp(code);
        break;
    case tReplayEventKind::Mouse:
        FImpl->Cursor = {e.X, e.Y};
        break;
    }
}

void tHeadlessGame::Tick(bool withFrame) {
    FImpl->Clock += TickMs;
    if (withFrame) {
        bool done = true;
        FForm->AppIdle(done);
    } else {
        FGame->Update(0);
    }
    if (PulledOutput)
        PulledOutput->Pull(FTicks);
    // The music's fades step every 16 ms of game time, as the timer would step them.
    if ((FTicks + 1) * TickMs / 16 != FTicks * TickMs / 16) {
        UpdateAllMusic();
        RemoveFinishedMusic();
    }
    ++FTicks;

    FNewEnding = FWatch.Update(*FGame->Level);
    if (FNewEnding != tLevelEnding::None)
        FEndedLevel = FGame->LevelIndex + 1;
}

tLevelEnding tEndingWatch::Update(const tLevel& level) {
    tLevelEnding e = tLevelEnding::None;
    const bool completed = level.Completed, quit = level.QuitRequested, over = level.IsOver() && !quit;
    if (completed && !FCompleted)
        e = tLevelEnding::Won;
    else if (quit && !FQuit)
        e = tLevelEnding::Quit;
    else if (over && !FOver)
        e = tLevelEnding::Lost;
    FCompleted = completed;
    FQuit = quit;
    FOver = over;
    return e;
}

std::vector<std::pair<std::string, std::string>> tHeadlessGame::CheckValues() const {
    return ReplayCheckValues(*FGame);
}

std::vector<std::pair<std::string, std::string>> ReplayCheckValues(const tGame& game) {
    std::vector<std::pair<std::string, std::string>> v;
    const int state = game.State();
    v.emplace_back("state", std::to_string(state));
    v.emplace_back("level", std::to_string(game.LevelIndex + 1));
    v.emplace_back("score", std::to_string(Progress.Score));
    v.emplace_back("lives", std::to_string(Progress.Lives));
    v.emplace_back("letters", std::to_string(Progress.LettersCollected.Bits));
    const tplayer* hero = game.Level ? game.Level->Player : nullptr;
    const bool inLevel = state == gsPlay || (state == gsPaused && game.PausedState == gsPlay);
    v.emplace_back("x", hero && inLevel ? Fixed2(hero->X) : "-");
    v.emplace_back("y", hero && inLevel ? Fixed2(hero->Y) : "-");
    return v;
}

const tBitmap32& tHeadlessGame::Frame() const {
    return FForm->BackBuffer;
}

void tHeadlessGame::WritePng(const std::string& path) const {
    const tBitmap32& bmp = Frame();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(bmp.Width());
    image.height = static_cast<png_uint_32>(bmp.Height());
    image.format = PNG_FORMAT_BGRA;
    // The back buffer's alpha is whatever was drawn last; the screen shows it opaque.
    std::vector<tColor32> opaque(bmp.Bits(), bmp.Bits() + std::size_t(bmp.Width()) * bmp.Height());
    for (auto& p : opaque)
        p |= 0xFF000000u;
    if (!png_image_write_to_file(&image, path.c_str(), 0, opaque.data(), 0, nullptr))
        throw std::runtime_error("cannot write " + path + ": " + image.message);
}

std::vector<std::pair<std::string, std::string>> CurrentReplaySettings(int LastCompletedLevel) {
    std::vector<std::pair<std::string, std::string>> s;
    s.emplace_back("LastCompletedLevel", std::to_string(LastCompletedLevel));
    for (int i = 0; i < RoundTypeCount; ++i)
        s.emplace_back(RoundNames[i], Help.ShowRoundHelp[i] ? "1" : "0");
    s.emplace_back("LetterPopup", Help.ShowLetterHelp ? "1" : "0");
    for (const auto& t : TuningNames)
        s.emplace_back(t.Name, TuningText(*t.Value));
    return s;
}
