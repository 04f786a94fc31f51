#include "replay/Bot.h"

#include "core/KeyCodes.h"
#include "core/Text.h"
#include "game/GameU.h"
#include "level/CreatureU.h"
#include "level/LevelU.h"
#include "level/PickupU.h"
#include "level/PlayerU.h"
#include "levelsets/ImageConstructorU.h"
#include "platform/os/System.h"
#include "replay/HeadlessGame.h"
#include "replay/HeroLab.h"
#include "shell/GlobalsU.h"
#include "sound/MusicU.h"
#include "ui/PopupU.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <limits>
#include <queue>

namespace {

constexpr double Infinite = 1e18;
/// The deepest drop off an edge a chick lands from unhurt (its fall under half gravity).
constexpr float WalkOffDrop = 95;

std::string At(float x, float y) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "(%.0f, %.0f)", static_cast<double>(x), static_cast<double>(y));
    return buf;
}

/// What a try of a move left behind, passed back from the copy that made it.
struct tOutcome {
    bool Valid = false;
    bool Died = false, Ended = false, Won = false, Rested = false;
    /// Chicks splatted, drowned or killed by the move (in a chick round), counted once the flock
    /// behind him has copied its jumps.
    int ChicksLost = 0;
    float X = 0, Y = 0;
    double Value = Infinite;
    int Ticks = 0;
};

/// The hero's graph with distances to a goal.
struct tPlanner {
    std::vector<tHeroRest> Nodes;
    std::vector<tHeroEdge> Edges;
    std::vector<std::vector<int>> Into; // edges by their target
    std::vector<tHeroPelican> Pelicans;

    /// The node nearest (x, y), a floor under him counted first; rides on pelicans are no place.
    int Nearest(float x, float y) const {
        int best = -1;
        double bd = Infinite;
        for (std::size_t i = 0; i < Nodes.size(); ++i) {
            if (Nodes[i].Pelican >= 0)
                continue;
            const double dy = Nodes[i].Y - y, dx = Nodes[i].X - x;
            const double d = std::hypot(dx, dy * (dy < 0 ? 1.5 : 1.0));
            if (d < bd) {
                bd = d;
                best = static_cast<int>(i);
            }
        }
        return best;
    }
    /// Ticks of moves from every node to the nodes within radius of (x, y) (Euclidean beyond it).
    std::vector<double> DistancesTo(float x, float y, float radius) const {
        std::vector<double> d(Nodes.size(), Infinite);
        using tItem = std::pair<double, int>;
        std::priority_queue<tItem, std::vector<tItem>, std::greater<>> q;
        const int nearest = Nearest(x, y);
        for (std::size_t i = 0; i < Nodes.size(); ++i) {
            const double e = std::hypot(Nodes[i].X - x, Nodes[i].Y - y);
            if (Nodes[i].Pelican < 0 && (e <= radius || static_cast<int>(i) == nearest)) {
                d[i] = e * 2;
                q.push({d[i], static_cast<int>(i)});
            }
        }
        while (!q.empty()) {
            auto [du, u] = q.top();
            q.pop();
            if (du > d[static_cast<std::size_t>(u)])
                continue;
            for (int ei : Into[static_cast<std::size_t>(u)]) {
                const tHeroEdge& e = Edges[static_cast<std::size_t>(ei)];
                const double nd = du + e.Ticks + 20;
                if (nd < d[static_cast<std::size_t>(e.From)]) {
                    d[static_cast<std::size_t>(e.From)] = nd;
                    q.push({nd, e.From});
                }
            }
        }
        return d;
    }
    /// A position's distance: its node's, plus the way to that node.
    double From(const std::vector<double>& d, float x, float y) const {
        const int n = Nearest(x, y);
        if (n < 0)
            return Infinite;
        return d[static_cast<std::size_t>(n)] + 2 * std::hypot(Nodes[static_cast<std::size_t>(n)].X - x,
                                                               Nodes[static_cast<std::size_t>(n)].Y - y);
    }
};

/// The goal of the moment: where the hero should go, and how far the round is from its end.
struct tGoal {
    std::string What;
    float X = 0, Y = 0, Radius = 12;
    double Progress = 0; ///< lower is nearer the end of the round
    float FromX = 0, FromY = 0;
    bool HasPush = false; ///< a fruit to push to (FromX, FromY)
    float PushX = 0, PushY = 0;
};

/// A ride on a pelican: wait until it comes round, jump so that it catches him on his way down (the
/// lab's move Board, caught on its tick CatchTick at CatchX), ride until it is at ReleaseX flying
/// the Facing way, and jump off with Release.
struct tRidePlan {
    tHeroPelican Flight;
    tHeroAction Board, Release;
    int CatchTick = 0, Facing = 1;
    float CatchX = 0, ReleaseX = 0;
    std::string Text() const {
        return "ride the pelican at " + At(Flight.X, Flight.Y) + " (" + Board.Text() + ", off at " +
               At(ReleaseX, Flight.Y) + " by " + Release.Text() + ")";
    }
};

class tBot {
public:
    tBot(tHeadlessGame& game, int level, const tBotOptions& o) : Game(game), LevelNumber(level), O(o) {}

    tBotResult Play();

private:
    tLevel& Level() const { return *Game.Game().Level; }
    tplayer* Hero() const { return Level().Player; }

