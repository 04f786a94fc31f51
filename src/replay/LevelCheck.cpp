#include "replay/LevelCheck.h"

#include "level/CreatureU.h"
#include "level/LevelU.h"
#include "level/PickupU.h"
#include "level/PlayerU.h"
#include "physics/VerletU.h"
#include "replay/HeroLab.h"
#include "shell/InputU.h"
#include "sound/MusicU.h"
#include "ui/PopupU.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

std::string At(float x, float y) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "(%.0f, %.0f)", static_cast<double>(x), static_cast<double>(y));
    return buf;
}

/// Whether a cell of set lies within radius of (x, y) (dy limited to dyMax when given).
bool Near(const std::unordered_set<std::uint32_t>& set, float x, float y, float radius, float dyMax = 1e9f) {
    for (std::uint32_t c : set) {
        const float cx = (static_cast<float>(c >> 16) - 64) * 2,
                    cy = (static_cast<float>(c & 0xFFFF) - 64) * 2;
        if (std::fabs(cy - y) <= dyMax && std::hypot(cx - x, cy - y) <= radius)
            return true;
    }
    return false;
}

struct tGoal {
    std::string What;
    float X, Y;
};

bool SpotIsFree(const tLevel& level, float x, float y) {
    static constexpr int Probes[8][2] = {{-20, -10}, {-20, 10}, {20, -10},  {20, 10},
                                         {-10, 20},  {10, 20},  {-10, -20}, {10, -20}};
    for (const auto& p : Probes)
        if (level.IsSolid(x + p[0], y + p[1]))
            return false;
    return true;
}

/// A fruit alone in the level's body map (the balloon's roof included), moved the way the game moves
/// it: its real body stepped tick by tick, pushed as the hero pushes it (PushedByHero: a kick of one
/// pixel away from him and a quarter of a pixel up, at most every third tick, here without the
/// random spread) and kicked back from the screen's edges as the fruit itself does.
class tFruitLab {
public:
    tFruitLab(const tBitmap32& map, float balloonX, float balloonY)
        : FBalloonX(balloonX), FBalloonY(balloonY) {
        FList.SetMap(map);
    }
    ~tFruitLab() { FList.Clear(); }

    /// A crate at (x, y), thrown with a kick (0 for none), left to come to rest; false if it never does.
    bool DropCrate(float x, float y, float kickX, float kickY, tVerletVector& rest) {
        FList.Clear();
        FBody = FList.Add(std::make_unique<tVerletBox>(x, y, 40.0f));
        Kick(kickX, kickY);
        const bool still = Settle(3000);
        rest = FBody->GetCenter();
        FList.Clear();
        FBody = nullptr;
        return still;
    }
    void PlaceFruit(float x, float y) {
        FList.Clear();
        FBody = FList.Add(std::make_unique<tVerletPineapple>(x, y));
    }
    std::vector<tVerletPoint> Save() const { return FBody->Points; }
    void Restore(const std::vector<tVerletPoint>& points) { FBody->Points = points; }
    tVerletVector Center() { return FBody->GetCenter(); }
    bool Delivered() const { return FDelivered; }
    /// pushes kicks one way, three ticks apart, then the fruit left to come to rest.
    bool Push(int dir, int pushes) {
        for (int k = 0; k < pushes && !FDelivered; ++k) {
            Kick(static_cast<float>(dir), -0.25f);
            for (int t = 0; t < 3 && !FDelivered; ++t)
                Step();
        }
        return Settle(2000);
    }
    /// Steps until the body lies still; false when it does not within limit ticks.
    bool Settle(int limit) {
        int still = 0;
        for (int t = 0; t < limit && !FDelivered; ++t) {
            const tVerletVector before = FBody->GetCenter();
            Step();
            const tVerletVector after = FBody->GetCenter();
            still = std::hypot(after.X - before.X, after.Y - before.Y) < 0.01f ? still + 1 : 0;
            if (still >= 30)
                return true;
        }
        return FDelivered;
    }

private:
    void Kick(float dx, float dy) {
        for (tVerletPoint& p : FBody->Points) {
            p.X += dx;
            p.Y += dy;
        }
    }
    void Step() {
        FList.StepAll();
        const tVerletVector c = FBody->GetCenter();
        if (dynamic_cast<tVerletPineapple*>(FBody)) {
            if (std::hypot(c.X - FBalloonX, c.Y - FBalloonY) < 32)
                FDelivered = true;
            if (c.X < 32)
                Kick(0.5f, -0.1f);
            if (c.X > 768)
                Kick(-0.5f, -0.1f);
        }
    }

