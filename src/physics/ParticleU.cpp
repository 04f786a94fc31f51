/** @file Particle effects and effect lists. Every random draw is sequenced on its own line: the order of
 * the draws is part of what makes a game replay the same. */
#include "physics/ParticleU.h"

#include "core/RandomU.h"
#include "graphics/PallixDib32.h"
#include "graphics/PallixSprites32.h"
#include "sound/PallixSound.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

const tBitmap32* GCollisionMap = nullptr;
tEffectList* GCurrentEffects = nullptr;

/// One reference shared by every collect glow, looked up again at each creation.
tSprite* GCollectGlowSprite = nullptr;

constexpr double kTwoPi = 2 * std::numbers::pi;

double r() {
    return RandomFloat();
}
double q() {
    return LcgRandomFloat();
}

/// Nearest integer, ties to even; far-off values are held where no surface reaches.
int RoundToInt(float v) {
    constexpr float kLimit = 1 << 24;
    if (!(v > -kLimit))
        return -(1 << 24);
    if (v > kLimit)
        return 1 << 24;
    return static_cast<int>(std::lrintf(v));
}

tPoint Newest(const tParticle& p) {
    return p.Trail[p.TrailIndex];
}

/// A particle of a spark system is blocked where the map is not black.
bool Blocked(const tBitmap32* map, float x, float y) {
    return map && (map->PixelS(RoundToInt(x), RoundToInt(y)) & 0xFFFFFFu) != 0;
}

/// Each byte of a + b, clamped to 255.
tColor32 AddSaturated(tColor32 a, tColor32 b) {
    const tColor32 low = (a & 0x7F7F7F7Fu) + (b & 0x7F7F7F7Fu);
    const tColor32 sum = low ^ ((a ^ b) & 0x80808080u);
    const tColor32 carry = ((a & b) | ((a | b) & ~sum)) & 0x80808080u;
    return sum | ((carry >> 7) * 0xFFu);
}

/// The drawing surface of the current canvas, for effects that add light to single pixels.
class tLightTarget {
public:
    explicit tLightTarget(const tXCanvas& canvas)
        : FBitmap(*canvas.Bitmap), FOffsetX(canvas.OffsetX), FOffsetY(canvas.OffsetY),
          FClip(canvas.Bitmap->ClipRect()) {}
    /// (x, y) in canvas space; nothing outside the surface.
    void Add(int x, int y, tColor32 c) const {
        x -= FOffsetX;
        y -= FOffsetY;
        if (FClip.Contains(x, y))
            FBitmap.Pixel(x, y) = AddSaturated(FBitmap.Pixel(x, y), c);
    }

private:
    tBitmap32& FBitmap;
    int FOffsetX, FOffsetY;
    tRect FClip;
};

// Looked up at each use (a look-up is a binary search of the registry), so that nothing here holds
// on to a resource that was freed and loaded again.
void PlayPopSound() {
    FindSample("BonusPopSound")->PlayVolume(40);
}

void DrawSprite(tSprite* sprite, tPoint at, float opacity) {
    sprite->Alpha = opacity;
    sprite->Draw(at.X, at.Y, 1.0f);
}

} // namespace

void SetParticleCollisionMap(const tBitmap32* Map) {
    GCollisionMap = Map;
}
const tBitmap32* ParticleCollisionMap() {
    return GCollisionMap;
}
void SetCurrentEffectList(tEffectList* List) {
    GCurrentEffects = List;
}
tEffectList* CurrentEffectList() {
    return GCurrentEffects;
}

// ---------------------------------------------------------------------------------------------------
// tParticlesystem

tParticlesystem::tParticlesystem(int Count) : Particles(static_cast<std::size_t>(std::max(Count, 0))) {}

void tParticlesystem::Update() {
    for (auto& p : Particles) {
        p.TrailIndex = p.TrailIndex == 0 ? ParticleTrailLength - 1 : p.TrailIndex - 1;
        p.Trail[p.TrailIndex] = {RoundToInt(p.X), RoundToInt(p.Y)};
    }
}

