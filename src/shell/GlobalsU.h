/** @file The game-wide variables shared by the shell, the game screens, the level and the mini-game. */
#pragma once

#include "graphics/AffineTransform.h" // tFloatPoint, the one floating-point point type
#include "graphics/Bitmap32.h"

#include <cstdint>
#include <string>

class tSprite;

/// A set of letter indices 0..5 (the letters of Tolvek's name), one bit each.
struct tLetterSet {
    std::uint8_t Bits = 0;
    constexpr bool Contains(int i) const { return i >= 0 && i < 8 && (Bits >> i) & 1u; }
    constexpr void Include(int i) { Bits = static_cast<std::uint8_t>(Bits | (1u << i)); }
    constexpr void Exclude(int i) { Bits = static_cast<std::uint8_t>(Bits & ~(1u << i)); }
    constexpr bool IsEmpty() const { return Bits == 0; }
    constexpr tLetterSet operator+(tLetterSet o) const { return {static_cast<std::uint8_t>(Bits | o.Bits)}; }
    constexpr tLetterSet operator-(tLetterSet o) const { return {static_cast<std::uint8_t>(Bits & ~o.Bits)}; }
    constexpr bool operator==(const tLetterSet&) const = default;
};

// The game-wide variables, in a few groups by who owns them. Each group starts with its start-of-run
// values; ResetGlobals puts them all back.

/// Where the game being played stands (the screens, the level and the coin game keep it).
struct tGameProgress {
    std::int32_t Score = 0;
    /// Rolls towards Score on the HUD.
    std::int32_t DisplayedScore = 0;
    std::int32_t Lives = 0;
    tLetterSet LettersCollected;
    /// The game's ticks since start-up (blinking prompts).
    std::int32_t TickCounter = 0;
};
extern tGameProgress Progress;
constexpr tLetterSet AllLetters{0x3F};
constexpr int LevelCount = 30;
/// Where each level sits on the map picture, by level index.
extern const tPoint MapPoints[LevelCount];

/// One-time help popups; a flag is true while that popup has not been shown yet (kept in the settings).
constexpr int RoundTypeCount = 5;
struct tHelpFlags {
    bool ShowRoundHelp[RoundTypeCount] = {true, true, true, true, true};
    bool ShowLetterHelp = true;
};
extern tHelpFlags Help;
/// Indexed by level type: "BananaRound", "BonusRound", "EggRescue", "ChickRescue", "BossRound".
extern const char* const RoundNames[RoundTypeCount];

/// Tuning values, read from "Globals.txt" at start-up.
struct tTuning {
    float Gravity = 0.045f;
    float JumpForce = 2.0f;
    float PlayerWalkSpeed = 1.0f;
    float PlayerAnimSpeed = 0.1f;
    float FricketAnimSpeed = 0.11f;
    float FricketWalkSpeed = 0.25f;
    float BruteAnimSpeed = 0.1f;
    float PelicanAnimSpeed = 0.15f;
    float PelicanFlySpeed = 0.5f;
};
extern tTuning Tuning;

/// How the picture is shown (kept in the settings).
struct tVideoSettings {
    bool FullScreen = true;
    /// Full screen in whole-number steps of the picture (sharp pixels) rather than the smooth fit.
    bool IntegerScaling = false;
};
extern tVideoSettings Video;

/// Where the settings live: fixed once at start-up (InitialiseGlobals), so ResetGlobals keeps them.
struct tSettingsFiles {
    std::string DataDirectory;
    std::string SettingsFileName;
};
extern tSettingsFiles Files;

/// The main window's flags.
struct tMainWindowFlags {
    bool ShowDebugInfo = false;
    /// True while the game draws its own pointer; the cursor is then not confined to the window.
    bool PointerVisible = true;
    /// One line of status text for the debug overlay.
    std::string DebugString;
};
extern tMainWindowFlags MainWindow;

/// The running level's state that the HUD and the entities share.
struct tRoundState {
    tLetterSet LettersOnScreen;
    /// Where the HUD draws the six letter icons.
    tFloatPoint LetterHudPos[6] = {};
    /// While above 0 the letter row is slid into view.
    std::int32_t LetterFlashTimer = 0;
    std::int32_t BossHealth = 0;
    /// Which of the six reward sounds plays next.
    std::int32_t RewardSoundIndex = 0;
    /// "Letter-T_Frame_0" ... "Letter-K_Frame_0", looked up when the game loads its interface.
    tSprite* LetterSprites[6] = {};
};
extern tRoundState Round;
/// The letter animations in letter order: "Letter-T", "Letter-O", "Letter-L", "Letter-V", "Letter-E",
/// "Letter-K".
extern const char* const LetterNames[6];

/// Puts the tuning values back to their defaults.
void ResetTuningValues();
/// Puts every group above back to its start-of-run values (tuning values and settings included), all but
/// Files.
void ResetGlobals();

/// The unit's start-up work: reads "Globals.txt" from exeDir, then fixes the settings folder
/// ($XDG_CONFIG_HOME/Tolvek, else ~/.config/Tolvek, else exeDir) and creates it.
void InitialiseGlobals(const std::string& exeDir);
