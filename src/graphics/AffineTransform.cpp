/** @file Affine transformations: matrix arithmetic and the inverse-mapping draw with its two resamplers. */
#include "graphics/AffineTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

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

constexpr int Frac = 16;
constexpr std::int64_t One = std::int64_t{1} << Frac;

// Far-off coordinates are held at +-2^40 pixels, where they stay outside every bitmap.
std::int64_t ToFixed(double v) {
    constexpr double limit = 1099511627776.0;
    if (!(v == v)) {
        return 0;
    }
    return static_cast<std::int64_t>(std::llround(std::clamp(v, -limit, limit) * static_cast<double>(One)));
}

// The source as the resamplers see it: reads restricted to the sampled rectangle [L, R) x [T, B),
// and the mapped centres that count as inside SrcRect, [ULo, UHi) x [VLo, VHi) in 16.16.
struct tSource {
    const tBitmap32& Bmp;
    int L, T, R, B;
    tColor32 Outer;
    std::int64_t ULo, UHi, VLo, VHi;
    tColor32 At(int x, int y) const { return x >= L && x < R && y >= T && y < B ? Bmp.Pixel(x, y) : Outer; }
    bool Inside(std::int64_t u, std::int64_t v) const { return u >= ULo && u < UHi && v >= VLo && v < VHi; }
};

tSource MakeSource(const tBitmap32& src, const tFloatRect& srcRect) {
    tFloatRect sr = srcRect;
    if (sr.IsEmpty()) {
        sr = {0, 0, static_cast<double>(src.Width()), static_cast<double>(src.Height())};
    }
    return {src,
            std::max(0, ClampInt(std::floor(sr.Left))),
            std::max(0, ClampInt(std::floor(sr.Top))),
            std::min(src.Width(), ClampInt(std::ceil(sr.Right))),
            std::min(src.Height(), ClampInt(std::ceil(sr.Bottom))),
            src.OuterColor,
            ToFixed(sr.Left),
            ToFixed(sr.Right),
            ToFixed(sr.Top),
            ToFixed(sr.Bottom)};
}

