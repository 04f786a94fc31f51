#include "level/CreatureU.h"

#include "core/RandomU.h"
#include "core/Text.h"
#include "graphics/PallixDib32.h"
#include "level/LevelU.h"
#include "level/PickupU.h"
#include "level/PlayerU.h"
#include "levelsets/ImageConstructorU.h"
#include "physics/ParticleU.h"
#include "shell/GlobalsU.h"
#include "sound/PallixSound.h"

#include <cmath>
#include <memory>
#include <string_view>
#include <utility>

namespace {

// Without a level everything is solid, as outside the map.
bool Solid(float AtX, float AtY) {
    tLevel* level = CurrentLevel();
    return level == nullptr || level->IsSolid(AtX, AtY);
}

tLevelEntity* Append(std::unique_ptr<tLevelEntity> Entity) {
    tLevel* level = CurrentLevel();
    return level != nullptr ? level->Add(std::move(Entity)) : nullptr;
}

void AddEffect(std::unique_ptr<tParticlesystem> Effect) {
    if (tLevel* level = CurrentLevel()) {
        level->AddEffect(std::move(Effect));
    }
}

bool IsLevelType(std::uint8_t Type) {
    tLevel* level = CurrentLevel();
    return level != nullptr && level->LevelType == Type;
}

void DrawFrame(tSimpleSprite* Frame, float AtX, float AtY) {
    if (Frame != nullptr) {
        Frame->DrawAt(AtX, AtY, 1.0f);
    }
}

const char* Side(int Facing) {
    return Facing == -1 ? "Left" : "Right";
}

// Level lines put a walker's feet on the top row of its floor. Standing there at rest it is on the
// floor; without this it would start out falling into the ground and sink through it.
void SettleOnGround(tFloorWalker& Walker) {
    if (!Walker.OnFloor && Walker.VY == 0 && Walker.GroundUnder(Walker.X, Walker.Y)) {
        Walker.OnFloor = true;
    }
}

} // namespace

// tFricket -------------------------------------------------------------------------------------------

tFricket::tFricket() {
    Stars->SetName("Stun");
    Stars->Speed = 0.1f;
    StunnedLeft->Speed = 0.1f;
    StunnedRight->Speed = 0.1f;
}

void tFricket::Publish(tPublisher<tFricket>& p) {
    p.Object("Stars", &tFricket::Stars);
    p.Object("StunnedLeft", &tFricket::StunnedLeft);
    p.Object("StunnedRight", &tFricket::StunnedRight);
}

void tFricket::CheckStomp() {
    tplayer* hero = GetPlayer();
    if (hero == nullptr || !(hero->VY > 0) || hero->State == psDead) {
        return;
    }
    if (std::fabs(double(hero->X) - X) < 32 && std::fabs(double(hero->Y) - (double(Y) - 45)) < 22) {
        Stunned = true;
        StunTicks = 800;
        Harmful = false;
        hero->VY = -1.5f;
        PlayLevelSound(LevelSounds.FrogHitSound);
        Append(std::make_unique<tVisualScore>(100, X, Y - 65));
        Progress.Score += 100;
    }
}

void tFricket::Move() {
    SettleOnGround(*this);
    Harmful = !Stunned;
    if (Stunned) {
        Fall();
        StunTicks -= 1;
        Stunned = StunTicks > 0;
        Stars->Advance(1);
        StunnedLeft->Advance(1);
        StunnedRight->Advance(1);
        return;
    }
    tFloorWalker::Move();
    if (OnFloor) {
        CheckStomp();
    }
}

void tFricket::Draw() {
    if (!Stunned) {
        tFloorWalker::Draw();
        return;
    }
    if (FacingSide == -1) {
        DrawFrame(StunnedLeft->GetCurrentFrame(), X, Y);
    } else if (FacingSide == 1) {
        DrawFrame(StunnedRight->GetCurrentFrame(), X, Y);
    }
    // The stars blink through the last 200 ticks.
    if (StunTicks > 200 || (StunTicks & 16) != 0) {
        DrawFrame(Stars->GetCurrentFrame(), X, Y - 55);
    }
}

