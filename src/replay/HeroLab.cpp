#include "replay/HeroLab.h"

#include "core/KeyCodes.h"
#include "level/LevelU.h"
#include "level/PlayerU.h"
#include "shell/InputU.h"
#include "sound/Mixer.h"
#include "sound/PallixSound.h"
#include "ui/PopupU.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <queue>

namespace {

constexpr int SettleLimit = 600;

std::uint64_t RestKey(const tHeroRest& r) {
    const auto x = static_cast<std::uint64_t>(std::lround(r.X / 6.0f) + 1000);
    const auto y = static_cast<std::uint64_t>(std::lround(r.Y / (r.OnVine ? 12.0f : 2.0f)) + 1000);
    return (x << 32) | (y << 1) | (r.OnVine ? 1 : 0);
}

} // namespace

std::string tHeroAction::Text() const {
    std::string s;
    if (Dir != 0)
        s += Dir < 0 ? "left " : "right ";
    if (Vert != 0)
        s += Vert < 0 ? "up " : "down ";
    if (JumpHold > 0)
        s += JumpHold > 1 ? "high jump " : "short jump ";
    if (s.empty())
        s = "wait ";
    return s + std::to_string(Ticks);
}

void SetHeroInput(const tHeroAction& a, int t) {
    tInputDevice& d = *InputDevice;
    std::memset(d.Held, 0, sizeof d.Held);
    std::memset(d.Pressed, 0, sizeof d.Pressed);
    d.AnyKey = 0;
    d.MouseMoved = 0;
    if (t >= a.Ticks)
        return;
    if (a.Dir < 0)
        d.Held[VkLeft] = 1;
    if (a.Dir > 0)
        d.Held[VkRight] = 1;
    if (a.Vert < 0)
        d.Held[VkUp] = 1;
    if (a.Vert > 0)
        d.Held[VkDown] = 1;
    if (a.JumpHold > 0 && t < a.JumpHold)
        d.Held[VkSpace] = 1;
    if (a.JumpHold > 0 && t == 0)
        d.Pressed[VkSpace] = d.AnyKey = 1;
    if (t == 0 && (a.Dir != 0 || a.Vert != 0))
        d.AnyKey = 1;
}

const std::vector<tHeroAction>& StandingActions() {
    static const std::vector<tHeroAction> a = [] {
        std::vector<tHeroAction> v;
        for (int d : {-1, 1})
            for (int n : {12, 40, 120})
                v.push_back({d, 0, 0, n});
        for (int d : {-1, 0, 1})
            for (int hold : {1, 100})
                for (int n : {30, 110})
                    if (d != 0 || n == 110)
                        v.push_back({d, 0, hold, n});
        // Up held through a jump: a vine overhead is caught as he rises past it.
        for (int d : {-1, 0, 1})
            v.push_back({d, -1, 100, 60});
        return v;
    }();
    return a;
}

const std::vector<tHeroAction>& VineActions() {
    static const std::vector<tHeroAction> a = [] {
        std::vector<tHeroAction> v;
        for (int n : {40, 150})
            v.push_back({0, -1, 0, n});
        for (int n : {40, 150})
            v.push_back({0, 1, 0, n});
        for (int d : {-1, 0, 1})
            for (int hold : {1, 100})
                v.push_back({d, 0, hold, d == 0 ? 2 : 110});
        return v;
    }();
    return a;
}

tHeroLab::tHeroLab(tLevel& level) : Level(level) {
    Level.MakeCurrent();
    Level.Popup.reset();
    for (auto& e : Level.Entities)
        if (e.get() != static_cast<tLevelEntity*>(Level.Player))
            e->Dead = true;
    Level.Balloon = nullptr;
    Level.Boss = nullptr;
    Level.RemoveDead();
    Hero = Level.Player;
}

std::uint32_t tHeroLab::Cell(float x, float y) {
    const auto cx = static_cast<std::uint32_t>(std::clamp(std::lround(x / 2.0f) + 64, 0L, 65535L));
    const auto cy = static_cast<std::uint32_t>(std::clamp(std::lround(y / 2.0f) + 64, 0L, 65535L));
    return (cx << 16) | cy;
}

