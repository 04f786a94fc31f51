/** @file The 32-bit bitmap: pixel storage, clipping, the rectangle draw in every mode, fills and lines. */
#include "graphics/Bitmap32.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(TOLVEK_NO_AVX2)
#include <immintrin.h>
#define TOLVEK_AVX2 1
#endif

namespace {

std::uint32_t LimitAlpha(std::uint32_t m) {
    return m > 255 ? 255 : m;
}

tColor32 BlendPixel(tColor32 F, tColor32 B, std::uint32_t a) {
    const std::uint32_t na = 255 - a;
    const std::uint32_t r = Div255(((F >> 16) & 0xFF) * a + ((B >> 16) & 0xFF) * na);
    const std::uint32_t g = Div255(((F >> 8) & 0xFF) * a + ((B >> 8) & 0xFF) * na);
    const std::uint32_t b = Div255((F & 0xFF) * a + (B & 0xFF) * na);
    const std::uint32_t al = Div255(255 * a + (B >> 24) * na);
    return al << 24 | r << 16 | g << 8 | b;
}

tColor32 MergePixel(tColor32 F, tColor32 B, std::uint32_t a) {
    const std::uint32_t ba = B >> 24;
    if (a == 0) {
        return B;
    }
    const std::uint32_t wF = 255 * a;
    const std::uint32_t wB = ba * (255 - a);
    const std::uint32_t den = wF + wB;
    const std::uint32_t half = den / 2;
    auto mix = [&](int shift) {
        return (((F >> shift) & 0xFF) * wF + ((B >> shift) & 0xFF) * wB + half) / den;
    };
    const std::uint32_t al = Div255(255 * a + ba * (255 - a));
    return al << 24 | mix(16) << 16 | mix(8) << 8 | mix(0);
}

tColor32 AddPixel(tColor32 F, tColor32 B, std::uint32_t a) {
    auto add = [&](int shift) {
        return std::min<std::uint32_t>(255, ((B >> shift) & 0xFF) + Mul255((F >> shift) & 0xFF, a));
    };
    const std::uint32_t al = std::min<std::uint32_t>(255, (B >> 24) + a);
    return al << 24 | add(16) << 16 | add(8) << 8 | add(0);
}

// Scalar spans: the reference for the vector code below.
template <tColor32 (*Op)(tColor32, tColor32, std::uint32_t)>
void CombineSpanScalar(tColor32* d, const tColor32* s, int n, std::uint32_t m) {
    for (int i = 0; i < n; ++i) {
        const std::uint32_t a = Mul255(s[i] >> 24, m);
        if (a != 0) {
            d[i] = Op(s[i], d[i], a);
        }
    }
}

#if defined(__SSE2__)
// Vector spans. Pixels are unpacked to 16-bit lanes; the alpha lane of F is set to 255 so that the alpha
// channel follows the colour formula (see the header). Div255 of x <= 65025 is mulhi(x + 128, 257), which
// is the same exact rounding.

inline __m128i Div255x8(__m128i x) {
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// Effective alphas of four packed pixels, each spread over the four 16-bit lanes of its unpacked pixel:
// lo for pixels 0 and 1, hi for pixels 2 and 3.
template <bool Full>
inline void Alphas(__m128i f, __m128i m16, __m128i& lo, __m128i& hi) {
    __m128i a = _mm_srli_epi32(f, 24);
    if (!Full) {
        a = Div255x8(_mm_mullo_epi16(a, m16)); // the high half of each lane stays 0
    }
    a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
    lo = _mm_unpacklo_epi32(a, a);
    hi = _mm_unpackhi_epi32(a, a);
}

template <bool Full>
void BlendSpanSSE2(tColor32* d, const tColor32* s, int n, std::uint32_t m) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i m16 = _mm_set1_epi16(static_cast<short>(m));
    const __m128i c255 = _mm_set1_epi16(255);
    const __m128i alpha255 = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i fa = _mm_and_si128(f, alphaMask);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(fa, zero)) == 0xFFFF) {
            continue;
        }
        if (Full && _mm_movemask_epi8(_mm_cmpeq_epi32(fa, alphaMask)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), f);
            continue;
        }
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i flo = _mm_unpacklo_epi8(f, zero), fhi = _mm_unpackhi_epi8(f, zero);
        __m128i alo, ahi;
        Alphas<Full>(f, m16, alo, ahi);
        const __m128i lo =
            Div255x8(_mm_add_epi16(_mm_mullo_epi16(_mm_or_si128(flo, alpha255), alo),
                                   _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), _mm_sub_epi16(c255, alo))));
        const __m128i hi =
            Div255x8(_mm_add_epi16(_mm_mullo_epi16(_mm_or_si128(fhi, alpha255), ahi),
                                   _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), _mm_sub_epi16(c255, ahi))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
    }
    CombineSpanScalar<BlendPixel>(d + i, s + i, n - i, m);
}

