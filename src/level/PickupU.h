/** @file The things the hero collects, carries, pushes or must avoid: the balloon, crates and the fruit
 * inside them, the boss's bombs and their fireballs, arrows, bonus pineapples, the floating letters of
 * his name, tomatoes (lying and thrown) and the egg. */
#pragma once

#include "graphics/AffineTransform.h"
#include "level/LevelEntityU.h"

#include <cstdint>
#include <memory>
#include <optional>

class tPallixFont;
class tVerletBomb;
class tWarpin;

/// Brings the hero in, counts the fruit still wanted and takes him away when the round is won.
class tBalloon : public tSpriteEntity {
    PUBLISHED_CLASS(tBalloon, tSpriteEntity)
public:
    tBalloon();

    bool Landed = false;
    /// Where the balloon lands: the level's start point.
    tFloatPoint Target{720, 573};
    /// "FruitFont", not owned.
    tPallixFont* FruitFont = nullptr;
    /// "BalloonMessageFont", not owned.
    tPallixFont* MessageFont = nullptr;

    void Move() override;
    void Draw() override;
};

/// A crate thrown by the brute; a falling hero smashes it and a fruit comes out.
class tBox : public tVerletLevelEntity {
    PUBLISHED_CLASS(tBox, tVerletLevelEntity)
public:
    tBox();

    std::int32_t SoundCooldown = 0;

    void CreateBody() override;
    void Move() override;
};

/// A fruit to be pushed to the balloon (BananaRound).
class tFruit : public tVerletLevelEntity {
    PUBLISHED_CLASS(tFruit, tVerletLevelEntity)
public:
    tFruit();

    std::int32_t PushCooldown = 0;
    std::int32_t SoundCooldown = 0;

    void CreateBody() override;
    void Move() override;
};

/// The boss's bomb: its fuse burns for 1900 ticks (Age), then it becomes a fireball.
class tBomb : public tVerletLevelEntity {
    PUBLISHED_CLASS(tBomb, tVerletLevelEntity)
public:
    tBomb();

    std::int32_t PushCooldown = 0;
    /// The body as a bomb (for its fuse tip); the same object as Body.
    tVerletBomb* BombBody = nullptr;
    std::int32_t SoundCooldown = 0;

    void CreateBody() override;
    void Move() override;
};

/// A bomb's blast: harmful over 60 x 60 until its animation ends.
class tFireBall : public tSpriteEntity {
    PUBLISHED_CLASS(tFireBall, tSpriteEntity)
public:
    tFireBall();

    void Move() override;
};

/// An archer's arrow: flies straight, through walls, until it leaves the screen or hits the hero.
class tArrow : public tSpriteEntity {
    PUBLISHED_CLASS(tArrow, tSpriteEntity)
public:
    tArrow();

    /// Pixels per tick; negative flies left.
    float Velocity = 0;

    void HitPlayer() override;
    void Move() override;
};

/// A dancing pineapple of a BonusRound.
class tPineApple : public tSpriteEntity {
    PUBLISHED_CLASS(tPineApple, tSpriteEntity)
public:
    tPineApple();

    void Move() override;
};

/// A letter of the hero's name that warps in at a free spot, fades in and floats about.
class tLetterPickup : public tSpriteEntity {
    PUBLISHED_CLASS(tLetterPickup, tSpriteEntity)
public:
    tLetterPickup();

    float VX = 0, VY = 0;
    /// Set when the warp-in has finished; before that the letter neither moves nor can be taken.
    bool Active = false;
    /// The running warp-in, owned by the level's effects; none once it has finished.
    tWarpin* Warp = nullptr;
    /// 0..5, an index into LetterNames.
    std::uint8_t Letter = 0;

    void Move() override;

private:
    /// Lets the warp's finish handler know whether the letter still exists.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

/// A tomato that warps in at a free spot on a floor (BossRound); the hero picks it up to throw it.
class tTomato : public tSpriteEntity {
    PUBLISHED_CLASS(tTomato, tSpriteEntity)
public:
    tTomato();

    bool Active = false;
    /// The running warp-in, owned by the level's effects; none once it has finished.
    tWarpin* Warp = nullptr;

    void Move() override;

private:
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

/// A thrown tomato homing on the boss.
class tFlyingTomato : public tSpriteEntity {
    PUBLISHED_CLASS(tFlyingTomato, tSpriteEntity)
public:
    tFlyingTomato();

    float VX = 0, VY = 0;

    void Move() override;
};

/// The egg of an EggRescue round.
class tEgg : public tSpriteEntity {
    PUBLISHED_CLASS(tEgg, tSpriteEntity)
public:
    tEgg();

    void Move() override;
};

/// A random spot in (50..749, 50..549) whose eight probe points around it are all free. With
/// AvoidBoss (tomatoes) spots above the boss within 100 pixels of him are refused too, and the spot
/// then sinks until a floor lies 16 pixels below it. After FreeSpotTries random spots the area is
/// scanned row by row for the first free one; a map without one has no spot (nothing is placed).
std::optional<tFloatPoint> FindFreeSpot(bool AvoidBoss);
/// Random spots tried before the scan.
constexpr int FreeSpotTries = 10000;

/// Registers the pickup and prop classes for creation by name.
void InitPickupU();
