#include "platform/SdlApplication.h"

#include "platform/SdlKeys.h"
#include "platform/WebMainLoop.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

tSdlApplication::tSdlApplication(tSdlWindow& Window, tMessageQueue& Queue)
    : FWindow(Window), FQueue(Queue), FTrace(std::getenv("TOLVEK_TRACE") != nullptr) {
    FWakeEvent = SDL_RegisterEvents(1);
    const Uint32 wake = FWakeEvent;
    // SDL_PushEvent is safe from any thread; the event only wakes the loop, the queue holds the message.
    FQueue.Wake = [wake] {
        if (wake == static_cast<Uint32>(-1))
            return;
        SDL_Event e{};
        e.type = wake;
        SDL_PushEvent(&e);
    };
    FQueue.OnException = [this](const std::exception& e) { ReportException(e); };
    ShowMessageBox = [this](const std::string& title, const std::string& text) {
        // The drivers without a display have nowhere to show it (and SDL would look for one).
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || !std::strcmp(driver, "dummy") || !std::strcmp(driver, "offscreen"))
            return;
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), FWindow.Handle());
    };
}

tSdlApplication::~tSdlApplication() {
    FQueue.Wake = nullptr;
    FQueue.OnException = nullptr;
}

void tSdlApplication::ReportException(const std::exception& e, bool endsTheGame) {
    std::string text = e.what();
    if (endsTheGame && FailureNote) {
        const std::string note = FailureNote();
        if (!note.empty())
            text = note + "\n\n" + text;
    }
    std::cerr << "Tolvek: " << text << "\n";
    if (endsTheGame && ShowMessageBox)
        ShowMessageBox(TForm1::Caption, text);
}

void tSdlApplication::HandleEvent(TForm1& Form, const SDL_Event& e) {
    FWindow.HandleEvent(e);
    switch (e.type) {
    case SDL_QUIT:
        // The window's close button, Alt+F4, or a signal: the game's own exit sequence.
        Form.CloseRequest();
        break;
    case SDL_KEYDOWN: {
        int key = VirtualKeyFromSdl(e.key.keysym.sym);
        if (key && FKeys)
            FKeys->KeyboardDown(key, ShiftStateFromSdl(e.key.keysym.mod), e.key.repeat != 0);
        else if (key)
            Form.FormKeyDown(key, ShiftStateFromSdl(e.key.keysym.mod));
        break;
    }
    case SDL_KEYUP: {
        const int key = VirtualKeyFromSdl(e.key.keysym.sym);
        if (key && FKeys)
            FKeys->KeyboardUp(key);
        else if (key)
            Form.FormKeyUp(key);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
        Form.FormMouseDown(MouseButtonCode(e.button.button));
        break;
    case SDL_MOUSEBUTTONUP:
        Form.FormMouseUp(MouseButtonCode(e.button.button));
        break;
    default:
        if (FPads && FKeys)
            FPads->HandleEvent(e, *FKeys);
        break;
    }
    if (FTrace)
        TraceEvent(e);
}

void tSdlApplication::TraceEvent(const SDL_Event& e) {
    if (e.type == SDL_MOUSEBUTTONDOWN)
        std::cerr << "trace: mouse button " << static_cast<int>(e.button.button) << std::endl;
    else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        std::cerr << "trace: focus gained" << std::endl;
    else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        std::cerr << "trace: focus lost" << std::endl;
}

int tSdlApplication::Run(TForm1& Form) {
    Uint32 nextSecond = SDL_GetTicks() + 1000;
    bool idleInstalled = false;
    int status = 0;
    auto guarded = [&](auto&& work) {
        try {
            work();
        } catch (const std::exception& e) {
            const bool endsTheGame = Form.LoadingFailed() && !Form.Closed();
            ReportException(e, endsTheGame);
            if (endsTheGame) {
                // Without the frame routine nothing can run, so the game ends here.
                status = 1;
                Form.Close();
            }
        }
    };
    while (!FWindow.CloseRequested()) {
        SDL_Event e;
        while (!FWindow.CloseRequested() && SDL_PollEvent(&e))
            guarded([&] { HandleEvent(Form, e); });
        guarded([&] { FQueue.DispatchPending(); });
        if (FWindow.CloseRequested())
            break;
        if (static_cast<Sint32>(SDL_GetTicks() - nextSecond) >= 0) {
            Form.Timer1Timer();
            nextSecond += 1000;
            if (static_cast<Sint32>(SDL_GetTicks() - nextSecond) >= 0)
                nextSecond = SDL_GetTicks() + 1000;
        }
        idleInstalled = idleInstalled || Form.Running;
        bool done = true;
        if (idleInstalled)
            guarded([&] { Form.AppIdle(done); });
        if (FTrace && Form.Game && Form.Game->State() != FTracedScreen) {
            FTracedScreen = Form.Game->State();
            std::cerr << "trace: screen " << FTracedScreen << std::endl;
        }
        if (done && !FWindow.CloseRequested() && FQueue.Empty()) {
            const Sint32 wait = static_cast<Sint32>(nextSecond - SDL_GetTicks());
            if (SDL_WaitEventTimeout(&e, wait > 0 ? wait : 1))
                guarded([&] { HandleEvent(Form, e); });
        }
#ifdef __EMSCRIPTEN__
        guarded([] { WebMainLoopTurn(); });
#endif
    }
    return status;
}