template <bool Full>
void AddSpanSSE2(tColor32* d, const tColor32* s, int n, std::uint32_t m) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i m16 = _mm_set1_epi16(static_cast<short>(m));
    const __m128i alpha255 = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(f, alphaMask), zero)) == 0xFFFF) {
            continue;
        }
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i flo = _mm_unpacklo_epi8(f, zero), fhi = _mm_unpackhi_epi8(f, zero);
        __m128i alo, ahi;
        Alphas<Full>(f, m16, alo, ahi);
        const __m128i lo = Div255x8(_mm_mullo_epi16(_mm_or_si128(flo, alpha255), alo));
        const __m128i hi = Div255x8(_mm_mullo_epi16(_mm_or_si128(fhi, alpha255), ahi));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_adds_epu8(b, _mm_packus_epi16(lo, hi)));
    }
    CombineSpanScalar<AddPixel>(d + i, s + i, n - i, m);
}
#endif

#if defined(TOLVEK_AVX2)
// The same arithmetic eight pixels at a time; chosen at run time on processors that have AVX2.

__attribute__((target("avx2"))) inline __m256i Div255x16(__m256i x) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// Alpha bytes of pixels 0, 1 (lo) or 2, 3 (hi) of each 128-bit lane, spread over their 16-bit lanes.
__attribute__((target("avx2"))) inline __m256i AlphaShuffle(bool hi) {
    const char a = hi ? 11 : 3, b = hi ? 15 : 7;
    return _mm256_setr_epi8(a, -1, a, -1, a, -1, a, -1, b, -1, b, -1, b, -1, b, -1, a, -1, a, -1, a, -1, a,
                            -1, b, -1, b, -1, b, -1, b, -1);
}

template <bool Full>
__attribute__((target("avx2"))) inline __m256i Alpha16(__m256i f, __m256i shuffle, __m256i m16) {
    const __m256i fa = _mm256_shuffle_epi8(f, shuffle);
    return Full ? fa : Div255x16(_mm256_mullo_epi16(fa, m16));
}

template <bool Full>
__attribute__((target("avx2"))) void BlendSpanAVX2(tColor32* d, const tColor32* s, int n, std::uint32_t m) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i m16 = _mm256_set1_epi16(static_cast<short>(m));
    const __m256i c255 = _mm256_set1_epi16(255);
    const __m256i alpha255 = _mm256_set1_epi64x(0x00FF000000000000);
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i shufLo = AlphaShuffle(false), shufHi = AlphaShuffle(true);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i fa = _mm256_and_si256(f, alphaMask);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(fa, zero)) == -1) {
            continue;
        }
        if (Full && _mm256_movemask_epi8(_mm256_cmpeq_epi32(fa, alphaMask)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), f);
            continue;
        }
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i alo = Alpha16<Full>(f, shufLo, m16), ahi = Alpha16<Full>(f, shufHi, m16);
        const __m256i flo = _mm256_or_si256(_mm256_unpacklo_epi8(f, zero), alpha255);
        const __m256i fhi = _mm256_or_si256(_mm256_unpackhi_epi8(f, zero), alpha255);
        const __m256i lo = Div255x16(
            _mm256_add_epi16(_mm256_mullo_epi16(flo, alo),
                             _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), _mm256_sub_epi16(c255, alo))));
        const __m256i hi = Div255x16(
            _mm256_add_epi16(_mm256_mullo_epi16(fhi, ahi),
                             _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), _mm256_sub_epi16(c255, ahi))));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_packus_epi16(lo, hi));
    }
    // Clean upper halves before any legacy SSE code runs, or every later SSE instruction pays for it.
    _mm256_zeroupper();
    BlendSpanSSE2<Full>(d + i, s + i, n - i, m);
}

