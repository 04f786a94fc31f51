/** @file The mouse as the game reads it on SDL: where the cursor is in the window, exact on every
 *  tick, whatever the game did to it on the tick before. The game moves its pointer itself (the hero
 *  holds it near him, the menu puts it on the selected item), up to once a tick, and several ticks run
 *  between two event pumps; so each way of finding the cursor must see a move of the game's at once
 *  and must never take one for a movement of the mouse. */
#pragma once

#include <SDL.h>

class tSdlPointer {
public:
    enum class tTracking {
        /// Ask the X server: SDL's own position keeps the place from before a warp until the next pump.
        Server,
        /// SDL's own position, which a warp updates at once (the headless drivers).
        Sdl,
        /// Where programs may not warp the cursor (Wayland, the browser): the game keeps its own
        /// position, follows the cursor while it is free and moves by the mouse's relative motion while
        /// it is confined (in the browser: the pointer locked to the canvas).
        Own,
    };
    /// The tracking that holds for an SDL video driver.
    static tTracking TrackingFor(const char* videoDriver);

    tSdlPointer(SDL_Window* window, tTracking tracking);
    ~tSdlPointer();
    tSdlPointer(const tSdlPointer&) = delete;
    tSdlPointer& operator=(const tSdlPointer&) = delete;

    /// Mouse motion and window focus events.
    void HandleEvent(const SDL_Event& e);
    /// The cursor in window pixels; outside the window while it is.
    SDL_Point Position() const;
    /// Position, as the game reads it once a tick: a later MoveTo keeps whatever the mouse did since.
    SDL_Point Read();
    /// Puts the cursor at a point in window pixels; Position reports it from now on.
    void MoveTo(SDL_Point p);
    /// Drops what the game last saw, so that the next MoveTo carries no movement over: the window
    /// has moved or changed its size, and window pixels from before mean nothing now.
    void Forget() { FSeenValid = false; }
    /// Keeps the cursor (hidden by the window) inside the window, or frees it. The window loses the
    /// confinement with the input focus.
    void Confine(bool on);
    bool Confined() const { return FConfined; }
    tTracking Tracking() const { return FTracking; }

private:
    void Apply(bool on);

    SDL_Window* FWindow;
    tTracking FTracking;
    bool FConfined = false;
    bool FApplied = false; // the SDL state is known
    // Own tracking: the position, in window pixels with the fractions of relative motion.
    double FOwnX = 0, FOwnY = 0;
    bool FRelative = false;
    // Where the game last saw or put the cursor, in window pixels.
    SDL_Point FSeen{0, 0};
    bool FSeenValid = false;
};
