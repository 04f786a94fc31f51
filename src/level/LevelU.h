/** @file The running level: its attribute map, background, entities, effects and bodies, one tick of
 * play, the round rules, drawing; the level's samples and the registry of entity kinds by name. */
#pragma once

#include "resources/Persistent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class tBitmap32;
class tImagePropList;
class tEffectList;
class tLevelEntity;
class tLevelPicturesAhead;
class tPallixFont;
class tParticlesystem;
class tPopup;
class tSample;
class tVerletList;

// The kinds the level names; each is declared by its own unit.
class tplayer;
class tBalloon;
class tBrute;
class tBox;
class tFruit;
class tSentry;
class tArcher;
class tPelican;
class tNinja;
class tPineApple;
class tChick;
class tEgg;
class tWater;
class tTomato;

/// The level types, indices of RoundNames and ShowRoundHelp.
enum : std::uint8_t {
    ltBananaRound = 0,
    ltBonusRound = 1,
    ltEggRescue = 2,
    ltChickRescue = 3,
    ltBossRound = 4
};

/// The outside colour of the attribute map: everything outside the picture is solid.
/// Where a level centres the popups it opens: the round's help, the letter help, the quit question.
inline constexpr int LevelPopupX = 400, LevelPopupY = 260;

constexpr std::uint32_t AttributeOutsideColour = 0xFFFFFFFF;
constexpr std::uint32_t AttributeSolid = 0xFFFFFF;
constexpr std::uint32_t AttributeVine = 0xFFFF00;

class tLevel {
public:
    /// Looks up "ScoreFont".
    tLevel();
    /// Frees effects, entities, background, attribute map, bodies, in this order.
    ~tLevel();
    tLevel(const tLevel&) = delete;
    tLevel& operator=(const tLevel&) = delete;

    std::vector<std::unique_ptr<tLevelEntity>> Entities;
    std::unique_ptr<tEffectList> Effects;
    std::unique_ptr<tVerletList> Bodies;
    /// The composed picture of the level; drawn opaque.
    std::unique_ptr<tBitmap32> Background;
    /// White is solid, yellow is vine, anything else empty; only RGB counts.
    std::unique_ptr<tBitmap32> AttributeMap;
    /// Also in Entities.
    tplayer* Player = nullptr;
    /// Also in Entities.
    tBalloon* Balloon = nullptr;
    /// Crates and bombs counted during this tick (each adds 1 in its Move).
    std::int32_t CrateCount = 0;
    /// Pineapples counted during this tick.
    std::int32_t PineappleCount = 0;
    std::int32_t LastCrateCount = 0;
    /// ChickCount of the previous tick (kept, not read by the level).
    std::int32_t PreviousChickCount = 0;
    /// Chicks counted during this tick.
    std::int32_t ChickCount = 0;
    /// Fruit still to bring to the balloon (BananaRound).
    std::int32_t FruitNeeded = 0;
    std::int32_t FruitRequired = 0;
    bool ArrivesInBalloon = true;
    float StartX = 400.0f;
    float StartY = 572.0f;
    /// A copy of the description's entity lines, Name "=" Parameters.
    TStringList EntityLines;
    /// Where each entity line stands in the level list (level and line), for the message when one
    /// does not convert; empty for a level not read from a list.
    std::vector<std::string> EntityLineOrigins;
    /// Ticks since the last Reset.
    std::int32_t Ticks = 0;
    /// Ticks spent with the player dead or in an end state.
    std::int32_t EndTicks = 0;
    /// "ScoreFont", not owned.
    tPallixFont* ScoreFont = nullptr;
    /// Won, and the end pose held for more than 300 ticks.
    bool Completed = false;
    /// The player has jumped out of the balloon.
    bool Started = false;
    std::uint8_t LevelType = ltBananaRound;
    /// Ticks left in a BonusRound.
    std::int32_t BonusTimer = 0;
    /// What the next free chick attaches behind: the player or the last chick of the chain.
    tLevelEntity* ChainTail = nullptr;
    tBrute* Boss = nullptr;
    /// A level help popup or the quit query.
    std::unique_ptr<tPopup> Popup;
    std::int32_t ChicksRescued = 0;
    bool QuitRequested = false;
    /// Ticks until the next tomato (BossRound).
    std::int32_t TomatoTimer = 0;
    /// The open popup is the "SpellTolvek" help.
    bool SpellHelpOpen = false;

    /// Takes over a level description; AttributeMapPath names the level's attribute map picture.
    /// Pictures made ready for this description and map are taken from Ahead instead of decoded.
    /// Ends with Reset(Arriving).
    void LoadLevel(tImagePropList& Description, const std::string& AttributeMapPath,
                   tLevelPicturesAhead* Ahead = nullptr, bool Arriving = false);
    /// Starts the level afresh; Arriving also refills the boss's health.
    void Reset(bool Arriving);
    /// One tick of play.
    void Update();
    /// Draws background, entities and effects into the current canvas's bitmap.
    void Draw();