    tVerletList FList;
    tVerletEntity* FBody = nullptr;
    float FBalloonX, FBalloonY;
    bool FDelivered = false;
};

/// Whether the hero passes a point from which he pushes a fruit at (x, y) the dir way: his middle
/// (16 px above his feet) within 40 px of it, on the other side.
bool HeroCanPush(const std::unordered_set<std::uint32_t>& passed, float x, float y, int dir) {
    for (std::uint32_t c : passed) {
        const float hx = (static_cast<float>(c >> 16) - 64) * 2,
                    hy = (static_cast<float>(c & 0xFFFF) - 64) * 2;
        if ((x - hx) * static_cast<float>(dir) > 2 && std::hypot(x - hx, y - (hy - 16)) < 38)
            return true;
    }
    return false;
}

/// Pushes the fruit from (x, y) every way the hero can, resting place by resting place; true when
/// it comes to the balloon. nearest: the resting place nearest the balloon.
bool FruitReachesBalloon(tFruitLab& lab, const std::unordered_set<std::uint32_t>& passed, float x, float y,
                         float balloonX, float balloonY, tVerletVector& nearest) {
    lab.PlaceFruit(x, y);
    lab.Settle(2000);
    if (lab.Delivered())
        return true;
    std::vector<std::vector<tVerletPoint>> queue{lab.Save()};
    std::map<std::pair<int, int>, bool> seen;
    nearest = lab.Center();
    float best = 1e9f;
    for (std::size_t i = 0; i < queue.size() && i < 300; ++i) {
        lab.Restore(queue[i]);
        const tVerletVector at = lab.Center();
        const float d = std::hypot(at.X - balloonX, at.Y - balloonY);
        if (d < best) {
            best = d;
            nearest = at;
        }
        for (int dir : {-1, 1}) {
            if (!HeroCanPush(passed, at.X, at.Y, dir))
                continue;
            for (int pushes : {1, 3}) {
                lab.Restore(queue[i]);
                lab.Push(dir, pushes);
                if (lab.Delivered())
                    return true;
                const tVerletVector c = lab.Center();
                const std::pair<int, int> key{static_cast<int>(std::lround(c.X / 6)),
                                              static_cast<int>(std::lround(c.Y / 6))};
                if (!seen[key]) {
                    seen[key] = true;
                    queue.push_back(lab.Save());
                }
            }
        }
    }
    return false;
}

/// A chick led by the hero, moved with the game's own chick code: it walks after its leader, copies
/// his jumps from the spot where he jumped and splats when it lands too fast.
class tChickLab {
public:
    explicit tChickLab(float balloonX, float balloonY) : FBalloonX(balloonX), FBalloonY(balloonY) {}

    struct tMove {
        bool Possible = false, Home = false, Splat = false;
        float X = 0, Y = 0;
    };

    /// From standing at (x, y): a walk of about 12 px the dir way (jump false), or the chick's jump
    /// that way.
    tMove Try(float x, float y, int dir, bool jump) {
        tChick leader;
        leader.OnFloor = false;
        leader.SetPosition(x + static_cast<float>(dir) * 2000, y);
        tChick chick;
        chick.SetPosition(x, y);
        chick.OnFloor = true;
        chick.AttachTo(&leader);
        chick.Target = {leader.X, y};
        chick.FacingSide = dir;
        if (jump) {
            chick.FollowMode = tChick::cfJumpPending;
            chick.Target = {x, y};
            chick.JumpFacing = static_cast<std::int8_t>(dir);
        }
        tMove m;
        bool jumped = false;
        float lastX = x;
        int stuck = 0;
        for (int t = 0; t < 1200; ++t) {
            chick.Move();
            if (chick.Dead) {
                m.Splat = true;
                m.X = chick.X;
                m.Y = chick.Y;
                return m;
            }
            if (std::hypot(chick.X - FBalloonX, chick.Y - FBalloonY) < 32) {
                m.Possible = m.Home = true;
                return m;
            }
            if (jump) {
                jumped = jumped || chick.FollowMode == tChick::cfJumping;
                if (jumped && chick.FollowMode != tChick::cfJumping && chick.OnFloor) {
                    m.Possible = true;
                    break;
                }
                continue;
            }
            stuck = std::fabs(chick.X - lastX) < 0.01f ? stuck + 1 : 0;
            lastX = chick.X;
            if (stuck > 8)
                return m;
            if (chick.OnFloor && std::fabs(chick.X - x) >= 12) {
                m.Possible = true;
                break;
            }
        }
        m.X = chick.X;
        m.Y = chick.Y;
        chick.Detach();
        return m;
    }

private:
    float FBalloonX, FBalloonY;
};

