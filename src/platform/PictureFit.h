/** @file Where the 800 x 600 picture lands in a window of any size, and the way from window pixels to
 *  picture pixels and back, so that the mouse lands where the picture shows. */
#pragma once

#include "graphics/Bitmap32.h"

/// The picture's rectangle in window pixels.
struct tPictureRect {
    int X = 0, Y = 0, W = 0, H = 0;
};

/// Centred and as large as fits with its shape kept; with Integer, in whole-number steps (sharp
/// pixels, the rest black) wherever the window holds the picture at least once.
tPictureRect FitPicture(int WindowW, int WindowH, int PictureW, int PictureH, bool Integer);
/// The picture pixel under a window pixel's centre; outside 0..PictureW-1 where the window pixel is
/// outside the picture.
tPoint WindowToPicture(const tPictureRect& r, int PictureW, int PictureH, int x, int y);
/// The window pixel under a picture pixel's centre; WindowToPicture takes it back to the same picture
/// pixel wherever the picture is shown at least at its own size.
tPoint PictureToWindow(const tPictureRect& r, int PictureW, int PictureH, int x, int y);
