/** @file Per-tick cost of the Verlet bodies (40 in a level-sized map) and of the 250-spark effect.
 * Times are microseconds per tick (per frame for drawing). */
#include "graphics/PallixDib32.h"
#include "physics/ParticleU.h"
#include "physics/VerletU.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kBodies = 40;

/// An 800 x 600 level: floor, side walls and three ledges, like a real attribute map.
tBitmap32 LevelMap() {
    tBitmap32 map(800, 600);
    map.Clear(0xFF000000u);
    map.FillRectS(0, 560, 800, 600, 0xFFFFFFFFu);
    map.FillRectS(0, 0, 12, 600, 0xFFFFFFFFu);
    map.FillRectS(788, 0, 800, 600, 0xFFFFFFFFu);
    map.FillRectS(100, 400, 300, 410, 0xFFFFFFFFu);
    map.FillRectS(450, 300, 700, 310, 0xFFFFFFFFu);
    map.FillRectS(250, 200, 420, 210, 0xFFFFFFFFu);
    return map;
}

/// Crates, pineapples and bombs in rows near the top, each with a small sideways spin so they tumble.
void Populate(tVerletList& list) {
    list.Clear();
    list.SetMap(LevelMap());
    for (int i = 0; i < kBodies; ++i) {
        const float x = 60 + static_cast<float>(i % 10) * 75, y = 50 + static_cast<float>(i / 10) * 60;
        std::unique_ptr<tVerletEntity> body;
        switch (i % 3) {
        case 0:
            body = std::make_unique<tVerletBox>(x, y, 40);
            break;
        case 1:
            body = std::make_unique<tVerletPineapple>(x, y);
            break;
        default:
            body = std::make_unique<tVerletBomb>(x, y);
            break;
        }
        const float kick = static_cast<float>(i % 7 - 3) * 0.3f;
        for (std::size_t p = 0; p < body->Points.size(); ++p)
            body->Points[p].OldX -= kick * (p % 2 ? 1.0f : 0.5f);
        list.Add(std::move(body));
    }
}

/// The first 600 ticks after the drop: falling, landing on ledges and one another, settling.
void BM_BodiesTumbling(benchmark::State& state) {
    tVerletList list;
    Populate(list);
    int tick = 0;
    for (auto _ : state) {
        list.StepAll();
        if (++tick == 600) {
            state.PauseTiming();
            Populate(list);
            tick = 0;
            state.ResumeTiming();
        }
    }
    state.counters["bodies"] = kBodies;
}
BENCHMARK(BM_BodiesTumbling)->Unit(benchmark::kMicrosecond);

/// The same bodies once they have come to rest in piles.
void BM_BodiesResting(benchmark::State& state) {
    tVerletList list;
    Populate(list);
    for (int i = 0; i < 3000; ++i)
        list.StepAll();
    for (auto _ : state)
        list.StepAll();
    state.counters["bodies"] = kBodies;
}
BENCHMARK(BM_BodiesResting)->Unit(benchmark::kMicrosecond);

/// A chick's splat: 250 sparks from one point bouncing about the level; a new system every 400 ticks.
void BM_SparksUpdate(benchmark::State& state) {
    const tBitmap32 map = LevelMap();
    SetParticleCollisionMap(&map);
    auto sparks = std::make_unique<tSimpleParticleSystem>(250, 400, 540, 0);
    int tick = 0;
    for (auto _ : state) {
        sparks->Update();
        if (++tick == 400) {
            state.PauseTiming();
            sparks = std::make_unique<tSimpleParticleSystem>(250, 400, 540, 0);
            tick = 0;
            state.ResumeTiming();
        }
    }
    SetParticleCollisionMap(nullptr);
    state.counters["particles"] = 250;
}
BENCHMARK(BM_SparksUpdate)->Unit(benchmark::kMicrosecond);

/// Drawing the same sparks into an 800 x 600 back buffer, once they have spread out.
void BM_SparksDraw(benchmark::State& state) {
    const tBitmap32 map = LevelMap();
    SetParticleCollisionMap(&map);
    tSimpleParticleSystem sparks(250, 400, 540, 0);
    for (int i = 0; i < 100; ++i)
        sparks.Update();
    tBitmap32 backBuffer(800, 600);
    backBuffer.Clear(0xFF000000u);
    tXCanvas canvas(&backBuffer);
    tCurrentCanvasScope scope(canvas);
    for (auto _ : state)
        sparks.Draw();
    SetParticleCollisionMap(nullptr);
    state.counters["particles"] = 250;
}
BENCHMARK(BM_SparksDraw)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