    tGoal CurrentGoal() const;
    double Value(const tGoal& g, const std::vector<double>& d) const;
    /// The inputs of an action from tick t0, as events.
    std::vector<tReplayEvent> Inputs(const tHeroAction& a, std::int64_t t0) const;
    /// Runs events then no input until the hero rests (or settle ticks); here, for real. A try
    /// (record false) in a chick round goes on without input until the flock has copied his jumps.
    tOutcome Perform(const tHeroAction& a, const tGoal& g, const std::vector<double>& d, bool record);
    /// Each action tried in a copy of the game (several at once); their outcomes.
    std::vector<tOutcome> TryAll(const std::vector<std::vector<tHeroAction>>& actions, const tGoal& g,
                                 const std::vector<double>& d);
    /// Each of count tries (try_(i) run in a copy of the game, several at once); their outcomes.
    std::vector<tOutcome> TryEach(std::size_t count, const std::function<tOutcome(std::size_t)>& try_);
    /// The ride, here, for real: waiting, boarding, riding and the jump off.
    tOutcome Ride(const tRidePlan& r, const tGoal& g, const std::vector<double>& d, bool record);
    /// The rides worth trying from where the hero stands, best first.
    std::vector<tRidePlan> RidesFromHere(const std::vector<double>& d) const;
    tPelican* LivePelican(const tHeroPelican& flight) const;
    void Apply(const tReplayEvent& e, bool record);
    void TickOnce(bool record);
    bool Rested() const;
    /// Chicks placed by the layout and neither rescued nor about any more.
    int ChicksLostSoFar() const;
    /// No input until every following chick has copied the hero's jumps and has caught up with him.
    void SettleFlock();
    /// The chicks following the hero now.
    int Followers() const;
    /// Following chicks standing higher over him than a walk off an edge lets them drop: they may
    /// come after him off the edge and splat (with the GuardDrops option only; on terraces they
    /// come down step by step).
    int Stranded() const;
    void BuildPlanner();

    tHeadlessGame& Game;
    int LevelNumber;
    tBotOptions O;
    tReplay R;
    tPlanner P;
    int Tries = 0;
};

void tBot::Apply(const tReplayEvent& e, bool record) {
    Game.Apply(e);
    if (record)
        R.Events.push_back(e);
}

void tBot::TickOnce(bool) {
    // Planning draws no pictures; the replay runner plays the result with them.
    Game.Tick(false);
}

bool tBot::Rested() const {
    const tplayer* h = Hero();
    if (!h)
        return false;
    if (h->State == psClimb)
        return true;
    return h->OnFloor && std::fabs(h->VX) < 0.02f && (h->State == psStop || h->State == psWalk);
}

std::vector<tReplayEvent> tBot::Inputs(const tHeroAction& a, std::int64_t t0) const {
    std::vector<tReplayEvent> ev;
    const auto add = [&](std::int64_t t, bool down, int code) {
        ev.push_back({t, down ? tReplayEventKind::KeyDown : tReplayEventKind::KeyUp, code, 0, 0});
    };
    if (a.Dir != 0) {
        add(t0, true, a.Dir < 0 ? VkLeft : VkRight);
        add(t0 + a.Ticks, false, a.Dir < 0 ? VkLeft : VkRight);
    }
    if (a.Vert != 0) {
        add(t0, true, a.Vert < 0 ? VkUp : VkDown);
        add(t0 + a.Ticks, false, a.Vert < 0 ? VkUp : VkDown);
    }
    if (a.JumpHold > 0) {
        add(t0, true, VkSpace);
        add(t0 + a.JumpHold, false, VkSpace);
    }
    std::stable_sort(ev.begin(), ev.end(), [](const auto& x, const auto& y) { return x.Tick < y.Tick; });
    return ev;
}

int tBot::ChicksLostSoFar() const {
    const tLevel& l = Level();
    if (l.LevelType != ltChickRescue)
        return 0;
    int about = 0;
    for (const auto& e : l.Entities)
        if (auto* c = dynamic_cast<tChick*>(e.get()); c && !c->Dead)
            ++about;
    return std::max(0, PlacedChicks(l) - about - l.ChicksRescued);
}

int tBot::Followers() const {
    int n = 0;
    for (const auto& e : Level().Entities)
        if (auto* c = dynamic_cast<tChick*>(e.get()); c && !c->Dead && c->Following)
            ++n;
    return n;
}

int tBot::Stranded() const {
    const tplayer* h = Hero();
    if (!O.GuardDrops || !h->OnFloor || h->State == psClimb)
        return 0;
    int n = 0;
    for (const auto& e : Level().Entities)
        if (auto* c = dynamic_cast<tChick*>(e.get());
            c && !c->Dead && c->Following && c->OnFloor && h->Y - c->Y > WalkOffDrop)
            ++n;
    return n;
}

void tBot::SettleFlock() {
    int calm = 0;
    for (int t = 0; t < 600 && calm < 5; ++t) {
        bool busy = false;
        for (const auto& e : Level().Entities)
            if (auto* c = dynamic_cast<tChick*>(e.get());
                c && !c->Dead &&
                (!c->OnFloor || c->AwaitingLanding ||
                 (c->Following && (c->FollowMode != tChick::cfFollowing || !c->Standing))))
                busy = true;
        calm = busy ? 0 : calm + 1;
        TickOnce(false);
        if (Hero()->State == psDead || Hero()->IsEnded())
            break;
    }
}