template <bool Full>
__attribute__((target("avx2"))) void AddSpanAVX2(tColor32* d, const tColor32* s, int n, std::uint32_t m) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i m16 = _mm256_set1_epi16(static_cast<short>(m));
    const __m256i alpha255 = _mm256_set1_epi64x(0x00FF000000000000);
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i shufLo = AlphaShuffle(false), shufHi = AlphaShuffle(true);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(f, alphaMask), zero)) == -1) {
            continue;
        }
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i flo = _mm256_or_si256(_mm256_unpacklo_epi8(f, zero), alpha255);
        const __m256i fhi = _mm256_or_si256(_mm256_unpackhi_epi8(f, zero), alpha255);
        const __m256i lo = Div255x16(_mm256_mullo_epi16(flo, Alpha16<Full>(f, shufLo, m16)));
        const __m256i hi = Div255x16(_mm256_mullo_epi16(fhi, Alpha16<Full>(f, shufHi, m16)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                            _mm256_adds_epu8(b, _mm256_packus_epi16(lo, hi)));
    }
    _mm256_zeroupper();
    AddSpanSSE2<Full>(d + i, s + i, n - i, m);
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

void BlendSpan(tColor32* d, const tColor32* s, int n, std::uint32_t m) {
#if defined(TOLVEK_AVX2)
    if (HasAvx2()) {
        m == 255 ? BlendSpanAVX2<true>(d, s, n, m) : BlendSpanAVX2<false>(d, s, n, m);
        return;
    }
#endif
#if defined(__SSE2__)
    m == 255 ? BlendSpanSSE2<true>(d, s, n, m) : BlendSpanSSE2<false>(d, s, n, m);
#else
    CombineSpanScalar<BlendPixel>(d, s, n, m);
#endif
}

void AddSpan(tColor32* d, const tColor32* s, int n, std::uint32_t m) {
#if defined(TOLVEK_AVX2)
    if (HasAvx2()) {
        m == 255 ? AddSpanAVX2<true>(d, s, n, m) : AddSpanAVX2<false>(d, s, n, m);
        return;
    }
#endif
#if defined(__SSE2__)
    m == 255 ? AddSpanSSE2<true>(d, s, n, m) : AddSpanSSE2<false>(d, s, n, m);
#else
    CombineSpanScalar<AddPixel>(d, s, n, m);
#endif
}

// The blend of one colour over a span (fills and lines).
void FillSpanBlend(tColor32* d, int n, tColor32 c) {
    const std::uint32_t a = c >> 24;
    const std::uint32_t na = 255 - a;
    const std::uint32_t pr = ((c >> 16) & 0xFF) * a, pg = ((c >> 8) & 0xFF) * a, pb = (c & 0xFF) * a;
    const std::uint32_t pa = 255 * a;
    for (int i = 0; i < n; ++i) {
        const tColor32 B = d[i];
        d[i] = Div255(pa + (B >> 24) * na) << 24 | Div255(pr + ((B >> 16) & 0xFF) * na) << 16 |
               Div255(pg + ((B >> 8) & 0xFF) * na) << 8 | Div255(pb + (B & 0xFF) * na);
    }
}

} // namespace

tRect IntersectRects(const tRect& a, const tRect& b) {
    tRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
    if (r.Right < r.Left) {
        r.Right = r.Left;
    }
    if (r.Bottom < r.Top) {
        r.Bottom = r.Top;
    }
    return r;
}

