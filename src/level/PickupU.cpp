/** @file The balloon, crates, fruit, bombs, fireballs, arrows, pineapples, letters, tomatoes and the egg. */
#include "level/PickupU.h"

#include "core/RandomU.h"
#include "graphics/Bitmap32.h"
#include "graphics/PallixFonts32.h"
#include "level/CreatureU.h"
#include "level/LevelU.h"
#include "level/PlayerU.h"
#include "physics/ParticleU.h"
#include "physics/VerletU.h"
#include "shell/GlobalsU.h"
#include "sound/PallixSound.h"
#include "ui/PopupU.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

/// Plays a sample at a volume when there is one.
void PlayLevelSoundVolume(tSample* Sample, int Volume) {
    if (Sample)
        Sample->PlayVolume(Volume);
}

/// The next of the six reward sounds, in turn.
void PlayNextRewardSound() {
    PlayLevelSound(LevelSounds.RewardSounds[std::clamp(Round.RewardSoundIndex, 0, 5)]);
    Round.RewardSoundIndex += 1;
    if (Round.RewardSoundIndex > 5)
        Round.RewardSoundIndex = 0;
}

/// Crates and bombs knock when they hit something hard; a body that keeps knocking stays quiet until
/// it has been still for 50 ticks.
void KnockSound(const tVerletEntity& Body, std::int32_t& Cooldown) {
    if (Cooldown > 0)
        Cooldown -= 1;
    if (Body.Speed > 0.5f && Body.Impact > 2) {
        if (Cooldown == 0)
            PlayLevelSoundVolume(LevelSounds.CrateHitGroundSound, RoundEven(Body.Impact * 16.0));
        Cooldown = 50;
    }
}

/// An active hero whose middle comes within Reach of the body pushes it away from him, at most
/// every third tick.
void PushedByHero(tVerletLevelEntity& Entity, std::int32_t& Cooldown, double Reach, float Push,
                  float Spread) {
    Cooldown -= 1;
    tplayer* hero = Entity.GetPlayer();
    if (!hero || !hero->IsActive())
        return;
    const float dx = Entity.X - hero->X;
    const float dy = Entity.Y - (hero->Y - 16);
    if (double(dx) * dx + double(dy) * dy < Reach * Reach && Cooldown <= 0) {
        Entity.Kick(dx > 0 ? Push : -Push, -Spread, Spread);
        hero->ResetKick();
        Cooldown = 3;
    }
}

/// Letters and tomatoes are invisible for their first 300 ticks and fully visible after 500.
void FadeIn(tSpriteEntity& Entity) {
    const std::int32_t a = Entity.Age;
    Entity.Age += 1;
    Entity.Opacity = std::clamp(static_cast<float>((a - 299) / 200.0), 0.0f, 1.0f);
}

/// A warp-in at the entity's spot; when it finishes the entity becomes active, if it still exists.
template <class T>
void StartWarp(T& Entity, const std::shared_ptr<bool>& Alive) {
    tLevel* level = CurrentLevel();
    if (!level)
        return;
    auto* warp = static_cast<tWarpin*>(level->AddEffect(std::make_unique<tWarpin>(20, Entity.X, Entity.Y)));
    Entity.Warp = warp;
    std::weak_ptr<bool> alive = Alive;
    T* self = &Entity;
    warp->SetOnFinished([alive, self](tParticlesystem*) {
        if (alive.lock()) {
            self->Active = true;
            self->Warp = nullptr;
        }
    });
}

bool SpotIsFree(const tLevel& Level, float X, float Y) {
    static constexpr int Probes[8][2] = {{-20, -10}, {-20, 10}, {20, -10},  {20, 10},
                                         {-10, 20},  {10, 20},  {-10, -20}, {10, -20}};
    for (const auto& p : Probes)
        if (Level.IsSolid(X + p[0], Y + p[1]))
            return false;
    return true;
}

} // namespace

