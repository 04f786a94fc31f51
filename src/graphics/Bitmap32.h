/** @file 32-bit ARGB bitmaps: draw and combine modes, master alpha, clipping, blended fills and lines. */
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

/// $AARRGGBB, straight (not premultiplied) alpha.
using tColor32 = std::uint32_t;

enum tDrawMode { dmOpaque, dmBlend, dmCustom, dmTransparent };
enum tCombineMode { cmBlend, cmMerge, cmAdd };
/// How StretchDraw and the affine transform sample a bitmap (see AffineTransform.h for the filters).
enum tResamplerKind { rkNearest, rkDraft };

/// Left and top inclusive, right and bottom exclusive.
struct tRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    bool operator==(const tRect&) const = default;
};

/// The common part of two rectangles; an empty result has Right == Left or Bottom == Top.
tRect IntersectRects(const tRect& a, const tRect& b);

struct tPoint {
    int X = 0, Y = 0;
    bool operator==(const tPoint&) const = default;
};

/*
 * Blend arithmetic. Every formula works on 8-bit channels with exact integer rounding:
 *
 *   Div255(x)    = round(x / 255) for 0 <= x <= 65535, computed as t = x + 128, (t + (t >> 8)) >> 8
 *   Mul255(a, b) = Div255(a * b)
 *
 * Drawing src pixel F (alpha Fa) onto target pixel B (alpha Ba) with master alpha M (values above 255
 * count as 255): the effective alpha is a = Mul255(Fa, M), and per combine mode, for each colour
 * channel c (red, green, blue) and the alpha channel A:
 *
 *   cmBlend  c = Div255(Fc * a + Bc * (255 - a))
 *            A = Div255(255 * a + Ba * (255 - a))             (= a + Ba (1 - a): the target's alpha
 *                                                               is combined, so opaque stays opaque)
 *   cmMerge  a = 0: B unchanged. Otherwise, with wF = 255 a and wB = Ba (255 - a):
 *            A = Div255(255 * a + Ba * (255 - a))             (= Fa + Ba (1 - Fa) with Fa = a)
 *            c = (Fc * wF + Bc * wB + (wF + wB) / 2) / (wF + wB)
 *            (the proper union of two straight-alpha layers; on an opaque target it equals cmBlend,
 *             on a fully transparent one it gives F with alpha a)
 *   cmAdd    c = min(255, Bc + Mul255(Fc, a))
 *            A = min(255, Ba + a)
 *
 * a = 0 leaves B unchanged in every mode; a = 255 gives F exactly in cmBlend and cmMerge.
 * dmOpaque copies F (master alpha ignored), dmTransparent copies every F that is not
 * TransparentColor, dmCustom calls OnPixelCombine(F, B, M) with M already limited to 255.
 * Blended fills and lines (FillRectTS, LineTS, FrameRectTS) use cmBlend with a = the colour's alpha.
 */
inline std::uint32_t Div255(std::uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}
inline std::uint32_t Mul255(std::uint32_t a, std::uint32_t b) {
    return Div255(a * b);
}

/// One pixel of the combine modes above: F over B with effective alpha a (0..255, F's own alpha
/// already folded in).
tColor32 CombinePixel(tColor32 F, tColor32 B, std::uint32_t a, tCombineMode mode);
/// Channel-wise modulation: each of A, R, G, B becomes (F channel * C channel) >> 8.
tColor32 ModulateColor32(tColor32 F, tColor32 C);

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
    /// Negative sizes count as 0.
    virtual void SetSize(int width, int height);
    /// Trades pixels and size with other (both clip rectangles reset); the draw settings stay.
    void SwapPixels(tBitmap32& other);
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
    /// The filter StretchDraw and the affine transform use when this bitmap is their source.
    tResamplerKind Resampler = rkNearest;

    /// Drawing onto this bitmap is clipped to ClipRect (always within the bounds).
    tRect ClipRect() const { return FClipRect; }
    void SetClipRect(const tRect& r);
    void ResetClipRect() { FClipRect = BoundsRect(); }

    /// Every pixel := c (ignores the clip rectangle).
    void Clear(tColor32 c = 0);
    /// Draws src's srcRect with its top-left at (dstX, dstY), in src's draw mode, combine mode and master
    /// alpha. The parts of srcRect outside src are not drawn; src may be this bitmap.
    void Draw(int dstX, int dstY, const tRect& srcRect, const tBitmap32& src);
    void Draw(int dstX, int dstY, const tBitmap32& src) { Draw(dstX, dstY, src.BoundsRect(), src); }
    /// Scales src's srcRect onto dstRect with src's Resampler, in src's modes. rkNearest: the source pixel
    /// under each target pixel's centre. rkDraft: per axis a box average of the covered source pixels
    /// when shrinking, a linear blend of the two nearest pixel centres when enlarging (the border pixels
    /// repeat at the edges), weighted by alpha so that transparent pixels lend no colour. Target pixels
    /// whose samples fall outside src are not drawn.
    void StretchDraw(const tRect& dstRect, const tRect& srcRect, const tBitmap32& src);
    void StretchDraw(const tRect& dstRect, const tBitmap32& src) {
        StretchDraw(dstRect, src.BoundsRect(), src);
    }

    /// Opaque fill, clipped.
    void FillRectS(int left, int top, int right, int bottom, tColor32 c);
    void FillRectS(const tRect& r, tColor32 c) { FillRectS(r.Left, r.Top, r.Right, r.Bottom, c); }
    /// Fill blended by c's alpha, clipped.
    void FillRectTS(int left, int top, int right, int bottom, tColor32 c);
    void FillRectTS(const tRect& r, tColor32 c) { FillRectTS(r.Left, r.Top, r.Right, r.Bottom, c); }
    /// Blended line, clipped; the end point is drawn only when skipEnd is false. A line whose ends
    /// coincide is the one pixel, drawn only when skipEnd is false. Along the longer axis every step
    /// is one pixel; the shorter coordinate is the exact one rounded half away from the start.
    void LineTS(int x1, int y1, int x2, int y2, tColor32 c, bool skipEnd = true);
    /// Outline of the pixels of r (right and bottom exclusive), each pixel blended once.
    void FrameRectTS(const tRect& r, tColor32 c);

    /// Draws one span of n pixels of the source row s onto the target row d in src's modes.
    /// Exposed for the resamplers, which produce their samples a row at a time.
    static void CombineSpan(tColor32* d, const tColor32* s, int n, const tBitmap32& src);

private:
    int FWidth = 0, FHeight = 0;
    std::vector<tColor32> FBits;
    tRect FClipRect{};
};