tGoal tBot::CurrentGoal() const {
    tGoal g;
    const tLevel& l = Level();
    const tplayer* h = Hero();
    const float bx = l.StartX, by = l.StartY;
    auto nearest = [&](auto pick, const char* what) {
        float best = 1e9f;
        bool found = false;
        for (const auto& e : l.Entities) {
            if (e->Dead || !pick(e.get()))
                continue;
            const float d = std::hypot(e->X - h->X, e->Y - h->Y);
            if (d < best) {
                best = d;
                g.X = e->X;
                g.Y = e->Y;
                g.What = std::string(what) + " at " + At(e->X, e->Y);
                found = true;
            }
        }
        return found;
    };
    int count = 0;
    switch (l.LevelType) {
    case ltBananaRound: {
        for (const auto& e : l.Entities)
            if (!e->Dead && dynamic_cast<tFruit*>(e.get()))
                ++count;
        g.Progress = l.FruitNeeded * 100000.0 - std::min(count, l.FruitNeeded) * 40000.0;
        if (l.FruitNeeded <= 0) {
            g.X = bx;
            g.Y = by;
            g.Radius = 6;
            g.What = "the balloon at " + At(bx, by);
        } else if (count > 0) {
            // The fruit nearest the balloon, pushed from its far side.
            float best = 1e9f;
            for (const auto& e : l.Entities) {
                if (e->Dead || !dynamic_cast<tFruit*>(e.get()))
                    continue;
                const float d = std::hypot(e->X - bx, e->Y - by);
                if (d < best) {
                    best = d;
                    g.HasPush = true;
                    g.PushX = e->X;
                    g.PushY = e->Y;
                }
            }
            // On the balloon's floor it goes straight there; on a ledge above, off the nearer end.
            float side = g.PushX > bx ? 1.0f : -1.0f;
            if (g.PushY + 40 < by) {
                const float under = g.PushY + 30;
                float left = g.PushX, right = g.PushX;
                while (left > 0 && l.IsSolid(left, under))
                    left -= 2;
                while (right < 800 && l.IsSolid(right, under))
                    right += 2;
                if (right < 800 && (left <= 0 || right - g.PushX < g.PushX - left))
                    side = -1.0f; // pushed from the left, off the right end
                else if (left > 0)
                    side = 1.0f;
            }
            g.X = g.PushX + side * 30;
            g.Y = g.PushY;
            g.Radius = 20;
            g.FromX = bx;
            g.FromY = by;
            g.What = "pushing the fruit at " + At(g.PushX, g.PushY) + " to the balloon at " + At(bx, by);
        } else if (nearest([](tLevelEntity* e) { return dynamic_cast<tBox*>(e) != nullptr; }, "a crate")) {
            g.Y -= 30;
            g.Radius = 30;
            g.What = "landing on " + g.What;
        } else {
            g.X = bx;
            g.Y = by;
            g.What = "waiting for the Brute's crates";
        }
        break;
    }
    case ltBonusRound:
        for (const auto& e : l.Entities)
            if (!e->Dead && dynamic_cast<tPineApple*>(e.get()))
                ++count;
        g.Progress = count * 100000.0;
        nearest([](tLevelEntity* e) { return dynamic_cast<tPineApple*>(e) != nullptr; }, "the pineapple");
        g.Radius = 40;
        break;
    case ltEggRescue:
        nearest([](tLevelEntity* e) { return dynamic_cast<tEgg*>(e) != nullptr; }, "the egg");
        g.Radius = 10;
        break;
    case ltChickRescue: {
        int free = 0;
        for (const auto& e : l.Entities)
            if (auto* c = dynamic_cast<tChick*>(e.get()); c && !c->Dead) {
                ++count;
                if (!c->Following)
                    ++free;
            }
        // A chick that splats is lost for good: never count it as one less to bring home.
        const int splatted = std::max(0, PlacedChicks(l) - count - l.ChicksRescued);
        g.Progress = count * 60000.0 + free * 60000.0 - l.ChicksRescued * 1000.0 + splatted * 180000.0;
        if (free > 0) {
            nearest(
                [](tLevelEntity* e) {
                    auto* c = dynamic_cast<tChick*>(e);
                    return c && !c->Following;
                },
                "the chick");
            g.Radius = 10;
        } else {
            g.X = bx;
            g.Y = by;
            g.Radius = 10;
            g.What = "leading the chicks to the balloon at " + At(bx, by);
        }
        break;
    }
    case ltBossRound:
        g.Progress = Round.BossHealth * 1000.0;
        if (!nearest(
                [](tLevelEntity* e) {
                    auto* t = dynamic_cast<tTomato*>(e);
                    return t && t->Active;
                },
                "the tomato")) {
            g.X = h->X;
            g.Y = h->Y;
            g.What = "waiting for a tomato";
        }
        g.Radius = 12;
        break;
    default:
        break;
    }
    // A frog or ninja walking about the goal is stomped first: stunned, it lets him pass.
    if (g.What.rfind("waiting", 0) != 0) {
        float best = 150;
        for (const auto& e : l.Entities) {
            auto* f = dynamic_cast<tFricket*>(e.get());
            if (!f || f->Dead || f->Stunned || !f->Harmful || dynamic_cast<tArcher*>(f))
                continue;
            const float d = std::fabs(f->X - g.X);
            if (d < best && std::fabs(f->Y - g.Y) < 40 && std::fabs(f->Y - h->Y) < 120) {
                best = d;
                g.X = f->X;
                g.Y = f->Y - 20;
                g.Radius = 20;
                g.HasPush = false;
                g.What = "stomping the " + f->ClassName().substr(1) + " at " + At(f->X, f->Y);
            }
        }
    }
    return g;
}