// The bilinear weights are 7-bit (summing to 1 << 14), so every sum fits 32 bits.
tColor32 Bilinear(const tSource& s, std::int64_t u, std::int64_t v) {
    const std::int64_t uu = u - One / 2, vv = v - One / 2;
    const int x0 = static_cast<int>(uu >> Frac), y0 = static_cast<int>(vv >> Frac);
    const std::uint32_t fx = static_cast<std::uint32_t>((uu >> (Frac - 7)) & 127);
    const std::uint32_t fy = static_cast<std::uint32_t>((vv >> (Frac - 7)) & 127);
    tColor32 p[4];
    if (x0 >= s.L && y0 >= s.T && x0 + 1 < s.R && y0 + 1 < s.B) {
        const tColor32* row = s.Bmp.ScanLine(y0) + x0;
        p[0] = row[0];
        p[1] = row[1];
        row = s.Bmp.ScanLine(y0 + 1) + x0;
        p[2] = row[0];
        p[3] = row[1];
    } else {
        p[0] = s.At(x0, y0);
        p[1] = s.At(x0 + 1, y0);
        p[2] = s.At(x0, y0 + 1);
        p[3] = s.At(x0 + 1, y0 + 1);
    }
    const std::uint32_t w[4] = {(128 - fx) * (128 - fy), fx * (128 - fy), (128 - fx) * fy, fx * fy};
    std::uint32_t wa[4], A = 0;
    for (int i = 0; i < 4; ++i) {
        wa[i] = w[i] * (p[i] >> 24);
        A += wa[i];
    }
    if (A == 0) {
        return 0;
    }
    const float r = 1.0f / static_cast<float>(A);
    tColor32 result = (A + 8192) >> 14 << 24;
    for (int sh = 0; sh < 24; sh += 8) {
        std::uint32_t sum = 0;
        for (int i = 0; i < 4; ++i) {
            sum += wa[i] * ((p[i] >> sh) & 0xFF);
        }
        const auto c =
            static_cast<std::uint32_t>(static_cast<float>(static_cast<std::int32_t>(sum)) * r + 0.5f);
        result |= std::min<std::uint32_t>(c, 255) << sh;
    }
    return result;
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

void DraftRowScalar(const tSource& s, std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv, int n,
                    tColor32* out, std::uint8_t* inside) {
    for (int i = 0; i < n; ++i, u += du, v += dv) {
        inside[i] = s.Inside(u, v);
        out[i] = inside[i] ? Bilinear(s, u, v) : 0;
    }
}

bool FitsLane(std::int64_t v) {
    return v > -(std::int64_t{1} << 30) && v < (std::int64_t{1} << 30);
}

// 32-bit lanes: every coordinate of the row, the rectangle and the pixel indexes must fit.
bool FitsLanes(const tSource& s, std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv, int n) {
    return s.R < 16384 && s.B < 16384 && FitsLane(8 * du) && FitsLane(8 * dv) && FitsLane(u) && FitsLane(v) &&
           FitsLane(u + n * du) && FitsLane(v + n * dv) && FitsLane(s.ULo) && FitsLane(s.UHi) &&
           FitsLane(s.VLo) && FitsLane(s.VHi);
}

#if defined(__SSE2__)
// The low 32 bits of the lane products, as SSE4.1's pmulld gives them.
inline __m128i MulLo32(__m128i a, __m128i b) {
    const __m128i even = _mm_mul_epu32(a, b);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// Four target pixels at a time with SSE2 alone, the arithmetic of DraftRowAVX2 below lane for lane.
void DraftRowSSE2(const tSource& s, std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv, int n,
                  tColor32* out, std::uint8_t* inside) {
    const int stride = s.Bmp.Width();
    const auto lanes = [](std::int64_t start, std::int64_t step) {
        return _mm_setr_epi32(static_cast<int>(start), static_cast<int>(start + step),
                              static_cast<int>(start + 2 * step), static_cast<int>(start + 3 * step));
    };
    __m128i U = lanes(u, du), V = lanes(v, dv);
    const __m128i U4 = _mm_set1_epi32(static_cast<int>(4 * du)),
                  V4 = _mm_set1_epi32(static_cast<int>(4 * dv));
    const __m128i uLo = _mm_set1_epi32(static_cast<int>(s.ULo) - 1),
                  uHi = _mm_set1_epi32(static_cast<int>(s.UHi));
    const __m128i vLo = _mm_set1_epi32(static_cast<int>(s.VLo) - 1),
                  vHi = _mm_set1_epi32(static_cast<int>(s.VHi));
    const __m128i xLo = _mm_set1_epi32(s.L - 1), xHi = _mm_set1_epi32(s.R - 1);
    const __m128i yLo = _mm_set1_epi32(s.T - 1), yHi = _mm_set1_epi32(s.B - 1);
    const __m128i half = _mm_set1_epi32(static_cast<int>(One / 2)), strideV = _mm_set1_epi32(stride);
    const __m128i c127 = _mm_set1_epi32(127), c128 = _mm_set1_epi32(128), c255 = _mm_set1_epi32(255);
    const __m128 one = _mm_set1_ps(1.0f), halfF = _mm_set1_ps(0.5f);
    const tColor32* bits = s.Bmp.Bits();
    int i = 0;
    for (; i + 4 <= n; i += 4, U = _mm_add_epi32(U, U4), V = _mm_add_epi32(V, V4)) {
        const __m128i uu = _mm_sub_epi32(U, half), vv = _mm_sub_epi32(V, half);
        const __m128i x0 = _mm_srai_epi32(uu, Frac), y0 = _mm_srai_epi32(vv, Frac);
        __m128i ok = _mm_and_si128(_mm_cmpgt_epi32(U, uLo), _mm_cmpgt_epi32(uHi, U));
        ok = _mm_and_si128(ok, _mm_and_si128(_mm_cmpgt_epi32(V, vLo), _mm_cmpgt_epi32(vHi, V)));
        ok = _mm_and_si128(ok, _mm_and_si128(_mm_cmpgt_epi32(x0, xLo), _mm_cmpgt_epi32(xHi, x0)));
        ok = _mm_and_si128(ok, _mm_and_si128(_mm_cmpgt_epi32(y0, yLo), _mm_cmpgt_epi32(yHi, y0)));
        if (_mm_movemask_epi8(ok) != 0xFFFF) {
            DraftRowScalar(s, u + i * du, v + i * dv, du, dv, 4, out + i, inside + i);
            continue;
        }
        const __m128i fx = _mm_and_si128(_mm_srli_epi32(uu, Frac - 7), c127);
        const __m128i fy = _mm_and_si128(_mm_srli_epi32(vv, Frac - 7), c127);
        const __m128i gx = _mm_sub_epi32(c128, fx), gy = _mm_sub_epi32(c128, fy);
        // y0 and the stride are below 2^14: madd multiplies them exactly.
        alignas(16) int idx[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(idx), _mm_add_epi32(_mm_madd_epi16(y0, strideV), x0));
        const tColor32 *r0 = bits + idx[0], *r1 = bits + idx[1], *r2 = bits + idx[2], *r3 = bits + idx[3];
        const auto load = [](tColor32 a, tColor32 b, tColor32 c, tColor32 d) {
            return _mm_setr_epi32(static_cast<int>(a), static_cast<int>(b), static_cast<int>(c),
                                  static_cast<int>(d));
        };
        const __m128i p[4] = {load(r0[0], r1[0], r2[0], r3[0]), load(r0[1], r1[1], r2[1], r3[1]),
                              load(r0[stride], r1[stride], r2[stride], r3[stride]),
                              load(r0[stride + 1], r1[stride + 1], r2[stride + 1], r3[stride + 1])};
        const __m128i w[4] = {_mm_madd_epi16(gx, gy), _mm_madd_epi16(fx, gy), _mm_madd_epi16(gx, fy),
                              _mm_madd_epi16(fx, fy)};
        __m128i wa[4], A = _mm_setzero_si128();
        for (int k = 0; k < 4; ++k) {
            wa[k] = _mm_madd_epi16(w[k], _mm_srli_epi32(p[k], 24));
            A = _mm_add_epi32(A, wa[k]);
        }
        const __m128 r = _mm_div_ps(one, _mm_cvtepi32_ps(A));
        __m128i result = _mm_slli_epi32(_mm_srli_epi32(_mm_add_epi32(A, _mm_set1_epi32(8192)), 14), 24);
        for (int sh = 0; sh < 24; sh += 8) {
            const __m128i shift = _mm_cvtsi32_si128(sh);
            __m128i sum = _mm_setzero_si128();
            for (int k = 0; k < 4; ++k) {
                sum = _mm_add_epi32(sum, MulLo32(wa[k], _mm_and_si128(_mm_srl_epi32(p[k], shift), c255)));
            }
            __m128i c = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(sum), r), halfF));
            const __m128i over = _mm_cmpgt_epi32(c, c255);
            c = _mm_or_si128(_mm_andnot_si128(over, c), _mm_and_si128(over, c255));
            result = _mm_or_si128(result, _mm_sll_epi32(c, shift));
        }
        result = _mm_andnot_si128(_mm_cmpeq_epi32(A, _mm_setzero_si128()), result);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), result);
        std::fill_n(inside + i, 4, std::uint8_t{1});
    }
    DraftRowScalar(s, u + i * du, v + i * dv, du, dv, n - i, out + i, inside + i);
}
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(TOLVEK_NO_AVX2)
#define TOLVEK_AVX2 1

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Eight target pixels at a time: the four taps gathered, the same integer weights and the same single
// precision division as Bilinear, so both give the same bits. Groups with a pixel outside SrcRect or a
// tap outside the source go through Bilinear.
__attribute__((target("avx2"))) void DraftRowAVX2(const tSource& s, std::int64_t u, std::int64_t v,
                                                  std::int64_t du, std::int64_t dv, int n, tColor32* out,
                                                  std::uint8_t* inside) {
    const int stride = s.Bmp.Width();
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i U = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(u)),
                                 _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(du))));
    __m256i V = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(v)),
                                 _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(dv))));
    const __m256i U8 = _mm256_set1_epi32(static_cast<int>(8 * du)),
                  V8 = _mm256_set1_epi32(static_cast<int>(8 * dv));
    const __m256i uLo = _mm256_set1_epi32(static_cast<int>(s.ULo) - 1),
                  uHi = _mm256_set1_epi32(static_cast<int>(s.UHi));
    const __m256i vLo = _mm256_set1_epi32(static_cast<int>(s.VLo) - 1),
                  vHi = _mm256_set1_epi32(static_cast<int>(s.VHi));
    const __m256i xLo = _mm256_set1_epi32(s.L - 1), xHi = _mm256_set1_epi32(s.R - 1);
    const __m256i yLo = _mm256_set1_epi32(s.T - 1), yHi = _mm256_set1_epi32(s.B - 1);
    const __m256i half = _mm256_set1_epi32(static_cast<int>(One / 2));
    const __m256i c127 = _mm256_set1_epi32(127), c128 = _mm256_set1_epi32(128), c255 = _mm256_set1_epi32(255);
    const __m256 one = _mm256_set1_ps(1.0f), halfF = _mm256_set1_ps(0.5f);
    const int* bits = reinterpret_cast<const int*>(s.Bmp.Bits());
    int i = 0;
    for (; i + 8 <= n; i += 8, U = _mm256_add_epi32(U, U8), V = _mm256_add_epi32(V, V8)) {
        const __m256i uu = _mm256_sub_epi32(U, half), vv = _mm256_sub_epi32(V, half);
        const __m256i x0 = _mm256_srai_epi32(uu, Frac), y0 = _mm256_srai_epi32(vv, Frac);
        __m256i ok = _mm256_and_si256(_mm256_cmpgt_epi32(U, uLo), _mm256_cmpgt_epi32(uHi, U));
        ok = _mm256_and_si256(ok, _mm256_and_si256(_mm256_cmpgt_epi32(V, vLo), _mm256_cmpgt_epi32(vHi, V)));
        ok = _mm256_and_si256(ok, _mm256_and_si256(_mm256_cmpgt_epi32(x0, xLo), _mm256_cmpgt_epi32(xHi, x0)));
        ok = _mm256_and_si256(ok, _mm256_and_si256(_mm256_cmpgt_epi32(y0, yLo), _mm256_cmpgt_epi32(yHi, y0)));
        if (_mm256_movemask_epi8(ok) != -1) {
            DraftRowScalar(s, u + i * du, v + i * dv, du, dv, 8, out + i, inside + i);
            continue;
        }
        const __m256i fx = _mm256_and_si256(_mm256_srli_epi32(uu, Frac - 7), c127);
        const __m256i fy = _mm256_and_si256(_mm256_srli_epi32(vv, Frac - 7), c127);
        const __m256i gx = _mm256_sub_epi32(c128, fx), gy = _mm256_sub_epi32(c128, fy);
        const __m256i idx = _mm256_add_epi32(_mm256_mullo_epi32(y0, _mm256_set1_epi32(stride)), x0);
        const __m256i idx2 = _mm256_add_epi32(idx, _mm256_set1_epi32(stride));
        const __m256i p[4] = {_mm256_i32gather_epi32(bits, idx, 4), _mm256_i32gather_epi32(bits + 1, idx, 4),
                              _mm256_i32gather_epi32(bits, idx2, 4),
                              _mm256_i32gather_epi32(bits + 1, idx2, 4)};
        // Weights and alphas are below 2^15 in the low half of each lane: madd multiplies them exactly.
        const __m256i w[4] = {_mm256_madd_epi16(gx, gy), _mm256_madd_epi16(fx, gy), _mm256_madd_epi16(gx, fy),
                              _mm256_madd_epi16(fx, fy)};
        __m256i wa[4], A = _mm256_setzero_si256();
        for (int k = 0; k < 4; ++k) {
            wa[k] = _mm256_madd_epi16(w[k], _mm256_srli_epi32(p[k], 24));
            A = _mm256_add_epi32(A, wa[k]);
        }
        const __m256 r = _mm256_div_ps(one, _mm256_cvtepi32_ps(A));
        __m256i result =
            _mm256_slli_epi32(_mm256_srli_epi32(_mm256_add_epi32(A, _mm256_set1_epi32(8192)), 14), 24);
        for (int sh = 0; sh < 24; sh += 8) {
            const __m256i shift = _mm256_set1_epi64x(sh);
            __m256i sum = _mm256_setzero_si256();
            for (int k = 0; k < 4; ++k) {
                sum = _mm256_add_epi32(
                    sum, _mm256_mullo_epi32(
                             wa[k],
                             _mm256_and_si256(_mm256_srl_epi32(p[k], _mm256_castsi256_si128(shift)), c255)));
            }
            __m256i c = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(sum), r), halfF));
            c = _mm256_min_epi32(c, c255);
            result = _mm256_or_si256(result, _mm256_sll_epi32(c, _mm256_castsi256_si128(shift)));
        }
        result = _mm256_andnot_si256(_mm256_cmpeq_epi32(A, _mm256_setzero_si256()), result);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), result);
        std::fill_n(inside + i, 8, std::uint8_t{1});
    }
    _mm256_zeroupper();
    DraftRowScalar(s, u + i * du, v + i * dv, du, dv, n - i, out + i, inside + i);
}
#endif

