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

// Score and progress.
extern std::int32_t Score;
extern std::int32_t DisplayedScore;
extern std::int32_t Lives;
extern tLetterSet LettersCollected;
constexpr tLetterSet AllLetters{0x3F};
extern std::int32_t TickCounter;
constexpr int LevelCount = 30;
/// Where each level sits on the map picture, by level index.
extern const tPoint MapPoints[LevelCount];
/// "Letter-T_Frame_0" ... "Letter-K_Frame_0", looked up when the game loads its interface.
extern tSprite* LetterSprites[6];

// One-time help popups; a flag is true while that popup has not been shown yet.
constexpr int RoundTypeCount = 5;
extern bool ShowRoundHelp[RoundTypeCount];
extern bool ShowLetterHelp;
/// Indexed by level type: "BananaRound", "BonusRound", "EggRescue", "ChickRescue", "BossRound".
extern const char* const RoundNames[RoundTypeCount];

// Tuning values, read from "Globals.txt" at start-up.
extern float Gravity;
extern float JumpForce;
extern float PlayerWalkSpeed;
extern float PlayerAnimSpeed;
extern float FricketAnimSpeed;
extern float FricketWalkSpeed;
extern float BruteAnimSpeed;
extern float PelicanAnimSpeed;
extern float PelicanFlySpeed;

// Settings and where they live.
extern bool FullScreen;
/// Full screen in whole-number steps of the picture (sharp pixels) rather than the smooth fit.
extern bool IntegerScaling;
extern std::string DataDirectory;
extern std::string SettingsFileName;

// The main window's flags.
extern bool ShowDebugInfo;
/// True while the game draws its own pointer; the cursor is then not confined to the window.
extern bool PointerVisible;
/// One line of status text for the debug overlay.
extern std::string DebugString;

// Level state shared with the HUD.
extern tLetterSet LettersOnScreen;
extern tFloatPoint LetterHudPos[6];
extern std::int32_t LetterFlashTimer;
extern std::int32_t BossHealth;
extern std::int32_t RewardSoundIndex;
/// The letter animations in letter order: "Letter-T", "Letter-O", "Letter-L", "Letter-V", "Letter-E",
/// "Letter-K".
extern const char* const LetterNames[6];

/// Puts the tuning values back to their defaults.
void ResetTuningValues();
/// Puts every variable above back to its start-of-run value (tuning values and settings included).
void ResetGlobals();

/// The unit's start-up work: reads "Globals.txt" from exeDir, then fixes the settings folder
/// ($XDG_CONFIG_HOME/Tolvek, else ~/.config/Tolvek, else exeDir) and creates it.
void InitialiseGlobals(const std::string& exeDir);