/// How a chick at (x, y) gets home: empty when it does; else the fault in a level designer's terms.
std::string ChickWayHome(tChickLab& lab, float x, float y) {
    struct tNode {
        float X, Y;
        int From;
        bool Deadly; ///< reached by a jump the chicks do not survive
        float JumpX, JumpY;
    };
    const auto key = [](float kx, float ky) {
        return std::pair<int, int>{static_cast<int>(std::lround(kx / 6)), static_cast<int>(std::lround(ky))};
    };
    // First the chicks' rule as the game has it; then, for the message, the same with the deadly
    // jumps allowed, to see whether one of them is the only way.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<tNode> nodes{{x, y, -1, false, 0, 0}};
        std::map<std::pair<int, int>, bool> seen{{key(x, y), true}};
        for (std::size_t i = 0; i < nodes.size() && i < 1500; ++i) {
            const tNode n = nodes[i];
            for (int dir : {-1, 1})
                for (bool jump : {false, true}) {
                    const tChickLab::tMove m = lab.Try(n.X, n.Y, dir, jump);
                    const bool deadly = m.Splat && jump && pass == 1;
                    if (!m.Possible && !deadly)
                        continue;
                    if (m.Home) {
                        if (pass == 0)
                            return "";
                        const tNode* first = nullptr;
                        for (int k = static_cast<int>(i); k >= 0; k = nodes[static_cast<std::size_t>(k)].From)
                            if (nodes[static_cast<std::size_t>(k)].Deadly)
                                first = &nodes[static_cast<std::size_t>(k)];
                        if (!first)
                            return "";
                        return "the chick at " + At(x, y) + " gets home only with the jump at " +
                               At(first->JumpX, first->JumpY) + ", which lands " +
                               std::to_string(static_cast<int>(std::lround(first->Y - first->JumpY))) +
                               " px lower at " + At(first->X, first->Y) +
                               ": the chicks copy it and splat (more than about 9 px lower kills them)";
                    }
                    if (seen[key(m.X, m.Y)])
                        continue;
                    seen[key(m.X, m.Y)] = true;
                    nodes.push_back({m.X, m.Y, static_cast<int>(i), deadly, n.X, n.Y});
                }
        }
    }
    return "the chick at " + At(x, y) + " has no way home to the balloon that the chicks can walk and jump";
}

/// Whether the round's fruit can be brought to the balloon: the fruit lying about, the fruit of each
/// crate (where the crate comes to rest), and, with a Brute, the fruit of the crates he throws. Empty
/// when enough of it can; else the first fruit that cannot, named.
std::string FruitTransport(const tLevel& level, const tHeroLab& lab, const tBitmap32& bodyMap, float balloonX,
                           float balloonY, const std::vector<tGoal>& fruit, const std::vector<tGoal>& crates,
                           bool brute, float bruteX, float bruteY) {
    tFruitLab fruitLab(bodyMap, balloonX, balloonY);
    std::vector<tGoal> sources = fruit;
    for (const tGoal& c : crates) {
        tVerletVector rest;
        fruitLab.DropCrate(c.X, c.Y, 0, 0, rest);
        sources.push_back({"the fruit of " + c.What, rest.X, rest.Y - 8});
    }
    if (brute)
        for (int dir : {-1, 1}) {
            tVerletVector rest, nearest;
            fruitLab.DropCrate(bruteX + 66.0f * static_cast<float>(dir), bruteY - 60,
                               2.0f * static_cast<float>(dir), -1.2f, rest);
            // He throws crates as long as few lie about: one that pays is enough.
            if (FruitReachesBalloon(fruitLab, lab.Passed, rest.X, rest.Y - 8, balloonX, balloonY, nearest))
                return "";
        }
    int delivered = 0;
    std::string fault;
    for (const tGoal& g : sources) {
        tVerletVector nearest;
        if (FruitReachesBalloon(fruitLab, lab.Passed, g.X, g.Y, balloonX, balloonY, nearest))
            ++delivered;
        else if (fault.empty())
            fault = g.What + " cannot be brought to the balloon at " + At(balloonX, balloonY) +
                    ": rolled and pushed every way the hero can, it gets no nearer than " +
                    At(nearest.X, nearest.Y) + " (fruit goes down, never up)";
    }
    if (delivered >= level.FruitRequired)
        return "";
    return fault + "; " + std::to_string(delivered) + " of the " + std::to_string(level.FruitRequired) +
           " fruit needed can be";
}

} // namespace

