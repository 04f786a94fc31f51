#include "platform/SdlPointer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

tSdlPointer::tTracking tSdlPointer::TrackingFor(const char* videoDriver) {
    if (videoDriver && std::strcmp(videoDriver, "x11") == 0)
        return tTracking::Server;
    // The browser cannot move the cursor either; relative mode there is the page's pointer lock.
    if (videoDriver &&
        (std::strcmp(videoDriver, "wayland") == 0 || std::strcmp(videoDriver, "emscripten") == 0))
        return tTracking::Own;
    return tTracking::Sdl;
}

tSdlPointer::tSdlPointer(SDL_Window* window, tTracking tracking) : FWindow(window), FTracking(tracking) {
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    FOwnX = x;
    FOwnY = y;
}

tSdlPointer::~tSdlPointer() {
    if (FApplied)
        Apply(false);
}

void tSdlPointer::HandleEvent(const SDL_Event& e) {
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST &&
        e.window.windowID == SDL_GetWindowID(FWindow)) {
        Confine(false);
        return;
    }
    if (e.type != SDL_MOUSEMOTION || FTracking != tTracking::Own ||
        e.motion.windowID != SDL_GetWindowID(FWindow))
        return;
    if (FRelative) {
        int w = 0, h = 0;
        SDL_GetWindowSize(FWindow, &w, &h);
        FOwnX = std::clamp(FOwnX + e.motion.xrel, 0.0, static_cast<double>(std::max(w - 1, 0)));
        FOwnY = std::clamp(FOwnY + e.motion.yrel, 0.0, static_cast<double>(std::max(h - 1, 0)));
    } else {
        FOwnX = e.motion.x;
        FOwnY = e.motion.y;
    }
}

SDL_Point tSdlPointer::Position() const {
    switch (FTracking) {
    case tTracking::Own:
        return {static_cast<int>(std::floor(FOwnX)), static_cast<int>(std::floor(FOwnY))};
    case tTracking::Server: {
        // A round trip to the server only when a warp or a movement has made SDL's copy old.
        int gx = 0, gy = 0, wx = 0, wy = 0;
        SDL_GetGlobalMouseState(&gx, &gy);
        SDL_GetWindowPosition(FWindow, &wx, &wy);
        return {gx - wx, gy - wy};
    }
    case tTracking::Sdl:
        break;
    }
    int x = 0, y = 0;
    if (SDL_GetMouseFocus() == FWindow) {
        SDL_GetMouseState(&x, &y);
    } else {
        int gx = 0, gy = 0, wx = 0, wy = 0;
        SDL_GetGlobalMouseState(&gx, &gy);
        SDL_GetWindowPosition(FWindow, &wx, &wy);
        x = gx - wx;
        y = gy - wy;
    }
    return {x, y};
}

SDL_Point tSdlPointer::Read() {
    FSeen = Position();
    FSeenValid = true;
    return FSeen;
}

void tSdlPointer::MoveTo(SDL_Point p) {
    if (FTracking == tTracking::Own) {
        FOwnX = p.x;
        FOwnY = p.y;
        // A free cursor goes along where the system allows it; in relative mode SDL would turn the
        // warp into a motion event of its own.
        if (!FRelative)
            SDL_WarpMouseInWindow(FWindow, p.x, p.y);
        return;
    }
    // The game puts the cursor somewhere up to once a tick, between two of its looks. On an X server
    // a movement of the mouse that arrived after the game last looked goes on from where the game
    // puts the cursor, so that the next look still sees it instead of the warp wiping it out.
    const SDL_Point now = Position();
    SDL_Point to = p;
    if (FSeenValid && FTracking == tTracking::Server) {
        to.x += now.x - FSeen.x;
        to.y += now.y - FSeen.y;
    }
    FSeen = p;
    FSeenValid = true;
    // The hero holds the pointer in place on most ticks: a warp to where the cursor already is would
    // only cost a round trip.
    if (now.x == to.x && now.y == to.y)
        return;
    SDL_WarpMouseInWindow(FWindow, to.x, to.y);
}

void tSdlPointer::Confine(bool on) {
    if (FApplied && on == FConfined)
        return;
    Apply(on);
}

void tSdlPointer::Apply(bool on) {
    FConfined = on;
    FApplied = true;
    SDL_SetWindowGrab(FWindow, on ? SDL_TRUE : SDL_FALSE);
    if (FTracking == tTracking::Own && on != FRelative) {
        // Where the system has no relative mode the motion events still carry the movement.
        SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
        FRelative = on;
    }
}