double tBot::Value(const tGoal& g, const std::vector<double>& d) const {
    const tplayer* h = Hero();
    // Points come from stomps, crates and deliveries: all of them help the round along.
    double v = g.Progress + P.From(d, h->X, h->Y) - Progress.Score * 20.0;
    if (g.HasPush) {
        // The fruit's own way to the balloon counts most.
        const tLevel& l = Level();
        float best = 1e9f;
        for (const auto& e : l.Entities)
            if (!e->Dead && dynamic_cast<tFruit*>(e.get()))
                best = std::min(best, std::hypot(e->X - g.FromX, (e->Y - g.FromY) * 0.5f));
        if (best < 1e9f)
            v += O.FruitWeight * best;
    }
    return v;
}

tOutcome tBot::Perform(const tHeroAction& a, const tGoal& g, const std::vector<double>& d, bool record) {
    tOutcome o;
    const std::int64_t t0 = Game.Ticks();
    const auto events = Inputs(a, t0);
    const std::int32_t lives = Progress.Lives;
    const bool chickRound = Level().LevelType == ltChickRescue;
    const int lostBefore = ChicksLostSoFar(), followersBefore = chickRound ? Followers() : 0,
              rescuedBefore = Level().ChicksRescued;
    // His falls: from the floor he last stood on, and whether he jumped or walked off it.
    float floorY = Hero()->Y;
    bool onFloor = Hero()->OnFloor && Hero()->State != psClimb, jumped = false;
    int walkedOffLost = 0;
    std::size_t e = 0;
    int still = 0;
    for (int t = 0; t < a.Ticks + 700; ++t) {
        for (; e < events.size() && events[e].Tick == Game.Ticks(); ++e)
            Apply(events[e], record);
        TickOnce(record);
        const tplayer* h = Hero();
        if (chickRound && h) {
            const bool nowOnFloor = h->OnFloor && h->State != psClimb;
            if (onFloor && !nowOnFloor) {
                jumped = h->State == psJump || h->VY < 0;
            } else if (!onFloor && nowOnFloor) {
                // The flock walks off the same edge after him, well after he has landed: a drop
                // deeper than they survive costs every chick behind him.
                if (!jumped && h->Y - floorY > WalkOffDrop)
                    walkedOffLost = std::max(walkedOffLost, Followers());
            }
            if (nowOnFloor)
                floorY = h->Y;
            else if (h->State == psClimb)
                jumped = true; // off a vine he lands where no chick follows the same way
            onFloor = nowOnFloor;
        }
        if (Progress.Lives < lives || (h && h->State == psDead)) {
            o.Died = true;
            break;
        }
        if (h && h->IsEnded()) {
            o.Ended = true;
            break;
        }
        if (Game.NewEnding() == tLevelEnding::Won) {
            o.Won = true;
            break;
        }
        if (e >= events.size() && t + 1 >= a.Ticks) {
            still = Rested() ? still + 1 : 0;
            if (still >= 3) {
                o.Rested = true;
                break;
            }
        }
    }
    // Keys still down are let go, so the next move starts from nothing held.
    for (; e < events.size(); ++e)
        Apply({Game.Ticks(), events[e].Kind, events[e].Code, 0, 0}, record);
    const tplayer* h = Hero();
    o.X = h->X;
    o.Y = h->Y;
    o.Ticks = static_cast<int>(Game.Ticks() - t0);
    o.Value = o.Died ? Infinite / 10 : o.Ended ? -Infinite / 10 : Value(g, d) + o.Ticks * 0.05;
    if (chickRound) {
        // The chicks behind copy a jump when they come to where he took off, often after he has
        // landed: a try waits for them before it counts what the move cost.
        if (!record && !o.Died && !o.Ended && !o.Won)
            SettleFlock();
        o.ChicksLost = std::max(ChicksLostSoFar() - lostBefore, walkedOffLost);
        // A chick that falls out of the chain is left wherever its copied jump took it, often on a
        // ledge it wanders off to its death.
        const int freed =
            std::max(0, followersBefore - Followers() - (Level().ChicksRescued - rescuedBefore) -
                            (ChicksLostSoFar() - lostBefore));
        // A chick round ends when no chick is left, rescued or lost; one ended with none brought
        // home is no better than a death.
        if (o.Ended && Level().ChicksRescued == 0)
            o.Value = Infinite / 10;
        // A chick lost is lost for good: any move that keeps them all is better, the end of the
        // round included, and while a life is to spare even a death, after which the level starts
        // again with every chick.
        else if (o.ChicksLost > 0 && !o.Died)
            o.Value = (Progress.Lives > 1 ? Infinite / 5 : Infinite / 100) * o.ChicksLost +
                      std::clamp(o.Value, 0.0, Infinite / 1000);
        else if ((freed > 0 && O.KeepFlock) || Stranded() > 0) {
            if (!o.Died && !o.Ended)
                o.Value = Infinite / 1000 * ((O.KeepFlock ? freed : 0) + Stranded()) +
                          std::clamp(o.Value, 0.0, Infinite / 1e5);
        }
    }
    o.Valid = true;
    return o;
}

std::vector<tOutcome> tBot::TryAll(const std::vector<std::vector<tHeroAction>>& actions, const tGoal& g,
                                   const std::vector<double>& d) {
    return TryEach(actions.size(), [&](std::size_t i) {
        tOutcome o;
        // A move and what may follow it; the best the sequence reaches counts.
        for (const auto& a : actions[i]) {
            const tOutcome step = Perform(a, g, d, false);
            if (!o.Valid || step.Value < o.Value)
                o = step;
            // A chick lost on the way is lost to the whole sequence.
            if (step.Died || step.Ended || step.Won || step.ChicksLost > 0)
                break;
        }
        return o;
    });
}

