/** @file tGame, the game's flow: which screen shows, the per-tick work of each screen, the fades
 *  between them, and the drawing of every screen with its heads-up display. */
#pragma once

#include "graphics/AffineTransform.h"
#include "graphics/Bitmap32.h"
#include "graphics/ByteMap.h"
#include "graphics/PallixSprites32.h"
#include "resources/PallixResources.h"
#include "shell/GameInterface.h"
#include "shell/GlobalsU.h"

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

class tLevel;
class tLevelSet;
class tLevelPicturesAhead;
class tMiniGame;
class tPopup;
class tPallixFont;
class tFireFlyParticleSystem;

/// Main-menu item rows, in the order of MenuNames.
inline constexpr int MenuItemX = 427;
inline constexpr int MenuItemY[4] = {256, 336, 373, 411};

/// The title music, started at load and again whenever nothing plays on the title.
inline constexpr const char* TitleMusicFile = "Media/Music/Tolveks_spirit.ogg";
/// The title piece loops, so a player who lingers on the menu or the intro pages never sits in silence.
inline constexpr bool TitleMusicLoops = true;
inline constexpr const char* BonusMusicFile = "Media/Music/Tolvek_Ingame_bonus.ogg";
inline constexpr const char* MapPictureFile = "Media/UI/Map.jpg";

class tGame : public tResourceReferanceHolder, public tGameInterface {
    PUBLISHED_CLASS(tGame, tResourceReferanceHolder)
public:
    tGame();
    ~tGame() override;

    // The fields of the game object. State lives in FState, since State() is the shell's accessor.
    std::uint8_t FState = gsStart;
    tReferenceSlot<tSpriteAnimationResourceReferance> MousePointer;
    /// Not owned: an image resource's bitmap, or Snapshot once a fade has ended.
    tBitmap32* Background = nullptr;
    std::unique_ptr<tLevelSet> LevelSet;
    std::unique_ptr<tLevel> Level;
    std::uint8_t FadeTarget = 0;
    std::int32_t FadeCounter = 0;
    tPallixFont* BonusDigitsFont = nullptr;
    tPallixFont* ScoreFont = nullptr;
    tPallixFont* ScoreFontSmall = nullptr;
    std::unique_ptr<tBitmap32> Snapshot;
    /// Not owned: the target of the latest Draw.
    tBitmap32* LastTarget = nullptr;
    std::vector<std::string> MenuNames;
    std::int32_t MenuTicks = 0;
    std::int32_t MenuSelection = 0;
    std::int32_t LevelIndex = 0;
    tSprite* LivesIcon = nullptr;
    tSprite* LivesIconEmpty = nullptr;
    std::unique_ptr<tPopup> Popup;
    std::int32_t HelpPage = 1;
    std::vector<std::unique_ptr<tSpriteAnimationResourceReferance>> MenuItems;
    std::unique_ptr<tFireFlyParticleSystem> MenuSparkle;
    std::unique_ptr<tFireFlyParticleSystem> PageSparkle;
    tSprite* Logo = nullptr;
    std::uint8_t FadeKind = 0;
    std::unique_ptr<tByteMap> FadeMask;
    std::unique_ptr<tBitmap32> Picture;
    float FallSpeed = 0.0f;
    float FallY = 0.0f;
    float SwingY = -300.0f;
    tSprite* SwingSprite = nullptr;
    tSprite* VineSprite = nullptr;
    tSprite* FallSprite = nullptr;
    tSprite* PressAnyKey = nullptr;
    tSprite* ExtraLifeText = nullptr;
    tSprite* MapIcon = nullptr;
    tFloatPoint MapPosition{87.0f, 224.0f};
    float MapProgress = 0.0f;
    tSprite* LevelText = nullptr;
    tSprite* TimeBonusText = nullptr;
    tSprite* Marker = nullptr;
    std::int32_t LastCompletedLevel = 0;
    std::unique_ptr<tMiniGame> MiniGame;
    std::uint8_t PausedState = gsPlay;
    /// The last completed level as the settings file has it. It differs from LastCompletedLevel after
    /// "start again" until a level of the new game is completed: the old progress is kept till then.
    std::int32_t SavedCompletedLevel = 0;
    /// Ticks the level has waited for a key to go on (its "Press any key"); -1 while it does not.
    std::int32_t PromptTicks = -1;
    /// A level designer's start (tolvek --level): the zero-based level entered straight after loading,
    /// past the title and the map; -1 (the title first) in normal play.
    std::int32_t DirectLevel = -1;
    /// With DirectLevel: a message shown over the map in place of the level (a layout that could not
    /// be built).
    std::string DirectLevelError;