std::optional<tFloatPoint> FindFreeSpot(bool AvoidBoss) {
    tLevel* level = CurrentLevel();
    if (!level)
        return std::nullopt;
    const tBrute* boss = AvoidBoss ? level->Boss : nullptr;
    auto free = [&](float x, float y) {
        return SpotIsFree(*level, x, y) && !(boss && y < boss->Y && std::fabs(x - boss->X) < 100);
    };
    std::optional<tFloatPoint> spot;
    for (int i = 0; i < FreeSpotTries && !spot; ++i) {
        const float x = static_cast<float>(RandomInt(700) + 50);
        const float y = static_cast<float>(RandomInt(500) + 50);
        if (free(x, y))
            spot = tFloatPoint{x, y};
    }
    // A map with hardly any room: the first free spot row by row, if there is one.
    for (int y = 50; y < 550 && !spot; ++y)
        for (int x = 50; x < 750 && !spot; ++x)
            if (free(static_cast<float>(x), static_cast<float>(y)))
                spot = tFloatPoint{static_cast<float>(x), static_cast<float>(y)};
    if (spot && AvoidBoss) {
        const float x = static_cast<float>(spot->X);
        float y = static_cast<float>(spot->Y);
        while (!level->IsSolid(x, y + 16))
            y += 1;
        spot->Y = y;
    }
    return spot;
}

// tBalloon ---------------------------------------------------------------------------------------

tBalloon::tBalloon() {
    Depth = 111;
    Animation->SetName("Balloon");
    FruitFont = FindFont("FruitFont");
    MessageFont = FindFont("BalloonMessageFont");
}

void tBalloon::Move() {
    Animation->Advance(1);
    tLevel* level = CurrentLevel();
    tplayer* hero = GetPlayer();
    if (!level)
        return;

    if (level->LevelType == ltBananaRound && hero) {
        if (hero->State == psLeaving) {
            Y -= 0.5f;
            X = static_cast<float>(X + 0.2);
            hero->X = X - 10;
            hero->Y = Y - 5;
        } else if (level->FruitNeeded <= 0 && Distance(hero, 0, 0) < 10) {
            hero->SetState(psLeaving);
            hero->OnFloor = false;
            hero->Facing = -1;
            hero->X = X - 10;
            hero->Y = Y - 5;
            Depth = 111;
            level->Succeed();
        }
    }

    if (Landed)
        return;
    float g = static_cast<float>(X * 0.99 + Target.X * 0.01 - X);
    float h = static_cast<float>(Y * 0.98 + Target.Y * 0.02 - Y);
    while (std::fabs(g) > 1.5f) {
        g = static_cast<float>(g * 0.7);
        h = static_cast<float>(h * 0.7);
    }
    while (std::fabs(h) > 1.5f) {
        h = static_cast<float>(h * 0.7);
        g = static_cast<float>(g * 0.7);
    }
    X += g;
    Y += h;
    if (hero && hero->State == psInBalloon) {
        hero->X = X - 10;
        hero->Y = Y - 5;
    }
    if (std::fabs(g) + std::fabs(h) < 0.05) {
        if (level->LevelType != ltBossRound && level->Bodies) {
            // A roof for the bodies to bounce off.
            tBitmap32& map = level->Bodies->Map;
            const int x = RoundEven(X), y = RoundEven(Y);
            map.LineTS(x - 30, y - 55, x, y - 90, 0xFFFFFFFF);
            map.LineTS(x + 30, y - 55, x, y - 90, 0xFFFFFFFF);
        }
        Landed = true;
        Depth = 0;
        if (hero && hero->State == psInBalloon)
            hero->Jump();
    }
}

void tBalloon::Draw() {
    tSpriteEntity::Draw();
    tLevel* level = CurrentLevel();
    if (!Landed || !level || level->LevelType != ltBananaRound)
        return;
    const int x = RoundEven(X), y = RoundEven(Y - 36);
    if (level->FruitNeeded > 0) {
        if (FruitFont)
            FruitFont->DrawAligned(x, y, std::to_string(level->FruitNeeded), 1.0f, taCentre);
        return;
    }
    const tplayer* hero = GetPlayer();
    if ((level->Ticks & 64) == 0 && !(hero && hero->State == psLeaving) && MessageFont)
        MessageFont->DrawAligned(x, y, "READY\rTO GO", 1.0f, taCentre);
}

// tBox -------------------------------------------------------------------------------------------

tBox::tBox() {
    RotationFrames->SetName("NewCrate");
}

void tBox::CreateBody() {
    AddBody(std::make_unique<tVerletBox>(X, Y, 40.0f));
}