std::vector<tOutcome> tBot::TryEach(std::size_t count, const std::function<tOutcome(std::size_t)>& try_) {
    std::vector<tOutcome> out(count);
    // No music worker may be half way through a piece when the game is copied: the copy would wait
    // for it for ever. Music plays no part in play.
    FreeAllMusic();
    std::cout.flush();
    std::cerr.flush();
    std::size_t next = 0;
    struct tChild {
        tForkedChild Process;
        std::size_t Index;
    };
    std::vector<tChild> running;
    while (next < count || !running.empty()) {
        while (next < count && static_cast<int>(running.size()) < O.Workers) {
            const std::size_t i = next;
            auto work = [&, i](const tForkedChild::tSend& send) {
                tOutcome o;
                try {
                    o = try_(i);
                } catch (...) {
                    o = tOutcome();
                }
                return send(&o, sizeof o);
            };
            running.push_back({tForkedChild(work, 20, "a try"), next});
            ++next;
            ++Tries;
        }
        // The oldest first: they finish in roughly the order they started.
        tChild c = std::move(running.front());
        running.erase(running.begin());
        tOutcome o;
        const bool got = c.Process.Receive(&o, sizeof o);
        c.Process.Wait();
        if (got)
            out[c.Index] = o;
    }
    return out;
}

tPelican* tBot::LivePelican(const tHeroPelican& flight) const {
    for (const auto& e : Level().Entities)
        if (auto* p = dynamic_cast<tPelican*>(e.get());
            p && !p->Dead && p->Y == flight.Y && p->Left == flight.Left && p->Right == flight.Right)
            return p;
    return nullptr;
}

std::vector<tRidePlan> tBot::RidesFromHere(const std::vector<double>& d) const {
    std::vector<tRidePlan> rides;
    const tplayer* h = Hero();
    if (P.Pelicans.empty() || h->State == psClimb)
        return rides;
    const int here = P.Nearest(h->X, h->Y);
    if (here < 0)
        return rides;
    // Per pelican, the boarding that leads nearest the goal from a rest about where he stands (its
    // catch moved by as much as he stands beside it), with the three best ways off it.
    for (std::size_t p = 0; p < P.Pelicans.size(); ++p) {
        const tHeroEdge* board = nullptr;
        double best = Infinite;
        for (const tHeroEdge& e : P.Edges) {
            const tHeroRest& from = P.Nodes[static_cast<std::size_t>(e.From)];
            if (e.Pelican == static_cast<int>(p) && from.Pelican < 0 && !from.OnVine &&
                std::fabs(from.X - h->X) <= 12 && std::fabs(from.Y - h->Y) <= 3 &&
                P.Nodes[static_cast<std::size_t>(e.To)].Pelican >= 0 &&
                d[static_cast<std::size_t>(e.To)] < best) {
                best = d[static_cast<std::size_t>(e.To)];
                board = &e;
            }
        }
        if (!board || best >= d[static_cast<std::size_t>(here)])
            continue;
        std::vector<const tHeroEdge*> offs;
        for (const tHeroEdge& e : P.Edges)
            if (e.From == board->To)
                offs.push_back(&e);
        std::sort(offs.begin(), offs.end(), [&](const tHeroEdge* x, const tHeroEdge* y) {
            return d[static_cast<std::size_t>(x->To)] + x->Ticks <
                   d[static_cast<std::size_t>(y->To)] + y->Ticks;
        });
        for (std::size_t k = 0; k < std::min<std::size_t>(3, offs.size()); ++k) {
            tRidePlan r;
            r.Flight = P.Pelicans[p];
            r.Board = board->Action;
            r.CatchTick = board->CatchTick;
            r.CatchX = board->AtX + (h->X - P.Nodes[static_cast<std::size_t>(board->From)].X);
            r.Release = offs[k]->Action;
            r.ReleaseX = offs[k]->AtX;
            r.Facing = offs[k]->Facing;
            rides.push_back(r);
        }
    }
    return rides;
}

tOutcome tBot::Ride(const tRidePlan& r, const tGoal& g, const std::vector<double>& d, bool record) {
    tOutcome o;
    const std::int64_t t0 = Game.Ticks();
    const std::int32_t lives = Progress.Lives;
    tPelican* pelican = LivePelican(r.Flight);
    if (!pelican)
        return o;
    const auto died = [&] { return Progress.Lives < lives || Hero()->State == psDead; };
    const auto give = [&](tOutcome out) {
        out.Ticks = static_cast<int>(Game.Ticks() - t0);
        return out;
    };
    // Waiting: the jump starts when the pelican will be under his way down as he comes there.
    const float aim = std::clamp(r.CatchX, r.Flight.Left, r.Flight.Right);
    const float slack = std::fabs(aim - r.CatchX) + 3;
    const long period = static_cast<long>(r.Flight.Period()) + 4;
    long wait = -1;
    float x = pelican->X;
    int facing = pelican->Facing == -1 ? -1 : 1;
    PelicanAfter(r.Flight, x, facing, r.CatchTick + 1);
    for (long w = 0; w <= period && wait < 0; ++w) {
        if (std::fabs(x - aim) <= slack)
            wait = w;
        PelicanAfter(r.Flight, x, facing, 1);
    }
    if (wait < 0)
        return o;
    for (long w = 0; w < wait; ++w) {
        TickOnce(record);
        if (died()) {
            o.Died = o.Valid = true;
            o.Value = Infinite / 10;
            return give(o);
        }
    }
    // The jump, until the pelican has him.
    const std::int64_t b0 = Game.Ticks();
    const auto events = Inputs(r.Board, b0);
    std::size_t e = 0;
    for (int t = 0; t < r.Board.Ticks + 300 && Hero()->Carrier == nullptr; ++t) {
        for (; e < events.size() && events[e].Tick == Game.Ticks(); ++e)
            Apply(events[e], record);
        TickOnce(record);
        if (died()) {
            o.Died = o.Valid = true;
            o.Value = Infinite / 10;
            break;
        }
        if (t > r.Board.Ticks && Rested())
            break;
    }
    for (; e < events.size(); ++e)
        if (events[e].Kind == tReplayEventKind::KeyUp)
            Apply({Game.Ticks(), events[e].Kind, events[e].Code, 0, 0}, record);
    if (o.Died || Hero()->Carrier != pelican)
        return give(o);
    // Riding to the point, then off.
    for (long t = 0; t < 2 * period; ++t) {
        if ((pelican->Facing == -1 ? -1 : 1) == r.Facing && std::fabs(pelican->X - r.ReleaseX) <= 0.5f)
            break;
        TickOnce(record);
    }
    tOutcome off = Perform(r.Release, g, d, record);
    if (!off.Valid)
        return give(o);
    off.Ticks = static_cast<int>(Game.Ticks() - t0);
    if (!off.Died && !off.Ended)
        off.Value = Value(g, d) + off.Ticks * 0.05;
    return off;
}