tColor32 CombinePixel(tColor32 F, tColor32 B, std::uint32_t a, tCombineMode mode) {
    a = LimitAlpha(a);
    if (a == 0) {
        return B;
    }
    switch (mode) {
    case cmMerge:
        return MergePixel(F, B, a);
    case cmAdd:
        return AddPixel(F, B, a);
    case cmBlend:
    default:
        return BlendPixel(F, B, a);
    }
}

tColor32 ModulateColor32(tColor32 F, tColor32 C) {
    tColor32 r = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        r |= ((((F >> shift) & 0xFF) * ((C >> shift) & 0xFF)) >> 8) << shift;
    }
    return r;
}

tBitmap32::tBitmap32(int width, int height) {
    SetSize(width, height);
}

void tBitmap32::SetSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == 0 || height == 0) {
        width = height = 0;
    }
    FWidth = width;
    FHeight = height;
    FBits.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    ResetClipRect();
}

void tBitmap32::SwapPixels(tBitmap32& other) {
    std::swap(FWidth, other.FWidth);
    std::swap(FHeight, other.FHeight);
    FBits.swap(other.FBits);
    ResetClipRect();
    other.ResetClipRect();
}

tColor32 tBitmap32::PixelS(int x, int y) const {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) {
        return OuterColor;
    }
    return Pixel(x, y);
}

void tBitmap32::SetPixelS(int x, int y, tColor32 c) {
    if (FClipRect.Contains(x, y)) {
        Pixel(x, y) = c;
    }
}

void tBitmap32::SetClipRect(const tRect& r) {
    FClipRect = IntersectRects(r, BoundsRect());
}

void tBitmap32::Clear(tColor32 c) {
    std::fill(FBits.begin(), FBits.end(), c);
}

void tBitmap32::CombineSpan(tColor32* d, const tColor32* s, int n, const tBitmap32& src) {
    if (n <= 0) {
        return;
    }
    const std::uint32_t m = LimitAlpha(src.MasterAlpha);
    switch (src.DrawMode) {
    case dmOpaque:
        std::memmove(d, s, static_cast<std::size_t>(n) * sizeof(tColor32));
        break;
    case dmTransparent:
        for (int i = 0; i < n; ++i) {
            if (s[i] != src.TransparentColor) {
                d[i] = s[i];
            }
        }
        break;
    case dmCustom:
        if (src.OnPixelCombine) {
            for (int i = 0; i < n; ++i) {
                src.OnPixelCombine(s[i], d[i], m);
            }
        }
        break;
    case dmBlend:
        if (m == 0) {
            break;
        }
        switch (src.CombineMode) {
        case cmMerge:
            CombineSpanScalar<MergePixel>(d, s, n, m);
            break;
        case cmAdd:
            AddSpan(d, s, n, m);
            break;
        case cmBlend:
        default:
            BlendSpan(d, s, n, m);
            break;
        }
        break;
    }
}

void tBitmap32::Draw(int dstX, int dstY, const tRect& srcRect, const tBitmap32& src) {
    if (Empty() || src.Empty()) {
        return;
    }
    const tRect sr = IntersectRects(srcRect, src.BoundsRect());
    if (sr.IsEmpty()) {
        return;
    }
    // Target rectangle of the visible source part, in 64 bits so that far-off positions cannot overflow.
    const std::int64_t x0 = std::int64_t{dstX} + (sr.Left - std::int64_t{srcRect.Left});
    const std::int64_t y0 = std::int64_t{dstY} + (sr.Top - std::int64_t{srcRect.Top});
    const std::int64_t l = std::max<std::int64_t>(x0, FClipRect.Left);
    const std::int64_t t = std::max<std::int64_t>(y0, FClipRect.Top);
    const std::int64_t r = std::min<std::int64_t>(x0 + sr.Width(), FClipRect.Right);
    const std::int64_t b = std::min<std::int64_t>(y0 + sr.Height(), FClipRect.Bottom);
    if (r <= l || b <= t) {
        return;
    }
    const int w = static_cast<int>(r - l);
    const int sx = static_cast<int>(sr.Left + (l - x0));
    const int sy = static_cast<int>(sr.Top + (t - y0));
    if (&src == this) {
        // Drawing a bitmap onto itself: take the source out first so that overlapping areas stay intact.
        tBitmap32 part(w, static_cast<int>(b - t));
        for (int y = 0; y < part.Height(); ++y) {
            std::memcpy(part.ScanLine(y), src.ScanLine(sy + y) + sx, static_cast<std::size_t>(w) * 4);
        }
        for (int y = 0; y < part.Height(); ++y) {
            tColor32* d = ScanLine(static_cast<int>(t) + y) + l;
            CombineSpan(d, part.ScanLine(y), w, src);
        }
        return;
    }
    for (std::int64_t y = t; y < b; ++y) {
        CombineSpan(ScanLine(static_cast<int>(y)) + l, src.ScanLine(static_cast<int>(sy + (y - t))) + sx, w,
                    src);
    }
}

