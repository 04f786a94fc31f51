/** @file Recording in the game: each level played written as a replay into the settings folder. */
#pragma once

class tGame;

/// When the environment variable TOLVEK_RECORD_REPLAYS is set (and not "0"), every level played from
/// here on is written to DataDirectory/replays/ as it ends. Otherwise nothing changes.
void RecordReplaysIfAsked(tGame& game);
/// Writes the level being recorded, if any, as far as it went; called before the program ends.
void StopRecordingReplays();
