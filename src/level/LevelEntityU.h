/** @file Level entities: the base every thing in a level derives from, and the shared families (sprite
 * entities, one-shot visuals and dust, rising score numbers, water, floor walkers, entities moved by a
 * Verlet body). */
#pragma once

#include "graphics/PallixSprites32.h"
#include "resources/PallixResources.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class tBitmap32;
class tLevel;
class tplayer;
class tVerletEntity;
class tVerletList;

/// A rectangle of float coordinates; a hit rectangle is relative to its entity's anchor.
struct tEntityRect {
    float Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const tEntityRect&) const = default;
};

/// True when the two rectangles overlap; rectangles that only share an edge do not.
bool EntityRectsIntersect(const tEntityRect& a, const tEntityRect& b);

/// Everything that lives in a level. The level moves and draws its entities in ascending Depth; an
/// entity never frees itself but sets Dead, and the level frees it at the end of the tick.
class tLevelEntity : public tResourceReferanceHolder {
    PUBLISHED_CLASS(tLevelEntity, tResourceReferanceHolder)
public:
    tLevelEntity() = default;
    /// Leaves any follow chain first. Only the base Detach runs here: a kind whose Detach does more
    /// calls it from its own destructor. The level calls the kind's Detach before it frees a dead entity.
    ~tLevelEntity() override;

    bool OnFloor = false;
    /// The entity ahead in a follow chain.
    tLevelEntity* Leader = nullptr;
    /// The entity behind in a follow chain.
    tLevelEntity* Follower = nullptr;
    std::int32_t Depth = 100;
    /// The anchor point; for walkers the centre of the feet.
    float X = 0, Y = 0;
    bool Dead = false;
    /// Relative to (X, Y).
    tEntityRect HitRect;
    /// Touching the hero kills him.
    bool Harmful = false;
    std::int32_t Age = 0;
    /// Creation order: the level's tie-break between equal depths, the same in every run of a replay.
    const std::uint64_t Serial = NextSerial();

    /// HitRect moved to (X, Y).
    virtual tEntityRect GetBounds();
    virtual void CarryPlayer(tplayer* Player);
    virtual void HitPlayer();
    virtual bool IsJumping();
    virtual void LeaderJumped(int Facing, float LeaderX, float LeaderY);
    virtual void LeaderLanded();
    /// Goes directly behind NewLeader, in front of whatever followed it before.
    virtual void AttachTo(tLevelEntity* NewLeader);
    /// Leaves the chain, joining the entities before and behind.
    virtual void Detach();
    /// Text "x,y": X and Y. Raises EConvertError when a part is not a number.
    virtual void LoadParams(const std::string& Params);
    virtual void Move();
    virtual void Draw();
    virtual void SetPosition(float NewX, float NewY);

    /// The current level's hero (null without a level or hero).
    tplayer* GetPlayer() const;
    /// Length of (Other.X + dx - X, Other.Y + dy - Y) in single precision.
    float Distance(const tLevelEntity* Other, float dx, float dy) const;
    /// This entity's bounds and the hero's intersect.
    bool TouchesPlayer();

private:
    static std::uint64_t NextSerial();
};

/// An entity drawn as one animation.
class tSpriteEntity : public tLevelEntity {
    PUBLISHED_CLASS(tSpriteEntity, tLevelEntity)
public:
    tSpriteEntity();

    float Opacity = 1.0f;
    tReferenceSlot<tSpriteAnimationResourceReferance> Animation;

    /// The current frame at the rounded anchor with alpha Opacity.
    void Draw() override;
    void Move() override;

    static void Publish(tPublisher<tSpriteEntity>& p);
};

/// A sprite entity that lives for one pass of a forward animation.
class tVisualEntity : public tSpriteEntity {
    PUBLISHED_CLASS(tVisualEntity, tSpriteEntity)
public:
    void Move() override;
};

/// A puff of dust; creators set X, Y and usually a random Animation->Speed.
class tDust : public tVisualEntity {
    PUBLISHED_CLASS(tDust, tVisualEntity)
public:
    tDust();
};

/// A score number that rises and fades.
class tVisualScore : public tLevelEntity {
    PUBLISHED_CLASS(tVisualScore, tLevelEntity)
public:
    explicit tVisualScore(std::int32_t Value = 0, float X = 0, float Y = 0);

    std::int32_t Value = 0;
    /// Starts at 2.0; the number is removed when it falls below 0.
    float Alpha = 2.0f;

    void Move() override;
    void Draw() override;
};

/// A decorative water area: a wave strip along its top edge over a filled body. Line "Water=x,y:w,h".
class tWater : public tLevelEntity {
    PUBLISHED_CLASS(tWater, tLevelEntity)
public:
    tWater();

    /// "Water_Image", not owned.
    tBitmap32* Image = nullptr;
    tColor32 WaterColour = 0;
    std::int32_t Width = 100;
    std::int32_t Height = 50;
    std::int32_t FrameTicks = 0;

