/** @file The whole game without a window or a sound device: the real package, the main window's
 *  loading stages and frame routine, driven one tick per frame by a clock of its own. */
#pragma once

#include "graphics/Bitmap32.h"
#include "replay/Replay.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class tGame;
class TForm1;

/// How a level ended, as the game's flags show it.
enum class tLevelEnding { None, Won, Lost, Quit };
const char* LevelEndingName(tLevelEnding e);

class tLevel;

/// Watches a level's flags from tick to tick and reports the tick on which it was won, lost or quit.
class tEndingWatch {
public:
    /// The ending the level's flags show first now, or None; a level started again clears them.
    tLevelEnding Update(const tLevel& level);

private:
    bool FCompleted = false, FQuit = false, FOver = false;
};

/// The checkpoint values of the game now: state, level, score, lives, letters, hero x and y.
std::vector<std::pair<std::string, std::string>> ReplayCheckValues(const tGame& game);

class tHeadlessGame {
public:
    /// Brings the units up and mounts packagePath (once per process). The settings and the
    /// replay's own files go into a private folder.
    explicit tHeadlessGame(const std::string& packagePath);
    ~tHeadlessGame();
    tHeadlessGame(const tHeadlessGame&) = delete;
    tHeadlessGame& operator=(const tHeadlessGame&) = delete;

    /// A fresh game as the program starts it, then set up as the replay's first lines say.
    void Start(const tReplay& replay);
    /// The replay's events of one tick, through the window's key and mouse handlers.
    void Apply(const tReplayEvent& e);
    /// One frame of one tick. withFrame false skips the drawing (planning only: the picture never
    /// feeds back into play).
    void Tick(bool withFrame = true);
    std::int64_t Ticks() const { return FTicks; }

    /// The checkpoint values now: state, level, score, lives, letters, x, y.
    std::vector<std::pair<std::string, std::string>> CheckValues() const;
    /// A level ending that came with the last tick, with the level's number (1-based).
    tLevelEnding NewEnding() const { return FNewEnding; }
    int EndedLevel() const { return FEndedLevel; }

    tGame& Game() const { return *FGame; }
    const tBitmap32& Frame() const;
    void WritePng(const std::string& path) const;

    struct tImpl;

private:
    void Stop();
    std::unique_ptr<tImpl> FImpl;
    std::unique_ptr<TForm1> FForm;
    tGame* FGame = nullptr;
    std::int64_t FTicks = 0;
    tLevelEnding FNewEnding = tLevelEnding::None;
    int FEndedLevel = 0;
    tEndingWatch FWatch;
};

/// Settings KEY=VALUE pairs for the settings and tuning now in force, as a replay records them.
std::vector<std::pair<std::string, std::string>> CurrentReplaySettings(int LastCompletedLevel);