namespace {

// Per target column (or row) of a stretch: the source taps and their weights (summing to 256). A tap
// outside the source has index -1.
struct tTaps {
    std::vector<int> Index;  ///< source index of every tap, the taps of each target index one after the other
    std::vector<int> Weight; ///< weight of every tap
    std::vector<int> Offset; ///< first tap of each target index; one more entry marks the end
};

constexpr int MaxBoxTaps = 16;

// Nearest: the source pixel under the target pixel's centre. Draft: a box average of the source pixels
// the target pixel covers when shrinking (at most 16 of them, spread evenly), a linear blend of the two
// nearest centres when enlarging. Lengths and positions are 64-bit and products 128-bit, so that any
// rectangles may come in.
tTaps MakeTaps(std::int64_t dstStart, std::int64_t dstLen, int dstFrom, int dstTo, std::int64_t srcStart,
               std::int64_t srcLen, int srcLimit, tResamplerKind kind) {
    using i128 = __int128;
    tTaps t;
    const int n = dstTo - dstFrom;
    t.Offset.reserve(static_cast<std::size_t>(n) + 1);
    auto push = [&](std::int64_t index, int weight) {
        t.Index.push_back(index >= 0 && index < srcLimit ? static_cast<int>(index) : -1);
        t.Weight.push_back(weight);
    };
    const std::int64_t srcEnd = std::min<std::int64_t>(srcStart + srcLen, srcLimit);
    for (int i = 0; i < n; ++i) {
        const std::int64_t k = std::int64_t{dstFrom} + i - dstStart; // index within dstLen
        t.Offset.push_back(static_cast<int>(t.Index.size()));
        if (kind == rkNearest || srcLen == dstLen) {
            push(srcStart + static_cast<std::int64_t>((i128{2} * k + 1) * srcLen / (i128{2} * dstLen)), 256);
        } else if (srcLen > dstLen) {
            const auto s0 = static_cast<std::int64_t>(i128{k} * srcLen / dstLen);
            const auto s1 = std::max<std::int64_t>(
                static_cast<std::int64_t>((i128{k + 1} * srcLen + dstLen - 1) / dstLen), s0 + 1);
            const std::int64_t cnt = s1 - s0;
            const int taps = static_cast<int>(std::min<std::int64_t>(cnt, MaxBoxTaps));
            for (int j = 0; j < taps; ++j) {
                const std::int64_t at =
                    taps == cnt ? j : static_cast<std::int64_t>((i128{2} * j + 1) * cnt / (2 * taps));
                push(srcStart + s0 + at, 256 / taps + (j < 256 % taps ? 1 : 0));
            }
        } else {
            // Centre of the target pixel in source pixel units, minus half a pixel: the left tap.
            const auto pos =
                static_cast<std::int64_t>((i128{2} * k + 1) * srcLen * 256 / (i128{2} * dstLen)) - 128;
            std::int64_t lo = srcStart + (pos >> 8), hi = lo + 1;
            int frac = static_cast<int>(pos & 255);
            // Stay within the source rectangle at its edges.
            if (lo < srcStart) {
                lo = hi = srcStart;
                frac = 0;
            }
            if (hi >= srcEnd) {
                frac = 0;
            }
            push(lo, 256 - frac);
            if (frac != 0) {
                push(hi, frac);
            }
        }
    }
    t.Offset.push_back(static_cast<int>(t.Index.size()));
    return t;
}

// Alpha-weighted sum of taps, so that transparent pixels lend no colour to their neighbours.
struct tAccum {
    std::uint64_t A = 0, R = 0, G = 0, B = 0, W = 0;
    void Add(tColor32 c, std::uint64_t w) {
        const std::uint64_t wa = w * (c >> 24);
        A += wa;
        R += wa * ((c >> 16) & 0xFF);
        G += wa * ((c >> 8) & 0xFF);
        B += wa * (c & 0xFF);
        W += w;
    }
    tColor32 Result() const {
        if (A == 0 || W == 0) {
            return 0;
        }
        const auto ch = [&](std::uint64_t v) { return static_cast<tColor32>((v + A / 2) / A); };
        const auto al = static_cast<tColor32>((A + W / 2) / W);
        return al << 24 | ch(R) << 16 | ch(G) << 8 | ch(B);
    }
};

} // namespace

