/** @file The level checker: a level's start, its entities and its goals tried with the hero's real
 *  moves in the level's real map. */
#pragma once

#include <string>

class tLevel;

struct tLevelCheck {
    bool Ok = true;
    /// What is wrong and where, in a level designer's terms; empty when Ok.
    std::string Reason;
    /// The goals that only a ride on a pelican brings the hero to, and the pelican; empty when none.
    std::string Rides;
    /// Places the hero can come to rest, and points he passed.
    int Rests = 0, Points = 0;
};

/// level has loaded its description (LoadLevel); it is played with and left reset.
tLevelCheck CheckLevel(tLevel& level);
