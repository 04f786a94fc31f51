/** @file The coin bonus game, its entities and the star of a caught coin. */
#include "minigame/MiniGameU.h"

#include "core/KeyCodes.h"
#include "core/RandomU.h"
#include "graphics/PallixDib32.h"
#include "graphics/PallixFonts32.h"
#include "graphics/PallixImages32.h"
#include "shell/GlobalsU.h"
#include "shell/InputU.h"
#include "sound/PallixSound.h"
#include "ui/MessageOverlayU.h"
#include "ui/PopupU.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace {

tMiniGame* GCurrentMiniGame = nullptr;

/// The ticks a bonus game runs before "Go" shows, and the ones the quit question waits before it
/// takes over.
constexpr std::int32_t GoTick = 350, QuitPopupDelay = 100;
constexpr int MissesAllowed = 3;

// Where the bonus game puts things on the screen.
/// The centre of the quit question.
constexpr tPoint QuitPopupCentre{400, 260};
/// The payout after the round: the "total coins" caption and its count, then the "bonus" caption and
/// its count, one row lower.
constexpr tPoint TotalCoinsCaption{350, 250}, TotalCoinsCount{500, 231};
constexpr tPoint TotalBonusCaption{350, 350}, TotalBonusCount{500, 329};

struct tCloudRow {
    tSimpleSprite* tMiniGame::*Sprite;
    float BaseX, BaseY, Factor;
};

// Rows 0 to 12 are drawn behind the balloon and the coins, the rest in front of them.
constexpr int BackgroundCloudRows = 13;
constexpr tCloudRow CloudRows[] = {
    {&tMiniGame::CloudC1, 0, 0, 0.4f},       {&tMiniGame::CloudC2, 50, 400, 0.43f},
    {&tMiniGame::CloudC1, 300, 200, 0.44f},  {&tMiniGame::CloudC2, 700, 50, 0.45f},
    {&tMiniGame::CloudC1, 0, 0, 0.46f},      {&tMiniGame::CloudC2, 400, 400, 0.47f},
    {&tMiniGame::CloudC1, 1000, 750, 0.48f}, {&tMiniGame::CloudC2, 900, 680, 0.49f},
    {&tMiniGame::CloudB1, 300, 200, 1.0f},   {&tMiniGame::CloudB2, 600, 500, 0.61f},
    {&tMiniGame::CloudB1, 400, 400, 0.65f},  {&tMiniGame::CloudB1, 300, 200, 0.8f},
    {&tMiniGame::CloudB2, 600, 500, 0.91f},  {&tMiniGame::CloudB1, 400, 400, 1.05f},
    {&tMiniGame::CloudB2, 100, 500, 1.13f},  {&tMiniGame::CloudA1, 500, 600, 1.15f},
    {&tMiniGame::CloudA1, 300, 100, 1.25f},  {&tMiniGame::CloudA1, 100, 200, 1.2f},
    {&tMiniGame::CloudA1, 300, 100, 1.3f},
};

float Fl(double value) {
    return static_cast<float>(value);
}

/// The fractional part of value / period, moved into [0, 1).
double WrapFraction(double value, double period) {
    const double q = value / period;
    double f = q - std::trunc(q);
    if (f < 0)
        f += 1;
    return f;
}

/// The camera's offset for world drawing: the canvas shows (CameraX, CameraY) at (400, 300).
class tWorldOffset {
public:
    explicit tWorldOffset(const tMiniGame& game) {
        if (CurrentCanvas) {
            CurrentCanvas->OffsetX = RoundEven(static_cast<double>(game.CameraX) - 400);
            CurrentCanvas->OffsetY = RoundEven(static_cast<double>(game.CameraY) - 300);
        }
    }
    ~tWorldOffset() {
        if (CurrentCanvas) {
            CurrentCanvas->OffsetX = 0;
            CurrentCanvas->OffsetY = 0;
        }
    }
    tWorldOffset(const tWorldOffset&) = delete;
    tWorldOffset& operator=(const tWorldOffset&) = delete;
};

} // namespace

tMiniGame* CurrentMiniGame() {
    return GCurrentMiniGame;
}

void SetCurrentMiniGame(tMiniGame* MiniGame) {
    GCurrentMiniGame = MiniGame;
}

// ---------------------------------------------------------------------------------------------------
// Entities

tMiniGameRect tMiniGameEntity::GetBounds() const {
    return {Bounds.Left + X, Bounds.Top + Y, Bounds.Right + X, Bounds.Bottom + Y};
}