void tBitmap32::StretchDraw(const tRect& dstRect, const tRect& srcRect, const tBitmap32& src) {
    if (Empty() || src.Empty() || dstRect.IsEmpty() || srcRect.IsEmpty()) {
        return;
    }
    const tRect clip = IntersectRects(dstRect, FClipRect);
    if (clip.IsEmpty()) {
        return;
    }
    const std::int64_t dstW = std::int64_t{dstRect.Right} - dstRect.Left,
                       dstH = std::int64_t{dstRect.Bottom} - dstRect.Top;
    const std::int64_t srcW = std::int64_t{srcRect.Right} - srcRect.Left,
                       srcH = std::int64_t{srcRect.Bottom} - srcRect.Top;
    if (dstW == srcW && dstH == srcH) {
        Draw(dstRect.Left, dstRect.Top, srcRect, src);
        return;
    }
    const tResamplerKind kind = src.Resampler;
    const tTaps tx =
        MakeTaps(dstRect.Left, dstW, clip.Left, clip.Right, srcRect.Left, srcW, src.Width(), kind);
    const tTaps ty =
        MakeTaps(dstRect.Top, dstH, clip.Top, clip.Bottom, srcRect.Top, srcH, src.Height(), kind);
    const tBitmap32 copy = &src == this ? src : tBitmap32();
    const tBitmap32& from = &src == this ? copy : src;
    const int w = clip.Width();
    std::vector<tColor32> row(static_cast<std::size_t>(w));
    std::vector<unsigned char> inside(static_cast<std::size_t>(w));
    for (int j = 0; j < clip.Height(); ++j) {
        bool any = false;
        for (int i = 0; i < w; ++i) {
            tAccum acc;
            bool in = true;
            for (int v = ty.Offset[j]; v < ty.Offset[j + 1] && in; ++v) {
                for (int u = tx.Offset[i]; u < tx.Offset[i + 1]; ++u) {
                    if (tx.Index[u] < 0 || ty.Index[v] < 0) {
                        in = false;
                        break;
                    }
                    if (kind == rkNearest) {
                        row[i] = from.Pixel(tx.Index[u], ty.Index[v]);
                    } else {
                        acc.Add(from.Pixel(tx.Index[u], ty.Index[v]),
                                static_cast<std::uint64_t>(tx.Weight[u] * ty.Weight[v]));
                    }
                }
            }
            if (in && kind != rkNearest) {
                row[i] = acc.Result();
            }
            inside[i] = in;
            any = any || in;
        }
        if (!any) {
            continue;
        }
        tColor32* d = ScanLine(clip.Top + j) + clip.Left;
        // Samples that fell outside the source are not drawn: draw the runs in between.
        int i = 0;
        while (i < w) {
            if (!inside[i]) {
                ++i;
                continue;
            }
            int e = i;
            while (e < w && inside[e]) {
                ++e;
            }
            CombineSpan(d + i, row.data() + i, e - i, src);
            i = e;
        }
    }
}

