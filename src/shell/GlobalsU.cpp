#include "shell/GlobalsU.h"

#include "shell/Settings.h"
#include "shell/Tuning.h"

#include <cstdlib>

tGameProgress Progress;
const tPoint MapPoints[LevelCount] = {{87, 224},  {100, 251}, {103, 282}, {98, 310},  {93, 341},  {103, 369},
                                      {128, 385}, {158, 387}, {187, 375}, {224, 320}, {262, 337}, {294, 341},
                                      {319, 358}, {334, 384}, {352, 410}, {377, 427}, {404, 440}, {434, 440},
                                      {460, 427}, {486, 366}, {503, 367}, {520, 343}, {546, 325}, {577, 324},
                                      {605, 337}, {622, 364}, {622, 394}, {604, 418}, {586, 441}, {590, 469}};
tHelpFlags Help;
const char* const RoundNames[RoundTypeCount] = {"BananaRound", "BonusRound", "EggRescue", "ChickRescue",
                                                "BossRound"};
tTuning Tuning;
tVideoSettings Video;
tSettingsFiles Files;
tMainWindowFlags MainWindow;
tRoundState Round;
const char* const LetterNames[6] = {"Letter-T", "Letter-O", "Letter-L", "Letter-V", "Letter-E", "Letter-K"};

void ResetTuningValues() {
    Tuning = tTuning{};
}

void ResetGlobals() {
    Progress = tGameProgress{};
    Help = tHelpFlags{};
    Tuning = tTuning{};
    Video = tVideoSettings{};
    MainWindow = tMainWindowFlags{};
    Round = tRoundState{};
}

void InitialiseGlobals(const std::string& exeDir) {
    ReadTuningFile(exeDir + "/Globals.txt");
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    FixSettingsFolder(xdg ? xdg : "", home ? home : "", exeDir);
    IgnoreFileSizeSignal();
}