    // The shell's view.
    void Update(int RemainingTicks) override;
    void Draw(tBitmap32& Target) override;
    int State() const override { return FState; }
    bool CanClose() const override { return FState == gsExit; }
    void FadeTo(int TargetState, int Kind) override;

    /// The settings file into FullScreen, the volumes, LastCompletedLevel and the help flags.
    void ReadSettings();
    /// Writes the settings file on a worker, after any save still being written.
    void SaveSettings();
    /// Waits until the settings saved so far are on disk.
    void FlushSettings();
    /// Looks up everything the screens draw; an unknown name raises the registry's error.
    void LoadInterface();
    /// The level list from "Media\VaskBackGrounds.txt", the level sounds, and the level object.
    void LoadLevels();

    /// Enters S; returns whether the game's own pointer shows there.
    bool SetState(int S);
    void StartNewGame();
    void GoToLevel(int Index);
    void StartMiniGame();
    /// One step of the running fade; the heavy work is done on the last tick of a frame only.
    void StepFade(int RemainingTicks);
    /// Where the settings are read and written; by default the game-wide SettingsFileName.
    std::string SettingsPath() const;
    /// A full-screen picture file into Picture, drawn opaque.
    void LoadPicture(const std::string& FileName);
    /// The attribute map of level Index (zero-based).
    static std::string AttributeMapName(int Index);

    static void Publish(tPublisher<tGame>& p);

private:
    void UpdateMenu();
    void UpdateIntroPage();
    void UpdateMap();
    void UpdatePlay();
    void UpdateMiniGame();
    void CheckPause(std::uint8_t ReturnState);
    void UpdateContinueQuery();
    void UpdateOptions();
    void UpdateHelp();
    void UpdateTheEnd();
    void UpdateLevelFailed();
    void KeepTitleMusic();
    /// The designer's start: DirectLevel at once, with a new game's lives and score, or its error.
    void EnterDirectLevel();
    /// Loads and starts level LevelIndex; false (with the message on screen) when it cannot start.
    bool StartLevel();
    /// Starts making level LevelIndex's pictures ready for StartLevel.
    void PrepareLevelPictures();
    /// The level is over for now and the next key leads on: won, lost, or dead with lives left.
    bool LevelAwaitsKey() const;
    /// The bounds of menu item i's frame at (x, y); empty when it has no frame.
    tRect MenuItemBounds(int i, int x, int y);
    tRect MenuHitRect(int i);

    void DrawMenu();
    void DrawMap();
    void DrawLevelHud();
    void DrawMiniGameHud();
    void DrawLives();

    /// The pictures of the level the map leads to, made ready while the map shows.
    std::unique_ptr<tLevelPicturesAhead> LevelAhead;
    /// "Media/UI/Map.jpg" as decoded while the game loads, since the map follows play.
    tBitmap32 MapPicture;
    /// The settings file being written (it is made durable, which can take a while).
    std::future<void> SettingsWrite;

    /// Picture's reveal mask, written when a frame is drawn rather than on the tick that asks for it:
    /// the level the fade wants (NoFadeMask: none), and the one Picture carries.
    static constexpr std::int32_t NoFadeMask = -1;
    std::int32_t FadeMaskWanted = NoFadeMask;
    std::int32_t FadeMaskWritten = NoFadeMask;
    /// The coin game's first picture is still to be drawn into Picture (the fade into it shows it).
    bool MiniGamePictureDue = false;
    /// The pause screen's snapshot is still to be blurred.
    bool PauseBlurDue = false;
    /// The blur-out steps still to be done on Snapshot, by their row parity, in order.
    std::vector<std::uint8_t> BlurOutStepsDue;
    /// Asks for Picture to carry the reveal mask of level L from the next frame on.
    void MaskPicture(int L);
    /// Brings the pictures the screens draw up to date, before they are drawn or taken anew.
    void PreparePictures();
    /// The pause blur or the blur-out steps of Snapshot.
    void PrepareSnapshot();
    /// The coin game's first picture in Picture, then the reveal mask.
    void PreparePicture();
};

// The image effects of the fades and the pause screen; they work in place on 800 x 600 pictures.

/// One pass of the pause blur (Pass 0 .. 6).
void PauseBlurPass(tBitmap32& Picture, int Pass);
/// One step of the blur-out with row parity Parity (0 or 1).
void FadeBlurStep(tBitmap32& Picture, int Parity);
/// The reveal mask for level L: rows i and 599 - i get clamp(i - 256 + 2 L).
void FillFadeMask(tByteMap& Mask, int L);
