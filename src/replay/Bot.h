/** @file The bot: plays a level of the real game to its win with per-tick input only, planning with
 *  the hero's real moves (the lab's graph) and trying each move first in a copy of the running game. */
#pragma once

#include "replay/Replay.h"

#include <string>

class tHeadlessGame;
class tLevel;

struct tBotResult {
    bool Won = false;
    tReplay Replay;
    /// Why not, in a level designer's terms.
    std::string Why;
    std::int64_t Ticks = 0;
    std::int32_t Score = 0;
    int Moves = 0, Tries = 0;
};

struct tBotOptions {
    std::uint32_t Seed = 1;
    /// Copies of the game trying moves at once.
    int Workers = 2;
    int MoveLimit = 600;
    bool Verbose = false;
    /// How much a fruit's distance from the balloon counts against the hero's own way.
    double FruitWeight = 30;
    /// In a chick round, a move that leaves a following chick behind (its copied jump landed it away
    /// from the chain) is weighed nearly as a chick lost; off, only as a chick to fetch again.
    bool KeepFlock = true;
    /// In a chick round, following chicks standing higher over him than they can drop are weighed as
    /// left out too (a flock stranded on a ledge over his head walks off it after him).
    bool GuardDrops = false;
};

/// Plays level (1-30) from its start as "start level N" does.
tBotResult PlayLevelToWin(tHeadlessGame& game, int level, const tBotOptions& options);

/// Scripted flows around play. Losing: the hero walks into the level's creatures until every life
/// is gone, then a key returns to the title.
tBotResult LoseEveryLife(tHeadlessGame& game, int level, const tBotOptions& options);
/// A won level replayed with all six letters collected beforehand: after the win a key leads into
/// the coin game, played without input until it ends and the map shows.
tBotResult IntoTheCoinGame(tHeadlessGame& game, const tReplay& won);

/// The chicks a level's entity lines place: rescued, lost or still about.
int PlacedChicks(const tLevel& level);
