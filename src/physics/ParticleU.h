/** @file Particle effects: sparks, splinters, glows, fuse sparks, star bursts, the warp-in, tomato splats
 * and fireflies, and the effect lists that run them. */
#pragma once

#include "graphics/Bitmap32.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class tSprite;
class tSpriteAnimation;

constexpr int ParticleTrailLength = 11;

struct tParticle {
    /// The last 11 rounded positions, a ring; Trail[TrailIndex] is the newest.
    tPoint Trail[ParticleTrailLength];
    std::int32_t TrailIndex = 0;
    float X = 0, Y = 0, VX = 0, VY = 0;
    float Radius = 0;
    float Rotation = 0, RotationSpeed = 0;
    bool Dead = false;
    std::int32_t Age = 0;
    float Alpha = 0;
    std::int32_t Tag = 0;
};

class tParticlesystem;
using tParticleFinishedEvent = std::function<void(tParticlesystem* Sender)>;

/// A fixed number of particles driven by its owner: Update once per tick, Draw once per frame.
class tParticlesystem {
public:
    explicit tParticlesystem(int Count);
    virtual ~tParticlesystem() = default;
    tParticlesystem(const tParticlesystem&) = delete;
    tParticlesystem& operator=(const tParticlesystem&) = delete;

    /// Records every particle's rounded position in its trail, dead ones included; every descendant's
    /// Update ends with it.
    virtual void Update();
    virtual void Draw() {}
    virtual void Reset() {}

    int ParticleCount() const { return static_cast<int>(Particles.size()); }
    void SetOnFinished(tParticleFinishedEvent Handler) { OnFinished = std::move(Handler); }

    /// Called by the owning list just before it destroys the finished system.
    tParticleFinishedEvent OnFinished;
    std::vector<tParticle> Particles;
    /// Set by the first Update that finds no live particle.
    bool Finished = false;

protected:
    /// The part of Reset shared by all: alive, age and tag 0, the whole trail on the start position.
    static void Revive(tParticle& p);
    /// Fills the trail with the particle's current rounded position.
    static void StartTrail(tParticle& p);
    /// The light streak of a spark, added (each byte saturating) to the current canvas's pixels: the
    /// trail points in TrailColour, the four neighbours of the newest one in GlowColour.
    void DrawStreaks(tColor32 TrailColour, tColor32 GlowColour) const;
};

/// White light streaks that bounce off the particle collision map.
class tSimpleParticleSystem : public tParticlesystem {
public:
    tSimpleParticleSystem(int Count, float OriginX, float OriginY, float Spread);
    void Update() override;
    void Draw() override;
    void Reset() override;

    float OriginX, OriginY, Spread;
    std::int32_t Lifetime = 300;

protected:
    struct tNoReset {};
    /// For descendants, which end their own constructor with their own Reset.
    tSimpleParticleSystem(tNoReset, int Count, float OriginX, float OriginY, float Spread);
};

/// Tumbling crate splinters ("Frag-a" to "Frag-d", by Tag).
class tBoxFragments : public tSimpleParticleSystem {
public:
    tBoxFragments(int Count, float OriginX, float OriginY, float Spread);
    void Draw() override;
    void Reset() override;
};

/// Glows that fly to a target point, such as the score display.
class tCollectGlow : public tParticlesystem {
public:
    tCollectGlow(int Count, float OriginX, float OriginY, float TargetX, float TargetY);
    void Update() override;
    void Draw() override;
    void Reset() override;

    float TargetX, TargetY, OriginX, OriginY;
};

/// Yellow sparks of a burning fuse.
class tFuseEffect : public tParticlesystem {
public:
    tFuseEffect(int Count, float OriginX, float OriginY);
    void Update() override;
    void Draw() override;
    void Reset() override;

    float OriginX, OriginY;
};

/// Glowing sprites that wander inside Bounds and never die.
class tFireFlyParticleSystem : public tParticlesystem {
public:
    tFireFlyParticleSystem(int Count, float OriginX, float OriginY);
    void Update() override;
    void Draw() override;
    void Reset() override;

    /// Set by the owner to fade the fireflies in and out.
    float Brightness = 1.0f;
    float OriginX, OriginY;
    /// The area the fireflies are steered back into; set by the owner.
    tRect Bounds{};
    tSprite* Sprite = nullptr;
};

/// Base of the sprite effects: Sprite drawn at 0.75 opacity at each live particle's newest position.
class tSpriteParticleSystem : public tParticlesystem {
public:
    /// Does not reset: each descendant picks its sprite and ends its own constructor with Reset.
    tSpriteParticleSystem(int Count, float OriginX, float OriginY);
    void Draw() override;

    /// Not owned: a sprite resource's sprite. Without one nothing is drawn.
    tSprite* Sprite = nullptr;
    float OriginX, OriginY;

protected:
    /// Draws the 11 trail positions newest first, each at 0.75 of the previous opacity, starting
    /// from Opacity x 0.75.
    void DrawFadingTrail(const tParticle& p, float Opacity) const;
};

/// A star burst that ends in small pops (a tFlashPop per particle, in the current effect list).
class tCollectFruitGlow : public tSpriteParticleSystem {
public:
    tCollectFruitGlow(int Count, float OriginX, float OriginY);
    void Update() override;
    void Reset() override;
};

/// Particles that spiral in onto a point and fade in as they come near.
class tWarpin : public tSpriteParticleSystem {
public:
    tWarpin(int Count, float OriginX, float OriginY);
    void Update() override;
    void Draw() override;
    void Reset() override;
};

/// An evenly spaced ring of sparks with fading trails.
class tFlashPop : public tSpriteParticleSystem {
public:
    tFlashPop(int Count, float OriginX, float OriginY);
    void Update() override;
    void Draw() override;
    void Reset() override;
};

/// Drops of a burst tomato.
class tFruitSplat : public tSpriteParticleSystem {
public:
    tFruitSplat(int Count, float OriginX, float OriginY, float BaseVX, float BaseVY);
    void Update() override;
    void Draw() override;
    void Reset() override;

    float BaseVX, BaseVY;
};

/// An owning list of running effects: updated every tick, drawn every frame, finished ones removed.
class tEffectList {
public:
    tEffectList() = default;
    /// Destroys the systems (without their OnFinished); stops being the current effect list.
    ~tEffectList();
    tEffectList(const tEffectList&) = delete;
    tEffectList& operator=(const tEffectList&) = delete;

    /// The list owns the system from now on.
    tParticlesystem* Add(std::unique_ptr<tParticlesystem> System);
    int Count() const { return static_cast<int>(Systems.size()); }
    tParticlesystem* Items(int i) const { return Systems[static_cast<std::size_t>(i)].get(); }
    /// Destroys every system without calling OnFinished.
    void Clear();

    /// Update on every system present when it starts; systems added meanwhile wait for the next tick.
    void UpdateAll();
    /// For every finished system in order: its OnFinished (if set), then it is removed and destroyed.
    void RemoveFinished();
    void DrawAll();

    std::vector<std::unique_ptr<tParticlesystem>> Systems;
};

/// The map that sparks bounce off (any colour but black blocks; outside reads its outer colour).
/// Not owned; set by the level every tick before it updates its effects. Without one nothing blocks.
void SetParticleCollisionMap(const tBitmap32* Map);
const tBitmap32* ParticleCollisionMap();

/// The list that effects spawned by effects go to; set by the level and the mini-game.
void SetCurrentEffectList(tEffectList* List);
tEffectList* CurrentEffectList();
