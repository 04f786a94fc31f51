/** @file The creatures of a level: the stunnable walkers (frog, ninja, archer), the brute who throws crates
 * and, as a boss, bombs, the pelican that flies to and fro and can carry the hero, and the chick that
 * follows him in a chain. */
#pragma once

#include "graphics/AffineTransform.h"
#include "level/LevelEntityU.h"

#include <cstdint>
#include <string>

class tSpriteAnimation;

/// A harmful walker that a hero landing on it from above stuns for a while.
class tFricket : public tFloorWalker {
    PUBLISHED_CLASS(tFricket, tFloorWalker)
public:
    tFricket();

    tReferenceSlot<tSpriteAnimationResourceReferance> Stars;
    tReferenceSlot<tSpriteAnimationResourceReferance> StunnedLeft;
    tReferenceSlot<tSpriteAnimationResourceReferance> StunnedRight;

    bool Stunned = false;
    std::int32_t StunTicks = 0;

    void Move() override;
    void Draw() override;
    /// Stuns the creature when the hero falls onto it: he bounces and scores 100.
    void CheckStomp();

    static void Publish(tPublisher<tFricket>& p);
};

/// The frog. Line "Sentry=x,y".
class tSentry : public tFricket {
    PUBLISHED_CLASS(tSentry, tFricket)
public:
    tSentry();
};

/// A walker that now and then leaps ahead, up onto a ledge or across a gap. Line "Ninja=x,y".
class tNinja : public tFricket {
    PUBLISHED_CLASS(tNinja, tFricket)
public:
    tNinja();

    bool Jumping = false;
    bool ShortJump = false;
    /// Cleared in the first half of each walk cycle; the jump decision comes once per cycle.
    bool Armed = false;
    bool Landed = false;
    /// The take-off animation is playing; the ninja hangs still meanwhile.
    bool TakingOff = false;
    /// Ticks since the last jump; after 1000 the ninja considers one on every tick.
    std::int32_t JumpTicks = 0;

    void Move() override;
    /// Decides (on the floor and not stunned only) whether to jump, and starts the take-off.
    void ConsiderJump();
    /// The lowest ledge top in column AtX between rows Round(CentreY - HalfHeight) and
    /// Round(CentreY + HalfHeight): a solid row after at least one empty one. 0 when there is none.
    static int FindLedge(int HalfHeight, float AtX, float CentreY);
};

/// A walker that stops now and then to shoot an arrow the way it faces. Line "Archer=x,y".
class tArcher : public tFricket {
    PUBLISHED_CLASS(tArcher, tFricket)
public:
    tArcher();

    /// The arrow of the current shot has left the bow.
    bool Fired = false;
    /// Walking ticks until the next shot.
    std::int32_t FireTimer = 0;

    void Move() override;
};

/// The brute throws crates at the hero (bombs in a BossRound, where he is the boss). Line "Brute=x,y".
class tBrute : public tSpriteEntity {
    PUBLISHED_CLASS(tBrute, tSpriteEntity)
public:
    enum : std::uint8_t { bsStill = 0, bsAttackLeft = 1, bsAttackRight = 2, bsStunned = 3, bsDying = 4 };

    /// Looks up "NewCrate" and "NewBomb" and makes itself the current level's boss.
    tBrute();
    /// A level whose boss is gone has none.
    ~tBrute() override;

    tReferenceSlot<tSpriteAnimationResourceReferance> Stars;

    float VY = 0;
    std::uint8_t State = bsStill;
    /// The object of the current attack has been thrown.
    bool Thrown = false;
    /// "NewCrate" and "NewBomb": the piles beside him. Not owned.
    tSpriteAnimation* CrateFrames = nullptr;
    tSpriteAnimation* BombFrames = nullptr;
    /// -1 throws to the left, 1 to the right.
    std::int32_t Dir = 1;
    std::int32_t BossMaxHealth = 120;
    std::int32_t StunTicks = 0;
    std::int32_t DyingTicks = 0;
    /// Splattered by a tomato: the next stun shows "BruteMuck".
    bool Mucky = false;

    void Move() override;
    void Draw() override;
    /// Takes Amount from BossHealth; stuns the boss, or lets him die when it falls below 1.
    void Hurt(std::int32_t Amount);

    static void Publish(tPublisher<tBrute>& p);
};

/// Flies to and fro between two turning points; a hero falling onto it rides along. Line
/// "Pelican=x,y:left,right".
class tPelican : public tSpriteEntity {
    PUBLISHED_CLASS(tPelican, tSpriteEntity)
public:
    tPelican();

    /// -1 flies left; 1 (and the 0 it starts with) flies right.
    std::int8_t Facing = 0;
    /// The turning points.
    float Left = 0, Right = 0;
    bool Carrying = false;

    /// Text "x,y:left,right".
    void LoadParams(const std::string& Params) override;
    void Move() override;
    /// While riding the hero is neither moved nor drawn; jumping puts him where the pelican is.
    void CarryPlayer(tplayer* Player) override;
};

/// A chick of a ChickRescue round: wanders until the hero or the chain's tail comes by, then follows and
/// repeats its leader's jumps. Line "Chick=x,y".
class tChick : public tFloorWalker {
    PUBLISHED_CLASS(tChick, tFloorWalker)
public:
    enum : std::uint8_t { cfFree = 0, cfFollowing = 1, cfJumpPending = 2, cfJumping = 3 };

    tChick();
    /// Leaves the chain the chick's own way, so the chain's tail never names a freed chick.
    ~tChick() override;

    bool Following = false;
    /// Where the chick walks to: its leader, or the spot where its leader jumped.
    tFloatPoint Target{0, 0};
    /// The leader has jumped and has not landed yet.
    bool AwaitingLanding = false;
    /// Where the leader landed after the jump being repeated.
    float LandingY = 0;
    std::uint8_t FollowMode = cfFree;
    /// Close enough to its target to stand still this tick.
    bool Standing = false;
    /// The facing of the leader's jump being repeated.
    std::int8_t JumpFacing = 1;
    /// Points for delivering it; each further chick of the same chain scores 50 more.
    std::int32_t Value = 50;

    void Move() override;
    bool IsJumping() override;
    void LeaderJumped(int Facing, float LeaderX, float LeaderY) override;
    void LeaderLanded() override;
    void AttachTo(tLevelEntity* NewLeader) override;
    void Detach() override;

private:
    /// Delivered when it reaches the balloon while the hero plays: points, a glow and a reward sound.
    void RescueAtBalloon(tLevel& Level);
    /// Free: walks like a frog and joins the chain when it meets the chain's tail.
    void Wander(tLevel& Level);
    /// How close to its target a following chick stops.
    static double Reach();
    /// Following: walks after its leader; drops out when it falls too far behind.
    void FollowLeader();
    /// The leader jumped: walks to the spot and jumps there too, or drops out if it is at another height.
    void WalkToJump();
    /// Gravity at half strength, landing, and steps of up to two pixels climbed.
    void FallUnderHalfGravity();
    /// Too hard a landing splats it; landing from a repeated jump ends the jump.
    void Land();
    /// The step of this tick in its facing, faster in the air.
    void WalkOn();
};

/// Registers the creature classes for creation by name.
void InitCreatureU();