namespace {

struct tWireNode {
    float X, Y;
    bool OnVine;
    int Pelican;
};
struct tWireEdge {
    int From, To, Ticks;
    tHeroAction Action;
    int Pelican, CatchTick, Facing;
    float AtX, AtY;
};

} // namespace

void tBot::BuildPlanner() {
    // The lab takes a level of its own and plays with the game-wide state, so it runs in a copy of
    // the game and only the graph comes back.
    FreeAllMusic();
    std::cout.flush();
    std::cerr.flush();
    tForkedChild planner(
        [&](const tForkedChild::tSend& send) {
            tLevel lab;
            tGame& game = Game.Game();
            const int index = LevelNumber - 1;
            lab.LoadLevel(*game.LevelSet->GetLevel(index), tGame::AttributeMapName(index));
            lab.LevelType = ltEggRescue;
            lab.Reset(false);
            tHeroLab hero(lab);
            tHeroState start = hero.Save();
            start.X = Hero()->X;
            start.Y = Hero()->Y;
            start.State = psStop;
            start.OnFloor = true;
            start.Safe = false;
            start.CanJump = true;
            start.VX = start.VY = 0;
            hero.Restore(start);
            hero.Explore(hero.Save());
            std::vector<tWireNode> nodes;
            std::vector<tWireEdge> edges;
            for (const auto& n : hero.Nodes)
                nodes.push_back({n.X, n.Y, n.OnVine, n.Pelican});
            for (const auto& e : hero.Edges)
                edges.push_back(
                    {e.From, e.To, e.Ticks, e.Action, e.Pelican, e.CatchTick, e.Facing, e.AtX, e.AtY});
            const std::size_t counts[3] = {nodes.size(), edges.size(), hero.Pelicans.size()};
            return send(counts, sizeof counts) && send(nodes.data(), nodes.size() * sizeof(tWireNode)) &&
                   send(edges.data(), edges.size() * sizeof(tWireEdge)) &&
                   send(hero.Pelicans.data(), hero.Pelicans.size() * sizeof(tHeroPelican));
        },
        120, "the planner");
    std::size_t counts[3] = {0, 0, 0};
    std::vector<tWireNode> nodes;
    std::vector<tWireEdge> edges;
    bool ok = planner.Receive(counts, sizeof counts);
    if (ok) {
        nodes.resize(counts[0]);
        edges.resize(counts[1]);
        P.Pelicans.resize(counts[2]);
        ok = planner.Receive(nodes.data(), nodes.size() * sizeof(tWireNode)) &&
             planner.Receive(edges.data(), edges.size() * sizeof(tWireEdge)) &&
             planner.Receive(P.Pelicans.data(), P.Pelicans.size() * sizeof(tHeroPelican));
    }
    planner.Wait();
    if (!ok)
        throw std::runtime_error("the planner's graph did not come back");
    P.Nodes.clear();
    for (const auto& n : nodes) {
        tHeroRest r;
        r.X = n.X;
        r.Y = n.Y;
        r.OnVine = n.OnVine;
        r.Pelican = n.Pelican;
        P.Nodes.push_back(r);
    }
    P.Edges.clear();
    for (const auto& e : edges)
        P.Edges.push_back({e.From, e.To, e.Action, e.Ticks, e.Pelican, e.CatchTick, e.Facing, e.AtX, e.AtY});
    P.Into.assign(P.Nodes.size(), {});
    for (std::size_t i = 0; i < P.Edges.size(); ++i)
        P.Into[static_cast<std::size_t>(P.Edges[i].To)].push_back(static_cast<int>(i));
}

