/** @file The drawing canvas: an origin offset and the target bitmap that sprites and fonts draw into. */
#pragma once

#include "graphics/Bitmap32.h"

/// A point (x, y) given to a canvas operation lands on the target at (x - OffsetX, y - OffsetY).
class tXCanvas {
public:
    tXCanvas() = default;
    explicit tXCanvas(tBitmap32* bitmap, int offsetX = 0, int offsetY = 0)
        : OffsetX(offsetX), OffsetY(offsetY), Bitmap(bitmap) {}
    virtual ~tXCanvas() = default;

    int OffsetX = 0;
    int OffsetY = 0;
    /// The target; not owned. Without a target every operation does nothing.
    tBitmap32* Bitmap = nullptr;

    /// Draws the width x height rectangle of source at (srcLeft, srcTop) with its top-left at
    /// (dstX, dstY), in source's draw mode, combine mode and master alpha.
    void DrawRect(int srcLeft, int srcTop, int width, int height, int dstX, int dstY,
                  const tBitmap32& source);
    /// Fill blended by the colour's alpha (right and bottom exclusive), clipped.
    void FillRect(const tRect& rect, tColor32 colour);
    /// Blended line, end point excluded.
    void Line(int x1, int y1, int x2, int y2, tColor32 colour);
    /// Four lines: top-left to top-right to bottom-right to bottom-left and back, each end point
    /// excluded, so every corner is drawn once.
    void FrameRect(const tRect& rect, tColor32 colour);
    /// The target's clip rectangle in canvas space; an empty rectangle without a target.
    tRect GetClipRect() const;
    void SetClipRect(const tRect& rect);
};

/// The canvas that sprite and font drawing uses; bound by whoever draws a frame, cleared afterwards.
extern tXCanvas* CurrentCanvas;

/// Makes a canvas current for its lifetime and restores the previous one afterwards.
class tCurrentCanvasScope {
public:
    explicit tCurrentCanvasScope(tXCanvas& canvas) : FPrevious(CurrentCanvas) { CurrentCanvas = &canvas; }
    ~tCurrentCanvasScope() { CurrentCanvas = FPrevious; }
    tCurrentCanvasScope(const tCurrentCanvasScope&) = delete;
    tCurrentCanvasScope& operator=(const tCurrentCanvasScope&) = delete;

private:
    tXCanvas* FPrevious;
};