void tBox::Move() {
    tVerletLevelEntity::Move();
    KnockSound(*Body, SoundCooldown);
    tLevel* level = CurrentLevel();
    if (!level)
        return;
    level->CrateCount += 1;

    tplayer* hero = GetPlayer();
    if (hero && hero->VY > 0 && Distance(hero, 0, 0) < 26) {
        Dead = true;
        level->AddEffect(std::make_unique<tBoxFragments>(10, X, Y, 32.0f));
        hero->VY = -2;
        auto fruit = std::make_unique<tFruit>();
        fruit->SetPosition(X, Y - 8);
        level->Add(std::move(fruit));
        for (int i = 0; i < 8; ++i) {
            auto dust = std::make_unique<tDust>();
            const double r1 = RandomFloat();
            const double r2 = RandomFloat();
            const double r3 = RandomFloat();
            dust->X = static_cast<float>(X + 60 * r1 - 30);
            dust->Y = static_cast<float>(Y + 60 * r2 - 30);
            dust->Animation->Speed = static_cast<float>(0.1 + 0.2 * r3);
            level->Add(std::move(dust));
        }
        PlayLevelSound(LevelSounds.CrateSmashSound);
        Progress.Score += 10;
        level->Add(std::make_unique<tVisualScore>(10, X, Y - 65));
    }
}

// tFruit -----------------------------------------------------------------------------------------

tFruit::tFruit() {
    RotationFrames->SetName("NewPineapple");
}

void tFruit::CreateBody() {
    AddBody(std::make_unique<tVerletPineapple>(X, Y));
}

void tFruit::Move() {
    tVerletLevelEntity::Move();
    if (SoundCooldown > 0)
        SoundCooldown -= 1;
    if (Body->Impact > 2) {
        if (SoundCooldown == 0)
            PlayLevelSound(LevelSounds.BananaHitGroundSound);
        SoundCooldown = 50;
    }
    if (X < 32)
        Kick(0.5f, -0.1f, 0.1f);
    if (X > 768)
        Kick(-0.5f, -0.1f, 0.1f);

    tLevel* level = CurrentLevel();
    if (!level)
        return;
    if (level->Balloon && Distance(level->Balloon, 0, 0) < 32) {
        Dead = true;
        if (level->FruitNeeded == 1)
            PlayLevelSound(LevelSounds.BalloonFullSound);
        level->FruitNeeded -= 1;
        const tBalloon& balloon = *level->Balloon;
        level->AddEffect(std::make_unique<tCollectGlow>(20, X, Y - 10, static_cast<float>(balloon.Target.X),
                                                        static_cast<float>(balloon.Target.Y - 45)));
        Progress.Score += 100;
        level->Add(std::make_unique<tVisualScore>(100, X, Y - 35));
        PlayNextRewardSound();
    }

    PushedByHero(*this, PushCooldown, 40, 1.0f, 0.25f);
}

// tBomb ------------------------------------------------------------------------------------------

tBomb::tBomb() {
    RotationFrames->SetName("NewBomb");
}

void tBomb::CreateBody() {
    auto body = std::make_unique<tVerletBomb>(X, Y);
    BombBody = body.get();
    AddBody(std::move(body));
}

void tBomb::Move() {
    tVerletLevelEntity::Move();
    Age += 1;
    KnockSound(*Body, SoundCooldown);
    tLevel* level = CurrentLevel();
    if (!level)
        return;
    level->CrateCount += 1;

    if (Age > 1500) {
        if (RandomFloat() > 0.99)
            level->AddEffect(std::make_unique<tFuseEffect>(5, BombBody->FuseX, BombBody->FuseY));
        if (Age > 1900) {
            Dead = true;
            auto fireball = std::make_unique<tFireBall>();
            fireball->X = X;
            fireball->Y = Y;
            level->Add(std::move(fireball));
            if (level->Boss && Distance(level->Boss, 0, -40) < 50)
                level->Boss->Hurt(10);
        }
    } else if (RandomFloat() > 0.9) {
        level->AddEffect(std::make_unique<tFuseEffect>(5, BombBody->FuseX, BombBody->FuseY));
    }

    PushedByHero(*this, PushCooldown, 30, 0.15f, 0.05f);
}