tBotResult tBot::Play() {
    tBotResult result;
    R = tReplay();
    R.Seed = O.Seed;
    R.StartLevel = LevelNumber;
    R.Settings = {{"BananaRound", "0"}, {"BonusRound", "0"}, {"EggRescue", "0"},
                  {"ChickRescue", "0"}, {"BossRound", "0"},  {"LetterPopup", "0"}};
    R.Comments.push_back("# found by tolvek-bot");
    Game.Start(R);
    // The balloon brings him down.
    for (int t = 0; t < 4000 && !(Hero() && Hero()->IsActive() && Rested()); ++t)
        TickOnce(true);
    if (!Hero() || !Hero()->IsActive()) {
        result.Why = "the balloon never set the hero down";
        return result;
    }
    // The planner's graph of the hero's moves, from where he stands.
    try {
        BuildPlanner();
    } catch (const std::exception&) {
        BuildPlanner();
    }
    std::vector<tHeroAction> standing = StandingActions(), vine = VineActions();
    for (int n : {40, 150})
        standing.push_back({0, 0, 0, n});
    double bestSeen = Infinite;
    int sinceBetter = 0;
    tGoal g;
    for (int move = 0; move < O.MoveLimit; ++move) {
        tplayer* h = Hero();
        if (h->IsEnded() || Level().Completed)
            break;
        if (h->State == psDead) {
            if (Progress.Lives <= 0) {
                result.Why =
                    "the hero lost every life; the last at " + At(h->X, h->Y) + " while going for " + g.What;
                break;
            }
            // Again from the start of the level once the stars have shown.
            while (!Hero()->IsDeathOver())
                TickOnce(true);
            Apply({Game.Ticks(), tReplayEventKind::KeyDown, VkSpace, 0, 0}, true);
            TickOnce(true);
            Apply({Game.Ticks(), tReplayEventKind::KeyUp, VkSpace, 0, 0}, true);
            for (int t = 0; t < 4000 && !(Hero()->IsActive() && Rested()); ++t)
                TickOnce(true);
            bestSeen = Infinite;
            continue;
        }
        g = CurrentGoal();
        const auto d = P.DistancesTo(g.X, g.Y, g.Radius);
        const double now = Value(g, d);
        const auto& actions = h->State == psClimb ? vine : standing;
        std::vector<std::vector<tHeroAction>> tries;
        for (const auto& a : actions)
            tries.push_back({a});
        auto outcomes = TryAll(tries, g, d);
        std::size_t best = 0;
        for (std::size_t i = 1; i < outcomes.size(); ++i)
            if (outcomes[i].Valid && (!outcomes[best].Valid || outcomes[i].Value < outcomes[best].Value))
                best = i;
        // A ride on a pelican that leaves the round nearer its end than any move of his own.
        if (const auto rides = RidesFromHere(d); !rides.empty()) {
            const auto rode =
                TryEach(rides.size(), [&](std::size_t i) { return Ride(rides[i], g, d, false); });
            std::size_t pick = rides.size();
            double bar = outcomes[best].Valid ? outcomes[best].Value - 1 : Infinite;
            for (std::size_t i = 0; i < rode.size(); ++i)
                if (rode[i].Valid && !rode[i].Died && rode[i].ChicksLost == 0 && rode[i].Value < bar) {
                    bar = rode[i].Value;
                    pick = i;
                }
            if (pick < rides.size()) {
                if (O.Verbose)
                    std::cerr << "move " << move << " at " << At(h->X, h->Y) << " goal " << g.What
                              << " value " << now << " -> " << rode[pick].Value << " by "
                              << rides[pick].Text() << "\n";
                const tOutcome real = Ride(rides[pick], g, d, true);
                ++result.Moves;
                if (real.Value < bestSeen - 1) {
                    bestSeen = real.Value;
                    sinceBetter = 0;
                } else {
                    ++sinceBetter;
                }
                continue;
            }
        }
        // No better for a while: the best few moves are tried again, each with every move after it.
        if (sinceBetter >= 4 && h->State != psClimb) {
            std::vector<std::size_t> order(outcomes.size());
            for (std::size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            std::sort(order.begin(), order.end(),
                      [&](std::size_t x, std::size_t y) { return outcomes[x].Value < outcomes[y].Value; });
            std::vector<std::vector<tHeroAction>> pairs;
            std::vector<std::size_t> firsts;
            for (std::size_t k = 0; k < std::min<std::size_t>(4, order.size()); ++k) {
                if (!outcomes[order[k]].Valid || outcomes[order[k]].Died || outcomes[order[k]].ChicksLost > 0)
                    continue;
                for (const auto& b : standing) {
                    pairs.push_back({actions[order[k]], b});
                    firsts.push_back(order[k]);
                }
            }
            const auto deeper = TryAll(pairs, g, d);
            double bestDeep = Infinite;
            for (std::size_t i = 0; i < deeper.size(); ++i)
                if (deeper[i].Valid && deeper[i].Value < bestDeep &&
                    deeper[i].Value < outcomes[best].Value - 1) {
                    bestDeep = deeper[i].Value;
                    best = firsts[i];
                }
        }
        // Stuck: a random move now and then shakes him out of a hollow in the values.
        if (sinceBetter > 16 && sinceBetter % 5 == 0 && outcomes.size() > 1) {
            std::size_t pick = static_cast<std::size_t>((move * 7919u + Tries) % outcomes.size());
            if (outcomes[pick].Valid && !outcomes[pick].Died && outcomes[pick].ChicksLost == 0)
                best = pick;
        }
        if (!outcomes[best].Valid) {
            result.Why = "no move could be tried at " + At(h->X, h->Y);
            break;
        }
        if (O.Verbose)
            std::cerr << "move " << move << " at " << At(h->X, h->Y) << " goal " << g.What << " value " << now
                      << " -> " << outcomes[best].Value << " by " << actions[best].Text()
                      << (outcomes[best].ChicksLost > 0 ? ", a chick lost" : "") << "\n";
        const int lostBefore = ChicksLostSoFar();
        const tOutcome real = Perform(actions[best], g, d, true);
        ++result.Moves;
        if (O.Verbose && ChicksLostSoFar() > lostBefore)
            std::cerr << "  chicks lost so far: " << ChicksLostSoFar() << "\n";
        if (real.Value < bestSeen - 1) {
            bestSeen = real.Value;
            sinceBetter = 0;
        } else {
            ++sinceBetter;
        }
        if (sinceBetter > 40) {
            result.Why = "stuck going for " + g.What + ": the hero gets no nearer than " + At(real.X, real.Y);
            break;
        }
    }
    // The end pose is held before the level counts as won.
    for (int t = 0; t < 1500 && !result.Won; ++t) {
        if (!Hero()->IsEnded())
            break;
        TickOnce(true);
        if (Game.NewEnding() == tLevelEnding::Won)
            result.Won = true;
    }
    if (!result.Won && result.Why.empty()) {
        const tplayer* h = Hero();
        result.Why = h->IsEnded() ? "the round ended without a win"
                                  : "out of moves going for " + g.What + ", the hero at " + At(h->X, h->Y);
    }
    R.EndTick = Game.Ticks() - 1;
    R.Ending = result.Won ? "won" : "quit";
    result.Replay = R;
    result.Ticks = Game.Ticks();
    result.Score = Progress.Score;
    result.Tries = Tries;
    return result;
}

} // namespace