    /// The attribute map at the rounded point is white (outside the map counts as white).
    bool IsSolid(float AtX, float AtY) const;
    /// The first vine pixel in row Round(AtY) within HalfWidth columns of Round(AtX), left to right;
    /// found: AtX := its column.
    bool FindVine(float& AtX, int HalfWidth, float AtY) const;
    /// Dead with no lives left for more than 300 ticks, or quit.
    bool IsOver() const;
    /// The hero's death is over, lives are left and no popup is open: a key starts the level again.
    bool AwaitsRestartKey() const;
    /// The level is won: "Level-Up", the success jingle.
    void Succeed();

    /// Creates the entities of EntityLines that name a placeable kind.
    void SpawnEntities();
    /// Player := the first hero in Entities.
    void FindPlayer();
    /// Frees every Dead entity, keeping the order of the rest.
    void RemoveDead();
    /// Appends an entity (it takes part in moves from the next tick on).
    tLevelEntity* Add(std::unique_ptr<tLevelEntity> Entity);
    /// Inserts an entity at Index (clamped to the list).
    tLevelEntity* Insert(int Index, std::unique_ptr<tLevelEntity> Entity);
    /// Appends a particle system to Effects.
    tParticlesystem* AddEffect(std::unique_ptr<tParticlesystem> Effect);
    /// Makes this the current level.
    void MakeCurrent();

private:
    /// The entities of this tick's moves, in order (kept to save an allocation per tick).
    std::vector<tLevelEntity*> FMoveOrder;
    /// Frees every entity; the references into the list go first.
    void ClearEntities();
    /// Frees the popup, if any.
    void ClosePopup();
    // The steps of Update, in their order.
    /// Makes this the current level, counts the tick and clears the counts the entities fill in.
    void StartTick();
    /// The HUD's letter row eases into view while LetterFlashTimer runs, and out of it afterwards.
    void SlideLetterRow();
    /// The open popup's tick; when it has closed, its answer is kept and it is freed.
    void UpdatePopup();
    /// Esc: the quit question, in place of any other popup.
    void OpenQuitQuery();
    /// Ticks since the hero died or struck an end pose; Completed once the pose has been held.
    void CountEndTicks();
    /// The bodies, then every entity in depth order, then the effects; the dead and the finished go.
    void MoveWorld();
    /// ChickRescue: over once no chick is left, happily if one was rescued.
    void EndChickRescue();
    /// BossRound: a new tomato every 500 to 999 ticks while the list has room.
    void DropTomatoes();
    /// BonusRound: the clock runs while the hero plays; time left pays when the round is won.
    void RunBonusClock();
};

/// The level that last loaded, reset, updated or drew; null when there is none.
tLevel* CurrentLevel();

/// The samples the level entities play, looked up once by LoadLevelSounds.
struct tLevelSounds {
    tSample* TolvekLandSound = nullptr;
    tSample* BowTwangSound = nullptr;
    tSample* BananaHitGroundSound = nullptr;
    tSample* TolvekJumpSound = nullptr;
    tSample* NinjaJumpSound = nullptr;
    tSample* CrateLaunchSound = nullptr;
    tSample* MainMenuActionSound = nullptr;
    tSample* MainMenuSelectSound = nullptr;
    tSample* CrateHitGroundSound = nullptr;
    tSample* CrateSmashSound = nullptr;
    tSample* ArrowSound = nullptr;
    tSample* FrogHitSound = nullptr;
    tSample* BalloonFullSound = nullptr;
    tSample* AppleSplatSound = nullptr;
    tSample* AppleThrowSound = nullptr;
    /// "TolvekRewardShort1Sound" .. "TolvekRewardShort6Sound", played in turn (RewardSoundIndex).
    tSample* RewardSounds[6] = {};
    /// "TolvekThrow1Sound" .. "TolvekThrow3Sound".
    tSample* ThrowSounds[3] = {};
    tSample* EggSplatSound = nullptr;
    tSample* BombBlastSound = nullptr;
};
extern tLevelSounds LevelSounds;
/// "FruitFont": score numbers and the balloon's counter. Null until LoadLevelSounds.
extern tPallixFont* FruitFont;

/// Looks up every sample of LevelSounds and "FruitFont"; raises EResourceNotFound for a missing one.
void LoadLevelSounds();
/// Plays a sample when there is one.
void PlayLevelSound(tSample* Sample);

/// Makes a kind creatable by its class name. Placeable kinds may be named by entity lines ("t" + Name);
/// the others (the hero "tplayer", the balloon "tBalloon", the tomato "tTomato") are made by the level
/// itself. Registering a name again replaces the earlier class in place.
void RegisterLevelEntityClass(const tClassInfo& Class, bool Placeable = true);
/// The same under another name (a stand-in kind in a test).
void RegisterLevelEntityClassAs(const std::string& Name, const tClassInfo& Class, bool Placeable = true);
/// Case-insensitive; null when none (or, with PlaceableOnly, none that is placeable).
const tClassInfo* FindLevelEntityClass(const std::string& Name, bool PlaceableOnly = false);
/// A new entity of the kind registered under Name (virtual constructor); null when there is none.
std::unique_ptr<tLevelEntity> CreateLevelEntity(const std::string& Name, bool PlaceableOnly = false);

/// Registers the level's own kinds (tWater). The hero's, creatures' and pickups' units register theirs
/// in InitPlayerU, InitCreatureU and InitPickupU.
void InitLevelU();
