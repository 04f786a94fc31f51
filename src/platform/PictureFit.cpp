#include "platform/PictureFit.h"

#include <algorithm>
#include <cmath>

tPictureRect FitPicture(int WindowW, int WindowH, int PictureW, int PictureH, bool Integer) {
    if (WindowW <= 0 || WindowH <= 0 || PictureW <= 0 || PictureH <= 0)
        return {0, 0, PictureW, PictureH};
    double scale = std::min(static_cast<double>(WindowW) / PictureW, static_cast<double>(WindowH) / PictureH);
    if (Integer && scale >= 1.0)
        scale = std::floor(scale);
    tPictureRect r;
    r.W = std::clamp(static_cast<int>(std::lround(PictureW * scale)), 1, WindowW);
    r.H = std::clamp(static_cast<int>(std::lround(PictureH * scale)), 1, WindowH);
    r.X = (WindowW - r.W) / 2;
    r.Y = (WindowH - r.H) / 2;
    return r;
}

tPoint WindowToPicture(const tPictureRect& r, int PictureW, int PictureH, int x, int y) {
    if (r.W <= 0 || r.H <= 0)
        return {x, y};
    return {static_cast<int>(std::floor((x + 0.5 - r.X) * PictureW / r.W)),
            static_cast<int>(std::floor((y + 0.5 - r.Y) * PictureH / r.H))};
}

tPoint PictureToWindow(const tPictureRect& r, int PictureW, int PictureH, int x, int y) {
    if (PictureW <= 0 || PictureH <= 0)
        return {x, y};
    return {static_cast<int>(std::floor(r.X + (x + 0.5) * r.W / PictureW)),
            static_cast<int>(std::floor(r.Y + (y + 0.5) * r.H / PictureH))};
}