tLevelCheck CheckLevel(tLevel& level) {
    tLevelCheck result;
    const auto fail = [&](const std::string& why) {
        if (result.Ok && !why.empty()) {
            result.Ok = false;
            result.Reason = why;
        }
    };
    InputDevice->Reset();
    FreeAllMusic();

    // Where everything starts, from the level's own spawning.
    level.Reset(false);
    std::vector<tGoal> crates, pineapples, eggs, chicks, fruit;
    std::vector<tHeroPelican> pelicans;
    const tBrute* brute = nullptr;
    for (const auto& e : level.Entities) {
        if (e.get() == static_cast<tLevelEntity*>(level.Player) ||
            e.get() == static_cast<tLevelEntity*>(level.Balloon))
            continue;
        const tEntityRect b = e->GetBounds();
        const float cx = (b.Left + b.Right) / 2, cy = (b.Top + b.Bottom) / 2;
        const std::string kind = e->ClassName().substr(1);
        if (b.Right > b.Left && level.IsSolid(cx, cy))
            fail("a " + kind + " starts inside solid ground at " + At(e->X, e->Y));
        if (dynamic_cast<tBox*>(e.get()))
            crates.push_back({"the crate at " + At(e->X, e->Y), e->X, e->Y});
        else if (dynamic_cast<tFruit*>(e.get()))
            fruit.push_back({"the fruit at " + At(e->X, e->Y), e->X, e->Y});
        else if (dynamic_cast<tPineApple*>(e.get()))
            pineapples.push_back({"the pineapple at " + At(e->X, e->Y), e->X, e->Y});
        else if (dynamic_cast<tEgg*>(e.get()))
            eggs.push_back({"the egg at " + At(e->X, e->Y), e->X, e->Y});
        else if (dynamic_cast<tChick*>(e.get()))
            chicks.push_back({"the chick at " + At(e->X, e->Y), e->X, e->Y});
        else if (auto* b2 = dynamic_cast<tBrute*>(e.get()))
            brute = b2;
        else if (auto* p = dynamic_cast<tPelican*>(e.get()))
            pelicans.push_back({p->X, p->Y, p->Left, p->Right});
    }
    const float bruteX = brute ? brute->X : 0, bruteY = brute ? brute->Y : 0;

    // The arrival as the game plays it, with nothing else in the level, and without the round's
    // own ending (no pineapples or chicks left would end it at once).
    const std::uint8_t type = level.LevelType;
    level.LevelType = ltEggRescue;
    level.Reset(true);
    level.Popup.reset();
    for (auto& e : level.Entities)
        if (e.get() != static_cast<tLevelEntity*>(level.Player) &&
            e.get() != static_cast<tLevelEntity*>(level.Balloon))
            e->Dead = true;
    level.RemoveDead();
    std::memset(InputDevice->Held, 0, sizeof InputDevice->Held);
    std::memset(InputDevice->Pressed, 0, sizeof InputDevice->Pressed);
    bool landed = false;
    for (int t = 0; t < 4000 && !landed; ++t) {
        level.Update();
        const tplayer& h = *level.Player;
        landed = h.IsActive() && h.OnFloor && std::fabs(h.VX) < 0.02f && t > 10;
    }
    const tplayer& hero = *level.Player;
    if (!landed) {
        fail("the balloon does not set the hero down: he is at " + At(hero.X, hero.Y) + " after 4000 ticks");
        level.LevelType = type;
        level.Reset(false);
        return result;
    }
    if (std::hypot(hero.X - level.StartX, hero.Y - level.StartY) > 40)
        fail("the hero comes down at " + At(hero.X, hero.Y) + ", not at the start " +
             At(level.StartX, level.StartY));
    for (float dx = -28; dx <= 28; dx += 4)
        for (float dy = -110; dy <= -8; dy += 4)
            if (level.IsSolid(level.StartX + dx, level.StartY + dy)) {
                fail("the balloon's landing at " + At(level.StartX, level.StartY) +
                     " is blocked by solid ground at " + At(level.StartX + dx, level.StartY + dy));
                dx = dy = 1000;
            }

    // Where fruit must be brought and chicks led: the balloon as it stands, its roof in the bodies' map.
    const float balloonX = level.Balloon ? level.Balloon->X : level.StartX;
    const float balloonY = level.Balloon ? level.Balloon->Y : level.StartY;
    const tBitmap32 bodyMap = level.Bodies->Map;

    tHeroLab lab(level);
    lab.Pelicans = pelicans;
    const tHeroState start = lab.Save();
    lab.Explore(start);
    result.Rests = static_cast<int>(lab.Nodes.size());
    result.Points = static_cast<int>(lab.Passed.size());

    const auto unreached = [](const std::vector<tGoal>& goals, const std::unordered_set<std::uint32_t>& set,
                              float r, float dy, const char* how) -> std::string {
        for (const auto& g : goals)
            if (!Near(set, g.X, g.Y, r, dy))
                return g.What + " cannot be reached: the hero never " + how + " it";
        return "";
    };
    const auto need = [&](const std::vector<tGoal>& goals, const std::unordered_set<std::uint32_t>& set,
                          float r, float dy, const char* how) { fail(unreached(goals, set, r, dy, how)); };
    // The first goal of the round the hero cannot reach, in what lab found; empty when he reaches all.
    const auto firstUnreached = [&](const tHeroLab& l) {
        std::string why;
        for (const std::string& w : {unreached(crates, l.Falling, 24, 1e9f, "comes down onto"),
                                     unreached(fruit, l.Passed, 38, 1e9f, "gets next to"),
                                     unreached(pineapples, l.Passed, 33, 1e9f, "touches"),
                                     unreached(eggs, l.Stood, 18, 1e9f, "stands next to"),
                                     unreached(chicks, l.Stood, 30, 2, "stands beside")})
            if (why.empty())
                why = w;
        return why;
    };
    level.LevelType = type;
    switch (level.LevelType) {
    case ltBananaRound:
        // The Brute throws crates of his own.
        if (!brute && static_cast<int>(crates.size() + fruit.size()) < level.FruitRequired)
            fail("the round wants " + std::to_string(level.FruitRequired) + " fruit but has only " +
                 std::to_string(crates.size()) + " crates and " + std::to_string(fruit.size()) + " fruit");
        need(crates, lab.Falling, 24, 1e9f, "comes down onto");
        need(fruit, lab.Passed, 38, 1e9f, "gets next to");
        if (result.Ok)
            fail(FruitTransport(level, lab, bodyMap, balloonX, balloonY, fruit, crates, brute != nullptr,
                                bruteX, bruteY));
        break;
    case ltBonusRound:
        need(pineapples, lab.Passed, 33, 1e9f, "touches");
        break;
    case ltEggRescue:
        if (eggs.empty())
            fail("the round has no egg");
        need(eggs, lab.Stood, 18, 1e9f, "stands next to");
        break;
    case ltChickRescue:
        if (chicks.empty())
            fail("the round has no chick");
        need(chicks, lab.Stood, 30, 2, "stands beside");
        if (result.Ok) {
            tChickLab chickLab(balloonX, balloonY);
            for (const auto& c : chicks)
                if (const std::string why = ChickWayHome(chickLab, c.X, c.Y); !why.empty()) {
                    fail(why);
                    break;
                }
        }
        break;
    case ltBossRound:
        if (!brute)
            fail("the round has no Brute");
        // A tomato can come down on any free spot; one the hero cannot reach stays there.
        for (float x = 50; x < 750 && result.Ok; x += 8)
            for (float y = 50; y < 550 && result.Ok; y += 8) {
                if (!SpotIsFree(level, x, y) || (brute && y < bruteY && std::fabs(x - bruteX) < 100))
                    continue;
                float ty = y;
                while (!level.IsSolid(x, ty + 16))
                    ty += 1;
                if (!Near(lab.Stood, x, ty, 22, 40))
                    fail("a tomato can come down at " + At(x, ty) + ", where the hero cannot stand");
            }
        break;
    default:
        break;
    }
    // A goal that only a pelican brings him to: the pelican is named. (The round's own ending is
    // kept out again: with nothing left to collect it would end at once.)
    for (std::size_t p = 0; result.Ok && p < pelicans.size(); ++p) {
        lab.Passed.clear();
        lab.Stood.clear();
        lab.Falling.clear();
        level.LevelType = ltEggRescue;
        lab.Explore(start, 4000, {static_cast<int>(p)});
        level.LevelType = type;
        if (std::string why = firstUnreached(lab); !why.empty()) {
            const auto cut = why.find(" cannot be reached");
            result.Rides += (result.Rides.empty() ? "" : "; ") + why.substr(0, cut) +
                            " is reached only by riding the pelican at " + pelicans[p].Where();
        }
    }
    level.Reset(false);
    FreeAllMusic();
    return result;
}