namespace {

template <class C>
void NameFricket(C& c, const char* WalkLeft, const char* WalkRight, const char* TurnLeft,
                 const char* TurnRight, const char* StunLeft, const char* StunRight) {
    c.HitRect = {-10, -55, 10, -20};
    c.Harmful = true;
    c.WalkLeftAnimation->SetName(WalkLeft);
    c.WalkRightAnimation->SetName(WalkRight);
    c.TurnLeftAnimation->SetName(TurnLeft);
    c.TurnRightAnimation->SetName(TurnRight);
    c.StunnedLeft->SetName(StunLeft);
    c.StunnedRight->SetName(StunRight);
    c.WalkLeftAnimation->Speed = Tuning.FricketAnimSpeed;
    c.WalkRightAnimation->Speed = Tuning.FricketAnimSpeed;
    c.TurnLeftAnimation->Speed = Tuning.FricketAnimSpeed;
    c.TurnRightAnimation->Speed = Tuning.FricketAnimSpeed;
}

} // namespace

// tSentry --------------------------------------------------------------------------------------------

tSentry::tSentry() {
    NameFricket(*this, "FrogWalkLeft", "FrogWalkRight", "FrogTurnLeft", "FrogTurnRight", "frog1-stun-left",
                "frog1-stun-right");
}

// tNinja ---------------------------------------------------------------------------------------------

tNinja::tNinja() {
    NameFricket(*this, "NinjaWalkLeft", "NinjaWalkRight", "NinjaTurnLeft", "NinjaTurnRight",
                "Ninja-stun-left", "Ninja-stun-right");
    CustomAnimation->Speed = Tuning.FricketAnimSpeed;
}

int tNinja::FindLedge(int HalfHeight, float AtX, float CentreY) {
    const int first = RoundEven(double(CentreY) - HalfHeight);
    const int last = RoundEven(double(CentreY) + HalfHeight);
    int found = 0;
    bool emptySinceFind = false;
    for (int row = first; row <= last; ++row) {
        if (Solid(AtX, float(row))) {
            if (emptySinceFind) {
                found = row;
                emptySinceFind = false;
            }
        } else {
            emptySinceFind = true;
        }
    }
    return found;
}

void tNinja::ConsiderJump() {
    // A stunned ninja lies still.
    if (!OnFloor || Stunned) {
        return;
    }
    const int r = FindLedge(32, X + 60.0f * FacingSide, Y - 60);
    ShortJump = r != 0;
    if (ShortJump) {
        if ((FacingSide == -1 && X > 70) || (FacingSide == 1 && X < 730)) {
            Jumping = true;
            VY = float(-(RandomFloat() + 2));
        }
    } else {
        const double chance = RandomFloat();
        if ((chance < 0.4 && FacingSide == -1 && X > 200) || (FacingSide == 1 && X < 400)) {
            Jumping = true;
            VY = float(-(RandomFloat() + 1));
        }
    }
    if (Jumping) {
        Landed = false;
        TakingOff = true;
        OnFloor = false;
        SetMode(fmCustom);
        CustomAnimation->SetName(std::string("NinjaJump") + Side(FacingSide));
        CustomAnimation->SetAnimationposition(0);
        JumpTicks = 0;
    }
}

void tNinja::Move() {
    if (!Jumping) {
        tFricket::Move();
        tSpriteAnimationResourceReferance* walk =
            FacingSide == -1 ? WalkLeftAnimation.get() : WalkRightAnimation.get();
        const float p = walk->Animationposition();
        JumpTicks += 1;
        if (JumpTicks > 1000) {
            ConsiderJump();
        }
        // One decision per walk cycle, as the cycle passes position 5.
        if (p < 5) {
            Armed = false;
        } else if (!Armed) {
            ConsiderJump();
            Armed = true;
        }
        return;
    }

    CheckStomp();
    if (Stunned) {
        Jumping = false;
        SetMode(fmWalk);
    }
    if (!TakingOff) {
        const float g = Tuning.Gravity / 2;
        auto land = [this] {
            VY = 0;
            OnFloor = true;
            if (!Landed) {
                Landed = true;
                Y += 1;
                CustomAnimation->SetName(std::string("NinjaLand") + Side(FacingSide));
                CustomAnimation->SetAnimationposition(0);
            }
        };
        if (GroundUnder(X, Y)) {
            if (!OnFloor) {
                VY += g;
                // Coming down with the feet in the ground (the leap ran into a slope or a wall): onto its
                // top, or back out of its side; falling on would take him through it and out of the level.
                if (VY > 0 && ComeOutOfGround()) {
                    land();
                }
            }
        } else {
            OnFloor = false;
            VY += g;
            if (VY > 0 && GroundUnder(X, Y + VY)) {
                land();
            }
        }
        if (!Landed) {
            X += ShortJump ? float(FacingSide / 3.0) : float(FacingSide);
        }
        if (OnFloor && CustomAnimation->IsFinished()) {
            Jumping = false;
        }
        SetMode(Jumping ? fmCustom : fmWalk);
        Y += VY;
        if (X < 32) {
            X = 32;
        }
        if (X > 768) {
            X = 768;
        }
    } else if (CustomAnimation->IsFinished()) {
        TakingOff = false;
    }
    CustomAnimation->Advance(1);
}