tHeroState tHeroLab::Save() const {
    const tplayer& h = *Hero;
    tHeroState s;
    s.X = h.X;
    s.Y = h.Y;
    s.VX = h.VX;
    s.VY = h.VY;
    s.OnFloor = h.OnFloor;
    s.Facing = h.Facing;
    s.State = h.State;
    s.CameFromVine = h.CameFromVine;
    s.Safe = h.Safe;
    s.CanJump = h.CanJump;
    s.RecenterPointer = h.RecenterPointer;
    s.AutoWalk = h.AutoWalk;
    s.JumpHold = h.JumpHold;
    s.KickTicks = h.KickTicks;
    s.MouseIdle = h.MouseIdle;
    s.AnimationName = h.Animation->Name();
    s.AnimationPosition = h.Animation->Animationposition();
    s.AnimationForward = h.Animation->AnimatingForward();
    return s;
}

void tHeroLab::Restore(const tHeroState& s) {
    tplayer& h = *Hero;
    h.X = s.X;
    h.Y = s.Y;
    h.VX = s.VX;
    h.VY = s.VY;
    h.OnFloor = s.OnFloor;
    h.Facing = s.Facing;
    h.State = s.State;
    h.CameFromVine = s.CameFromVine;
    h.Safe = s.Safe;
    h.CanJump = s.CanJump;
    h.RecenterPointer = s.RecenterPointer;
    h.AutoWalk = s.AutoWalk;
    h.JumpHold = s.JumpHold;
    h.KickTicks = s.KickTicks;
    h.MouseIdle = s.MouseIdle;
    h.Carrier = nullptr;
    h.Animation->SetName(s.AnimationName);
    h.Animation->SetAnimationposition(s.AnimationPosition);
    h.Animation->SetAnimatingForward(s.AnimationForward);
    // Sounds of earlier tries stop: no time passes for them to end here.
    for (int c = 0; c < tMixer::ChannelCount; ++c)
        SoundMixer().StopSound(c);
    // Dust and letters from an earlier try go.
    for (auto& e : Level.Entities)
        if (e.get() != static_cast<tLevelEntity*>(Hero))
            e->Dead = true;
    Level.RemoveDead();
}

bool tHeroLab::Run(const tHeroAction& a, tHeroRest& rest, int& ticks,
                   const std::function<void(float, float, bool, float)>& visit) {
    int still = 0;
    for (ticks = 0; ticks < a.Ticks + SettleLimit; ++ticks) {
        SetHeroInput(a, ticks);
        Level.Update();
        const tplayer& h = *Hero;
        visit(h.X, h.Y, h.OnFloor, h.VY);
        if (ticks + 1 < a.Ticks)
            continue;
        const bool vine = h.State == psClimb;
        const bool standing =
            h.OnFloor && std::fabs(h.VX) < 0.02f && (h.State == psStop || h.State == psWalk);
        still = (vine || standing) ? still + 1 : 0;
        if (still >= 3) {
            rest.X = h.X;
            rest.Y = h.Y;
            rest.OnVine = vine;
            ++ticks;
            return true;
        }
    }
    return false;
}

void tHeroLab::Explore(const tHeroState& start, int nodeLimit) {
    Nodes.clear();
    Edges.clear();
    std::map<std::uint64_t, int> index;
    tHeroRest first;
    first.X = start.X;
    first.Y = start.Y;
    first.OnVine = start.State == psClimb;
    first.State = start;
    Nodes.push_back(first);
    index[RestKey(first)] = 0;
    const auto visit = [this](float x, float y, bool onFloor, float vy) {
        const std::uint32_t c = Cell(x, y);
        Passed.insert(c);
        if (onFloor)
            Stood.insert(c);
        else if (vy > 0)
            Falling.insert(c);
    };
    for (std::size_t n = 0; n < Nodes.size() && static_cast<int>(Nodes.size()) < nodeLimit; ++n) {
        const tHeroRest from = Nodes[n];
        const auto& actions = from.OnVine ? VineActions() : StandingActions();
        for (const auto& a : actions) {
            Restore(from.State);
            tHeroRest rest;
            int ticks = 0;
            if (!Run(a, rest, ticks, visit))
                continue;
            const auto key = RestKey(rest);
            auto it = index.find(key);
            int to = 0;
            if (it == index.end()) {
                rest.State = Save();
                to = static_cast<int>(Nodes.size());
                Nodes.push_back(rest);
                index[key] = to;
            } else {
                to = it->second;
            }
            if (to != static_cast<int>(n))
                Edges.push_back({static_cast<int>(n), to, a, ticks});
        }
    }
}
