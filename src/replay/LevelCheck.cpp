#include "replay/LevelCheck.h"

#include "level/CreatureU.h"
#include "level/LevelU.h"
#include "level/PickupU.h"
#include "level/PlayerU.h"
#include "replay/HeroLab.h"
#include "shell/InputU.h"
#include "sound/MusicU.h"
#include "ui/PopupU.h"

#include <cmath>
#include <cstdio>
#include <cstring>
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

} // namespace

tLevelCheck CheckLevel(tLevel& level) {
    tLevelCheck result;
    const auto fail = [&](const std::string& why) {
        if (result.Ok) {
            result.Ok = false;
            result.Reason = why;
        }
    };
    InputDevice->Reset();
    FreeAllMusic();

    // Where everything starts, from the level's own spawning.
    level.Reset(false);
    std::vector<tGoal> crates, pineapples, eggs, chicks, fruit;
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

    tHeroLab lab(level);
    lab.Explore(lab.Save());
    result.Rests = static_cast<int>(lab.Nodes.size());
    result.Points = static_cast<int>(lab.Passed.size());

    const auto need = [&](const std::vector<tGoal>& goals, const std::unordered_set<std::uint32_t>& set,
                          float r, float dy, const char* how) {
        for (const auto& g : goals)
            if (!Near(set, g.X, g.Y, r, dy))
                fail(g.What + " cannot be reached: the hero never " + how + " it");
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
    level.Reset(false);
    FreeAllMusic();
    return result;
}
