#include "level/LevelU.h"

#include "core/KeyCodes.h"
#include "core/RandomU.h"
#include "core/Text.h"
#include "core/Tick.h"
#include "graphics/Bitmap32.h"
#include "graphics/PallixDib32.h"
#include "graphics/PallixFonts32.h"
#include "graphics/PallixImages32.h"
#include "graphics/PallixSprites32.h"
#include "level/LevelEntityU.h"
#include "level/LevelPicturesAhead.h"
#include "level/PickupU.h"
#include "level/PlayerU.h"
#include "levelsets/ImageConstructorU.h"
#include "physics/ParticleU.h"
#include "physics/VerletU.h"
#include "shell/GlobalsU.h"
#include "shell/InputU.h"
#include "sound/MusicU.h"
#include "sound/PallixSound.h"
#include "ui/MessageOverlayU.h"
#include "ui/PopupU.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

/// A popup stands still for its first ticks: the level only hands it control after these.
constexpr int PopupGraceTicks = 100;
/// How long the end pose or the death is held before the level counts as completed or over.
constexpr int EndHoldTicks = 300;

// The HUD's row of letter icons (one per letter of the name, in letter order).
/// The first icon's place while the row is shown, and the step to the next.
constexpr double LetterRowLeft = 540, LetterRowStep = 40;
/// The row's height on the screen.
constexpr double LetterRowY = 60;
/// Where the icons wait while the row is hidden: off the right edge.
constexpr tFloatPoint LetterRowHidden{830, LetterRowY};

tLevel* GCurrentLevel = nullptr;

struct tEntityClassEntry {
    std::string Name;
    const tClassInfo* Class;
    bool Placeable;
};

std::vector<tEntityClassEntry>& EntityClasses() {
    static std::vector<tEntityClassEntry> classes;
    return classes;
}

bool ValidLevelType(int type) {
    return type >= 0 && type < RoundTypeCount;
}

/// position moves 1 toward target (or onto it when within 1), then eases a further 1.5 % of the way.
float EaseLetter(double position, double target) {
    float p = static_cast<float>(position);
    if (std::fabs(p - target) > 1) {
        p = static_cast<float>(p + (target > p ? 1.0 : -1.0));
    } else {
        p = static_cast<float>(target);
    }
    return static_cast<float>(p * 0.985 + target * 0.015);
}

} // namespace

tLevelSounds LevelSounds;
tPallixFont* FruitFont = nullptr;

tLevel* CurrentLevel() {
    return GCurrentLevel;
}

// Construction ---------------------------------------------------------------------------------------

tLevel::tLevel()
    : Effects(std::make_unique<tEffectList>()), Bodies(std::make_unique<tVerletList>()),
      Background(std::make_unique<tBitmap32>()), AttributeMap(std::make_unique<tBitmap32>()) {
    AttributeMap->OuterColor = AttributeOutsideColour;
    // The bodies keep a copy of every level's map: its memory is taken here, while the game loads,
    // instead of on the tick that starts the first level.
    constexpr int LevelWidth = 800, LevelHeight = 600; // every level the game ships
    Bodies->SetMap(tBitmap32(LevelWidth, LevelHeight));
    ScoreFont = FindFont("ScoreFont");
}

tLevel::~tLevel() {
    // Entities reach their level while they go (bodies, chains), so this stays the current level
    // until everything is freed.
    tLevel* previous = GCurrentLevel;
    GCurrentLevel = this;
    Popup.reset();
    Effects.reset();
    ClearEntities();
    Background.reset();
    AttributeMap.reset();
    Bodies.reset();
    GCurrentLevel = previous == this ? nullptr : previous;
}

void tLevel::MakeCurrent() {
    GCurrentLevel = this;
}

void tLevel::ClearEntities() {
    Player = nullptr;
    Balloon = nullptr;
    Boss = nullptr;
    ChainTail = nullptr;
    std::vector<std::unique_ptr<tLevelEntity>> old = std::move(Entities);
    Entities.clear();
    old.clear();
}

void tLevel::ClosePopup() {
    Popup.reset();
    SpellHelpOpen = false;
}

// Loading and restarting -----------------------------------------------------------------------------

