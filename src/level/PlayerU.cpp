#include "level/PlayerU.h"

#include "core/KeyCodes.h"
#include "core/RandomU.h"
#include "level/CreatureU.h"
#include "level/LevelU.h"
#include "level/PickupU.h"
#include "shell/GlobalsU.h"
#include "shell/InputU.h"
#include "sound/MusicU.h"
#include "ui/MessageOverlayU.h"

#include <memory>

namespace {

/// Ticks of mouse steering after the mouse last moved.
constexpr std::int32_t MouseSteerTicks = 250;
/// Ticks of halved gravity while the jump control stays held.
constexpr std::int32_t JumpHoldTicks = 100;
/// Ticks of walking on after leaving a vine with no direction held.
constexpr std::int32_t VineAutoWalkTicks = 100;
constexpr float MaxFallSpeed = 8.0f;

bool Held(int Code) {
    return InputDevice->Held[Code] != 0;
}

bool Pressed(int Code) {
    return InputDevice->Pressed[Code] != 0;
}

bool IsSolidAt(float AtX, float AtY) {
    tLevel* level = CurrentLevel();
    return level == nullptr || level->IsSolid(AtX, AtY);
}

} // namespace

tplayer::tplayer() {
    Depth = 110;
    HitRect = {-20, -64, 20, 0};
    Animation->SetName("TolvekWalkLeft");
    Stars->SetName("Stun");
    Stars->Speed = 0.1f;
}

void tplayer::Publish(tPublisher<tplayer>& p) {
    p.Object("Stars", &tplayer::Stars);
}

// Queries ------------------------------------------------------------------------------------------

bool tplayer::IsActive() const {
    // The beaten boss keeps him playing until he stands, but does not bring a dead hero back.
    if (BossBeaten && State != psDead) {
        return true;
    }
    switch (State) {
    case psInBalloon:
    case psDead:
    case psLeaving:
    case psHoldingEgg:
    case psHappy:
    case psSad:
        return false;
    default:
        return true;
    }
}

bool tplayer::IsEnded() const {
    return BossBeaten || (State >= psLeaving && State <= psSad);
}

bool tplayer::IsDeathOver() const {
    return State == psDead && Animation->IsFinished();
}

bool tplayer::IsJumping() {
    return State == psJump;
}

std::string tplayer::Side() const {
    return Facing == -1 ? "Left" : "Right";
}

bool tplayer::GroundBelow(float AtX, float AtY) const {
    for (int i = -3; i <= 3; ++i) {
        if (IsSolidAt(static_cast<float>(AtX + 4.0 * i), AtY)) {
            return true;
        }
    }
    return false;
}

// Operations ---------------------------------------------------------------------------------------

void tplayer::SetState(std::uint8_t NewState) {
    if (NewState == State) {
        return;
    }
    Animation->SetAnimationposition(0);
    CameFromVine = State == psClimb || State == psSlide;
    if (State == psJump && Follower != nullptr) {
        Follower->LeaderLanded();
    }
    State = NewState;
}

void tplayer::Jump() {
    if (Follower != nullptr) {
        Follower->LeaderJumped(Facing, X, Y);
    }
    JumpHold = JumpHoldTicks;
    VY = -Tuning.JumpForce;
    OnFloor = false;
    if (State == psInBalloon) {
        tLevel* level = CurrentLevel();
        tplayer* hero = level != nullptr && level->Player != nullptr ? level->Player : this;
        hero->Safe = false;
        if (level != nullptr) {
            level->Started = true;
        }
        OverlayShow("Go_frame_0", 300);
    }
    if ((State == psClimb || State == psSlide) && !LeftHeld && !RightHeld) {
        AutoWalk = VineAutoWalkTicks;
    }
    SetState(psJump);
    PlayLevelSound(LevelSounds.TolvekJumpSound);
}

void tplayer::ResetKick() {
    KickTicks = 0;
}

void tplayer::LeaveCarrier() {
    if (Carrier == nullptr) {
        return;
    }
    X = Carrier->X;
    Y = Carrier->Y;
    Carrier->Carrying = false;
    Carrier = nullptr;
}

// Controls -----------------------------------------------------------------------------------------

