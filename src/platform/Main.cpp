/** @file The tolvek executable: the units' start-up, the main window and its message loop. */
#include "platform/SdlApplication.h"
#include "platform/SdlWindow.h"
#include "platform/StartUp.h"
#include "shell/GlobalsU.h"
#include "shell/InputU.h"
#include "shell/MessageQueue.h"
#include "shell/Unit1.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

std::string ExecutableFolder() {
    std::string folder;
    if (char* base = SDL_GetBasePath()) {
        folder = base;
        SDL_free(base);
    }
    if (folder.empty())
        folder = std::filesystem::current_path().string() + "/";
    return folder;
}

int NoDisplay(const std::string& cause) {
    std::fprintf(stderr,
                 "tolvek: no display could be opened (%s); run it in a desktop session, or headless under "
                 "Xvfb: xvfb-run -a ./tolvek\n",
                 cause.c_str());
    return 1;
}

} // namespace

int main(int, char**) {
    const std::string exeFolder = ExecutableFolder();
    std::error_code ec;
    std::filesystem::current_path(exeFolder, ec);
    InitialiseUnits(exeFolder);

    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return NoDisplay(SDL_GetError());
    // Without a display SDL quietly falls back to a driver that shows nothing; only an explicit
    // choice of such a driver (tests) may use one.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (driver && (!chosen || !*chosen) &&
        (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"))) {
        SDL_Quit();
        return NoDisplay("DISPLAY is not set and no other video driver works");
    }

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
            TForm1 form(*window, queue, MakeStartUpHooks());
            form.TuningFileName = exeFolder + "Globals.txt";
            try {
                form.FormCreate();
                status = application.Run(form);
            } catch (const std::exception& e) {
                std::cerr << "Tolvek: " << e.what() << "\n";
                status = 1;
            }
        }
        InputDevice->SetWindow(nullptr);
        SetPresentationWindow(nullptr);
        FinaliseUnits();
    }
    SDL_Quit();
    return status;
}