void tParticlesystem::Revive(tParticle& p) {
    p.Dead = false;
    p.Age = 0;
    p.Tag = 0;
}

void tParticlesystem::StartTrail(tParticle& p) {
    const tPoint at{RoundToInt(p.X), RoundToInt(p.Y)};
    std::fill(std::begin(p.Trail), std::end(p.Trail), at);
    p.TrailIndex = 0;
}

void tParticlesystem::DrawStreaks(tColor32 TrailColour, tColor32 GlowColour) const {
    if (!CurrentCanvas || !CurrentCanvas->Bitmap)
        return;
    const tLightTarget target(*CurrentCanvas);
    for (const auto& p : Particles) {
        if (p.Dead)
            continue;
        for (const auto& t : p.Trail)
            target.Add(t.X, t.Y, TrailColour);
        const tPoint n = Newest(p);
        target.Add(n.X, n.Y + 1, GlowColour);
        target.Add(n.X + 1, n.Y, GlowColour);
        target.Add(n.X, n.Y - 1, GlowColour);
        target.Add(n.X - 1, n.Y, GlowColour);
    }
}

// ---------------------------------------------------------------------------------------------------
// tSimpleParticleSystem

tSimpleParticleSystem::tSimpleParticleSystem(tNoReset, int Count, float OriginX, float OriginY, float Spread)
    : tParticlesystem(Count), OriginX(OriginX), OriginY(OriginY), Spread(Spread) {}

tSimpleParticleSystem::tSimpleParticleSystem(int Count, float OriginX, float OriginY, float Spread)
    : tSimpleParticleSystem(tNoReset{}, Count, OriginX, OriginY, Spread) {
    Reset();
}

void tSimpleParticleSystem::Reset() {
    for (auto& p : Particles) {
        Revive(p);
        const double a = q() * kTwoPi;
        p.X = static_cast<float>((q() * 2 - 1) * Spread + OriginX);
        p.Y = static_cast<float>((q() * 2 - 1) * Spread + OriginY);
        const double s = q();
        p.VX = static_cast<float>(std::sin(a) * s);
        p.VY = static_cast<float>(std::cos(a) * s);
        StartTrail(p);
    }
}

void tSimpleParticleSystem::Update() {
    Finished = true;
    for (auto& p : Particles) {
        if (p.Dead)
            continue;
        Finished = false;
        const float nx = p.X + p.VX, ny = p.Y + p.VY;
        // A spark born inside a solid area flies straight out of it; elsewhere walls reflect it.
        if (!Blocked(GCollisionMap, nx, ny) || Blocked(GCollisionMap, p.X, p.Y)) {
            p.X = nx;
            p.Y = ny;
        } else if (Blocked(GCollisionMap, p.X, ny)) {
            p.VY = -p.VY;
        } else {
            p.VX = -p.VX;
        }
        p.VX = static_cast<float>(p.VX * 0.995);
        p.VY = static_cast<float>(p.VY * 0.995 + 0.01);
        p.Age += 1;
        p.Rotation += p.RotationSpeed;
        if (p.Age > Lifetime && r() < 0.01)
            p.Dead = true;
    }
    tParticlesystem::Update();
}

void tSimpleParticleSystem::Draw() {
    DrawStreaks(0xFF212121u, 0xFF111111u);
}

// ---------------------------------------------------------------------------------------------------
// tBoxFragments

tBoxFragments::tBoxFragments(int Count, float OriginX, float OriginY, float Spread)
    : tSimpleParticleSystem(tNoReset{}, Count, OriginX, OriginY, Spread) {
    Lifetime = 100;
    Reset();
}

void tBoxFragments::Reset() {
    tSimpleParticleSystem::Reset();
    for (auto& p : Particles) {
        const double a = q() * kTwoPi;
        p.X = static_cast<float>((r() * 2 - 1) * Spread + OriginX);
        p.Y = static_cast<float>((r() * 2 - 1) * Spread + OriginY);
        const double s = q() + 0.9;
        p.Rotation = static_cast<float>(r() * kTwoPi);
        p.RotationSpeed = static_cast<float>((r() - 0.5) * 0.1);
        p.VX = static_cast<float>(std::sin(a) * s);
        p.VY = static_cast<float>(std::cos(a) * s);
        p.Tag = RandomInt(4);
        StartTrail(p);
    }
}