void tplayer::UpdateMouseSteering() {
    ClickJump = Pressed(VkLeftButton);
    if (!IsActive()) {
        return;
    }
    MouseIdle -= 1;
    if (InputDevice->MouseMoved != 0) {
        MouseIdle = MouseSteerTicks;
    }
    int mx, my;
    if (MouseIdle > 0 && !RecenterPointer) {
        mx = InputDevice->MouseX;
        my = InputDevice->MouseY;
        const double x = X, y = Y;
        if (x - 160 > mx) {
            mx = RoundEven(x - 160);
        }
        if (mx > x + 160) {
            mx = RoundEven(x + 160);
        }
        if (y - 60 > my) {
            my = RoundEven(y - 60);
        }
        if (my > y + 20) {
            my = RoundEven(y + 20);
        }
        SteerLeft = x - 30 > mx;
        SteerRight = x + 30 < mx;
        SteerUp = y - 30 > my;
        SteerDown = y + 10 < my;
    } else {
        mx = RoundEven(X);
        my = RoundEven(static_cast<double>(Y) - 20);
        SteerLeft = SteerRight = SteerUp = SteerDown = false;
        RecenterPointer = false;
    }
    if (my < 0) {
        my = 0;
    }
    InputDevice->SetMousePosition(mx, my);
}

void tplayer::ReadControls() {
    UpdateMouseSteering();
    LeftHeld = SteerLeft || Held(VkLeft);
    RightHeld = SteerRight || Held(VkRight);
    UpHeld = SteerUp || Held(VkUp);
    DownHeld = SteerDown || Held(VkDown);
    JumpPressed = ClickJump || Pressed(VkSpace) || Pressed(VkControl);
    if (AutoWalk > 0) {
        AutoWalk -= 1;
    }
    if (LeftHeld || RightHeld || AutoWalk <= 0) {
        AutoWalk = 0;
    } else {
        LeftHeld = Facing == -1;
        RightHeld = Facing == 1;
    }
}

void tplayer::TryJump() {
    if (JumpPressed && CanJump) {
        Jump();
    }
}

// The tick -----------------------------------------------------------------------------------------

void tplayer::Move() {
    tLevel* level = CurrentLevel();
    CanJump = !(State == psInBalloon || State == psThrow || State >= psLeaving);
    ReadControls();
    if (Follower == nullptr && level != nullptr) {
        level->ChainTail = this;
    }
    const bool fastFall = VY > 1;
    float advance = 1;
    if (level != nullptr) {
        level->Player = this;
    }
    Animation->Speed = Tuning.PlayerAnimSpeed;
    KickTicks += 1;
    const float walkAccel = KickTicks >= 10 ? Tuning.PlayerWalkSpeed : Tuning.PlayerWalkSpeed / 2;

    switch (State) {
    case psHoldingEgg:
    case psHappy:
    case psSad:
        VY = GroundBelow(X, Y + 1) ? 0.0f : 1.0f;
        Y += VY;
        break;
    case psDead:
        MoveWhileDead();
        break;
    default:
        if (!NormalTick(walkAccel, fastFall, advance)) {
            return;
        }
        break;
    }

    // Tail.
    if (BossBeaten && OnFloor && State != psDead) {
        SetState(psHappy);
    }
    if (IsActive() && RandomFloat() < 0.0003 && Round.LettersOnScreen.IsEmpty() &&
        Progress.LettersCollected != AllLetters && level != nullptr) {
        level->Add(std::make_unique<tLetterPickup>());
    }
    UpdateAnimationName(advance);
    Animation->Advance(advance);
}

bool tplayer::NormalTick(float WalkAccel, bool FastFall, float& Advance) {
    if (Carrier != nullptr) {
        Carrier->CarryPlayer(this);
        return false;
    }
    if (IsEnded()) {
        Safe = true;
    }
    // One state can lead into the next within the tick (the slide ends on the vine and climbs on).
    if (State == psInBalloon) {
        RideBalloon(Advance);
    }
    if (State == psTurn && Animation->IsFinished()) {
        FinishTurn();
    }
    if (State == psSlide) {
        SlideDownVine(Advance);
    }
    if (State == psClimb) {
        ClimbVine(Advance);
    }
    const float g = JumpHold > 0 ? Tuning.Gravity / 2 : Tuning.Gravity;
    if (State == psWalk || State == psJump || State == 4 || State == psTurn || State == psStop) {
        SteerWalk(WalkAccel);
        WalkAndFall(g);
    }
    if (OnFloor) {
        Land(FastFall);
    }
    CatchVine();
    CountDownJumpHold();
    MainWindow.DebugString = OnFloor ? "Onfloor" : "In Space";
    ApplyVerticalSpeed();
    if (State == psThrow) {
        ThrowTomato();
    }
    CheckHazards();
    return true;
}

void tplayer::RideBalloon(float& Advance) {
    Advance = 0;
    TryJump(); // does nothing here: the balloon starts the jump when it lands
}

void tplayer::FinishTurn() {
    SetState(psWalk);
    Animation->SetAnimationposition(0);
    Facing = -Facing;
}

void tplayer::SlideDownVine(float& Advance) {
    tLevel* level = CurrentLevel();
    Y += 1;
    Advance = 2;
    if (Animation->IsFinished()) {
        SetState(psClimb);
        Facing = -Facing;
    }
    float x = X;
    if (level == nullptr || !level->FindVine(x, 0, Y)) {
        SetState(psJump);
    }
    X = x;
    TryJump();
}