void tBitmap32::FillRectS(int left, int top, int right, int bottom, tColor32 c) {
    const tRect r = IntersectRects({left, top, right, bottom}, FClipRect);
    if (r.IsEmpty()) {
        return;
    }
    for (int y = r.Top; y < r.Bottom; ++y) {
        std::fill_n(ScanLine(y) + r.Left, r.Width(), c);
    }
}

void tBitmap32::FillRectTS(int left, int top, int right, int bottom, tColor32 c) {
    const std::uint32_t a = c >> 24;
    if (a == 0) {
        return;
    }
    if (a == 255) {
        FillRectS(left, top, right, bottom, c);
        return;
    }
    const tRect r = IntersectRects({left, top, right, bottom}, FClipRect);
    if (r.IsEmpty()) {
        return;
    }
    for (int y = r.Top; y < r.Bottom; ++y) {
        FillSpanBlend(ScanLine(y) + r.Left, r.Width(), c);
    }
}

void tBitmap32::LineTS(int x1, int y1, int x2, int y2, tColor32 c, bool skipEnd) {
    if ((c >> 24) == 0 || FClipRect.IsEmpty()) {
        return;
    }
    const std::int64_t dx = std::int64_t{x2} - x1, dy = std::int64_t{y2} - y1;
    const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    const std::int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    const std::int64_t len = major < 0 ? -major : major;
    const std::int64_t steps = skipEnd ? len : len + 1; // pixels to draw: i = 0 .. steps - 1
    if (steps <= 0) {
        return;
    }
    const std::int64_t sMajor = major < 0 ? -1 : 1;
    const std::int64_t m0 = xMajor ? x1 : y1, n0 = xMajor ? y1 : x1;
    // Restrict i to the steps whose major coordinate lies inside the clip rectangle.
    const std::int64_t lo = xMajor ? FClipRect.Left : FClipRect.Top;
    const std::int64_t hi = (xMajor ? FClipRect.Right : FClipRect.Bottom) - 1;
    std::int64_t iFrom, iTo;
    if (sMajor > 0) {
        iFrom = lo - m0;
        iTo = hi - m0;
    } else {
        iFrom = m0 - hi;
        iTo = m0 - lo;
    }
    iFrom = std::max<std::int64_t>(iFrom, 0);
    iTo = std::min<std::int64_t>(iTo, steps - 1);
    const std::int64_t nlo = xMajor ? FClipRect.Top : FClipRect.Left;
    const std::int64_t nhi = xMajor ? FClipRect.Bottom : FClipRect.Right;
    const std::uint32_t a = c >> 24;
    for (std::int64_t i = iFrom; i <= iTo; ++i) {
        std::int64_t off = 0;
        if (len != 0) {
            // round(i * minor / len), halves away from the start
            // 128 bits: i and minor may each come close to 2^32.
            const __int128 num = __int128{2} * i * (minor < 0 ? -minor : minor) + len;
            off = static_cast<std::int64_t>(num / (__int128{2} * len));
            if (minor < 0) {
                off = -off;
            }
        }
        const std::int64_t m = m0 + sMajor * i, n = n0 + off;
        if (n < nlo || n >= nhi) {
            continue;
        }
        const int px = static_cast<int>(xMajor ? m : n), py = static_cast<int>(xMajor ? n : m);
        tColor32& p = Pixel(px, py);
        p = a == 255 ? c : BlendPixel(c, p, a);
    }
}

void tBitmap32::FrameRectTS(const tRect& r, tColor32 c) {
    if (r.IsEmpty()) {
        return;
    }
    const int right = r.Right - 1, bottom = r.Bottom - 1;
    FillRectTS(r.Left, r.Top, r.Right, r.Top + 1, c);
    if (bottom > r.Top) {
        FillRectTS(r.Left, bottom, r.Right, r.Bottom, c);
        FillRectTS(r.Left, r.Top + 1, r.Left + 1, bottom, c);
        if (right > r.Left) {
            FillRectTS(right, r.Top + 1, r.Right, bottom, c);
        }
    }
}
