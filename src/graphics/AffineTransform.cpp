/** @file Affine transformations: matrix arithmetic and the inverse-mapping draw with its two resamplers. */
#include "graphics/AffineTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

// m := n * m, n a 2 x 3 affine matrix.
void MultiplyLeft(double (&m)[2][3], const double (&n)[2][3]) {
    double r[2][3];
    for (int i = 0; i < 2; ++i) {
        r[i][0] = n[i][0] * m[0][0] + n[i][1] * m[1][0];
        r[i][1] = n[i][0] * m[0][1] + n[i][1] * m[1][1];
        r[i][2] = n[i][0] * m[0][2] + n[i][1] * m[1][2] + n[i][2];
    }
    std::copy(&r[0][0], &r[0][0] + 6, &m[0][0]);
}

void SinCosDegrees(double degrees, double& s, double& c) {
    const double q = degrees / 90;
    if (q == std::floor(q) && std::abs(q) < 1e15) {
        static constexpr double sines[4] = {0, 1, 0, -1};
        const auto k = static_cast<long long>(q);
        const int i = static_cast<int>(((k % 4) + 4) % 4);
        s = sines[i];
        c = sines[(i + 1) % 4];
        return;
    }
    const double r = degrees * std::numbers::pi / 180;
    s = std::sin(r);
    c = std::cos(r);
}

int ClampInt(double v) {
    if (!(v == v)) {
        return 0;
    }
    return static_cast<int>(std::clamp(v, static_cast<double>(std::numeric_limits<int>::min() / 2),
                                       static_cast<double>(std::numeric_limits<int>::max() / 2)));
}

// Alpha-weighted accumulation, as the draft resampler documents.
struct tSampleSum {
    std::uint64_t A = 0, R = 0, G = 0, B = 0, W = 0;
    void Add(tColor32 c, std::uint32_t w) {
        const std::uint64_t wa = std::uint64_t{w} * (c >> 24);
        A += wa;
        R += wa * ((c >> 16) & 0xFF);
        G += wa * ((c >> 8) & 0xFF);
        B += wa * (c & 0xFF);
        W += w;
    }
    tColor32 Result() const {
        if (A == 0) {
            return 0;
        }
        const auto ch = [&](std::uint64_t v) { return static_cast<tColor32>((v + A / 2) / A); };
        return static_cast<tColor32>((A + W / 2) / W) << 24 | ch(R) << 16 | ch(G) << 8 | ch(B);
    }
};

// Reads of the source restricted to the sampled rectangle.
struct tSource {
    const tBitmap32& Bmp;
    int L, T, R, B;
    tColor32 Outer;
    tColor32 At(int x, int y) const { return x >= L && x < R && y >= T && y < B ? Bmp.Pixel(x, y) : Outer; }
};

constexpr int Frac = 16;
constexpr std::int64_t One = std::int64_t{1} << Frac;

std::int64_t ToFixed(double v) {
    return static_cast<std::int64_t>(std::llround(std::clamp(v, -1e12, 1e12) * static_cast<double>(One)));
}