void tplayer::ClimbVine(float& Advance) {
    tLevel* level = CurrentLevel();
    VY = 0;
    VX = 0;
    Advance = 0;
    if (UpHeld && level != nullptr && level->FindVine(X, 0, static_cast<float>(Y + HitRect.Top - 1.0))) {
        Y -= 1;
        Advance = 1;
    }
    if (DownHeld) {
        SetState(psSlide);
        Advance = 2;
    }
    TryJump();
}

void tplayer::SteerWalk(float WalkAccel) {
    VX *= 0.97f;
    if (LeftHeld) {
        if (OnFloor && State != psTurn) {
            if (Facing == -1 || VX >= 0.5f) {
                SetState(psWalk);
            } else {
                SetState(psTurn);
                Animation->SetAnimationposition(0);
            }
        }
        VX = static_cast<float>(VX - WalkAccel * 0.03);
        if (State == psJump) {
            Facing = -1;
        }
    }
    if (RightHeld) {
        if (OnFloor && State != psTurn) {
            if (Facing == 1 || VX <= -0.5f) {
                SetState(psWalk);
            } else {
                SetState(psTurn);
                Animation->SetAnimationposition(0);
            }
        }
        VX = static_cast<float>(VX + WalkAccel * 0.03);
        if (State == psJump) {
            Facing = 1;
        }
    }
    if (!LeftHeld && !RightHeld && OnFloor) {
        if (State == psWalk) {
            if (Animation->Animationposition() < 1) {
                SetState(psStop);
            }
        } else if (State != psTurn) {
            SetState(psStop);
        }
    }
}

void tplayer::WalkAndFall(float Pull) {
    X += VX;
    if (X < 32) {
        X = 32;
    }
    if (X > 768) {
        X = 768;
    }
    if (GroundBelow(X, Y)) {
        if (OnFloor) {
            if (IsSolidAt(X, Y - 1)) {
                Y -= 1;
            }
            if (!IsSolidAt(X, Y) && IsSolidAt(X, Y + 1)) {
                Y += 1;
            }
        } else {
            VY += Pull;
            if (VY > 0) {
                ComeOutOfGround();
            }
        }
    } else if (OnFloor && IsSolidAt(X, Y + 4)) {
        Y += 1;
    } else {
        OnFloor = false;
        VY += Pull;
        if (VY > 0 && GroundBelow(X, Y + VY)) {
            VY = 0;
            OnFloor = true;
            JumpHold = 0;
        }
    }
}

void tplayer::Land(bool FastFall) {
    if (FastFall) {
        SpawnDust(3);
        PlayLevelSound(LevelSounds.TolvekLandSound);
    }
    TryJump();
}

void tplayer::CatchVine() {
    tLevel* level = CurrentLevel();
    // Each successful look moves him onto the vine's column.
    if (State >= psWalk && State <= psDead && !OnFloor && VY > -1 && level != nullptr) {
        const int half = LeftHeld || RightHeld ? 2 : 16;
        if (level->FindVine(X, half, Y) && level->FindVine(X, 0, Y + HitRect.Top)) {
            SetState(psClimb);
            RecenterPointer = true;
        }
    }
}

void tplayer::CountDownJumpHold() {
    if (JumpHold > 0) {
        JumpHold -= 1;
        if (!Held(VkSpace) && !Held(VkControl) && !Held(VkLeftButton)) {
            JumpHold = 0;
        }
    }
}

void tplayer::ApplyVerticalSpeed() {
    if (OnFloor) {
        VY = 0;
    }
    if (VY > MaxFallSpeed) {
        VY = MaxFallSpeed;
    }
    Y += VY;
}

void tplayer::ThrowTomato() {
    tLevel* level = CurrentLevel();
    tBrute* boss = level != nullptr ? level->Boss : nullptr;
    // A round with tomatoes always has its boss; without one there is nothing to aim at.
    if (boss != nullptr) {
        const bool bossRight = boss->X >= X;
        Facing = bossRight ? 1 : -1;
        if (HoldingTomato && Animation->Animationposition() > 3) {
            HoldingTomato = false;
            auto tomato = std::make_unique<tFlyingTomato>();
            tomato->X = bossRight ? X + 32 : X - 32;
            tomato->Y = Y - 35;
            level->Add(std::move(tomato));
        }
    }
    if (Animation->IsFinished()) {
        SetState(psStop);
    }
}