// tArcher --------------------------------------------------------------------------------------------

tArcher::tArcher() {
    NameFricket(*this, "ArcherWalkLeft", "ArcherWalkRight", "ArcherTurnLeft", "ArcherTurnRight",
                "frog1-stun-left", "frog1-stun-right");
    CustomAnimation->Speed = Tuning.FricketAnimSpeed;
}

void tArcher::Move() {
    tFricket::Move();
    if (Stunned) {
        return;
    }
    if (Mode == fmCustom) {
        if (CustomAnimation->IsFinished()) {
            SetMode(fmWalk);
            WalkLeftAnimation->SetAnimationposition(0);
            WalkRightAnimation->SetAnimationposition(0);
            PlayLevelSound(LevelSounds.ArrowSound);
        }
        if (!Fired && CustomAnimation->Animationposition() >= 8) {
            Fired = true;
            auto arrow = std::make_unique<tArrow>();
            if (FacingSide == -1) {
                arrow->X = X - 32;
                arrow->Velocity = -2;
            } else {
                arrow->X = X + 32;
                arrow->Velocity = 2;
            }
            arrow->Y = Y - 33;
            Append(std::move(arrow));
            PlayLevelSound(LevelSounds.BowTwangSound);
        }
    }
    if (Mode != fmWalk) {
        return;
    }
    FireTimer -= 1;
    if (FireTimer >= 0) {
        return;
    }
    CustomAnimation->SetName(FacingSide == -1 ? "archerfire-left" : "archerfire-right");
    CustomAnimation->SetAnimationposition(0);
    SetMode(fmCustom);
    FireTimer = RandomInt(50) + 400;
    Fired = false;
}

// tBrute ---------------------------------------------------------------------------------------------

tBrute::tBrute() {
    Stars->SetName("Stun");
    Stars->Speed = 0.1f;
    Animation->SetName("BruteStill");
    Animation->Speed = Tuning.BruteAnimSpeed;
    CrateFrames = FindAnimation("NewCrate");
    BombFrames = FindAnimation("NewBomb");
    if (tLevel* level = CurrentLevel()) {
        level->Boss = this;
    }
    BossMaxHealth = 120;
}

tBrute::~tBrute() {
    tLevel* level = CurrentLevel();
    if (level != nullptr && level->Boss == this) {
        level->Boss = nullptr;
    }
}

void tBrute::Publish(tPublisher<tBrute>& p) {
    p.Object("Stars", &tBrute::Stars);
}

