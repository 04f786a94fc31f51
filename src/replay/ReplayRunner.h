/** @file Playing one replay on the headless game: its checkpoints and its ending compared, or
 *  rewritten. */
#pragma once

#include "replay/HeadlessGame.h"
#include "replay/Replay.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct tReplayOptions {
    /// Frames written as PNG to ShotFolder/NAME-T.png.
    std::set<std::int64_t> ShotTicks;
    std::string ShotFolder;
    /// Above 0: the checkpoints are replaced by new ones every RecordEvery ticks and written back.
    std::int64_t RecordEvery = 0;
    /// Ticks without drawing the frames (play must come out the same).
    bool NoFrames = false;
};

/// The verdict ("passed", "FAILED: first difference (...)" or what was rewritten) and every level
/// ending met, as "level N won".
struct tReplayRun {
    bool Passed = true;
    std::string Verdict;
    std::vector<std::string> Endings;
};

/// Plays replay (read from name) on game.
tReplayRun PlayReplay(tHeadlessGame& game, tReplay& replay, const std::string& name, const tReplayOptions& o);