tColor32 Bilinear(const tSource& s, std::int64_t u, std::int64_t v) {
    // u, v: the mapped centre in 16.16; the left/top tap is the pixel whose centre is at or before it.
    const std::int64_t uu = u - One / 2, vv = v - One / 2;
    const int x0 = static_cast<int>(uu >> Frac), y0 = static_cast<int>(vv >> Frac);
    const std::uint32_t fx = static_cast<std::uint32_t>((uu >> (Frac - 8)) & 0xFF);
    const std::uint32_t fy = static_cast<std::uint32_t>((vv >> (Frac - 8)) & 0xFF);
    tColor32 p00, p01, p10, p11;
    if (x0 >= s.L && y0 >= s.T && x0 + 1 < s.R && y0 + 1 < s.B) {
        const tColor32* row = s.Bmp.ScanLine(y0) + x0;
        p00 = row[0];
        p01 = row[1];
        row = s.Bmp.ScanLine(y0 + 1) + x0;
        p10 = row[0];
        p11 = row[1];
    } else {
        p00 = s.At(x0, y0);
        p01 = s.At(x0 + 1, y0);
        p10 = s.At(x0, y0 + 1);
        p11 = s.At(x0 + 1, y0 + 1);
    }
    const std::uint32_t w00 = (256 - fx) * (256 - fy), w01 = fx * (256 - fy), w10 = (256 - fx) * fy,
                        w11 = fx * fy;
    const std::uint32_t a = p00 >> 24;
    if ((p01 >> 24) == a && (p10 >> 24) == a && (p11 >> 24) == a) {
        // Equal alphas: the weighted mean reduces to the plain one.
        if (a == 0) {
            return 0;
        }
        const auto ch = [&](int sh) {
            return (((p00 >> sh) & 0xFF) * w00 + ((p01 >> sh) & 0xFF) * w01 + ((p10 >> sh) & 0xFF) * w10 +
                    ((p11 >> sh) & 0xFF) * w11 + 32768) >>
                   16;
        };
        return a << 24 | ch(16) << 16 | ch(8) << 8 | ch(0);
    }
    tSampleSum sum;
    sum.Add(p00, w00);
    sum.Add(p01, w01);
    sum.Add(p10, w10);
    sum.Add(p11, w11);
    return sum.Result();
}

tColor32 Box(const tSource& s, std::int64_t u, std::int64_t v, int nx, int ny) {
    // The nx x ny pixels whose centres lie nearest to (u, v).
    const int x0 = static_cast<int>((u - nx * One / 2 + One / 2) >> Frac);
    const int y0 = static_cast<int>((v - ny * One / 2 + One / 2) >> Frac);
    tSampleSum sum;
    for (int y = y0; y < y0 + ny; ++y) {
        for (int x = x0; x < x0 + nx; ++x) {
            sum.Add(s.At(x, y), 1);
        }
    }
    return sum.Result();
}

} // namespace

void tAffineTransformation::Clear() {
    SetMatrix(1, 0, 0, 0, 1, 0);
}

void tAffineTransformation::SetMatrix(double a, double b, double c, double d, double e, double f) {
    Matrix[0][0] = a;
    Matrix[0][1] = b;
    Matrix[0][2] = c;
    Matrix[1][0] = d;
    Matrix[1][1] = e;
    Matrix[1][2] = f;
}

void tAffineTransformation::Translate(double dx, double dy) {
    const double n[2][3] = {{1, 0, dx}, {0, 1, dy}};
    MultiplyLeft(Matrix, n);
}

void tAffineTransformation::Scale(double sx, double sy) {
    const double n[2][3] = {{sx, 0, 0}, {0, sy, 0}};
    MultiplyLeft(Matrix, n);
}

void tAffineTransformation::Rotate(double cx, double cy, double degrees) {
    double s, c;
    SinCosDegrees(degrees, s, c);
    Translate(-cx, -cy);
    const double n[2][3] = {{c, s, 0}, {-s, c, 0}};
    MultiplyLeft(Matrix, n);
    Translate(cx, cy);
}

tFloatPoint tAffineTransformation::Transform(double x, double y) const {
    return {Matrix[0][0] * x + Matrix[0][1] * y + Matrix[0][2],
            Matrix[1][0] * x + Matrix[1][1] * y + Matrix[1][2]};
}

bool tAffineTransformation::IsInvertible() const {
    const double det = Matrix[0][0] * Matrix[1][1] - Matrix[0][1] * Matrix[1][0];
    return std::isfinite(det) && std::abs(det) > 1e-12;
}

tFloatPoint tAffineTransformation::ReverseTransform(double x, double y) const {
    if (!IsInvertible()) {
        return {};
    }
    const double det = Matrix[0][0] * Matrix[1][1] - Matrix[0][1] * Matrix[1][0];
    const double dx = x - Matrix[0][2], dy = y - Matrix[1][2];
    return {(Matrix[1][1] * dx - Matrix[0][1] * dy) / det, (Matrix[0][0] * dy - Matrix[1][0] * dx) / det};
}