void tLevel::LoadLevel(tImagePropList& Description, const std::string& AttributeMapPath,
                       tLevelPicturesAhead* Ahead, bool Arriving) {
    MakeCurrent();
    EntityLines.Strings = Description.EntityLines;
    EntityLineOrigins.clear();
    for (std::size_t i = 0; i < Description.EntityLines.size(); ++i)
        EntityLineOrigins.push_back(Description.WhereEntityLine(i));
    if (Ahead && Ahead->IsFor(Description, AttributeMapPath) && Ahead->Wait()) {
        AttributeMap->SwapPixels(Ahead->AttributeMap);
        Background->SwapPixels(Ahead->Background);
        AttributeMap->OuterColor = AttributeOutsideColour;
    } else {
        LoadFromFile(*AttributeMap, AttributeMapPath);
        AttributeMap->OuterColor = AttributeOutsideColour;
        Background->SetSize(AttributeMap->Width(), AttributeMap->Height());
        Description.Compose(*Background);
    }
    ArrivesInBalloon = Description.ArrivesInBalloon;
    StartX = Description.StartX;
    StartY = Description.StartY;
    FruitRequired = Description.FruitRequired;
    LevelType = static_cast<std::uint8_t>(Description.LevelType);
    Reset(Arriving);
    Description.ReleaseImages();
}

void tLevel::Reset(bool Arriving) {
    ClosePopup();
    for (tFloatPoint& p : Round.LetterHudPos) {
        p = LetterRowHidden;
    }
    if (Arriving) {
        Round.BossHealth = 120;
    }
    Progress.DisplayedScore = Progress.Score;
    Round.LettersOnScreen = {};
    QuitRequested = false;
    Round.RewardSoundIndex = 0;

    MakeCurrent();
    ClearEntities();
    Effects->Clear();

    Ticks = 0;
    EndTicks = 0;
    ChicksRescued = 0;
    Completed = false;
    Started = false;
    Round.LetterFlashTimer = 0;

    Bodies->SetMap(*AttributeMap);
    SpawnEntities();

    if (std::unique_ptr<tLevelEntity> hero = CreateLevelEntity("tplayer")) {
        hero->X = StartX;
        hero->Y = StartY;
        Player = dynamic_cast<tplayer*>(Add(std::move(hero)));
    }
    if (std::unique_ptr<tLevelEntity> balloon = CreateLevelEntity("tBalloon")) {
        balloon->X = Arriving ? -50.0f : StartX;
        balloon->Y = Arriving ? -100.0f : StartY;
        Balloon = dynamic_cast<tBalloon*>(Add(std::move(balloon)));
        if (Balloon != nullptr) {
            Balloon->Target = {StartX, StartY};
        }
    }
    if (ArrivesInBalloon && Player != nullptr && Balloon != nullptr) {
        Player->X = Balloon->X;
        Player->Y = Balloon->Y;
    }
    FruitNeeded = FruitRequired;

    OverlayShow("Get-ready_frame_0", 0);
    Outgoing = nullptr;
    FadeOutAllMusic();
    ChainTail = Player;

    if (LevelType == ltBonusRound) {
        BonusTimer = 6000;
        StartMusic("Media/Music/Tolvek_Ingame_bonus.ogg", true, tMusic::mdFadingIn);
    } else if (LevelType == ltBossRound) {
        StartMusic("Media/Music/Tolvek_Ingame_boss.ogg", true, tMusic::mdFadingIn);
    } else {
        int track = (static_cast<int>(Entities.size()) + 1) % 3 + 1;
        StartMusic("Media/Music/Tolvek_Ingame_" + std::to_string(track) + ".ogg", true, tMusic::mdFadingIn);
    }

    if (ValidLevelType(LevelType) && Help.ShowRoundHelp[LevelType]) {
        Popup = std::make_unique<tLevelHelpPopup>(RoundNames[LevelType]);
        Popup->SetPosition({LevelPopupX, LevelPopupY});
    }
}

void tLevel::SpawnEntities() {
    for (std::size_t i = 0; i < EntityLines.Strings.size(); ++i) {
        const std::string& line = EntityLines.Strings[i];
        std::size_t at = line.find('=');
        std::string name = line.substr(0, at);
        std::string params = at == std::string::npos ? std::string() : line.substr(at + 1);
        if (std::unique_ptr<tLevelEntity> entity = CreateLevelEntity("t" + name, true)) {
            try {
                entity->LoadParams(params);
            } catch (EGameError& e) {
                e.AddContext(i < EntityLineOrigins.size() ? EntityLineOrigins[i]
                                                          : " (entity line " + line + ")");
                throw;
            }
            Add(std::move(entity));
        }
    }
}