void tBrute::Move() {
    tLevel* level = CurrentLevel();
    Animation->Advance(1);

    if (Y < 0 || !Solid(X, Y)) {
        OnFloor = false;
        VY += Tuning.Gravity;
        if (VY > 0 && Y > 0 && Solid(X, Y + VY)) {
            VY = 0;
            OnFloor = true;
        }
    } else if (VY == 0) {
        // Placed with his feet on the floor's top row: he stands there.
        OnFloor = true;
    }
    Y += VY;
    if (!OnFloor || level == nullptr) {
        return;
    }

    tplayer* hero = GetPlayer();
    const bool bossRound = level->LevelType == ltBossRound;
    switch (State) {
    case bsStill:
        if (Animation->Animationposition() < 1 && hero != nullptr && hero->State != psInBalloon) {
            const int low = bossRound ? 6 : 3;
            const int high = bossRound ? 12 : 6;
            bool attack =
                level->LastCrateCount < low || (RandomFloat() < 0.01 && level->LastCrateCount < high);
            attack = attack && level->FruitNeeded > 0 && hero->IsActive();
            if (attack) {
                if (RandomFloat() < 0.5) {
                    Animation->SetName("BruteAttackRight");
                    State = bsAttackRight;
                    Dir = 1;
                } else {
                    Animation->SetName("BruteAttackLeft");
                    State = bsAttackLeft;
                    Dir = -1;
                }
                Thrown = false;
            }
        }
        break;
    case bsAttackLeft:
    case bsAttackRight:
        if (Animation->IsFinished()) {
            Animation->SetName("BruteStill");
            State = bsStill;
            Animation->SetAnimationposition(0);
        }
        if (!Thrown && Animation->Animationposition() >= 7) {
            std::unique_ptr<tVerletLevelEntity> thrown;
            if (bossRound) {
                thrown = std::make_unique<tBomb>();
            } else {
                thrown = std::make_unique<tBox>();
            }
            thrown->X = X + 66.0f * Dir;
            thrown->Y = Y - 60;
            tVerletLevelEntity* object = thrown.get();
            level->Insert(2, std::move(thrown));
            if (bossRound) {
                object->Kick(2.0f * Dir, -4.2f, 3.5f);
            } else {
                object->Kick(2.0f * Dir, -1.2f, 0.5f);
            }
            Thrown = true;
            PlayLevelSound(LevelSounds.ThrowSounds[RandomInt(3)]);
        }
        break;
    case bsStunned:
        StunTicks -= 1;
        Stars->Advance(1);
        if (StunTicks <= 0) {
            Mucky = false;
            State = bsStill;
            Animation->SetName("BruteStill");
            // Hits taken during the stun count: one that left him below 1 point kills him now.
            if (Round.BossHealth < 1) {
                Hurt(0);
            }
        }
        break;
    case bsDying:
        DyingTicks -= 1;
        if (DyingTicks == 0) {
            if (hero != nullptr) {
                hero->BossBeaten = true;
            }
            Progress.Lives += 1;
            level->Succeed();
        }
        break;
    default:
        break;
    }
}

void tBrute::Hurt(std::int32_t Amount) {
    Round.BossHealth -= Amount;
    if (State == bsStunned || State == bsDying) {
        return;
    }
    StunTicks = 700;
    if (Round.BossHealth < 1) {
        State = bsDying;
        Animation->SetName("BruteDie");
        DyingTicks = 500;
    } else {
        State = bsStunned;
        Animation->SetName(Mucky ? "BruteMuck" : "BruteStun");
    }
    Animation->SetAnimationposition(0);
}

void tBrute::Draw() {
    tSpriteEntity::Draw();
    if (IsLevelType(ltBossRound)) {
        if (BombFrames != nullptr && BombFrames->FrameCount() > 0) {
            DrawFrame(BombFrames->GetFrame(0), X - 60, Y - 14);
            DrawFrame(BombFrames->GetFrame(37), X - 96, Y - 14);
            DrawFrame(BombFrames->GetFrame(120), X - 78, Y - 46);
            DrawFrame(BombFrames->GetFrame(10), X + 60, Y - 14);
            DrawFrame(BombFrames->GetFrame(27), X + 96, Y - 14);
            DrawFrame(BombFrames->GetFrame(50), X + 77, Y - 46);
        }
        if (CurrentCanvas != nullptr) {
            CurrentCanvas->FrameRect(tRect{300, 40, 500, 60}, 0xA0FFFFFF);
            const int fill = RoundEven(double(Round.BossHealth) / BossMaxHealth * 197);
            if (fill > 0) {
                CurrentCanvas->FillRect(tRect{302, 42, 302 + fill, 59}, 0xA0FFFF00);
            }
        }
        if (State == bsStunned) {
            DrawFrame(Stars->GetCurrentFrame(), X, Y - 80);
        }
    } else if (CrateFrames != nullptr && CrateFrames->FrameCount() > 0) {
        DrawFrame(CrateFrames->GetFrame(0), X - 66, Y - 20);
        DrawFrame(CrateFrames->GetFrame(64), X - 66, Y - 60);
        DrawFrame(CrateFrames->GetFrame(64), X + 66, Y - 20);
        DrawFrame(CrateFrames->GetFrame(192), X + 66, Y - 60);
    }
}

// tPelican -------------------------------------------------------------------------------------------

tPelican::tPelican() {
    Animation->SetName("PelicanFlyRight");
    Animation->Speed = Tuning.PelicanAnimSpeed;
    HitRect = {-5, -5, 5, 5};
}

void tPelican::LoadParams(const std::string& Params) {
    auto [position, turns] = SplitAt(Params, ':');
    tSpriteEntity::LoadParams(std::string(position));
    auto [left, right] = SplitAt(turns, ',');
    Left = HoldLevelX(LevelListStrToFloat(left));
    Right = HoldLevelX(LevelListStrToFloat(right));
}

