#include "replay/ReplayRecorder.h"

#include "core/RandomU.h"
#include "game/GameU.h"
#include "level/LevelU.h"
#include "replay/HeadlessGame.h"
#include "replay/Replay.h"
#include "shell/GlobalsU.h"
#include "shell/InputU.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>

namespace {

class tReplayRecorder {
public:
    tReplayRecorder(tGame& game, std::uint32_t firstSeed) : FGame(game), FFirstSeed(firstSeed) {}
    ~tReplayRecorder() {
        if (FRecording)
            Finish(FTick - 1, "# the game was left before the level ended");
    }

    void OnTick() {
        const int state = FGame.State();
        if (FRecording) {
            // The flags and values are those after the previous tick.
            const tLevelEnding e = FWatch.Update(*FGame.Level);
            if (e != tLevelEnding::None)
                FEnding = LevelEndingName(e);
            FLastValues = ReplayCheckValues(FGame);
            if (state != gsPlay && state != gsPaused) {
                Finish(FTick - 1, "");
            } else if (FTick > 1 && (FTick - 1) % 200 == 0) {
                FReplay.Checks.push_back({FTick - 1, FLastValues});
            }
        }
        if (!FRecording && state == gsPlay && FPreviousState == gsFall)
            Begin();
        if (FRecording)
            RecordInput();
        FPreviousState = state;
    }

private:
    void Begin() {
        FReplay = tReplay();
        // A seed of its own at the level's first tick, so that the replay can start there.
        FReplay.Seed =
            (FFirstSeed != 0 ? FFirstSeed : TimeOfDaySeed()) + static_cast<std::uint32_t>(FCount++);
        SeedRandom(FReplay.Seed);
        FReplay.LcgSeed = GetLcgSeed();
        FReplay.StartLevel = FGame.LevelIndex + 1;
        FReplay.StartLives = Progress.Lives;
        FReplay.StartScore = Progress.Score;
        FReplay.StartLetters = Progress.LettersCollected.Bits;
        FReplay.Settings = CurrentReplaySettings(FGame.LastCompletedLevel);
        FReplay.Comments.push_back("# recorded by the game");
        FWatch = {};
        FWatch.Update(*FGame.Level);
        FEnding = "none";
        std::memset(FPreviousHeld, 0, sizeof FPreviousHeld);
        FTick = 0;
        FRecording = true;
    }

    void Event(tReplayEventKind kind, int code) {
        const bool button = code == 1 || code == 2 || code == 4;
        if (button)
            kind =
                kind == tReplayEventKind::KeyDown ? tReplayEventKind::ButtonDown : tReplayEventKind::ButtonUp;
        FReplay.Events.push_back({FTick, kind, code, 0, 0});
    }

    // The snapshot tells exactly what the device saw: a press since the last tick, and whether the
    // key is still down.
    void RecordInput() {
        const tInputDevice& d = *InputDevice;
        for (int k = 0; k < InputKeyCount; ++k) {
            const bool was = FPreviousHeld[k] != 0, held = d.Held[k] != 0;
            if (d.Pressed[k]) {
                if (was)
                    Event(tReplayEventKind::KeyUp, k);
                Event(tReplayEventKind::KeyDown, k);
                if (!held)
                    Event(tReplayEventKind::KeyUp, k);
            } else if (was && !held) {
                Event(tReplayEventKind::KeyUp, k);
            } else if (!was && held) {
                Event(tReplayEventKind::KeyDown, k);
            }
            FPreviousHeld[k] = d.Held[k];
        }
        if (FTick == 0 || d.MouseMoved)
            FReplay.Events.push_back({FTick, tReplayEventKind::Mouse, 0, d.MouseX, d.MouseY});
        ++FTick;
    }

    void Finish(std::int64_t endTick, const std::string& note) {
        FRecording = false;
        if (endTick < 0)
            return;
        if (!note.empty())
            FReplay.Comments.push_back(note);
        FReplay.EndTick = endTick;
        FReplay.Ending = FEnding == "none" ? "quit" : FEnding;
        // Left in the middle of the level (the window closed): what the close changed between two
        // ticks is no part of the replay, so the last checkpoint is the last regular one.
        if (FEnding != "none" && (FReplay.Checks.empty() || FReplay.Checks.back().Tick != endTick))
            FReplay.Checks.push_back({endTick, FLastValues});
        const std::filesystem::path folder = std::filesystem::path(Files.DataDirectory) / "replays";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        char stamp[32];
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        char name[64];
        std::snprintf(name, sizeof name, "level%02d-%s.replay", FReplay.StartLevel, stamp);
        try {
            WriteReplayFile((folder / name).string(), FReplay);
        } catch (const std::exception& e) {
            std::cerr << "Tolvek: the replay was not written: " << e.what() << "\n";
        }
    }

    tGame& FGame;
    tReplay FReplay;
    bool FRecording = false;
    std::int64_t FTick = 0;
    int FPreviousState = -1;
    std::uint32_t FFirstSeed = 0;
    int FCount = 0;
    std::uint8_t FPreviousHeld[InputKeyCount] = {};
    tEndingWatch FWatch;
    std::string FEnding = "none";
    std::vector<std::pair<std::string, std::string>> FLastValues;
};

std::unique_ptr<tReplayRecorder> Recorder;

} // namespace

void RecordReplaysIfAsked(tGame& game, std::uint32_t firstSeed) {
    const char* ask = std::getenv("TOLVEK_RECORD_REPLAYS");
    if (ask == nullptr || *ask == 0 || std::strcmp(ask, "0") == 0)
        return;
    Recorder = std::make_unique<tReplayRecorder>(game, firstSeed);
    InputDevice->OnTick = [] { Recorder->OnTick(); };
}

void StopRecordingReplays() {
    InputDevice->OnTick = nullptr;
    Recorder.reset();
}