void tplayer::ComeOutOfGround() {
    const bool dead = State == psDead;
    // The dead hero rests one pixel higher: his feet test looks one row further down.
    const tFeetOut out = FreeFallingFeet(X, Y, VX, 32, 768, [this, dead](float AtX, float AtY) {
        return GroundBelow(AtX, dead ? AtY + 1 : AtY);
    });
    if (out == tFeetOut::OnTop) {
        VY = 0;
        OnFloor = true;
        JumpHold = 0;
    } else if (out == tFeetOut::Sideways) {
        VX = 0; // against the side now, not back into it
        if (GroundBelow(X, dead ? Y + VY + 1 : Y + VY)) {
            VY = 0;
            OnFloor = true;
            JumpHold = 0;
        }
    }
}

void tplayer::MoveWhileDead() {
    Stars->Advance(1);
    if (GroundBelow(X, Y + 1)) {
        if (!OnFloor) {
            VY += Tuning.Gravity;
            if (VY > 0) {
                ComeOutOfGround();
            }
        }
    } else {
        OnFloor = false;
        VY += Tuning.Gravity;
        if (VY > 0 && GroundBelow(X, static_cast<float>(Y + VY + 1.0))) {
            VY = 0;
            OnFloor = true;
            JumpHold = 0;
        }
    }
    Y += VY;
}

void tplayer::CheckHazards() {
    tLevel* level = CurrentLevel();
    if (Safe || level == nullptr) {
        return;
    }
    const tEntityRect bounds = GetBounds();
    for (const auto& entity : level->Entities) {
        if (!entity->Harmful || !EntityRectsIntersect(entity->GetBounds(), bounds)) {
            continue;
        }
        entity->HitPlayer();
        SetState(psDead);
        Progress.Lives -= 1;
        FadeOutAllMusic();
        if (Progress.Lives == 0) {
            OverlayShow("Game-Over_frame_0", 0);
            QueueMusic("Media/Music/Tolvek_game_over.ogg", false, 60);
        } else {
            QueueMusic("Media/Music/Tolvek_player_die.ogg", false, 60);
        }
        return; // one death costs one life
    }
}

void tplayer::SpawnDust(int Count) {
    tLevel* level = CurrentLevel();
    if (level == nullptr) {
        return;
    }
    const int step = Facing == -1 ? 15 : -15;
    for (int i = 0; i < Count; ++i) {
        const double r1 = RandomFloat();
        const double r2 = RandomFloat();
        auto dust = std::make_unique<tDust>();
        dust->X = static_cast<float>(X + i * step);
        dust->Y = static_cast<float>(Y - 5 * r1);
        dust->Animation->Speed = static_cast<float>(0.1 + 0.2 * r2);
        level->Add(std::move(dust));
    }
}

void tplayer::SetAnimationName(const std::string& Name) {
    if (Animation->Name() != Name) {
        Animation->SetName(Name);
    }
}

void tplayer::UpdateAnimationName(float& Advance) {
    const std::string side = Side();
    switch (State) {
    case psWalk:
        SetAnimationName("TolvekWalk" + side);
        break;
    case psThrow:
        SetAnimationName("TolvekBiff" + side);
        break;
    case psJump:
        if (VY < 0) {
            SetAnimationName("TolvekJump" + side + "Up");
        } else {
            const std::string down = "TolvekJump" + side + "Down";
            if (Animation->IsFinished() && Animation->Name() != down) {
                SetAnimationName(down);
                Animation->SetAnimationposition(0);
            }
        }
        break;
    case psTurn:
        SetAnimationName("TolvekTurn" + side);
        break;
    case psStop:
        SetAnimationName("TolvekStop" + side);
        break;
    case psDead:
        SetAnimationName("TolvekDie" + side);
        break;
    case psClimb:
        SetAnimationName("TolvekClimb" + side);
        break;
    case psSlide:
        SetAnimationName("TolvekSlideDown" + side);
        break;
    case psInBalloon:
    case psLeaving:
    case psHoldingEgg:
    case psHappy:
    case psSad:
        if (CameFromVine) {
            Advance = 0;
        } else if (State == psHoldingEgg) {
            SetAnimationName("Tolvek-Egg");
        } else if (State == psHappy) {
            SetAnimationName("TolvekHappy");
        } else if (State == psSad) {
            SetAnimationName("TolvekSad");
        } else {
            SetAnimationName("TolvekStop" + side);
        }
        if (State == psLeaving) {
            Advance = 0; // he keeps the riding pose while the balloon takes him away
        }
        break;
    default:
        break;
    }
}

void tplayer::Draw() {
    if (Carrier == nullptr) {
        tSpriteEntity::Draw();
    }
    if (State == psDead && Animation->IsFinished()) {
        if (tSimpleSprite* star = Stars->GetCurrentFrame()) {
            star->DrawAt(Facing == 1 ? X - 20 : X + 20, Y - 35, 1.0f);
        }
    }
}

void InitPlayerU() {
    RegisterLevelEntityClass(tplayer::StaticClass(), false);
}
