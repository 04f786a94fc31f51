// Blit throughput in megapixels per second, each row beside pixman doing the same work.
#include "graphics/AffineTransform.h"
#include "graphics/Bitmap32.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#if defined(TOLVEK_HAVE_PIXMAN)
#include <pixman.h>
#endif

namespace {

constexpr int ScreenW = 800, ScreenH = 600;
constexpr int SpriteCount = 256;
constexpr std::uint32_t SpriteMaster = 200;
constexpr std::uint32_t LayerMaster = 160;

// A round 64 x 64 sprite: opaque inside, a soft edge, transparent corners, as the game's sprites are.
tBitmap32 MakeSprite() {
    tBitmap32 s(64, 64);
    std::mt19937 rng(1);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const double d = std::hypot(x - 31.5, y - 31.5);
            const int a = std::clamp(static_cast<int>((30 - d) * 64), 0, 255);
            s.Pixel(x, y) = static_cast<tColor32>(a) << 24 | (rng() & 0xFFFFFF);
        }
    }
    return s;
}

// A layer of every alpha.
tBitmap32 MakeLayer(int w, int h, std::uint32_t seed) {
    tBitmap32 b(w, h);
    std::mt19937 rng(seed);
    for (int i = 0; i < w * h; ++i) {
        b.Bits()[i] = rng();
    }
    return b;
}

tBitmap32 MakeScreen() {
    tBitmap32 b = MakeLayer(ScreenW, ScreenH, 2);
    for (int i = 0; i < ScreenW * ScreenH; ++i) {
        b.Bits()[i] |= 0xFF000000;
    }
    return b;
}

std::vector<tPoint> SpritePositions() {
    std::mt19937 rng(3);
    std::vector<tPoint> p(SpriteCount);
    for (tPoint& q : p) {
        q = {static_cast<int>(rng() % (ScreenW + 64)) - 32, static_cast<int>(rng() % (ScreenH + 64)) - 32};
    }
    return p;
}

// 256 x 256, turned by 30 degrees about its centre and enlarged 2.5 times about the screen centre.
tAffineTransformation PictureTransform() {
    tAffineTransformation t;
    t.SrcRect = {0, 0, 256, 256};
    t.Translate(-128, -128);
    t.Rotate(30);
    t.Scale(2.5);
    t.Translate(ScreenW / 2.0, ScreenH / 2.0);
    return t;
}

using tClock = std::chrono::steady_clock;

// Megapixels per second over the timed loop, printed as a plain number (a rate counter would print
// "k/s" suffixes on top of the unit).
void SetRate(benchmark::State& state, double pixelsPerIteration, tClock::time_point start) {
    const double seconds = std::chrono::duration<double>(tClock::now() - start).count();
    state.counters["Mpix/s"] = seconds > 0 ? pixelsPerIteration * state.iterations() / 1e6 / seconds : 0;
}

void BM_SpriteBlit_Tolvek(benchmark::State& state) {
    tBitmap32 screen = MakeScreen();
    tBitmap32 sprite = MakeSprite();
    sprite.DrawMode = dmBlend;
    sprite.MasterAlpha = SpriteMaster;
    const std::vector<tPoint> pos = SpritePositions();
    const tClock::time_point start = tClock::now();
    for (auto _ : state) {
        for (const tPoint& p : pos) {
            screen.Draw(p.X, p.Y, sprite);
        }
        benchmark::DoNotOptimize(screen.Bits());
    }
    SetRate(state, 64.0 * 64 * SpriteCount, start);
}
BENCHMARK(BM_SpriteBlit_Tolvek);

void BM_LayerBlend_Tolvek(benchmark::State& state) {
    tBitmap32 screen = MakeScreen();
    tBitmap32 layer = MakeLayer(ScreenW, ScreenH, 4);
    layer.DrawMode = dmBlend;
    layer.MasterAlpha = LayerMaster;
    const tClock::time_point start = tClock::now();
    for (auto _ : state) {
        screen.Draw(0, 0, layer);
        benchmark::DoNotOptimize(screen.Bits());
    }
    SetRate(state, 1.0 * ScreenW * ScreenH, start);
}
BENCHMARK(BM_LayerBlend_Tolvek);

void BM_OpaqueCopy_Tolvek(benchmark::State& state) {
    tBitmap32 screen = MakeScreen();
    tBitmap32 picture = MakeScreen();
    const tClock::time_point start = tClock::now();
    for (auto _ : state) {
        screen.Draw(0, 0, picture);
        benchmark::DoNotOptimize(screen.Bits());
    }
    SetRate(state, 1.0 * ScreenW * ScreenH, start);
}
BENCHMARK(BM_OpaqueCopy_Tolvek);

void BM_AffineDraft_Tolvek(benchmark::State& state) {
    tBitmap32 screen = MakeScreen();
    tBitmap32 picture = MakeLayer(256, 256, 5);
    picture.DrawMode = dmBlend;
    const tAffineTransformation t = PictureTransform();
    const tClock::time_point start = tClock::now();
    for (auto _ : state) {
        Transform(screen, picture, t, rkDraft);
        benchmark::DoNotOptimize(screen.Bits());
    }
    SetRate(state, 1.0 * ScreenW * ScreenH, start);
}
BENCHMARK(BM_AffineDraft_Tolvek);

