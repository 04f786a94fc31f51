/** @file What SDL leaves to a window manager on X11, for X servers that run without one (kiosks,
 *  Xvfb): there nobody answers SDL's full-screen request, so the window keeps its size and place
 *  while SDL draws and maps the mouse for the whole display. */
#pragma once

#include <SDL.h>

/// After SDL's desktop full screen: on an X server without a window manager, moves and sizes the
/// window over its display. True when it did; false anywhere else.
bool CoverDisplayWithoutWindowManager(SDL_Window* window);

/// On X11: whether the server offers direct rendering (DRI2 or DRI3), without which OpenGL is
/// rasterised by the processor. True anywhere else, where nothing is known.
bool MayRenderOnGpu(SDL_Window* window);
