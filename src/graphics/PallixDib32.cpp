/** @file The drawing canvas: every operation shifted by the canvas origin onto the target bitmap. */
#include "graphics/PallixDib32.h"

#include <algorithm>
#include <cstdint>
#include <limits>

tXCanvas* CurrentCanvas = nullptr;

namespace {

// Coordinates moved by an offset stay within int: far-off points only need to stay far off.
int Shift(int v, int by) {
    const std::int64_t r = std::int64_t{v} + by;
    return static_cast<int>(std::clamp<std::int64_t>(r, std::numeric_limits<int>::min() / 2,
                                                     std::numeric_limits<int>::max() / 2));
}

tRect ShiftRect(const tRect& r, int dx, int dy) {
    return {Shift(r.Left, dx), Shift(r.Top, dy), Shift(r.Right, dx), Shift(r.Bottom, dy)};
}

} // namespace

void tXCanvas::DrawRect(int srcLeft, int srcTop, int width, int height, int dstX, int dstY,
                        const tBitmap32& source) {
    if (!Bitmap || width <= 0 || height <= 0) {
        return;
    }
    const tRect sr{srcLeft, srcTop, Shift(srcLeft, width), Shift(srcTop, height)};
    Bitmap->Draw(Shift(dstX, -OffsetX), Shift(dstY, -OffsetY), sr, source);
}

void tXCanvas::FillRect(const tRect& rect, tColor32 colour) {
    if (Bitmap) {
        Bitmap->FillRectTS(ShiftRect(rect, -OffsetX, -OffsetY), colour);
    }
}

void tXCanvas::Line(int x1, int y1, int x2, int y2, tColor32 colour) {
    if (Bitmap) {
        Bitmap->LineTS(Shift(x1, -OffsetX), Shift(y1, -OffsetY), Shift(x2, -OffsetX), Shift(y2, -OffsetY),
                       colour, true);
    }
}

void tXCanvas::FrameRect(const tRect& rect, tColor32 colour) {
    Line(rect.Left, rect.Top, rect.Right, rect.Top, colour);
    Line(rect.Right, rect.Top, rect.Right, rect.Bottom, colour);
    Line(rect.Right, rect.Bottom, rect.Left, rect.Bottom, colour);
    Line(rect.Left, rect.Bottom, rect.Left, rect.Top, colour);
}

tRect tXCanvas::GetClipRect() const {
    if (!Bitmap) {
        return {};
    }
    return ShiftRect(Bitmap->ClipRect(), OffsetX, OffsetY);
}

void tXCanvas::SetClipRect(const tRect& rect) {
    if (Bitmap) {
        Bitmap->SetClipRect(ShiftRect(rect, -OffsetX, -OffsetY));
    }
}
