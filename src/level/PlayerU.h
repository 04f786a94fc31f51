/** @file The hero, Tolvek the monkey: arrives in the balloon, walks, jumps, climbs and slides on vines,
 * rides pelicans, throws tomatoes at the boss, dies on anything harmful and strikes an end pose. Steered
 * by the arrow keys or by the mouse pointer, which is held in a box around him. */
#pragma once

#include "level/LevelEntityU.h"

#include <cstdint>
#include <string>

class tPelican;

/// The hero's states (tplayer::State). Value 4 is never entered.
enum : std::uint8_t {
    psInBalloon = 0,
    psWalk = 1,
    psThrow = 2,
    psJump = 3,
    psTurn = 5,
    psStop = 6,
    psDead = 7,
    psClimb = 8,
    psSlide = 9,
    psLeaving = 10,
    psHoldingEgg = 11,
    psHappy = 12,
    psSad = 13
};

class tplayer : public tSpriteEntity {
    PUBLISHED_CLASS(tplayer, tSpriteEntity)
public:
    tplayer();

    /// The stun stars shown over the dead hero.
    tReferenceSlot<tSpriteAnimationResourceReferance> Stars;

    /// -1 left, 1 right.
    std::int32_t Facing = -1;
    std::uint8_t State = psInBalloon;
    /// Mouse steering this tick.
    bool SteerLeft = false, SteerRight = false, SteerUp = false, SteerDown = false;
    /// The left mouse button was pressed this tick.
    bool ClickJump = false;
    /// The combined keyboard and mouse controls of this tick.
    bool LeftHeld = false, RightHeld = false, UpHeld = false, DownHeld = false, JumpPressed = false;
    /// The state left by the last state change was climbing or sliding.
    bool CameFromVine = false;
    /// Ticks of forced walking in the facing direction.
    std::int32_t AutoWalk = 0;
    /// Ticks of reduced gravity after a jump.
    std::int32_t JumpHold = 0;
    float VY = 0, VX = 0;
    /// Hazards are ignored.
    bool Safe = true;
    /// Ticks since the hero last pushed a fruit or a bomb.
    std::int32_t KickTicks = 0;
    /// Ticks of mouse steering left.
    std::int32_t MouseIdle = 0;
    /// The pelican carrying him, or none.
    tPelican* Carrier = nullptr;
    bool RecenterPointer = false;
    bool CanJump = false;
    bool HoldingTomato = false;
    bool BossBeaten = false;

    /// Neither in the balloon, dead, nor in an end state (or the boss is beaten and he is alive).
    bool IsActive() const;
    /// In an end state: leaving, holding the egg, happy, sad (or the boss is beaten).
    bool IsEnded() const;
    /// Dead, and the death animation has finished.
    bool IsDeathOver() const;
    bool IsJumping() override;

    /// A new state rewinds the animation and tells a follower that a jump has ended.
    void SetState(std::uint8_t NewState);
    /// Starts a jump (also out of the balloon when it lands).
    void Jump();
    /// He has just pushed a fruit or a bomb: half acceleration for the next ticks.
    void ResetKick();
    /// Off the pelican carrying him, if any, where it is now.
    void LeaveCarrier();

    void Move() override;
    void Draw() override;

    /// "Left" for facing -1, else "Right".
    std::string Side() const;
    /// Solid ground under any of seven points, x - 12 to x + 12, at height y.
    bool GroundBelow(float AtX, float AtY) const;

    static void Publish(tPublisher<tplayer>& p);

private:
    void UpdateMouseSteering();
    void ReadControls();
    void TryJump();
    /// The tick of every playing state; false when a pelican carries him (Move ends at once).
    bool NormalTick(float WalkAccel, bool FastFall, float& Advance);
    /// In the basket: no animation, no jump of his own.
    void RideBalloon(float& Advance);
    /// The turn animation has ended: walking on, facing the other way.
    void FinishTurn();
    /// Down the vine; at the end of the slide animation he hangs on, facing the other way.
    void SlideDownVine(float& Advance);
    /// On the vine: up while held and the vine goes on above, down into a slide.
    void ClimbVine(float& Advance);
    /// Walking and in the air: the controls accelerate him and pick walk, turn or stop.
    void SteerWalk(float WalkAccel);
    /// Walking and in the air: the step sideways, then the floor under him or the fall under Pull.
    void WalkAndFall(float Pull);
    /// On the floor: dust and a thud after a fast fall, and the next jump.
    void Land(bool FastFall);
    /// Falling past a vine, he grabs it.
    void CatchVine();
    /// Reduced gravity lasts while a jump control stays held.
    void CountDownJumpHold();
    /// Y moves by VY, which stands still on the floor and is held below the top falling speed.
    void ApplyVerticalSpeed();
    /// The tomato leaves his hand towards the boss part-way through the throw.
    void ThrowTomato();
    void MoveWhileDead();
    /// Falling with his feet inside solid ground: onto its top, or out of its side.
    void ComeOutOfGround();
    void CheckHazards();
    void SpawnDust(int Count);
    void SetAnimationName(const std::string& Name);
    void UpdateAnimationName(float& Advance);
};

/// Registers tplayer for creation by name.
void InitPlayerU();