// One tick -------------------------------------------------------------------------------------------

void tLevel::Update() {
    StartTick();
    MainWindow.PointerVisible = Popup != nullptr;
    SlideLetterRow();
    // The level stands still while a popup is open (after its first ticks).
    if (Popup != nullptr && Ticks > PopupGraceTicks) {
        UpdatePopup();
        return;
    }
    if (InputDevice->Pressed[VkEscape]) {
        OpenQuitQuery();
    }
    if (Player == nullptr) {
        FindPlayer();
    }
    CountEndTicks();
    MoveWorld();
    switch (LevelType) {
    case ltChickRescue:
        EndChickRescue();
        break;
    case ltBossRound:
        DropTomatoes();
        break;
    case ltBonusRound:
        RunBonusClock();
        break;
    default:
        break;
    }
    // Any key, as the prompt says; the pause keys pause, and Esc has opened the quit question above.
    if (AwaitsRestartKey() && InputDevice->AnyKey && !InputDevice->Pressed[VkP] &&
        !InputDevice->Pressed[VkPause]) {
        Reset(false);
    }
}

void tLevel::StartTick() {
    MakeCurrent();
    Ticks += 1;
    LastCrateCount = CrateCount;
    CrateCount = 0;
    PreviousChickCount = ChickCount;
    ChickCount = 0;
    PineappleCount = 0;
}

void tLevel::SlideLetterRow() {
    if (Round.LetterFlashTimer > 0) {
        Round.LetterFlashTimer -= 1;
    }
    for (int i = 0; i < 6; ++i) {
        tFloatPoint target = Round.LetterFlashTimer != 0
                                 ? tFloatPoint{LetterRowLeft + LetterRowStep * i, LetterRowY}
                                 : LetterRowHidden;
        Round.LetterHudPos[i].X = EaseLetter(Round.LetterHudPos[i].X, target.X);
        Round.LetterHudPos[i].Y = EaseLetter(Round.LetterHudPos[i].Y, target.Y);
    }
}

void tLevel::UpdatePopup() {
    Popup->Update();
    if (Popup->Phase != PopupClosed) {
        return;
    }
    if (dynamic_cast<tQuitQueryPopup*>(Popup.get()) != nullptr) {
        if (Popup->Result == 2) {
            QuitRequested = true;
        }
    } else if (SpellHelpOpen) {
        Help.ShowLetterHelp = false;
    } else if (Popup->Result == 2 && ValidLevelType(LevelType)) {
        Help.ShowRoundHelp[LevelType] = false;
    }
    ClosePopup();
}

void tLevel::OpenQuitQuery() {
    ClosePopup();
    Popup = std::make_unique<tQuitQueryPopup>();
    Popup->SetPosition({LevelPopupX, LevelPopupY});
}

void tLevel::CountEndTicks() {
    if (Player == nullptr) {
        return;
    }
    if (Player->State == psDead) {
        EndTicks += 1;
    }
    if (Player->IsEnded()) {
        EndTicks += 1;
        Completed = EndTicks > EndHoldTicks;
    }
}

void tLevel::MoveWorld() {
    SetParticleCollisionMap(AttributeMap.get());
    Bodies->StepAll();

    // Equal depths keep their creation order: the order is total, the same in every tick, and the
    // same when a game is replayed (addresses would differ from run to run).
    std::sort(Entities.begin(), Entities.end(), [](const auto& a, const auto& b) {
        if (a->Depth != b->Depth) {
            return a->Depth < b->Depth;
        }
        return a->Serial < b->Serial;
    });

    // Every entity moves once, in the order just sorted, even when one is inserted ahead of the one
    // moving (the brute puts his throws at position 2); entities added meanwhile wait for the next
    // tick. Nothing is freed before RemoveDead, so the pointers stay good.
    FMoveOrder.clear();
    for (const auto& entity : Entities) {
        FMoveOrder.push_back(entity.get());
    }
    for (tLevelEntity* entity : FMoveOrder) {
        entity->Move();
    }

    Effects->UpdateAll();
    SetCurrentEffectList(Effects.get());
    Effects->RemoveFinished();
    RemoveDead();
}

void tLevel::EndChickRescue() {
    if (Player != nullptr && Player->IsActive() && ChickCount == 0) {
        Player->SetState(ChicksRescued > 0 ? psHappy : psSad);
        Succeed();
    }
}