// tFireBall --------------------------------------------------------------------------------------

tFireBall::tFireBall() {
    Harmful = true;
    HitRect = {-30, -30, 30, 30};
    Depth = 200;
    Animation->SetName("newfireball");
    PlayLevelSound(LevelSounds.BombBlastSound);
}

void tFireBall::Move() {
    Animation->Advance(1);
    if (Animation->IsFinished())
        Dead = true;
}

// tArrow -----------------------------------------------------------------------------------------

tArrow::tArrow() {
    Harmful = true;
    HitRect = {-10, -1, 10, 1};
    Animation->SetName("Arrow-left");
    Depth = 200;
}

void tArrow::HitPlayer() {
    Dead = true;
}

void tArrow::Move() {
    Animation->Advance(1);
    const char* name = Velocity >= 0 ? "Arrow-Right" : "Arrow-left";
    if (Animation->Name() != name)
        Animation->SetName(name);
    X += Velocity;
    if (X < -100 || X > 900)
        Dead = true;
}

// tPineApple -------------------------------------------------------------------------------------

tPineApple::tPineApple() {
    Animation->SetName("PineappleDance");
    Animation->Speed = 0.15f;
}

void tPineApple::Move() {
    Animation->Advance(1);
    tLevel* level = CurrentLevel();
    if (!level)
        return;
    level->PineappleCount += 1;
    tplayer* hero = GetPlayer();
    if (hero && hero->IsActive() && Distance(hero, 0, 0) < 35) {
        level->AddEffect(std::make_unique<tCollectFruitGlow>(10, X, Y));
        Dead = true;
        PlayLevelSound(LevelSounds.RewardSounds[4]);
        Progress.Score += 1000;
        level->Add(std::make_unique<tVisualScore>(1000, X, Y - 35));
    }
}

// tLetterPickup ----------------------------------------------------------------------------------

tLetterPickup::tLetterPickup() {
    Depth = 111;
    Opacity = 0;
    const tLetterSet taken = Progress.LettersCollected + Round.LettersOnScreen;
    Letter = 0;
    for (int i = 0; i < 6; ++i) {
        if (!taken.Contains(i)) {
            Letter = static_cast<std::uint8_t>(i);
            if (RandomFloat() < 0.2)
                break;
        }
    }
    Round.LettersOnScreen.Include(Letter);
    Animation->SetName(LetterNames[Letter]);
    Animation->Speed = 0.1f;
    const double r1 = RandomFloat();
    const double r2 = RandomFloat();
    VX = static_cast<float>(2 * r1 - 1);
    VY = static_cast<float>(2 * r2 - 1);
    if (CurrentLevel()) {
        if (const std::optional<tFloatPoint> spot = FindFreeSpot(false)) {
            X = static_cast<float>(spot->X);
            Y = static_cast<float>(spot->Y);
            StartWarp(*this, FAlive);
        } else {
            // No room anywhere: this letter never shows, and another may come later.
            Round.LettersOnScreen.Exclude(Letter);
            Dead = true;
        }
    }
    Age = 0;
}

void tLetterPickup::Move() {
    FadeIn(*this);
    if (!Active)
        return;
    Animation->Advance(1);
    tLevel* level = CurrentLevel();
    if (!level)
        return;

    if (Help.ShowLetterHelp) {
        auto popup = std::make_unique<tLevelHelpPopup>("SpellTolvek");
        popup->SetPosition({LevelPopupX, LevelPopupY});
        level->Popup = std::move(popup);
        level->SpellHelpOpen = true;
    }

    if (double(VX) * VX + double(VY) * VY < 2) {
        VX = static_cast<float>(VX * 1.1);
        VY = static_cast<float>(VY * 1.1);
    }
    if (double(VX) * VX + double(VY) * VY > 6) {
        VX = static_cast<float>(VX * 0.9);
        VY = static_cast<float>(VY * 0.9);
    }
    X = static_cast<float>(X + 0.2 * VX);
    Y = static_cast<float>(Y + 0.2 * VY);

    const bool left = level->IsSolid(X - 20, Y - 10) || level->IsSolid(X - 20, Y + 10);
    const bool right = level->IsSolid(X + 20, Y - 10) || level->IsSolid(X + 20, Y + 10);
    const bool top = level->IsSolid(X - 10, Y - 20) || level->IsSolid(X + 10, Y - 20);
    const bool bottom = level->IsSolid(X - 10, Y + 20) || level->IsSolid(X + 10, Y + 20);
    if (left || right) {
        VX = std::fabs(VX);
        VY = static_cast<float>(VY + (RandomFloat() - 0.5) * 0.1);
        if (right)
            VX = -VX;
    }
    if (top || bottom) {
        VX = static_cast<float>(VX + (RandomFloat() - 0.5) * 0.1);
        VY = std::fabs(VY);
        if (bottom)
            VY = -VY;
    }

    tplayer* hero = GetPlayer();
    if (hero && Distance(hero, 0, 0) < 50) {
        Round.LettersOnScreen.Exclude(Letter);
        Progress.LettersCollected.Include(Letter);
        Dead = true;
        Round.LetterHudPos[Letter] = {X, Y};
        Round.LetterFlashTimer = 450;
        PlayLevelSound(LevelSounds.RewardSounds[4]);
    }
}

