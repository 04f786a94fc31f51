#include "shell/GlobalsU.h"

#include "shell/Settings.h"
#include "shell/Tuning.h"

#include <cstdlib>

std::int32_t Score = 0;
std::int32_t DisplayedScore = 0;
std::int32_t Lives = 0;
tLetterSet LettersCollected;
std::int32_t TickCounter = 0;
const tPoint MapPoints[LevelCount] = {{87, 224},  {100, 251}, {103, 282}, {98, 310},  {93, 341},  {103, 369},
                                      {128, 385}, {158, 387}, {187, 375}, {224, 320}, {262, 337}, {294, 341},
                                      {319, 358}, {334, 384}, {352, 410}, {377, 427}, {404, 440}, {434, 440},
                                      {460, 427}, {486, 366}, {503, 367}, {520, 343}, {546, 325}, {577, 324},
                                      {605, 337}, {622, 364}, {622, 394}, {604, 418}, {586, 441}, {590, 469}};
tSprite* LetterSprites[6] = {};

bool ShowRoundHelp[RoundTypeCount] = {true, true, true, true, true};
bool ShowLetterHelp = true;
const char* const RoundNames[RoundTypeCount] = {"BananaRound", "BonusRound", "EggRescue", "ChickRescue",
                                                "BossRound"};

float Gravity = 0.045f;
float JumpForce = 2.0f;
float PlayerWalkSpeed = 1.0f;
float PlayerAnimSpeed = 0.1f;
float FricketAnimSpeed = 0.11f;
float FricketWalkSpeed = 0.25f;
float BruteAnimSpeed = 0.1f;
float PelicanAnimSpeed = 0.15f;
float PelicanFlySpeed = 0.5f;

bool FullScreen = true;
bool IntegerScaling = false;
std::string DataDirectory;
std::string SettingsFileName;

bool ShowDebugInfo = false;
bool PointerVisible = true;
std::string DebugString;

tLetterSet LettersOnScreen;
tFloatPoint LetterHudPos[6] = {};
std::int32_t LetterFlashTimer = 0;
std::int32_t BossHealth = 0;
std::int32_t RewardSoundIndex = 0;
const char* const LetterNames[6] = {"Letter-T", "Letter-O", "Letter-L", "Letter-V", "Letter-E", "Letter-K"};

void ResetTuningValues() {
    Gravity = 0.045f;
    JumpForce = 2.0f;
    PlayerWalkSpeed = 1.0f;
    PlayerAnimSpeed = 0.1f;
    FricketAnimSpeed = 0.11f;
    FricketWalkSpeed = 0.25f;
    BruteAnimSpeed = 0.1f;
    PelicanAnimSpeed = 0.15f;
    PelicanFlySpeed = 0.5f;
}

void ResetGlobals() {
    Score = DisplayedScore = Lives = TickCounter = 0;
    LettersCollected = {};
    for (auto& s : LetterSprites)
        s = nullptr;
    for (auto& f : ShowRoundHelp)
        f = true;
    ShowLetterHelp = true;
    ResetTuningValues();
    FullScreen = true;
    IntegerScaling = false;
    ShowDebugInfo = false;
    PointerVisible = true;
    DebugString.clear();
    LettersOnScreen = {};
    for (auto& p : LetterHudPos)
        p = {};
    LetterFlashTimer = BossHealth = RewardSoundIndex = 0;
}

void InitialiseGlobals(const std::string& exeDir) {
    ReadTuningFile(exeDir + "/Globals.txt");
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    FixSettingsFolder(xdg ? xdg : "", home ? home : "", exeDir);
    IgnoreFileSizeSignal();
}
