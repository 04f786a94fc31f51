/** @file 32-bit ARGB bitmaps: draw and combine modes, master alpha, clipping, blended fills and lines. */
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

/// $AARRGGBB, straight (not premultiplied) alpha.
using tColor32 = std::uint32_t;

enum tDrawMode { dmOpaque, dmBlend, dmCustom, dmTransparent };
enum tCombineMode { cmBlend, cmMerge, cmAdd };

/// Left and top inclusive, right and bottom exclusive.
struct tRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool operator==(const tRect&) const = default;
};

struct tPoint {
    int X = 0, Y = 0;
    bool operator==(const tPoint&) const = default;
};

/// Custom pixel combiner for dmCustom: F is the source pixel, B the target pixel (changed in place),
/// M the master alpha.
using tPixelCombineEvent = std::function<void(tColor32 F, tColor32& B, std::uint32_t M)>;

class tBitmap32 {
public:
    tBitmap32() = default;
    tBitmap32(int width, int height);
    virtual ~tBitmap32() = default;
    tBitmap32(const tBitmap32&) = default;
    tBitmap32& operator=(const tBitmap32&) = default;

    /// Resizes to width x height (contents undefined, all zero on growth) and resets the clip rectangle.
    virtual void SetSize(int width, int height);
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Empty() const { return FWidth == 0 || FHeight == 0; }
    tRect BoundsRect() const { return {0, 0, FWidth, FHeight}; }

    tColor32* Bits() { return FBits.data(); }
    const tColor32* Bits() const { return FBits.data(); }
    tColor32* ScanLine(int y) { return FBits.data() + static_cast<std::size_t>(y) * FWidth; }
    const tColor32* ScanLine(int y) const { return FBits.data() + static_cast<std::size_t>(y) * FWidth; }
    /// Unchecked pixel access.
    tColor32& Pixel(int x, int y) { return FBits[static_cast<std::size_t>(y) * FWidth + x]; }
    tColor32 Pixel(int x, int y) const { return FBits[static_cast<std::size_t>(y) * FWidth + x]; }
    /// Checked read: OuterColor outside the bitmap.
    tColor32 PixelS(int x, int y) const;
    /// Checked write, clipped to ClipRect.
    void SetPixelS(int x, int y, tColor32 c);

    // How this bitmap is drawn onto others.
    tDrawMode DrawMode = dmOpaque;
    tCombineMode CombineMode = cmBlend;
    /// 0..255; values above 255 are drawn as 255.
    std::uint32_t MasterAlpha = 255;
    /// Colour read outside the bitmap (resamplers, PixelS).
    tColor32 OuterColor = 0;
    /// dmTransparent: pixels equal to this colour are skipped, the others copied.
    tColor32 TransparentColor = 0;
    tPixelCombineEvent OnPixelCombine;

    /// Drawing onto this bitmap is clipped to ClipRect (always within the bounds).
    tRect ClipRect() const { return FClipRect; }
    void SetClipRect(const tRect& r);
    void ResetClipRect() { FClipRect = BoundsRect(); }

    /// Every pixel := c (ignores the clip rectangle).
    void Clear(tColor32 c = 0);
    /// Draws src's srcRect with its top-left at (dstX, dstY), in src's draw mode, combine mode and master alpha.
    void Draw(int dstX, int dstY, const tRect& srcRect, const tBitmap32& src);
    void Draw(int dstX, int dstY, const tBitmap32& src) { Draw(dstX, dstY, src.BoundsRect(), src); }
    /// Scales src's srcRect onto dstRect (nearest neighbour), in src's modes.
    void StretchDraw(const tRect& dstRect, const tRect& srcRect, const tBitmap32& src);

    /// Opaque fill, clipped.
    void FillRectS(int left, int top, int right, int bottom, tColor32 c);
    /// Fill blended by c's alpha, clipped.
    void FillRectTS(int left, int top, int right, int bottom, tColor32 c);
    void FillRectTS(const tRect& r, tColor32 c) { FillRectTS(r.Left, r.Top, r.Right, r.Bottom, c); }
    /// Blended line, clipped; the end point is drawn only when skipEnd is false.
    void LineTS(int x1, int y1, int x2, int y2, tColor32 c, bool skipEnd = true);
    /// Four blended lines around r (right and bottom exclusive).
    void FrameRectTS(const tRect& r, tColor32 c);

private:
    int FWidth = 0, FHeight = 0;
    std::vector<tColor32> FBits;
    tRect FClipRect{};
};
