/** @file The tolvek executable: the units' start-up in order, the main window and its message loop,
 *  and the subsystems the window's loading stages reach. */
#include "game/GameStartUp.h"
#include "game/GameU.h"
#include "graphics/NQN.h"
#include "graphics/PallixFonts32.h"
#include "graphics/PallixImages32.h"
#include "graphics/PallixSprites32.h"
#include "level/CreatureU.h"
#include "level/LevelU.h"
#include "level/PickupU.h"
#include "level/PlayerU.h"
#include "levelsets/ImageConstructorU.h"
#include "levelsets/RuntimeCreatedResourcesU.h"
#include "package/PackageFiles.h"
#include "platform/CommandLine.h"
#include "platform/GameFolders.h"
#include "platform/GameKeyRouter.h"
#include "platform/SdlApplication.h"
#include "platform/SdlAudio.h"
#include "platform/SdlGamepad.h"
#include "platform/SdlWindow.h"
#include "platform/os/System.h"
#include "replay/ReplayRecorder.h"
#include "resources/GameCast.h"
#include "resources/PallixResources.h"
#include "shell/GlobalsU.h"
#include "shell/InputU.h"
#include "shell/MessageQueue.h"
#include "shell/Settings.h"
#include "shell/Tuning.h"
#include "shell/Unit1.h"
#include "sound/MusicU.h"
#include "sound/PallixSound.h"
#include "ui/PopupU.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#ifndef TOLVEK_DATA_FROM_BIN
#define TOLVEK_DATA_FROM_BIN ""
#endif

namespace {

std::string ProgramFolder() {
    std::string folder = ExecutableFolder();
    if (folder.empty())
        folder = std::filesystem::current_path().string() + "/";
    return folder;
}

// Without its package the game cannot even show its loading picture: the player is told which
// file is missing and where it was looked for.
std::string MissingPackageNote() {
    if (!MountedPackages().empty())
        return "";
    std::string folders;
    std::vector<std::string> seen;
    for (const std::string& folder : SearchFolders()) {
        std::error_code ec;
        const std::string where =
            std::filesystem::weakly_canonical(
                folder.empty() ? std::filesystem::current_path(ec) : std::filesystem::path(folder), ec)
                .string();
        if (ec || std::find(seen.begin(), seen.end(), where) != seen.end())
            continue;
        folders += (seen.empty() ? "" : " and ") + where;
        seen.push_back(where);
    }
    return "File Missing 'Media.Plix'. It was looked for in " + folders + ".";
}

int NoDisplay(const std::string& cause) {
    std::fprintf(stderr,
                 "tolvek: no display could be opened (%s); run it in a desktop session, or headless under "
                 "Xvfb: xvfb-run -a ./tolvek\n",
                 cause.c_str());
    return 1;
}

// The units' initialisation, in the order the game needs them.
void InitialiseGameUnits(const std::string& exeFolder) {
    SetExecutableFolder(exeFolder);
    // Without the codec the binding writes its one stderr line and then tells the player in a box;
    // SDL can show one before anything else of it is up.
    NQNMessageBoxHook = [](const std::string& text) {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Tolvek the monkey", text.c_str(), nullptr);
    };
    InitialiseUnits();
    InitialiseGlobals(exeFolder); // tuning file, settings folder
}

// The finalisation, in reverse order.
void FinaliseUnits() {
    FreeAllMusic();
    FreeAllResources();
    UnmountAllPackages();
}

tSdlAudioBackend AudioBackend;
tGame* TheGame = nullptr;

tStartUpHooks MakeStartUpHooks(const tCommandLine& commandLine) {
    tStartUpHooks hooks;
    hooks.MountPackage = [] {
        HardwareMasterVolume = false; // the effects volume is applied per channel
        MountPackage("Media.Plix");
    };
    SetSharedStartUpHooks(hooks);
    hooks.CreateGame = [level = commandLine.Level,
                        error = commandLine.LevelError]() -> std::unique_ptr<tGameInterface> {
        auto game = std::make_unique<tGame>();
        game->ReadSettings();
        game->DirectLevel = level - 1;
        game->DirectLevelError = error;
        TheGame = game.get();
        RecordReplaysIfAsked(*game);
        return game;
    };
    hooks.StartSound = [] {
        SetAudioBackend(&AudioBackend);
        StartSound();
    };
    hooks.LoadResourceDefinitions = [] {
        LoadAllResourceDefinitions();
        CheckGameCast(); // a missing, miscast or empty resource stops loading here, named
    };
    hooks.MakeRuntimeResources = [](const std::function<void(int)>& progress) {
        MakeRuntimeResources(progress);
    };
    hooks.LoadInterface = [] { TheGame->LoadInterface(); };
    hooks.LoadLevels = [](const std::function<void(int)>& progress) {
        TheGame->LevelSet->OnLevelLoaded = progress;
        TheGame->LoadLevels();
    };
    hooks.PreloadRest = [] { LoadEveryResource(); };
    hooks.FindDebugFont = []() -> std::function<void(int, int, const std::string&)> {
        tPallixFont* font = FindFont("BaseFont");
        return [font](int x, int y, const std::string& text) { font->DrawString(x, y, text, 1.0f); };
    };
    hooks.StopSound = [] { StopSound(); };
    hooks.UpdateAllMusic = [] { UpdateAllMusic(); };
    hooks.RemoveFinishedMusic = [] { RemoveFinishedMusic(); };
    return hooks;
}

} // namespace