void tMiniGameEntity::SetPosition(float NewX, float NewY) {
    X = NewX;
    Y = NewY;
}

float tMiniGameEntity::DistanceTo(float dx, float dy) const {
    const tMiniGame* game = CurrentMiniGame();
    if (!game || !game->Player)
        return 0;
    const double ddx = static_cast<double>(game->Player->X) + dx - X;
    const double ddy = static_cast<double>(game->Player->Y) + dy - Y;
    return Fl(std::sqrt(ddx * ddx + ddy * ddy));
}

tMiniGamePlayer::tMiniGamePlayer() : Sprite(FindSprite("miniballoon_Frame_0")) {}

void tMiniGamePlayer::Update() {
    tInputDevice& input = *InputDevice;
    if (input.MouseMoved) {
        // The pointer is held at the centre: each move of the mouse is a push of the balloon.
        VX = Fl(input.MouseX - 400);
        VY = Fl(input.MouseY - 300);
        input.SetMousePosition(400, 300);
        X = Fl(X + VX / 3.0);
        Y = Fl(Y + VY / 3.0);
        VX = 0;
        VY = 0;
    }
    X = Fl(X + VX / 3.0);
    Y = Fl(Y + VY / 3.0);
    if (input.Held[VkLeft])
        VX = Fl(VX - 0.6);
    if (input.Held[VkRight])
        VX = Fl(VX + 0.6);
    if (input.Held[VkUp])
        VY = Fl(VY - 0.6);
    if (input.Held[VkDown])
        VY = Fl(VY + 0.6);
    VX = Fl(VX * 0.95);
    VY = Fl(VY * 0.95);
}

void tMiniGamePlayer::Draw() {
    if (Sprite)
        Sprite->DrawAt(X, Y, 1.0f);
}

tMiniGameSpriteEntity::tMiniGameSpriteEntity() {
    Animation->Speed = 0.15f;
}

void tMiniGameSpriteEntity::Publish(tPublisher<tMiniGameSpriteEntity>& p) {
    p.Object("Animation", &tMiniGameSpriteEntity::Animation);
}

void tMiniGameSpriteEntity::Update() {
    Animation->Advance(1);
}

void tMiniGameSpriteEntity::Draw() {
    if (tSimpleSprite* frame = Animation->GetCurrentFrame())
        frame->Draw(RoundEven(X), RoundEven(Y), Opacity);
}

tMiniGameCoin::tMiniGameCoin() {
    Animation->SetName("Coin");
}

void tMiniGameCoin::Update() {
    tMiniGameSpriteEntity::Update();
    Y += VY;
    tMiniGame* game = CurrentMiniGame();
    if (!game || !game->Player)
        return;
    // The coins fall a little faster as the bonus game goes on.
    VY = Fl(VY + Tuning.Gravity / (4.0 - game->Ticks / 20000.0));
    if (DistanceTo(0, 0) > 1500)
        Dead = true;
    if (Y - 350 > game->Player->Y && !Dead) {
        Dead = true;
        game->Misses += 1;
        auto marker = std::make_unique<tMiniGameMiss>();
        marker->SetPosition(X, game->CameraY + 300);
        game->AddEntity(std::move(marker));
    }
    if (DistanceTo(0, 0) < 40) {
        game->Effects.Add(std::make_unique<tCollectCoinEffect>(50, X, Y));
        game->Coins += 1;
        Dead = true;
        if (Round.RewardSoundIndex >= 0 && Round.RewardSoundIndex < 6 &&
            game->RewardSounds[Round.RewardSoundIndex])
            game->RewardSounds[Round.RewardSoundIndex]->Play();
        // One of the reward sounds 1 to 5, never the same one twice in a row.
        Round.RewardSoundIndex = (Round.RewardSoundIndex + RandomInt(4)) % 5 + 1;
    }
}

tMiniGameMiss::tMiniGameMiss() {
    Animation->SetName("Miss");
}

void tMiniGameMiss::Update() {
    tMiniGameSpriteEntity::Update();
    Y = Fl(Y - 0.5);
    Opacity = Fl(Opacity - 0.005);
    if (Opacity <= 0)
        Dead = true;
}

// ---------------------------------------------------------------------------------------------------
// tCollectCoinEffect

tCollectCoinEffect::tCollectCoinEffect(int Count, float OriginX, float OriginY)
    : tSpriteParticleSystem(Count, OriginX, OriginY) {
    Sprite = FindSprite("CoinCollectParticle");
    Reset();
}

