/** @file The game's cast: every resource it looks up by name, checked once its definitions are read, so
 * that a missing, wrongly declared or empty one stops loading with its name instead of failing in the
 * middle of a level. */
#pragma once

#include "core/GameError.h"

#include <string>
#include <vector>

/// One or more resources of the cast are missing, of the wrong class or empty; the message lists each.
class EGameCastError : public EGameError {
public:
    using EGameError::EGameError;
};

/// One problem per line, each starting with the game's own text for it ("Couldn't find sprite
/// animation resource ...", "Invalid class typecast ..."); empty when the cast is complete.
std::vector<std::string> GameCastProblems();
/// Raises EGameCastError listing every problem of GameCastProblems.
void CheckGameCast();