int main(int argc, char** argv) {
    const tCommandLine commandLine = ParseCommandLine(argc, argv);
    switch (commandLine.Action) {
    case tCommandLine::clHelp:
        std::cout << HelpText();
        return 0;
    case tCommandLine::clVersion:
        std::cout << VersionText() << "\n";
        return 0;
    case tCommandLine::clUsageError:
        std::cerr << UsageErrorLine(commandLine.Problem) << "\n";
        return 2;
    case tCommandLine::clRun:
        break;
    }
    SetFullScreenForThisRun(commandLine.FullScreen);
    if (!commandLine.LooseFiles.empty()) {
        // Taken before the game changes its working folder.
        std::error_code ec;
        SetLooseFileFolder(std::filesystem::absolute(commandLine.LooseFiles, ec).string());
    }

    // Installed, the package lives under share/ and the program under bin/; in a build they share a
    // folder. Loose files and "Globals.txt" are looked for in the package's folder.
    const std::string exeFolder = ProgramFolder();
    const std::string gameFolder = FindGameFolder(exeFolder, TOLVEK_DATA_FROM_BIN);
    std::error_code ec;
    std::filesystem::current_path(gameFolder, ec);
    InitialiseGameUnits(gameFolder);
    // Ctrl+S saves the tuning values where the game may write: then they are read from there too.
    const std::string tuningFile = TuningFilePath(exeFolder, gameFolder, Files.DataDirectory);
    if (tuningFile != gameFolder + "Globals.txt")
        ReadTuningFile(tuningFile);

    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
#ifdef __EMSCRIPTEN__
    const bool noSession = false; // the page is the display
#else
    const bool noSession = (!x11 || !*x11) && (!wayland || !*wayland);
#endif
    // With no desktop session and no driver asked for, probing the drivers only adds their own
    // complaints to ours.
    if (noSession && (!chosen || !*chosen))
        return NoDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
    if (x11 && *x11 && (!wayland || !*wayland) && (!chosen || !*chosen))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (x11 && *x11)
            return NoDisplay(std::string("the X display ") + x11 + " could not be opened: " + SDL_GetError());
        return NoDisplay(SDL_GetError());
    }
    // Without a display SDL quietly falls back to a driver that shows nothing; only an explicit
    // choice of such a driver (tests) may use one.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (!chosen || !*chosen) &&
        (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"))) {
        SDL_Quit();
        return NoDisplay(std::string("the display ") +
                         (x11 && *x11 ? x11
                          : wayland   ? wayland
                                      : "") +
                         " could not be opened");
    }

    // Game controllers are a bonus: without them the game plays on with the keyboard and the mouse.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        tSdlGamepads::LoadMappings(
            (std::filesystem::path(Files.DataDirectory) / "gamecontrollerdb.txt").string(), std::cerr);
    else
        std::cerr << "tolvek: game controllers are not available (" << SDL_GetError() << ")\n";

    int status = 0;
    {
        std::string error;
        auto window = tSdlWindow::Create(TForm1::Caption, TForm1::ClientWidth, TForm1::ClientHeight, error);
        if (!window) {
            SDL_Quit();
            return NoDisplay(error);
        }
        tMessageQueue queue;
        tSdlApplication application(*window, queue);
        InputDevice->SetWindow(window.get());
        SetPresentationWindow(window.get());
        {
            TForm1 form(*window, queue, MakeStartUpHooks(commandLine));
            // Keys.txt and the controllers: every key they give reaches the form as a key event.
            tGameKeyRouter keys;
            keys.Down = [&form](int key, tShiftState shift) { form.FormKeyDown(key, shift); };
            keys.Up = [&form](int key) { form.FormKeyUp(key); };
            keys.Bindings.ReadFile((std::filesystem::path(Files.DataDirectory) / "Keys.txt").string(),
                                   std::cerr);
            tSdlGamepads pads;
            // A controller pulled out in the middle of play pauses the game.
            pads.OnUnplugged = [&form, &keys] {
                if (form.Game)
                    PauseForLostPad(form.Game->State(), keys);
            };
            application.SetGameInput(&keys, &pads);
            application.FailureNote = MissingPackageNote;
            form.TuningFileName = tuningFile;
            PostToMainWindow = [](std::uint32_t message) {
                if (Form1)
                    Form1->PostMessage(message);
            };
            try {
                form.FormCreate();
                status = application.Run(form);
            } catch (const std::exception& e) {
                application.ReportException(e, true);
                status = 1;
            }
            PostToMainWindow = nullptr;
            StopRecordingReplays();
            application.SetGameInput(nullptr, nullptr);
        }
        InputDevice->SetWindow(nullptr);
        SetPresentationWindow(nullptr);
    }
    FinaliseUnits();
    SDL_Quit();
    return status;
}