void tCollectCoinEffect::Reset() {
    const int n = ParticleCount();
    for (int i = 0; i < n; ++i) {
        tParticle& p = Particles[static_cast<std::size_t>(i)];
        Revive(p);
        const double a = 2 * std::numbers::pi * i / n;
        p.X = OriginX;
        p.Y = OriginY;
        // Speeds 1 to 6 and back down, repeating: the points of a star.
        const int m = i % 10;
        const int s = m <= 5 ? m + 1 : 11 - m;
        p.VX = Fl(std::sin(a) * s);
        p.VY = Fl(std::cos(a) * s);
        StartTrail(p);
    }
}

void tCollectCoinEffect::Update() {
    Finished = true;
    for (auto& p : Particles) {
        if (p.Dead)
            continue;
        Finished = false;
        p.X += p.VX;
        p.Y += p.VY;
        p.VX = Fl(p.VX * 0.975);
        p.VY = Fl(p.VY * 0.975);
        if (p.Age > 70) {
            const double rx = RandomFloat();
            p.VX = Fl(p.VX + (rx - 0.5) * 0.3);
            const double ry = RandomFloat();
            p.VY = Fl(p.VY + (ry - 0.5) * 0.3);
        }
        p.Age += 1;
        if (p.Age > 300)
            p.Dead = true;
    }
    tParticlesystem::Update();
}

void tCollectCoinEffect::Draw() {
    for (const auto& p : Particles) {
        if (p.Dead)
            continue;
        const int e = std::clamp(p.Age - 100, 0, 64);
        DrawFadingTrail(p, Fl(1 - e / 64.0));
    }
}

// ---------------------------------------------------------------------------------------------------
// tMiniGame

tMiniGame::tMiniGame() = default;

tMiniGame::~tMiniGame() {
    if (GCurrentMiniGame == this)
        GCurrentMiniGame = nullptr;
}

void tMiniGame::Load() {
    Backdrop = FindBitmap("MiniGameBackdrop");
    CloudC1 = FindSprite("cloudc1");
    CloudC2 = FindSprite("cloudc2");
    CloudB1 = FindSprite("cloudb1");
    CloudB2 = FindSprite("cloudb2");
    CloudA1 = FindSprite("clouda1");
    CloudA2 = FindSprite("clouda2");
    TotalCoins = FindSprite("total-coins");
    TotalBonus = FindSprite("total-Bonus");
    ScoreFont = FindFont("ScoreFont");
    ActionSound = FindSample("MainMenuActionSound");
    SelectSound = FindSample("MainMenuSelectSound");
    for (int n = 0; n < 6; ++n)
        RewardSounds[n] = FindSample("TolvekRewardShort" + std::to_string(n + 1) + "Sound");
}

void tMiniGame::Start() {
    Effects.Clear();
    Player = nullptr;
    Entities.clear();
    // A quit from the last bonus game must not end this one.
    QuitPopup.reset();
    QuitRequested = false;
    auto player = std::make_unique<tMiniGamePlayer>();
    player->SetPosition(1000, 1000);
    Player = player.get();
    AddEntity(std::move(player));
    CameraX = 1000;
    CameraY = Player->Y - 500;
    LastCoinX = 1000;
    CoinTimer = 700;
    Misses = 0;
    Coins = 0;
    Ticks = 0;
    EndTicks = 0;
    Ended = false;
    Done = false;
    OverlayShow("Get-ready_frame_0", 0);
    Outgoing = nullptr;
}

tMiniGameEntity* tMiniGame::AddEntity(std::unique_ptr<tMiniGameEntity> Entity) {
    Entities.push_back(std::move(Entity));
    return Entities.back().get();
}

std::int32_t tMiniGame::BonusForCoins(std::int32_t CoinCount) {
    if (CoinCount <= 0)
        return 0;
    const double l = std::log2(static_cast<double>(CoinCount));
    return RoundEven(CoinCount * l * l) * 10;
}

tFloatPoint tMiniGame::WrapCloud(float x, float y) {
    return {WrapFraction(x, 1100) * 1100 - 150, WrapFraction(y, 900) * 900 - 150};
}