tRect tAffineTransformation::GetTransformedBounds(const tFloatRect& r) const {
    const tFloatPoint p[4] = {Transform(r.Left, r.Top), Transform(r.Right, r.Top),
                              Transform(r.Left, r.Bottom), Transform(r.Right, r.Bottom)};
    double l = p[0].X, t = p[0].Y, rr = p[0].X, b = p[0].Y;
    for (const tFloatPoint& q : p) {
        l = std::min(l, q.X);
        t = std::min(t, q.Y);
        rr = std::max(rr, q.X);
        b = std::max(b, q.Y);
    }
    return {ClampInt(std::floor(l)), ClampInt(std::floor(t)), ClampInt(std::ceil(rr)),
            ClampInt(std::ceil(b))};
}

void Transform(tBitmap32& dst, const tBitmap32& src, const tAffineTransformation& t,
               tResamplerKind resampler) {
    if (dst.Empty() || src.Empty() || !t.IsInvertible()) {
        return;
    }
    tFloatRect sr = t.SrcRect;
    if (sr.IsEmpty()) {
        sr = {0, 0, static_cast<double>(src.Width()), static_cast<double>(src.Height())};
    }
    const tRect bounds = IntersectRects(t.GetTransformedBounds(sr), dst.ClipRect());
    if (bounds.IsEmpty()) {
        return;
    }
    // Drawing a bitmap through a transformation onto itself reads from a copy.
    const tBitmap32 copy = &src == &dst ? src : tBitmap32();
    const tBitmap32& from = &src == &dst ? copy : src;
    const tSource source{from,
                         std::max(0, ClampInt(std::floor(sr.Left))),
                         std::max(0, ClampInt(std::floor(sr.Top))),
                         std::min(from.Width(), ClampInt(std::ceil(sr.Right))),
                         std::min(from.Height(), ClampInt(std::ceil(sr.Bottom))),
                         src.OuterColor};

    // The inverse matrix, stepped in 16.16 fixed point along each row.
    const double det = t.Matrix[0][0] * t.Matrix[1][1] - t.Matrix[0][1] * t.Matrix[1][0];
    const double i00 = t.Matrix[1][1] / det, i01 = -t.Matrix[0][1] / det;
    const double i10 = -t.Matrix[1][0] / det, i11 = t.Matrix[0][0] / det;
    const std::int64_t du = ToFixed(i00), dv = ToFixed(i10);
    const std::int64_t uLo = ToFixed(sr.Left), uHi = ToFixed(sr.Right);
    const std::int64_t vLo = ToFixed(sr.Top), vHi = ToFixed(sr.Bottom);

    int boxX = 1, boxY = 1;
    bool box = false;
    if (resampler == rkDraft) {
        const double shrinkX = std::abs(i00) + std::abs(i01), shrinkY = std::abs(i10) + std::abs(i11);
        if (shrinkX > 1.5 || shrinkY > 1.5) {
            box = true;
            boxX = std::clamp(static_cast<int>(std::lround(shrinkX)), 1, 8);
            boxY = std::clamp(static_cast<int>(std::lround(shrinkY)), 1, 8);
        }
    }

    const int w = bounds.Width();
    std::vector<tColor32> row(static_cast<std::size_t>(w));
    for (int y = bounds.Top; y < bounds.Bottom; ++y) {
        const tFloatPoint p = t.ReverseTransform(bounds.Left + 0.5, y + 0.5);
        std::int64_t u = ToFixed(p.X), v = ToFixed(p.Y);
        tColor32* d = dst.ScanLine(y) + bounds.Left;
        int runStart = -1;
        for (int i = 0; i <= w; ++i, u += du, v += dv) {
            const bool inside = i < w && u >= uLo && u < uHi && v >= vLo && v < vHi;
            if (inside) {
                if (runStart < 0) {
                    runStart = i;
                }
                tColor32 f;
                if (resampler == rkNearest) {
                    f = source.At(static_cast<int>(u >> Frac), static_cast<int>(v >> Frac));
                } else if (box) {
                    f = Box(source, u, v, boxX, boxY);
                } else {
                    f = Bilinear(source, u, v);
                }
                row[i] = f;
            } else if (runStart >= 0) {
                tBitmap32::CombineSpan(d + runStart, row.data() + runStart, i - runStart, src);
                runStart = -1;
            }
        }
    }
}
