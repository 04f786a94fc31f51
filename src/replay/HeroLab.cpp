#include "replay/HeroLab.h"

#include "core/KeyCodes.h"
#include "level/CreatureU.h"
#include "level/LevelU.h"
#include "level/PlayerU.h"
#include "shell/GlobalsU.h"
#include "shell/InputU.h"
#include "sound/Mixer.h"
#include "sound/PallixSound.h"
#include "ui/PopupU.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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

/// A ride's key: the pelican and how fast he was going sideways when it caught him (he keeps that
/// speed when he jumps off).
std::uint64_t RideKey(int pelican, float vx) {
    return (std::uint64_t{1} << 63) | (static_cast<std::uint64_t>(pelican) << 8) |
           static_cast<std::uint64_t>(std::lround(vx * 2.0f) + 8);
}

/// The points along a flight the lab jumps off from.
std::vector<float> RidePoints(const tHeroPelican& p) {
    std::vector<float> xs;
    const int n = std::clamp(static_cast<int>((p.Right - p.Left) / 20.0f), 2, 30);
    for (int i = 0; i <= n; ++i)
        xs.push_back(p.Left + (p.Right - p.Left) * static_cast<float>(i) / static_cast<float>(n));
    return xs;
}

} // namespace

std::string tHeroPelican::Where() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.0f, %.0f)", static_cast<double>(X), static_cast<double>(Y));
    return buf;
}

float tHeroPelican::Period() const {
    return 2.0f * std::max(Right - Left, 1.0f) / std::max(Tuning.PelicanFlySpeed, 0.01f);
}

bool TouchesFlight(const tHeroPelican& p, float x, float y) {
    // The hero's box (40 x 64 above his feet) touches the pelican's (10 x 10) within 25 px across
    // and from 5 px above his feet to 5 px below his head; counted well inside that, so that a
    // pelican timed to meet him there is sure to catch him.
    return x > p.Left - 12 && x < p.Right + 12 && y > p.Y + 2 && y < p.Y + 60;
}

void PelicanAfter(const tHeroPelican& p, float& x, int& facing, long ticks) {
    // The pelican's own flight, step by step as it flies.
    for (long t = 0; t < ticks; ++t)
        if (facing == -1) {
            x -= Tuning.PelicanFlySpeed;
            if (x <= p.Left)
                facing = 1;
        } else {
            x += Tuning.PelicanFlySpeed;
            if (x >= p.Right)
                facing = -1;
        }
}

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

const std::vector<tHeroAction>& RideActions() {
    static const std::vector<tHeroAction> a = [] {
        std::vector<tHeroAction> v;
        for (int d : {-1, 0, 1})
            for (int hold : {1, 100})
                v.push_back({d, 0, hold, 110});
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
        if (auto* p = dynamic_cast<tPelican*>(e.get()))
            Pelicans.push_back({p->X, p->Y, p->Left, p->Right});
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

void tHeroLab::Explore(const tHeroState& start, int nodeLimit, const std::vector<int>& skip) {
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
    std::vector<bool> flies(Pelicans.size(), true);
    for (int p : skip)
        if (p >= 0 && p < static_cast<int>(flies.size()))
            flies[static_cast<std::size_t>(p)] = false;
    // The first tick of a try on which each pelican could catch him, and his state then.
    struct tCatch {
        int Tick = -1;
        float X = 0, Y = 0;
        tHeroState State;
    };
    std::vector<tCatch> catches(Pelicans.size());
    int tick = 0;
    const auto visit = [&](float x, float y, bool onFloor, float vy) {
        const std::uint32_t c = Cell(x, y);
        Passed.insert(c);
        if (onFloor)
            Stood.insert(c);
        else if (vy > 0)
            Falling.insert(c);
        if (vy > 0 && !onFloor && Hero->Carrier == nullptr)
            for (std::size_t p = 0; p < Pelicans.size(); ++p)
                if (flies[p] && catches[p].Tick < 0 && TouchesFlight(Pelicans[p], x, y))
                    catches[p] = {tick, x, y, Save()};
        ++tick;
    };
    const auto node = [&](const tHeroRest& rest, std::uint64_t key) {
        auto it = index.find(key);
        if (it != index.end())
            return it->second;
        const int to = static_cast<int>(Nodes.size());
        Nodes.push_back(rest);
        index[key] = to;
        return to;
    };
    for (std::size_t n = 0; n < Nodes.size() && static_cast<int>(Nodes.size()) < nodeLimit; ++n) {
        const tHeroRest from = Nodes[n];
        if (from.Pelican >= 0) {
            // Off the pelican: from points along its flight, either way it flies, every jump.
            const tHeroPelican& flight = Pelicans[static_cast<std::size_t>(from.Pelican)];
            for (float px : RidePoints(flight))
                for (int facing : {-1, 1})
                    for (const auto& a : RideActions()) {
                        Restore(from.State);
                        auto pelican = std::make_unique<tPelican>();
                        pelican->SetPosition(px, flight.Y);
                        pelican->Left = flight.Left;
                        pelican->Right = flight.Right;
                        pelican->Facing = static_cast<std::int8_t>(facing);
                        pelican->Carrying = true;
                        Hero->Carrier = static_cast<tPelican*>(Level.Add(std::move(pelican)));
                        tHeroRest rest;
                        int ticks = 0;
                        tick = 0;
                        std::fill(catches.begin(), catches.end(), tCatch{});
                        // Caught again on the way down, he never comes to rest: no move.
                        if (!Run(a, rest, ticks, visit) || Hero->Carrier != nullptr)
                            continue;
                        rest.State = Save();
                        const int to = node(rest, RestKey(rest));
                        tHeroEdge e{static_cast<int>(n), to, a, ticks};
                        e.Pelican = from.Pelican;
                        e.AtX = px;
                        e.AtY = flight.Y;
                        e.Facing = facing;
                        // Riding to the point: half a round trip on the average.
                        e.Ticks += static_cast<int>(flight.Period() / 2);
                        Edges.push_back(e);
                    }
            continue;
        }
        const auto& actions = from.OnVine ? VineActions() : StandingActions();
        for (const auto& a : actions) {
            Restore(from.State);
            tHeroRest rest;
            int ticks = 0;
            tick = 0;
            std::fill(catches.begin(), catches.end(), tCatch{});
            const bool rested = Run(a, rest, ticks, visit);
            // A fall through a pelican's flight: he waits at his rest until it comes round.
            for (std::size_t p = 0; p < catches.size(); ++p) {
                if (catches[p].Tick < 0)
                    continue;
                tHeroRest ride;
                ride.X = catches[p].X;
                ride.Y = catches[p].Y;
                ride.Pelican = static_cast<int>(p);
                ride.State = catches[p].State;
                const int to = node(ride, RideKey(static_cast<int>(p), catches[p].State.VX));
                tHeroEdge e{static_cast<int>(n), to, a, catches[p].Tick + 1};
                e.Pelican = static_cast<int>(p);
                e.CatchTick = catches[p].Tick;
                e.AtX = catches[p].X;
                e.AtY = catches[p].Y;
                e.Ticks += static_cast<int>(Pelicans[p].Period() / 2);
                Edges.push_back(e);
            }
            if (!rested)
                continue;
            rest.State = Save();
            const int to = node(rest, RestKey(rest));
            if (to != static_cast<int>(n))
                Edges.push_back({static_cast<int>(n), to, a, ticks});
        }
    }
}