#if defined(TOLVEK_HAVE_PIXMAN)

// pixman works on premultiplied pixels: the same pictures, premultiplied once beforehand.
struct tPixmanImage {
    std::vector<std::uint32_t> Pixels;
    pixman_image_t* Image = nullptr;
    tPixmanImage(const tBitmap32& b) : Pixels(b.Bits(), b.Bits() + b.Width() * b.Height()) {
        for (std::uint32_t& c : Pixels) {
            const std::uint32_t a = c >> 24;
            c = a << 24 | Mul255((c >> 16) & 0xFF, a) << 16 | Mul255((c >> 8) & 0xFF, a) << 8 |
                Mul255(c & 0xFF, a);
        }
        Image =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, b.Width(), b.Height(), Pixels.data(), b.Width() * 4);
    }
    ~tPixmanImage() { pixman_image_unref(Image); }
    tPixmanImage(const tPixmanImage&) = delete;
    tPixmanImage& operator=(const tPixmanImage&) = delete;
};

pixman_image_t* SolidMask(std::uint32_t alpha) {
    const auto a = static_cast<std::uint16_t>(alpha * 257);
    const pixman_color_t c{a, a, a, a};
    return pixman_image_create_solid_fill(&c);
}

void BM_SpriteBlit_Pixman(benchmark::State& state) {
    tPixmanImage screen(MakeScreen());
    tPixmanImage sprite(MakeSprite());
    pixman_image_t* mask = SolidMask(SpriteMaster);
    const std::vector<tPoint> pos = SpritePositions();
    const tClock::time_point start = tClock::now();
    for (auto _ : state) {
        for (const tPoint& p : pos) {
            pixman_image_composite32(PIXMAN_OP_OVER, sprite.Image, mask, screen.Image, 0, 0, 0, 0, p.X, p.Y,
                                     64, 64);
        }
        benchmark::DoNotOptimize(screen.Pixels.data());
    }
    pixman_image_unref(mask);
    SetRate(state, 64.0 * 64 * SpriteCount, start);
}
BENCHMARK(BM_SpriteBlit_Pixman);

void BM_LayerBlend_Pixman(benchmark::State& state) {
    tPixmanImage screen(MakeScreen());
    tPixmanImage layer(MakeLayer(ScreenW, ScreenH, 4));
    pixman_image_t* mask = SolidMask(LayerMaster);
    const tClock::time_point start = tClock::now();
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, layer.Image, mask, screen.Image, 0, 0, 0, 0, 0, 0, ScreenW,
                                 ScreenH);
        benchmark::DoNotOptimize(screen.Pixels.data());
    }
    pixman_image_unref(mask);
    SetRate(state, 1.0 * ScreenW * ScreenH, start);
}
BENCHMARK(BM_LayerBlend_Pixman);

void BM_OpaqueCopy_Pixman(benchmark::State& state) {
    tPixmanImage screen(MakeScreen());
    tPixmanImage picture(MakeScreen());
    const tClock::time_point start = tClock::now();
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, picture.Image, nullptr, screen.Image, 0, 0, 0, 0, 0, 0,
                                 ScreenW, ScreenH);
        benchmark::DoNotOptimize(screen.Pixels.data());
    }
    SetRate(state, 1.0 * ScreenW * ScreenH, start);
}
BENCHMARK(BM_OpaqueCopy_Pixman);

void BM_AffineBilinear_Pixman(benchmark::State& state) {
    tPixmanImage screen(MakeScreen());
    tPixmanImage picture(MakeLayer(256, 256, 5));
    // pixman takes the target-to-source matrix.
    const tAffineTransformation t = PictureTransform();
    const double det = t.Matrix[0][0] * t.Matrix[1][1] - t.Matrix[0][1] * t.Matrix[1][0];
    const double i00 = t.Matrix[1][1] / det, i01 = -t.Matrix[0][1] / det;
    const double i10 = -t.Matrix[1][0] / det, i11 = t.Matrix[0][0] / det;
    const double i02 = -(i00 * t.Matrix[0][2] + i01 * t.Matrix[1][2]);
    const double i12 = -(i10 * t.Matrix[0][2] + i11 * t.Matrix[1][2]);
    pixman_transform_t m;
    pixman_transform_init_identity(&m);
    m.matrix[0][0] = pixman_double_to_fixed(i00);
    m.matrix[0][1] = pixman_double_to_fixed(i01);
    m.matrix[0][2] = pixman_double_to_fixed(i02);
    m.matrix[1][0] = pixman_double_to_fixed(i10);
    m.matrix[1][1] = pixman_double_to_fixed(i11);
    m.matrix[1][2] = pixman_double_to_fixed(i12);
    pixman_image_set_transform(picture.Image, &m);
    pixman_image_set_filter(picture.Image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    const tClock::time_point start = tClock::now();
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, picture.Image, nullptr, screen.Image, 0, 0, 0, 0, 0, 0,
                                 ScreenW, ScreenH);
        benchmark::DoNotOptimize(screen.Pixels.data());
    }
    SetRate(state, 1.0 * ScreenW * ScreenH, start);
}
BENCHMARK(BM_AffineBilinear_Pixman);

#endif

} // namespace

BENCHMARK_MAIN();
