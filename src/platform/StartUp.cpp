#include "platform/StartUp.h"

#include "shell/GlobalsU.h"
#include "shell/Settings.h"
#include "shell/StandInGame.h"

#include <memory>

void InitialiseUnits(const std::string& exeFolder) {
    InitialiseGlobals(exeFolder);
}

void FinaliseUnits() {}

tStartUpHooks MakeStartUpHooks() {
    tStartUpHooks hooks;
    hooks.CreateGame = []() -> std::unique_ptr<tGameInterface> {
        // Until the game screens exist: the stand-in reads the settings as the game will.
        tSettings settings;
        ReadSettingsFile(SettingsFileName, settings);
        ApplySettingsToGlobals(settings);
        return std::make_unique<tStandInGame>();
    };
    return hooks;
}