    /// Text "x,y:width,height"; a width or height that is not an integer gives 100 or 50.
    void LoadParams(const std::string& Params) override;
    void Move() override;
    void Draw() override;
};

/// How a falling mover whose feet are inside solid ground got out of it (FreeFallingFeet).
enum class tFeetOut : std::uint8_t {
    /// Standing on the top, which was at most FeetLiftLimit pixels up: it has landed.
    OnTop,
    /// Moved sideways out of the solid; it falls on beside it.
    Sideways,
    /// The solid ends below nearer than at either side (a floor it jumped up into): it falls on through.
    Below,
    /// No way out was found (no level, or solid up to the top of it); nothing changed.
    Stuck
};

/// How far up the top of the ground may be for a mover whose feet came down inside it to land there.
constexpr int FeetLiftLimit = 8;

/// A mover whose feet are inside solid ground while it falls (a sideways move took them into a slope, a
/// block or the ground, or it jumped into their side) is never left to fall on through it: FeetIn (x, y)
/// tells whether its feet would touch solid at (x, y). The top within FeetLiftLimit pixels puts the feet
/// on the top row; otherwise the nearest column, between MinX and MaxX, where the feet are free, or the
/// first free row below, whichever is nearer; at equal distance the side it came in by (the one that
/// Motion, its horizontal speed or facing, points away from) goes first, then the other, then below.
/// Solid from side to side and down to the bottom, the top however far up.
tFeetOut FreeFallingFeet(float& X, float& Y, float Motion, float MinX, float MaxX,
                         const std::function<bool(float, float)>& FeetIn);

/// -1 faces left, 1 right.
using tFacingSide = std::int32_t;

/// A creature that walks along floors and turns round at drops and walls.
class tFloorWalker : public tLevelEntity {
    PUBLISHED_CLASS(tFloorWalker, tLevelEntity)
public:
    enum : std::uint8_t { fmWalk = 0, fmTurn = 1, fmCustom = 2 };

    tFloorWalker();

    tFacingSide FacingSide = -1;
    tReferenceSlot<tSpriteAnimationResourceReferance> WalkLeftAnimation;
    tReferenceSlot<tSpriteAnimationResourceReferance> WalkRightAnimation;
    tReferenceSlot<tSpriteAnimationResourceReferance> TurnRightAnimation;
    tReferenceSlot<tSpriteAnimationResourceReferance> TurnLeftAnimation;
    tReferenceSlot<tSpriteAnimationResourceReferance> CustomAnimation;

    /// 0 walk, 1 turn, 2 custom animation.
    std::uint8_t Mode = fmWalk;
    float VY = 0;
    /// The feet probe tests 2 * ProbeHalfWidth + 1 points, 4 pixels apart.
    std::int32_t ProbeHalfWidth = 1;

    void Move() override;
    void Draw() override;
    /// SetMode(1).
    virtual void StartTurn();

    /// Entering another mode rewinds the walk and turn animations (not the custom one).
    void SetMode(std::uint8_t NewMode);
    /// Solid ground under any of the feet points at height y.
    bool GroundUnder(float AtX, float AtY) const;
    /// Gravity and ground following.
    void Fall();
    /// Falling with its feet inside solid ground: moves onto its top or out of its side (the walkers
    /// of a level keep between 32 and 768). True when it lands now: on the top, or beside the side
    /// with the ground within VY below.
    bool ComeOutOfGround();
    /// The reference Draw shows for the current mode and facing; null for a facing other than -1 or 1.
    tSpriteAnimationResourceReferance* CurrentAnimation() const;

    static void Publish(tPublisher<tFloorWalker>& p);
};

/// An entity whose position and angle come from a Verlet body, created on first use.
class tVerletLevelEntity : public tLevelEntity {
    PUBLISHED_CLASS(tVerletLevelEntity, tLevelEntity)
public:
    tVerletLevelEntity() = default;
    /// Removes the body from the list it was added to (which frees it).
    ~tVerletLevelEntity() override;

    /// Owned by the level's Bodies.
    tVerletEntity* Body = nullptr;
    /// Frames showing the object at evenly spaced angles.
    tReferenceSlot<tSpriteAnimationResourceReferance> RotationFrames;

    void Move() override;
    void Draw() override;
    void SetPosition(float NewX, float NewY) override;
    /// Each kind creates its body at (X, Y) and hands it to AddBody.
    virtual void CreateBody() = 0;

    /// Pushes every mass point by (dx, dy) plus a random share of Spread, which gives the body velocity.
    void Kick(float dx, float dy, float Spread);
    /// Adds NewBody to the current level's Bodies and makes it this entity's Body.
    tVerletEntity* AddBody(std::unique_ptr<tVerletEntity> NewBody);
    /// The frame index of RotationFrames for angle a (radians) with FrameCount frames.
    static int RotationFrameIndex(float Angle, int FrameCount);

    static void Publish(tPublisher<tVerletLevelEntity>& p);

private:
    tVerletList* FBodyList = nullptr;
};