void tPelican::Move() {
    Animation->Advance(1);
    const std::string prefix = Carrying ? "Tolvek" : "Pelican";
    if (Facing == -1) {
        Animation->SetName(prefix + "FlyLeft");
        X -= Tuning.PelicanFlySpeed;
        if (X <= Left) {
            Facing = 1;
        }
    } else {
        Animation->SetName(prefix + "FlyRight");
        X += Tuning.PelicanFlySpeed;
        if (X >= Right) {
            Facing = -1;
        }
    }
    // A hero who rides one pelican is not caught by another on the way.
    tplayer* hero = GetPlayer();
    if (hero != nullptr && hero->Carrier == nullptr && hero->IsActive() && TouchesPlayer() && hero->VY > 0) {
        Carrying = true;
        hero->Carrier = this;
    }
}

void tPelican::CarryPlayer(tplayer* Player) {
    if (Player == nullptr || !Player->JumpPressed) {
        return;
    }
    Player->LeaveCarrier();
    Player->Jump();
}

// tChick ---------------------------------------------------------------------------------------------

tChick::tChick() {
    HitRect = {-10, -25, 10, 0};
    WalkLeftAnimation->SetName("EggWalkLeft");
    WalkRightAnimation->SetName("EggWalkRight");
    TurnLeftAnimation->SetName("EggTurnLeft");
    TurnRightAnimation->SetName("EggTurnRight");
    WalkLeftAnimation->Speed = Tuning.FricketAnimSpeed;
    WalkRightAnimation->Speed = Tuning.FricketAnimSpeed;
    TurnLeftAnimation->Speed = Tuning.FricketAnimSpeed;
    TurnRightAnimation->Speed = Tuning.FricketAnimSpeed;
    CustomAnimation->Speed = Tuning.FricketAnimSpeed;
    ProbeHalfWidth = 4;
    Value = 50;
}

tChick::~tChick() {
    tChick::Detach();
}

bool tChick::IsJumping() {
    return VY < 0;
}

void tChick::AttachTo(tLevelEntity* NewLeader) {
    tFloorWalker::AttachTo(NewLeader);
    Following = true;
    FollowMode = cfFollowing;
}

void tChick::Detach() {
    tFloorWalker::Detach();
    tLevel* level = CurrentLevel();
    if (level != nullptr && level->ChainTail == this) {
        level->ChainTail = level->Player;
    }
    SetMode(fmWalk);
    FollowMode = cfFree;
    Following = false;
}

void tChick::LeaderJumped(int Facing, float LeaderX, float LeaderY) {
    if (FollowMode == cfFollowing && OnFloor) {
        FollowMode = cfJumpPending;
        Target = {LeaderX, LeaderY};
        AwaitingLanding = true;
        JumpFacing = static_cast<std::int8_t>(Facing);
    }
}

void tChick::LeaderLanded() {
    if (AwaitingLanding) {
        if (Leader != nullptr) {
            LandingY = Leader->Y;
        }
        AwaitingLanding = false;
    }
}

void tChick::Move() {
    tLevel* level = CurrentLevel();
    if (level == nullptr) {
        return;
    }
    SettleOnGround(*this);
    level->ChickCount += 1;
    Standing = false;
    if (X < 32) {
        X = 32;
    }
    if (X > 768) {
        X = 768;
    }
    RescueAtBalloon(*level);
    if (!Following) {
        Wander(*level);
        return;
    }
    if (Leader == nullptr) {
        Detach();
    }
    switch (FollowMode) {
    case cfFollowing:
        FollowLeader();
        break;
    case cfJumpPending:
        WalkToJump();
        break;
    case cfJumping:
        FacingSide = JumpFacing;
        break;
    default:
        break;
    }
    FallUnderHalfGravity();
    if (!Standing) {
        WalkOn();
    }
}

