/** @file The application's message loop on SDL: events to the main form, posted messages, the idle
 *  frame routine and the form's one-second timer. */
#pragma once

#include "platform/GameKeyRouter.h"
#include "platform/SdlGamepad.h"
#include "platform/SdlWindow.h"
#include "shell/MessageQueue.h"
#include "shell/Unit1.h"

#include <functional>
#include <string>

class tSdlApplication {
public:
    tSdlApplication(tSdlWindow& Window, tMessageQueue& Queue);
    ~tSdlApplication();

    /// Runs until the form closes its window; returns the process's exit status (1 when loading failed).
    int Run(TForm1& Form);
    /// Handles one SDL event (public for tests).
    void HandleEvent(TForm1& Form, const SDL_Event& e);
    /// Keys then reach the form through Keys (the player's bindings, merged with the controllers');
    /// without it they go straight to the form.
    void SetGameInput(tGameKeyRouter* Keys, tSdlGamepads* Pads) {
        FKeys = Keys;
        FPads = Pads;
    }

    /// The application's default handler for an exception: the message on stderr. A failure that
    /// ends the game (in a loading stage) is also shown in a message box titled with the caption,
    /// for a player who started the game from a desktop and has no terminal to read.
    void ReportException(const std::exception& e, bool endsTheGame = false);
    /// Added to the message of a failure that ends the game, when it returns any text.
    std::function<std::string()> FailureNote;
    /// Shows a message box (title, text); by default SDL's over the window, where there is a display.
    std::function<void(const std::string&, const std::string&)> ShowMessageBox;

private:
    tSdlWindow& FWindow;
    tMessageQueue& FQueue;
    Uint32 FWakeEvent = 0;
    tGameKeyRouter* FKeys = nullptr;
    tSdlGamepads* FPads = nullptr;
    // TOLVEK_TRACE set: a line on stderr at each change of screen and of the input focus and at each
    // mouse button pressed, for scripts that drive the game through its window and must know when it
    // is ready for the next step.
    bool FTrace = false;
    int FTracedScreen = -1;
    void TraceEvent(const SDL_Event& e);
};
