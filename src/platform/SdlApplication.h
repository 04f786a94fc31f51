/** @file The application's message loop on SDL: events to the main form, posted messages, the idle
 *  frame routine and the form's one-second timer. */
#pragma once

#include "platform/SdlWindow.h"
#include "shell/MessageQueue.h"
#include "shell/Unit1.h"

class tSdlApplication {
public:
    tSdlApplication(tSdlWindow& Window, tMessageQueue& Queue);
    ~tSdlApplication();

    /// Runs until the form closes its window; returns the process's exit status (1 when loading failed).
    int Run(TForm1& Form);
    /// Handles one SDL event (public for tests).
    void HandleEvent(TForm1& Form, const SDL_Event& e);

private:
    /// The application's default handler for an exception: the message on stderr.
    void ReportException(const std::exception& e);

    tSdlWindow& FWindow;
    tMessageQueue& FQueue;
    Uint32 FWakeEvent = 0;
};
