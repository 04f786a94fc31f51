/** @file Affine transformations of bitmaps: the forward matrix, its inverse, and the resampling draw. */
#pragma once

#include "graphics/Bitmap32.h"

#include <cstdint>

struct tFloatPoint {
    double X = 0, Y = 0;
    bool operator==(const tFloatPoint&) const = default;
};

/// Left and top inclusive, right and bottom exclusive, in source pixels.
struct tFloatRect {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool IsEmpty() const { return !(Right > Left && Bottom > Top); }
    bool operator==(const tFloatRect&) const = default;
};

/// A forward 2 x 3 matrix taking source pixel coordinates to target coordinates:
///   x' = Matrix[0][0] x + Matrix[0][1] y + Matrix[0][2]
///   y' = Matrix[1][0] x + Matrix[1][1] y + Matrix[1][2]
/// Translate, Scale and Rotate each apply after what is already there (the new step is multiplied
/// on the left), so a sequence of calls reads in the order the picture undergoes them.
class tAffineTransformation {
public:
    tAffineTransformation() { Clear(); }

    double Matrix[2][3];
    /// The part of the source that is drawn; an empty rectangle stands for the whole source.
    tFloatRect SrcRect;

    /// Back to the identity (SrcRect is kept).
    void Clear();
    void SetMatrix(double a, double b, double c, double d, double e, double f);
    void Translate(double dx, double dy);
    void Scale(double sx, double sy);
    void Scale(double s) { Scale(s, s); }
    /// Rotation by degrees about (cx, cy); positive turns counter-clockwise on screen (y down).
    /// Multiples of 90 degrees are exact.
    void Rotate(double cx, double cy, double degrees);
    void Rotate(double degrees) { Rotate(0, 0, degrees); }

    tFloatPoint Transform(double x, double y) const;
    /// The inverse mapping; the origin when the matrix is singular.
    tFloatPoint ReverseTransform(double x, double y) const;
    bool IsInvertible() const;
    /// The smallest integer rectangle holding the image of r (of SrcRect by default).
    tRect GetTransformedBounds(const tFloatRect& r) const;
    tRect GetTransformedBounds() const { return GetTransformedBounds(SrcRect); }
};

/*
 * Transform draws src into dst through t: every dst pixel inside dst's clip rectangle and the
 * transformed bounds whose centre maps back into t.SrcRect (src's bounds when empty) takes a sample
 * F of src and is combined with the target pixel in src's draw mode, combine mode and master alpha,
 * exactly as Draw does. Pixels whose centre maps outside SrcRect are left alone. Samples that need
 * pixels outside SrcRect (or outside src) read src.OuterColor there.
 *
 * rkNearest: the source pixel holding the mapped centre.
 * rkDraft:   a bilinear blend of the four source pixels around the mapped centre (pixel centres at
 *            i + 0.5, 7-bit weights; the result's alpha is (A + 8192) >> 14 with A the sum of
 *            weight x alpha, each colour channel the single-precision quotient of the alpha-weighted
 *            sum by A, rounded). Where the mapping shrinks by more than 1.5 along an axis it becomes
 *            a box average of the n x m source pixels nearest the mapped centre, n and m the shrink
 *            factors rounded (at most 8). Both are weighted by alpha, so transparent pixels lend no
 *            colour to their neighbours: the result's alpha is the weighted mean of the alphas and
 *            its colour the alpha-weighted mean of the colours.
 */
void Transform(tBitmap32& dst, const tBitmap32& src, const tAffineTransformation& t,
               tResamplerKind resampler);
/// Transform with src's own Resampler.
inline void Transform(tBitmap32& dst, const tBitmap32& src, const tAffineTransformation& t) {
    Transform(dst, src, t, src.Resampler);
}

/// 16.16 fixed-point source coordinates as Transform steps them along a target row.
struct tSampleRow {
    std::int64_t U = 0, V = 0;   ///< the mapped centre of the first pixel
    std::int64_t DU = 0, DV = 0; ///< the step per target pixel
};

/// The draft (bilinear) samples of n target pixels of one row, Transform's inner loop: out[i] the sample,
/// inside[i] whether the pixel's mapped centre lies in srcRect (empty: the whole source). At most
/// vectorWidth pixels at a time: 8 with AVX2 where the processor has it, 4 with SSE2, 1 in plain code; every
/// way gives the same bits. A row whose coordinates would pass +-2^50 (2^34 pixels) counts as outside.
void SampleDraftRow(const tBitmap32& src, const tFloatRect& srcRect, const tSampleRow& row, int n,
                    tColor32* out, std::uint8_t* inside, int vectorWidth = 8);