tBotResult PlayLevelToWin(tHeadlessGame& game, int level, const tBotOptions& options) {
    tBot bot(game, level, options);
    return bot.Play();
}

namespace {

void Press(tHeadlessGame& game, tReplay& r, int code) {
    const tReplayEvent down{game.Ticks(), tReplayEventKind::KeyDown, code, 0, 0};
    game.Apply(down);
    r.Events.push_back(down);
    game.Tick(false);
    const tReplayEvent up{game.Ticks(), tReplayEventKind::KeyUp, code, 0, 0};
    game.Apply(up);
    r.Events.push_back(up);
}

} // namespace

tBotResult LoseEveryLife(tHeadlessGame& game, int level, const tBotOptions& options) {
    tBotResult result;
    tReplay& r = result.Replay;
    r.Seed = options.Seed;
    r.StartLevel = level;
    r.Settings = {{"BananaRound", "0"}, {"BonusRound", "0"}, {"EggRescue", "0"},
                  {"ChickRescue", "0"}, {"BossRound", "0"},  {"LetterPopup", "0"}};
    r.Comments.push_back("# Every life lost: the hero walks into a creature, the level starts again on a");
    r.Comments.push_back("# key, and after the third a key returns to the title.");
    game.Start(r);
    tGame& g = game.Game();
    int held = 0;
    std::string last;
    for (int t = 0; t < 60000 && g.State() != gsMenu; ++t) {
        const tplayer* h = g.Level->Player;
        int want = 0;
        if (g.State() == gsPlay && h && h->IsActive()) {
            // Towards the nearest creature that kills.
            float best = 1e9f;
            for (const auto& e : g.Level->Entities)
                if (e->Harmful && std::fabs(e->X - h->X) < best) {
                    best = std::fabs(e->X - h->X);
                    want = e->X < h->X ? VkLeft : VkRight;
                }
        }
        if (want != held) {
            if (held)
                game.Apply(
                    r.Events.emplace_back(tReplayEvent{game.Ticks(), tReplayEventKind::KeyUp, held, 0, 0}));
            if (want)
                game.Apply(
                    r.Events.emplace_back(tReplayEvent{game.Ticks(), tReplayEventKind::KeyDown, want, 0, 0}));
            held = want;
        }
        if (g.State() == gsPlay && h && (h->IsDeathOver() || g.Level->IsOver()) && t % 50 == 0) {
            Press(game, r, VkSpace);
            continue;
        }
        game.Tick(false);
        if (game.NewEnding() != tLevelEnding::None)
            last = LevelEndingName(game.NewEnding());
    }
    for (int t = 0; t < 100; ++t)
        game.Tick(false);
    result.Won = g.State() == gsMenu && last == "lost";
    if (!result.Won)
        result.Why = "the game did not end on the title after losing every life";
    r.EndTick = game.Ticks() - 1;
    r.Ending = "lost";
    result.Ticks = game.Ticks();
    return result;
}

tBotResult IntoTheCoinGame(tHeadlessGame& game, const tReplay& won) {
    tBotResult result;
    tReplay& r = result.Replay;
    r = won;
    r.StartLetters = 0x3F;
    r.Checks.clear();
    r.Comments = {"# A level won with all six letters of TOLVEK collected before: a key after the win",
                  "# leads into the coin game, which plays out without input, and back to the map."};
    game.Start(r);
    tGame& g = game.Game();
    std::size_t e = 0;
    for (std::int64_t t = 0; t <= won.EndTick; ++t) {
        for (; e < r.Events.size() && r.Events[e].Tick == t; ++e)
            game.Apply(r.Events[e]);
        game.Tick(false);
    }
    Press(game, r, VkSpace);
    bool coin = false;
    for (int t = 0; t < 60000 && !(coin && g.State() == gsMap); ++t) {
        game.Tick(false);
        coin = coin || g.State() == gsMiniGame;
    }
    for (int t = 0; t < 100; ++t)
        game.Tick(false);
    result.Won = coin && g.State() == gsMap;
    if (!result.Won)
        result.Why = "the coin game did not lead back to the map";
    r.EndTick = game.Ticks() - 1;
    r.Ending = "won";
    result.Ticks = game.Ticks();
    return result;
}

int PlacedChicks(const tLevel& level) {
    int placed = 0;
    for (const auto& line : level.EntityLines)
        if (SameText(TrimSpaces(SplitAt(line, '=').first), "Chick"))
            ++placed;
    return placed;
}