void DraftRow(const tSource& s, std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv, int n,
              tColor32* out, std::uint8_t* inside, int vectorWidth) {
#if defined(TOLVEK_AVX2)
    if (vectorWidth >= 8 && n >= 8 && HasAvx2() && FitsLanes(s, u, v, du, dv, n)) {
        DraftRowAVX2(s, u, v, du, dv, n, out, inside);
        return;
    }
#endif
#if defined(__SSE2__)
    if (vectorWidth >= 4 && n >= 4 && FitsLanes(s, u, v, du, dv, n)) {
        DraftRowSSE2(s, u, v, du, dv, n, out, inside);
        return;
    }
#endif
    (void)vectorWidth;
    DraftRowScalar(s, u, v, du, dv, n, out, inside);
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

void SampleDraftRow(const tBitmap32& src, const tFloatRect& srcRect, const tSampleRow& row, int n,
                    tColor32* out, std::uint8_t* inside, int vectorWidth) {
    if (n <= 0 || src.Empty()) {
        std::fill_n(inside, std::max(n, 0), std::uint8_t{0});
        return;
    }
    // Rows that would leave the 64-bit range on the way count as outside.
    const auto far = [&](std::int64_t start, std::int64_t step) {
        constexpr std::int64_t limit = std::int64_t{1} << 50;
        return start > limit || start < -limit || step > limit || step < -limit ||
               (step != 0 && n > (limit - (start < 0 ? -start : start)) / (step < 0 ? -step : step));
    };
    if (far(row.U, row.DU) || far(row.V, row.DV)) {
        std::fill_n(inside, n, std::uint8_t{0});
        return;
    }
    DraftRow(MakeSource(src, srcRect), row.U, row.V, row.DU, row.DV, n, out, inside, vectorWidth);
}

void Transform(tBitmap32& dst, const tBitmap32& src, const tAffineTransformation& t,
               tResamplerKind resampler) {
    if (dst.Empty() || src.Empty() || !t.IsInvertible()) {
        return;
    }
    // Drawing a bitmap through a transformation onto itself reads from a copy.
    const tBitmap32 copy = &src == &dst ? src : tBitmap32();
    const tBitmap32& from = &src == &dst ? copy : src;
    const tSource source = MakeSource(from, t.SrcRect);
    const tFloatRect sr = t.SrcRect.IsEmpty() ? tFloatRect{0, 0, static_cast<double>(src.Width()),
                                                           static_cast<double>(src.Height())}
                                              : t.SrcRect;
    const tRect bounds = IntersectRects(t.GetTransformedBounds(sr), dst.ClipRect());
    if (bounds.IsEmpty()) {
        return;
    }

    // The inverse matrix, stepped in 16.16 fixed point along each row.
    const double det = t.Matrix[0][0] * t.Matrix[1][1] - t.Matrix[0][1] * t.Matrix[1][0];
    const double i00 = t.Matrix[1][1] / det, i01 = -t.Matrix[0][1] / det;
    const double i10 = -t.Matrix[1][0] / det, i11 = t.Matrix[0][0] / det;
    const std::int64_t du = ToFixed(i00), dv = ToFixed(i10);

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
    std::vector<std::uint8_t> inside(static_cast<std::size_t>(w));
    for (int y = bounds.Top; y < bounds.Bottom; ++y) {
        // The pixels of this row whose centres map into SrcRect, found in floating point with a pixel to
        // spare on either side; the fixed-point test below has the last word. Stepping only across them
        // keeps the fixed-point coordinates near the source, whatever the matrix.
        const tFloatPoint p = t.ReverseTransform(bounds.Left + 0.5, y + 0.5);
        double lo = 0, hi = w;
        const auto limit = [&](double start, double step, double min, double max) {
            if (step == 0) {
                if (!(start >= min && start < max)) {
                    hi = lo;
                }
                return;
            }
            double a = (min - start) / step, b = (max - start) / step;
            if (step < 0) {
                std::swap(a, b);
            }
            lo = std::max(lo, std::floor(a) - 1);
            hi = std::min(hi, std::ceil(b) + 1);
        };
        limit(p.X, i00, sr.Left, sr.Right);
        limit(p.Y, i10, sr.Top, sr.Bottom);
        std::fill(inside.begin(), inside.end(), std::uint8_t{0});
        if (!(hi > lo)) {
            continue;
        }
        const int first = static_cast<int>(lo), count = static_cast<int>(hi) - first;
        const tFloatPoint q = t.ReverseTransform(bounds.Left + first + 0.5, y + 0.5);
        std::int64_t u = ToFixed(q.X), v = ToFixed(q.Y);
        if (resampler == rkDraft && !box) {
            DraftRow(source, u, v, du, dv, count, row.data() + first, inside.data() + first, 8);
        } else {
            for (int i = first; i < first + count; ++i, u += du, v += dv) {
                inside[i] = source.Inside(u, v);
                if (!inside[i]) {
                    continue;
                }
                row[i] = box ? Box(source, u, v, boxX, boxY)
                             : source.At(static_cast<int>(u >> Frac), static_cast<int>(v >> Frac));
            }
        }
        // Combine the runs of pixels inside SrcRect.
        tColor32* d = dst.ScanLine(y) + bounds.Left;
        for (int i = 0; i < w;) {
            if (!inside[i]) {
                ++i;
                continue;
            }
            int e = i;
            while (e < w && inside[e]) {
                ++e;
            }
            tBitmap32::CombineSpan(d + i, row.data() + i, e - i, src);
            i = e;
        }
    }
}