void tLevel::DropTomatoes() {
    if (TomatoTimer > 0) {
        TomatoTimer -= 1;
    } else if (Entities.size() < 20) {
        if (std::unique_ptr<tLevelEntity> tomato = CreateLevelEntity("tTomato")) {
            Add(std::move(tomato));
        }
        TomatoTimer = RandomInt(500) + 500;
    }
}

void tLevel::RunBonusClock() {
    if (Player == nullptr) {
        return;
    }
    if (Player->IsActive()) {
        BonusTimer -= 1;
    }
    if (!Player->IsEnded() && (PineappleCount == 0 || BonusTimer <= 0)) {
        Player->SetState(PineappleCount == 0 ? psHappy : psSad);
        Succeed();
    }
    // The time left pays only for a round won, not after a death.
    if (EndTicks == EndHoldTicks && Player->State == psHappy) {
        Progress.Score += (BonusTimer / TicksPerSecond) * 100;
    }
}

void tLevel::FindPlayer() {
    for (const auto& entity : Entities) {
        if (auto* hero = dynamic_cast<tplayer*>(entity.get())) {
            Player = hero;
            return;
        }
    }
}

void tLevel::RemoveDead() {
    std::vector<std::unique_ptr<tLevelEntity>> dead;
    auto keep = Entities.begin();
    for (auto& entity : Entities) {
        if (entity->Dead) {
            dead.push_back(std::move(entity));
        } else {
            *keep++ = std::move(entity);
        }
    }
    Entities.erase(keep, Entities.end());
    for (auto& entity : dead) {
        // Unlinked the kind's own way first: a chick hands the chain's tail back to the hero.
        entity->Detach();
        const tLevelEntity* gone = entity.get();
        if (Player != nullptr && static_cast<const tLevelEntity*>(Player) == gone) {
            Player = nullptr;
        }
        if (Balloon != nullptr && static_cast<const tLevelEntity*>(Balloon) == gone) {
            Balloon = nullptr;
        }
        if (ChainTail == gone) {
            ChainTail = Player;
        }
        entity.reset();
    }
}

tLevelEntity* tLevel::Add(std::unique_ptr<tLevelEntity> Entity) {
    if (Entity == nullptr) {
        return nullptr;
    }
    Entities.push_back(std::move(Entity));
    return Entities.back().get();
}

tLevelEntity* tLevel::Insert(int Index, std::unique_ptr<tLevelEntity> Entity) {
    if (Entity == nullptr) {
        return nullptr;
    }
    std::size_t at = static_cast<std::size_t>(std::clamp(Index, 0, static_cast<int>(Entities.size())));
    return Entities.insert(Entities.begin() + static_cast<std::ptrdiff_t>(at), std::move(Entity))->get();
}

tParticlesystem* tLevel::AddEffect(std::unique_ptr<tParticlesystem> Effect) {
    return Effects->Add(std::move(Effect));
}

// Drawing --------------------------------------------------------------------------------------------

void tLevel::Draw() {
    MakeCurrent();
    if (CurrentCanvas != nullptr && CurrentCanvas->Bitmap != nullptr) {
        tBitmap32& target = *CurrentCanvas->Bitmap;
        Background->DrawMode = dmOpaque;
        target.DrawMode = dmOpaque;
        target.Draw(0, 0, *Background);
    }
    for (std::size_t i = 0; i < Entities.size(); ++i) {
        Entities[i]->Draw();
    }
    Effects->DrawAll();
}

// Queries --------------------------------------------------------------------------------------------

bool tLevel::IsSolid(float AtX, float AtY) const {
    return (AttributeMap->PixelS(RoundEven(AtX), RoundEven(AtY)) & 0xFFFFFFu) == AttributeSolid;
}

bool tLevel::FindVine(float& AtX, int HalfWidth, float AtY) const {
    const int c0 = RoundEven(AtX);
    const int row = RoundEven(AtY);
    for (int c = c0 - HalfWidth; c <= c0 + HalfWidth; ++c) {
        if ((AttributeMap->PixelS(c, row) & 0xFFFFFFu) == AttributeVine) {
            AtX = static_cast<float>(c);
            return true;
        }
    }
    return false;
}

bool tLevel::IsOver() const {
    return (Player != nullptr && Player->State == psDead && Progress.Lives == 0 && EndTicks > EndHoldTicks) ||
           QuitRequested;
}