void tMiniGame::Update() {
    SetCurrentMiniGame(this);
    Ticks += 1;
    if (Ticks == GoTick)
        OverlayShow("Go_frame_0", 300);

    if (Player) {
        CameraX = Fl(CameraX * 0.985 + Player->X * 0.015);
        CameraY = Fl(CameraY * 0.98 + (Player->Y - 150.0) * 0.02);
    }

    MainWindow.PointerVisible = QuitPopup != nullptr;
    if (QuitPopup && Ticks > QuitPopupDelay) {
        // The question holds the bonus game until it is answered.
        QuitPopup->Update();
        if (QuitPopup->Phase == PopupClosed) {
            if (QuitPopup->Result == 2)
                QuitRequested = true;
            QuitPopup.reset();
        }
        return;
    }
    if (InputDevice->Pressed[VkEscape]) {
        auto popup = std::make_unique<tQuitQueryPopup>();
        popup->SetPosition(QuitPopupCentre);
        QuitPopup = std::move(popup);
    }

    std::stable_sort(Entities.begin(), Entities.end(),
                     [](const auto& a, const auto& b) { return a->Z < b->Z; });
    // Entities added meanwhile (the marker of a missed coin) wait for the next tick.
    const std::size_t count = Entities.size();
    for (std::size_t i = 0; i < count; ++i)
        Entities[i]->Update();

    Effects.UpdateAll();
    SetCurrentEffectList(&Effects);
    Effects.RemoveFinished();

    if (Misses >= MissesAllowed) {
        Ended = Entities.size() == 1 && Entities.front().get() == Player;
    } else {
        CoinTimer -= 1;
        if (CoinTimer <= 0) {
            auto coin = std::make_unique<tMiniGameCoin>();
            const double r = RandomFloat();
            const float x = Fl((r - 0.5) * 400 + LastCoinX);
            coin->SetPosition(std::clamp(x, Fl(CameraX - 300.0), Fl(CameraX + 300.0)), Fl(CameraY - 420.0));
            LastCoinX = coin->X;
            AddEntity(std::move(coin));
            CoinTimer = std::max(300 - Ticks / 40, 50);
        }
    }

    if (Ended) {
        if (EndTicks == 0) {
            DoneCounter = 0;
            Bonus = BonusForCoins(Coins);
        }
        EndTicks += 1;
        if ((EndTicks == 50 || EndTicks == 250) && ActionSound)
            ActionSound->Play();
        if (EndTicks == 500 && SelectSound)
            SelectSound->Play();
        if (EndTicks > 500) {
            // Paid out in steps of 50 and shown at once, without the score's roll-up.
            if (Bonus > 0) {
                Bonus -= 50;
                Progress.Score += 50;
                Progress.DisplayedScore = Progress.Score;
            } else {
                DoneCounter += 1;
            }
            Done = DoneCounter > 50;
        }
    }

    std::erase_if(Entities, [](const auto& e) { return e->Dead; });
}

void tMiniGame::Draw() {
    SetCurrentMiniGame(this);
    if (!CurrentCanvas)
        return;
    if (Backdrop) {
        const tDrawMode mode = Backdrop->DrawMode;
        Backdrop->DrawMode = dmOpaque;
        CurrentCanvas->DrawRect(0, 0, Backdrop->Width(), Backdrop->Height(), 0, 0, *Backdrop);
        Backdrop->DrawMode = mode;
    }
    auto drawClouds = [this](int from, int to) {
        for (int row = from; row < to; ++row) {
            const tCloudRow& c = CloudRows[row];
            tSimpleSprite* sprite = this->*c.Sprite;
            if (!sprite)
                continue;
            const tFloatPoint at = WrapCloud(Fl(c.BaseX - static_cast<double>(CameraX) * c.Factor),
                                             Fl(c.BaseY - static_cast<double>(CameraY) * c.Factor));
            sprite->Draw(RoundEven(at.X), RoundEven(at.Y), 1.0f);
        }
    };
    drawClouds(0, BackgroundCloudRows);
    {
        tWorldOffset world(*this);
        for (const auto& entity : Entities)
            entity->Draw();
    }
    drawClouds(BackgroundCloudRows, static_cast<int>(std::size(CloudRows)));
    {
        tWorldOffset world(*this);
        Effects.DrawAll();
    }
    if (Ended) {
        if (EndTicks > 50) {
            if (TotalCoins)
                TotalCoins->Draw(TotalCoinsCaption.X, TotalCoinsCaption.Y, 1.0f);
            if (ScoreFont)
                ScoreFont->DrawText(TotalCoinsCount.X, TotalCoinsCount.Y, std::to_string(Coins), 1.0f);
        }
        if (EndTicks > 250) {
            if (TotalBonus)
                TotalBonus->Draw(TotalBonusCaption.X, TotalBonusCaption.Y, 1.0f);
            // The last step of the payout may take the count below zero; the font has no minus sign.
            if (ScoreFont)
                ScoreFont->DrawText(TotalBonusCount.X, TotalBonusCount.Y, std::to_string(std::max(Bonus, 0)),
                                    1.0f);
        }
    }
}
