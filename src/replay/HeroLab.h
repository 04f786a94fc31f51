/** @file The hero alone in a level's real map: his real moves tried from a saved state, and the
 *  graph of where he can come to rest, for the level checker and the bot's planning. */
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

class tLevel;
class tplayer;

/// Input held for a number of ticks: a direction (-1 left, 1 right), a climb (-1 up, 1 down), and
/// the jump key held for JumpHold ticks from the first (0: no jump).
struct tHeroAction {
    int Dir = 0, Vert = 0, JumpHold = 0, Ticks = 0;
    std::string Text() const;
};

/// Everything of the hero that his next moves depend on.
struct tHeroState {
    float X = 0, Y = 0, VX = 0, VY = 0;
    bool OnFloor = false;
    std::int32_t Facing = -1;
    std::uint8_t State = 0;
    bool CameFromVine = false, Safe = true, CanJump = false, RecenterPointer = false;
    std::int32_t AutoWalk = 0, JumpHold = 0, KickTicks = 0, MouseIdle = 0;
    std::string AnimationName;
    float AnimationPosition = 0;
    bool AnimationForward = false;
};

/// A place the hero comes to rest: standing, or holding on to a vine; or riding a pelican (Pelican,
/// its index in the lab's list, with the state he was caught in).
struct tHeroRest {
    float X = 0, Y = 0;
    bool OnVine = false;
    int Pelican = -1;
    tHeroState State;
};

struct tHeroEdge {
    int From = 0, To = 0;
    tHeroAction Action;
    int Ticks = 0; ///< the action and the settling after it
    /// A move onto a pelican (To rides it): the action's tick on which he is caught, and where he
    /// is then. A move off one (From rides it): the pelican's X and heading when he jumps.
    int Pelican = -1, CatchTick = 0, Facing = 0;
    float AtX = 0, AtY = 0;
};

/// A pelican's flight: it flies at Y between Left and Right, starting at X heading right.
struct tHeroPelican {
    float X = 0, Y = 0, Left = 0, Right = 0;
    std::string Where() const;
    /// Ticks of a whole round trip.
    float Period() const;
};

/// Sets the input device's snapshots for tick t of an action, as the device would after the keys.
void SetHeroInput(const tHeroAction& a, int t);

class tHeroLab {
public:
    /// level must be loaded; every entity but the hero is taken out of it, the pelicans' flights
    /// kept in Pelicans.
    explicit tHeroLab(tLevel& level);

    tHeroState Save() const;
    void Restore(const tHeroState& s);
    /// Runs the action from the hero's present state and then lets him settle (no input) until he
    /// rests; false when he does not come to rest within the limit. Every tick's position and
    /// whether he stood goes to Visit.
    bool Run(const tHeroAction& a, tHeroRest& rest, int& ticks,
             const std::function<void(float x, float y, bool onFloor, float vy)>& visit);

    /// Where he can rest from the start state, the moves between, and every point he passed
    /// (x / 2, y / 2 packed; standing points apart). A fall through a pelican's flight boards it
    /// (he may wait for it to come round), and he jumps off from points along its flight; the
    /// pelicans of Skip are left out.
    void Explore(const tHeroState& start, int nodeLimit = 4000, const std::vector<int>& skip = {});

    std::vector<tHeroPelican> Pelicans;
    std::vector<tHeroRest> Nodes;
    std::vector<tHeroEdge> Edges;
    std::unordered_set<std::uint32_t> Passed, Stood, Falling;
    static std::uint32_t Cell(float x, float y);

    tLevel& Level;
    tplayer* Hero = nullptr;
};

/// The moves the lab tries from a rest.
const std::vector<tHeroAction>& StandingActions();
const std::vector<tHeroAction>& VineActions();
/// The jumps off a pelican.
const std::vector<tHeroAction>& RideActions();
/// Whether the hero with his feet at (x, y) is sure to touch a pelican of that flight that comes
/// right to him.
bool TouchesFlight(const tHeroPelican& p, float x, float y);
/// Where a pelican of that flight is (x, heading) after ticks from (x, heading).
void PelicanAfter(const tHeroPelican& p, float& x, int& facing, long ticks);