void tBoxFragments::Draw() {
    tSpriteAnimation* fragments[4] = {};
    if (std::any_of(Particles.begin(), Particles.end(), [](const auto& p) { return !p.Dead; })) {
        const char* names[4] = {"Frag-a", "Frag-b", "Frag-c", "Frag-d"};
        for (int i = 0; i < 4; ++i)
            fragments[i] = FindAnimation(names[i]);
    }
    for (const auto& p : Particles) {
        if (p.Dead)
            continue;
        const tSpriteAnimation* animation = fragments[p.Tag & 3];
        const int n = animation ? animation->FrameCount() : 0;
        if (n == 0)
            continue;
        // Truncation keeps a splinter spinning backwards running its frames backwards past zero.
        const auto k = static_cast<std::int64_t>(std::trunc(n * static_cast<double>(p.Rotation) / kTwoPi));
        auto frame = static_cast<int>(k % n);
        if (frame < 0)
            frame += n;
        if (tSprite* sprite = animation->Frames[static_cast<std::size_t>(frame)]) {
            const tPoint at = Newest(p);
            sprite->Draw(at.X, at.Y, 1.0f);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// tCollectGlow

tCollectGlow::tCollectGlow(int Count, float OriginX, float OriginY, float TargetX, float TargetY)
    : tParticlesystem(Count), TargetX(TargetX), TargetY(TargetY), OriginX(OriginX), OriginY(OriginY) {
    GCollectGlowSprite = FindSprite("CollectGlowParticle3");
    Reset();
}

void tCollectGlow::Reset() {
    for (auto& p : Particles) {
        Revive(p);
        double r1 = r(), r2 = r();
        p.X = static_cast<float>((r1 + r2 - 1) * 15 + OriginX);
        r1 = r(), r2 = r();
        p.Y = static_cast<float>((r1 + r2 - 1) * 15 + OriginY);
        r1 = r(), r2 = r();
        p.VX = static_cast<float>((r1 - r2) * 2.25);
        r1 = r(), r2 = r();
        p.VY = static_cast<float>((r1 - r2) * 2.25);
        StartTrail(p);
    }
}

void tCollectGlow::Update() {
    Finished = true;
    for (auto& p : Particles) {
        if (p.Dead)
            continue;
        Finished = false;
        p.X += p.VX;
        p.Y += p.VY;
        p.VX = static_cast<float>(p.X > TargetX ? p.VX - 0.01 : p.VX + 0.01);
        if (p.Y > TargetY) {
            // Below the target: one that has been at or above it is done.
            p.VY = static_cast<float>(p.VY - 0.01);
            if (p.Tag == 1)
                p.Dead = true;
        } else {
            p.VY = static_cast<float>(p.VY + 0.01);
            p.Tag = 1;
        }
        p.VX = static_cast<float>(p.VX * 0.98);
        p.VY = static_cast<float>(p.VY * 0.98);
        if (std::abs(TargetX - p.X) + std::abs(TargetY - p.Y) < 1)
            p.Dead = true;
    }
    tParticlesystem::Update();
}

void tCollectGlow::Draw() {
    if (!GCollectGlowSprite)
        return;
    for (const auto& p : Particles)
        if (!p.Dead)
            DrawSprite(GCollectGlowSprite, Newest(p), 0.75f);
}

// ---------------------------------------------------------------------------------------------------
// tFuseEffect

tFuseEffect::tFuseEffect(int Count, float OriginX, float OriginY)
    : tParticlesystem(Count), OriginX(OriginX), OriginY(OriginY) {
    Reset();
}

void tFuseEffect::Reset() {
    for (auto& p : Particles) {
        Revive(p);
        p.X = OriginX;
        p.Y = OriginY;
        p.VX = static_cast<float>((r() - 0.5) * 0.75);
        p.VY = static_cast<float>((r() - 0.5) * 0.75);
        StartTrail(p);
    }
}

void tFuseEffect::Update() {
    Finished = true;
    for (auto& p : Particles) {
        if (p.Dead)
            continue;
        Finished = false;
        p.X += p.VX;
        p.Y += p.VY;
        p.VX = static_cast<float>(p.VX * 0.995);
        p.VY = static_cast<float>(p.VY * 0.995 + 0.005);
        p.Age += 1;
        if (p.Age > 30)
            p.Dead = true;
    }
    tParticlesystem::Update();
}

void tFuseEffect::Draw() {
    DrawStreaks(0xFF848408u, 0xFF443608u);
}

// ---------------------------------------------------------------------------------------------------
// tFireFlyParticleSystem

tFireFlyParticleSystem::tFireFlyParticleSystem(int Count, float OriginX, float OriginY)
    : tParticlesystem(Count), OriginX(OriginX), OriginY(OriginY) {
    Reset();
    Sprite = FindSprite("FireFly");
}

void tFireFlyParticleSystem::Reset() {
    for (auto& p : Particles) {
        Revive(p);
        const double a = q() * kTwoPi;
        p.X = static_cast<float>((q() * 2 - 1) + OriginX);
        p.Y = static_cast<float>((q() * 2 - 1) + OriginY);
        const double s = q();
        p.VX = static_cast<float>(std::sin(a) * s);
        p.VY = static_cast<float>(std::cos(a) * s);
        p.Alpha = static_cast<float>((r() + 1) / 2);
        StartTrail(p);
    }
}

void tFireFlyParticleSystem::Update() {
    Finished = true;
    for (auto& p : Particles) {
        if (p.Dead)
            continue;
        Finished = false;
        p.X += p.VX;
        p.Y += p.VY;
        // Outside a side of Bounds: steered back, the other axis sped up a little.
        if (Bounds.Left > p.X) {
            p.VX = static_cast<float>(p.VX + r() * 0.03);
            p.VY = static_cast<float>(p.VY * 1.006);
            if (p.VX < 0)
                p.VX = static_cast<float>(p.VX * 0.98);
        }
        if (Bounds.Right < p.X) {
            p.VX = static_cast<float>(p.VX - r() * 0.03);
            p.VY = static_cast<float>(p.VY * 1.006);
            if (p.VX > 0)
                p.VX = static_cast<float>(p.VX * 0.98);
        }
        if (Bounds.Top > p.Y) {
            p.VY = static_cast<float>(p.VY + r() * 0.03);
            p.VX = static_cast<float>(p.VX * 1.006);
            if (p.VY < 0)
                p.VY = static_cast<float>(p.VY * 0.98);
        }
        if (Bounds.Bottom < p.Y) {
            p.VY = static_cast<float>(p.VY - r() * 0.03);
            p.VX = static_cast<float>(p.VX * 1.006);
            if (p.VY > 0)
                p.VY = static_cast<float>(p.VY * 0.98);
        }
        const float s2 = p.VX * p.VX + p.VY * p.VY;
        if (s2 < 0.25f) {
            p.VX = static_cast<float>((r() - 0.5) * 0.05 + p.VX * 1.001);
            p.VY = static_cast<float>((r() - 0.5) * 0.05 + p.VY * 1.001);
        } else {
            if (s2 > 1) {
                p.VX = static_cast<float>(p.VX * 0.9);
                p.VY = static_cast<float>(p.VY * 0.9);
            }
            p.VX = static_cast<float>((r() - 0.5) * 0.01 + p.VX * 0.99);
            p.VY = static_cast<float>((r() - 0.5) * 0.01 + p.VY * 0.99);
        }
    }
    tParticlesystem::Update();
}

void tFireFlyParticleSystem::Draw() {
    if (!Sprite)
        return;
    for (const auto& p : Particles)
        if (!p.Dead)
            DrawSprite(Sprite, Newest(p), p.Alpha * Brightness);
}

// ---------------------------------------------------------------------------------------------------
// tSpriteParticleSystem and the sprite effects

tSpriteParticleSystem::tSpriteParticleSystem(int Count, float OriginX, float OriginY)
    : tParticlesystem(Count), OriginX(OriginX), OriginY(OriginY) {}

void tSpriteParticleSystem::Draw() {
    if (!Sprite)
        return;
    for (const auto& p : Particles)
        if (!p.Dead)
            DrawSprite(Sprite, Newest(p), 0.75f);
}

void tSpriteParticleSystem::DrawFadingTrail(const tParticle& p, float Opacity) const {
    if (!Sprite)
        return;
    for (int j = 0; j < ParticleTrailLength; ++j) {
        Opacity = static_cast<float>(Opacity * 0.75);
        DrawSprite(Sprite, p.Trail[(p.TrailIndex + j) % ParticleTrailLength], Opacity);
    }
}

tCollectFruitGlow::tCollectFruitGlow(int Count, float OriginX, float OriginY)
    : tSpriteParticleSystem(Count, OriginX, OriginY) {
    Sprite = FindSprite("StarBurst");
    Reset();
}

void tCollectFruitGlow::Reset() {
    for (auto& p : Particles) {
        Revive(p);
        p.X = OriginX;
        p.Y = OriginY;
        double r1 = r(), r2 = r();
        p.VX = static_cast<float>((r1 - r2) * 4);
        r1 = r(), r2 = r();
        p.VY = static_cast<float>((r1 - r2) * 4);
        StartTrail(p);
    }
}

void tCollectFruitGlow::Update() {
    Finished = true;
    for (auto& p : Particles) {
        if (p.Dead)
            continue;
        Finished = false;
        p.X += p.VX;
        p.Y += p.VY;
        p.VX = static_cast<float>(p.VX * 0.96);
        p.VY = static_cast<float>(p.VY * 0.96 + 0.0005);
        p.Age += 1;
        if (p.Age > 300 && r() < 0.005) {
            p.Dead = true;
            // The pop goes to the current list; it joins the effects from the next tick on.
            if (GCurrentEffects)
                GCurrentEffects->Add(std::make_unique<tFlashPop>(5, p.X, p.Y));
        }
    }
    tParticlesystem::Update();
}

tWarpin::tWarpin(int Count, float OriginX, float OriginY) : tSpriteParticleSystem(Count, OriginX, OriginY) {
    Sprite = FindSprite("LetterWarpParticle");
    Reset();
}

void tWarpin::Reset() {
    const int n = ParticleCount();
    for (int i = 0; i < n; ++i) {
        tParticle& p = Particles[static_cast<std::size_t>(i)];
        Revive(p);
        p.Radius = static_cast<float>(r() * 1000 + 300);
        p.Rotation = static_cast<float>(i * 22.3053078404875 / n); // 7.1 pi: the spiral's arms
        p.X = static_cast<float>(std::cos(static_cast<double>(p.Rotation)) * p.Radius + OriginX);
        p.Y = static_cast<float>(std::sin(static_cast<double>(p.Rotation)) * p.Radius + OriginY);
        StartTrail(p);
    }
}

void tWarpin::Update() {
    Finished = true;
    for (auto& p : Particles) {
        if (p.Dead)
            continue;
        Finished = false;
        p.X = static_cast<float>(std::cos(static_cast<double>(p.Rotation)) * p.Radius + OriginX);
        p.Y = static_cast<float>(std::sin(static_cast<double>(p.Rotation)) * p.Radius + OriginY);
        p.Radius = static_cast<float>(p.Radius * 0.985);
        p.Rotation = static_cast<float>(p.Rotation + 0.01);
        p.Age += 1;
        if (p.Radius < 1.5f)
            p.Dead = true;
    }
    tParticlesystem::Update();
}

void tWarpin::Draw() {
    if (!Sprite)
        return;
    for (const auto& p : Particles) {
        if (p.Dead)
            continue;
        const float opacity = std::clamp(1 - p.Radius / 200, 0.0f, 1.0f);
        DrawSprite(Sprite, {RoundToInt(p.X), RoundToInt(p.Y)}, opacity);
    }
}

tFlashPop::tFlashPop(int Count, float OriginX, float OriginY)
    : tSpriteParticleSystem(Count, OriginX, OriginY) {
    Sprite = FindSprite("StarBurstSpark");
    PlayPopSound();
    Reset();
}

void tFlashPop::Reset() {
    double a = r() * kTwoPi;
    for (auto& p : Particles) {
        Revive(p);
        p.X = OriginX;
        p.Y = OriginY;
        p.VX = static_cast<float>(std::sin(a) * 2);
        p.VY = static_cast<float>(std::cos(a) * 2);
        a += kTwoPi / ParticleCount();
        StartTrail(p);
    }
}

void tFlashPop::Update() {
    Finished = true;
    for (auto& p : Particles) {
        if (p.Dead)
            continue;
        Finished = false;
        p.X += p.VX;
        p.Y += p.VY;
        p.Age += 1;
        if (p.Age > 64)
            p.Dead = true;
    }
    tParticlesystem::Update();
}

void tFlashPop::Draw() {
    for (const auto& p : Particles)
        if (!p.Dead)
            DrawFadingTrail(p, 1 - static_cast<float>(p.Age) / 64);
}

tFruitSplat::tFruitSplat(int Count, float OriginX, float OriginY, float BaseVX, float BaseVY)
    : tSpriteParticleSystem(Count, OriginX, OriginY), BaseVX(BaseVX), BaseVY(BaseVY) {
    Sprite = FindSprite("FruitSplat");
    PlayPopSound();
    Reset();
}

void tFruitSplat::Reset() {
    for (auto& p : Particles) {
        Revive(p);
        double r1 = r(), r2 = r();
        p.X = static_cast<float>(r1 * 10 + OriginX - r2 * 10);
        r1 = r(), r2 = r();
        p.Y = static_cast<float>(r1 * 10 + OriginY - r2 * 10);
        p.VX = static_cast<float>(r() + BaseVX - 0.5);
        p.VY = static_cast<float>(r() + BaseVY - 0.5);
        StartTrail(p);
    }
}

void tFruitSplat::Update() {
    Finished = true;
    for (auto& p : Particles) {
        if (p.Dead)
            continue;
        Finished = false;
        p.X += p.VX;
        p.Y += p.VY;
        p.VX = static_cast<float>(p.VX * 0.99);
        p.VY = static_cast<float>(p.VY * 0.99 + 0.001);
        if (r() > 0.2)
            p.Age += 1;
        if (p.Age > 64)
            p.Dead = true;
    }
    tParticlesystem::Update();
}

void tFruitSplat::Draw() {
    for (const auto& p : Particles)
        if (!p.Dead)
            DrawFadingTrail(p, 1 - static_cast<float>(p.Age) / 64);
}

// ---------------------------------------------------------------------------------------------------
// tEffectList

tEffectList::~tEffectList() {
    Clear();
    if (GCurrentEffects == this)
        GCurrentEffects = nullptr;
}

tParticlesystem* tEffectList::Add(std::unique_ptr<tParticlesystem> System) {
    Systems.push_back(std::move(System));
    return Systems.back().get();
}

void tEffectList::Clear() {
    while (!Systems.empty()) {
        std::unique_ptr<tParticlesystem> gone = std::move(Systems.back());
        Systems.pop_back();
    }
}

void tEffectList::UpdateAll() {
    const std::size_t n = Systems.size();
    for (std::size_t i = 0; i < n; ++i)
        Systems[i]->Update();
}

void tEffectList::RemoveFinished() {
    for (std::size_t i = 0; i < Systems.size();) {
        tParticlesystem* system = Systems[i].get();
        if (!system->Finished) {
            ++i;
            continue;
        }
        if (system->OnFinished)
            system->OnFinished(system);
        // The handler may have added systems, which go to the end: index i is still this one.
        std::unique_ptr<tParticlesystem> gone = std::move(Systems[i]);
        Systems.erase(Systems.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void tEffectList::DrawAll() {
    for (auto& s : Systems)
        s->Draw();
}