// tTomato ----------------------------------------------------------------------------------------

tTomato::tTomato() {
    Animation->SetName("TomatoRest");
    Animation->Speed = 0.15f;
    if (CurrentLevel()) {
        if (const std::optional<tFloatPoint> spot = FindFreeSpot(true)) {
            X = static_cast<float>(spot->X);
            Y = static_cast<float>(spot->Y);
            StartWarp(*this, FAlive);
        } else {
            Dead = true; // no room anywhere
        }
    }
    Age = 0;
    Opacity = 0;
    Depth = 111;
}

void tTomato::Move() {
    FadeIn(*this);
    if (!Active)
        return;
    Animation->Advance(1);
    tplayer* hero = GetPlayer();
    if (hero && hero->IsActive() && Distance(hero, 0, 0) < 24 && hero->OnFloor) {
        hero->SetState(psThrow);
        hero->HoldingTomato = true;
        Dead = true;
        PlayLevelSound(LevelSounds.AppleThrowSound);
    }
}

// tFlyingTomato ----------------------------------------------------------------------------------

tFlyingTomato::tFlyingTomato() {
    Animation->SetName("Tomato");
    Animation->Speed = 0.15f;
}

void tFlyingTomato::Move() {
    Animation->Advance(1);
    tLevel* level = CurrentLevel();
    tBrute* boss = level ? level->Boss : nullptr;
    if (!boss) {
        // Nothing to aim at.
        Dead = true;
        return;
    }
    const float aimX = boss->X;
    const float aimY = boss->Y - (boss->State == tBrute::bsStunned ? 50.0f : 100.0f);
    const float dx = aimX - X, dy = aimY - Y;
    const double q = double(dx) * dx + double(dy) * dy;
    if (q < 100) {
        Dead = true;
        PlayLevelSound(LevelSounds.AppleSplatSound);
        level->AddEffect(std::make_unique<tFruitSplat>(50, X, Y, VX / 3, VY / 3));
        boss->Mucky = true;
        boss->Hurt(3);
        return;
    }
    const double length = std::sqrt(q);
    VX = static_cast<float>(dx / length * 6);
    VY = static_cast<float>(dy / length * 6);
    X += VX;
    Y += VY;
}

// tEgg -------------------------------------------------------------------------------------------

tEgg::tEgg() {
    Animation->SetName("Egg-Dance");
    Animation->Speed = 0.3f;
}

void tEgg::Move() {
    Animation->Advance(1);
    tLevel* level = CurrentLevel();
    tplayer* hero = GetPlayer();
    if (level && hero && !hero->IsEnded() && hero->OnFloor && Distance(hero, 0, 0) < 20) {
        hero->SetState(psHoldingEgg);
        level->Succeed();
        Dead = true;
    }
}

void InitPickupU() {
    RegisterLevelEntityClass(tBox::StaticClass());
    RegisterLevelEntityClass(tFruit::StaticClass());
    RegisterLevelEntityClass(tPineApple::StaticClass());
    RegisterLevelEntityClass(tEgg::StaticClass());
    RegisterLevelEntityClass(tBalloon::StaticClass(), false);
    RegisterLevelEntityClass(tTomato::StaticClass(), false);
}