bool tLevel::AwaitsRestartKey() const {
    return Popup == nullptr && Player != nullptr && Player->IsDeathOver() && Progress.Lives > 0;
}

void tLevel::Succeed() {
    // A hero riding a pelican when the round ends is let go, so that he is seen in his end pose.
    if (Player != nullptr) {
        Player->LeaveCarrier();
    }
    OverlayShow("Level-Up_frame_0", 0);
    FadeOutAllMusic();
    QueueMusic("Media/Music/tolvek_level_sucess.ogg", false, 30);
}

// The level's samples --------------------------------------------------------------------------------

void LoadLevelSounds() {
    tLevelSounds& s = LevelSounds;
    s.TolvekLandSound = FindSample("TolvekLandSound");
    s.BowTwangSound = FindSample("BowTwangSound");
    s.BananaHitGroundSound = FindSample("BananaHitGroundSound");
    s.TolvekJumpSound = FindSample("TolvekJumpSound");
    s.NinjaJumpSound = FindSample("NinjaJumpSound");
    s.CrateLaunchSound = FindSample("CrateLaunchSound");
    s.MainMenuActionSound = FindSample("MainMenuActionSound");
    s.MainMenuSelectSound = FindSample("MainMenuSelectSound");
    s.CrateHitGroundSound = FindSample("CrateHitGroundSound");
    s.CrateSmashSound = FindSample("CrateSmashSound");
    s.ArrowSound = FindSample("ArrowSound");
    s.FrogHitSound = FindSample("FrogHitSound");
    s.BalloonFullSound = FindSample("BalloonFullSound");
    s.AppleSplatSound = FindSample("AppleSplatSound");
    s.AppleThrowSound = FindSample("AppleThrowSound");
    for (int n = 1; n <= 6; ++n) {
        s.RewardSounds[n - 1] = FindSample("TolvekRewardShort" + std::to_string(n) + "Sound");
    }
    for (int n = 1; n <= 3; ++n) {
        s.ThrowSounds[n - 1] = FindSample("TolvekThrow" + std::to_string(n) + "Sound");
    }
    s.EggSplatSound = FindSample("EggSplatSound");
    s.BombBlastSound = FindSample("BombBlastSound");
    FruitFont = FindFont("FruitFont");
    // The pieces play starts and queues, read and decoded ahead so that a death, a restart or a won
    // round decodes nothing on the spot.
    for (const char* piece :
         {"Tolvek_Ingame_1", "Tolvek_Ingame_2", "Tolvek_Ingame_3", "Tolvek_Ingame_bonus",
          "Tolvek_Ingame_boss", "Tolvek_player_die", "Tolvek_game_over", "tolvek_level_sucess"}) {
        PrepareMusic(std::string("Media/Music/") + piece + ".ogg");
    }
}

void PlayLevelSound(tSample* Sample) {
    if (Sample != nullptr) {
        Sample->Play();
    }
}

// The registry of entity kinds -----------------------------------------------------------------------

void RegisterLevelEntityClassAs(const std::string& Name, const tClassInfo& Class, bool Placeable) {
    for (tEntityClassEntry& entry : EntityClasses()) {
        if (SameText(entry.Name, Name)) {
            entry.Class = &Class;
            entry.Placeable = Placeable;
            return;
        }
    }
    EntityClasses().push_back({Name, &Class, Placeable});
}

void RegisterLevelEntityClass(const tClassInfo& Class, bool Placeable) {
    RegisterLevelEntityClassAs(Class.ClassName(), Class, Placeable);
}

const tClassInfo* FindLevelEntityClass(const std::string& Name, bool PlaceableOnly) {
    for (const tEntityClassEntry& entry : EntityClasses()) {
        if (SameText(entry.Name, Name)) {
            return PlaceableOnly && !entry.Placeable ? nullptr : entry.Class;
        }
    }
    return nullptr;
}

std::unique_ptr<tLevelEntity> CreateLevelEntity(const std::string& Name, bool PlaceableOnly) {
    const tClassInfo* cls = FindLevelEntityClass(Name, PlaceableOnly);
    if (cls == nullptr || !cls->CanCreate()) {
        return nullptr;
    }
    std::unique_ptr<TPersistent> object = cls->Create();
    if (dynamic_cast<tLevelEntity*>(object.get()) == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<tLevelEntity>(static_cast<tLevelEntity*>(object.release()));
}

void InitLevelU() {
    RegisterLevelEntityClass(tWater::StaticClass());
}
