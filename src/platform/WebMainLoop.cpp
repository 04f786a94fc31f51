/** @file The browser's turn in the game's message loop (asyncify: the loop resumes after it). */
#ifdef __EMSCRIPTEN__
#include "platform/WebMainLoop.h"

#include "shell/VaskComponents.h"

#include <emscripten.h>

void WebMainLoopTurn() {
    TMMTimer::PollTimers();
    emscripten_sleep(0);
    TMMTimer::PollTimers();
}
#endif
