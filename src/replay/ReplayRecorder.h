/** @file Recording in the game: each level played written as a replay into the settings folder. */
#pragma once

#include <cstdint>

class tGame;

/// When the environment variable TOLVEK_RECORD_REPLAYS is set (and not "0"), every level played from
/// here on is written to DataDirectory/replays/ as it ends. Otherwise nothing changes.
/// firstSeed, when not 0, is the seed of the first level recorded (the next ones count up from it);
/// otherwise the seeds come from the clock.
void RecordReplaysIfAsked(tGame& game, std::uint32_t firstSeed = 0);
/// Writes the level being recorded, if any, as far as it went; called before the program ends.
void StopRecordingReplays();
