/** @file The coin bonus game: Tolvek floats in a small balloon through drifting clouds and catches the
 *  coins that fall from above until three have been missed; the caught coins turn into bonus points. */
#pragma once

#include "graphics/AffineTransform.h"
#include "graphics/PallixSprites32.h"
#include "physics/ParticleU.h"
#include "resources/PallixResources.h"

#include <cstdint>
#include <memory>
#include <vector>

class tBitmap32;
class tPallixFont;
class tPopup;
class tSample;

/// Left, top, right and bottom of an entity, relative to its position.
struct tMiniGameRect {
    float Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const tMiniGameRect&) const = default;
};

/// Something that lives in the bonus game's world; the bonus game frees it once Dead is set.
class tMiniGameEntity : public tResourceReferanceHolder {
    PUBLISHED_CLASS(tMiniGameEntity, tResourceReferanceHolder)
public:
    float X = 0, Y = 0;
    /// The sort key: lower values update and draw first.
    std::int32_t Z = 100;
    bool Dead = false;
    tMiniGameRect Bounds;

    /// Bounds moved to the entity's position.
    virtual tMiniGameRect GetBounds() const;
    /// One tick.
    virtual void Update() {}
    /// Draws in world coordinates; the bonus game has set the canvas offset for its camera.
    virtual void Draw() {}
    virtual void SetPosition(float NewX, float NewY);

    /// From this entity to the current bonus game's player moved by (dx, dy); 0 without a player.
    float DistanceTo(float dx, float dy) const;

    static void Publish(tPublisher<tMiniGameEntity>&) {}
};

/// The small balloon with Tolvek, steered by the mouse and the arrow keys.
class tMiniGamePlayer : public tMiniGameEntity {
    PUBLISHED_CLASS(tMiniGamePlayer, tMiniGameEntity)
public:
    tMiniGamePlayer();

    float VX = 0, VY = 0;
    /// "miniballoon_Frame_0"; its handle is the point that catches coins.
    tSimpleSprite* Sprite = nullptr;

    void Update() override;
    void Draw() override;

    static void Publish(tPublisher<tMiniGamePlayer>&) {}
};

/// An entity that shows an animation, faded by Opacity.
class tMiniGameSpriteEntity : public tMiniGameEntity {
    PUBLISHED_CLASS(tMiniGameSpriteEntity, tMiniGameEntity)
public:
    tMiniGameSpriteEntity();

    float Opacity = 1.0f;
    tReferenceSlot<tSpriteAnimationResourceReferance> Animation;

    void Update() override;
    void Draw() override;

    static void Publish(tPublisher<tMiniGameSpriteEntity>& p);
};

/// A falling coin: caught near the balloon, missed once it falls far below it.
class tMiniGameCoin : public tMiniGameSpriteEntity {
    PUBLISHED_CLASS(tMiniGameCoin, tMiniGameSpriteEntity)
public:
    tMiniGameCoin();

    float VY = -0.1f;

    void Update() override;

    static void Publish(tPublisher<tMiniGameCoin>&) {}
};

/// The marker of a missed coin: rises from the bottom of the screen and fades out over 200 ticks.
class tMiniGameMiss : public tMiniGameSpriteEntity {
    PUBLISHED_CLASS(tMiniGameMiss, tMiniGameSpriteEntity)
public:
    tMiniGameMiss();

    void Update() override;

    static void Publish(tPublisher<tMiniGameMiss>&) {}
};

/// The star of fading trails where a coin was caught.
class tCollectCoinEffect : public tSpriteParticleSystem {
public:
    tCollectCoinEffect(int Count, float OriginX, float OriginY);
    void Update() override;
    void Draw() override;
    void Reset() override;
};

/// The bonus game. The game screens Load it once, Start it for every bonus game, Update it every tick
/// and Draw it every frame, and leave it once Done is set.
class tMiniGame {
public:
    tMiniGame();
    ~tMiniGame();
    tMiniGame(const tMiniGame&) = delete;
    tMiniGame& operator=(const tMiniGame&) = delete;

    tSimpleSprite* CloudC1 = nullptr;
    tSimpleSprite* CloudC2 = nullptr;
    tSimpleSprite* CloudB1 = nullptr;
    tSimpleSprite* CloudB2 = nullptr;
    tSimpleSprite* CloudA1 = nullptr;
    /// Looked up, never drawn.
    tSimpleSprite* CloudA2 = nullptr;
    tSimpleSprite* TotalCoins = nullptr;
    tSimpleSprite* TotalBonus = nullptr;
    /// Ticks since Start.
    std::int32_t Ticks = 0;
    /// Owned; kept in Z order by Update.
    std::vector<std::unique_ptr<tMiniGameEntity>> Entities;
    tEffectList Effects;
    /// "MiniGameBackdrop", 800 x 600.
    tBitmap32* Backdrop = nullptr;
    /// Also held in Entities.
    tMiniGamePlayer* Player = nullptr;
    /// The open quit question, or none.
    std::unique_ptr<tPopup> QuitPopup;
    /// The player confirmed quitting in QuitPopup.
    bool QuitRequested = false;
    /// The world point shown at the centre of the screen.
    float CameraX = 0, CameraY = 0;
    /// Ticks until the next coin drops.
    std::int32_t CoinTimer = 0;
    std::int32_t Misses = 0, Coins = 0;
    /// Three coins missed and every coin and marker gone.
    bool Ended = false;
    /// Ticks since Ended.
    std::int32_t EndTicks = 0;
    bool Done = false;
    float LastCoinX = 0;
    /// Bonus points still to pay out.
    std::int32_t Bonus = 0;
    tPallixFont* ScoreFont = nullptr;
    /// Ticks since the bonus was paid out.
    std::int32_t DoneCounter = 0;
    tSample* ActionSound = nullptr;
    tSample* SelectSound = nullptr;
    /// "TolvekRewardShort1Sound" ... "TolvekRewardShort6Sound", by RewardSoundIndex.
    tSample* RewardSounds[6] = {};

    /// Looks up every picture, sprite, font and sample the bonus game shows or plays.
    void Load();
    /// Begins a bonus game.
    void Start();
    /// One tick.
    void Update();
    /// Draws the bonus game through the current canvas.
    void Draw();

    /// Appends an entity; the bonus game owns it from now on.
    tMiniGameEntity* AddEntity(std::unique_ptr<tMiniGameEntity> Entity);
    /// The points a bonus game with that many caught coins pays.
    static std::int32_t BonusForCoins(std::int32_t CoinCount);
    /// Where a cloud at (x, y) before wrapping is drawn: its place in the 1100 x 900 field that starts
    /// 150 pixels above and left of the screen.
    static tFloatPoint WrapCloud(float x, float y);
};

/// The bonus game that last ran Update or Draw; the entities find the player through it.
tMiniGame* CurrentMiniGame();
void SetCurrentMiniGame(tMiniGame* MiniGame);