void tChick::RescueAtBalloon(tLevel& Level) {
    tplayer* hero = GetPlayer();
    tBalloon* balloon = Level.Balloon;
    if (balloon == nullptr || Distance(balloon, 0, 0) >= 32 || hero == nullptr || !hero->IsActive()) {
        return;
    }
    Dead = true;
    Target = {balloon->Target.X, balloon->Target.Y - 45};
    AddEffect(std::make_unique<tCollectGlow>(50, X, Y - 10, Target.X, Target.Y));
    Progress.Score += Value;
    Append(std::make_unique<tVisualScore>(Value, X, Y - 30));
    if (Value == 50) {
        Round.RewardSoundIndex = 0;
    }
    Round.RewardSoundIndex += 1;
    if (Round.RewardSoundIndex > 5) {
        Round.RewardSoundIndex = 0;
    }
    if (auto* next = dynamic_cast<tChick*>(Follower)) {
        next->Value = Value + 50;
    }
    PlayLevelSound(LevelSounds.RewardSounds[Round.RewardSoundIndex]);
    Level.ChicksRescued += 1;
}

void tChick::Wander(tLevel& Level) {
    tFloorWalker::Move();
    tLevelEntity* tail = Level.ChainTail;
    if (tail != nullptr && tail != this && std::fabs(double(tail->Y) - Y) < 3 &&
        std::fabs(double(tail->X) - X) < 32) {
        AttachTo(tail);
        Level.ChainTail = this;
    }
}

double tChick::Reach() {
    return double(Tuning.FricketWalkSpeed) + 4;
}

void tChick::FollowLeader() {
    FacingSide = X > Target.X ? -1 : 1;
    Standing = Reach() >= std::fabs(double(X) - Target.X);
    if (std::fabs(double(Leader->X) - X) > 40 && OnFloor) {
        Target.X = Leader->X;
    }
    // More than 64 pixels below its leader: it cannot keep up.
    if (double(Y) - Leader->Y > 64 && Leader->OnFloor) {
        Detach();
        FollowMode = cfFree;
    }
    SetMode(fmWalk);
}

void tChick::WalkToJump() {
    FacingSide = X > Target.X ? -1 : 1;
    if (Reach() < std::fabs(double(X) - Target.X)) {
        return;
    }
    if (std::fabs(double(Y) - Target.Y) > 10) {
        Detach();
        return;
    }
    VY = -2;
    FollowMode = cfJumping;
    if (Follower != nullptr) {
        Follower->LeaderJumped(JumpFacing, X, Y);
    }
}

void tChick::FallUnderHalfGravity() {
    const float g = Tuning.Gravity / 2;
    if (!GroundUnder(X, Y)) {
        if (OnFloor && Solid(X, Y + 4)) {
            Y += 1;
        } else {
            OnFloor = false;
            VY += g;
            if (VY > 0 && GroundUnder(X, Y + VY)) {
                Land();
            }
        }
    } else if (!OnFloor) {
        VY += g;
        if (VY > 0 && ComeOutOfGround()) {
            Land();
        }
    } else {
        // Steps of one or two pixels are climbed; a rise of three or more is not.
        int rise = 0;
        for (int k = 1; k <= 3; ++k) {
            if (!GroundUnder(X, Y - k)) {
                break;
            }
            rise = k;
        }
        if (rise < 3) {
            Y -= rise;
        }
    }
    Y += VY;
}

void tChick::Land() {
    if (VY > 2.1) {
        AddEffect(std::make_unique<tSimpleParticleSystem>(250, X, Y, 0.0f));
        Dead = true;
        PlayLevelSound(LevelSounds.EggSplatSound);
    }
    VY = 0;
    OnFloor = true;
    if (FollowMode == cfJumping) {
        FollowMode = cfFollowing;
        // The chick behind repeats this jump and measures its own landing against this one.
        if (Follower != nullptr) {
            Follower->LeaderLanded();
        }
        if (std::fabs(double(LandingY) - Y) > 16) {
            Detach();
            FollowMode = cfFree;
        }
    }
}

void tChick::WalkOn() {
    if (OnFloor) {
        X += 2 * Tuning.FricketWalkSpeed * FacingSide;
        (FacingSide == -1 ? WalkLeftAnimation : WalkRightAnimation)->Advance(1);
    } else {
        X += 3 * Tuning.FricketWalkSpeed * FacingSide;
    }
}

// Registration ---------------------------------------------------------------------------------------

void InitCreatureU() {
    RegisterLevelEntityClass(tBrute::StaticClass());
    RegisterLevelEntityClass(tSentry::StaticClass());
    RegisterLevelEntityClass(tArcher::StaticClass());
    RegisterLevelEntityClass(tPelican::StaticClass());
    RegisterLevelEntityClass(tNinja::StaticClass());
    RegisterLevelEntityClass(tChick::StaticClass());
}
