// The whole of the load-time resource building on synthetic sources of the package's sizes: it runs
// while the player watches the loading bar, so it should stay well under 150 ms on one core.
#include "levelsets/RuntimeCreatedResourcesU.h"

#include "graphics/PallixImages32.h"
#include "graphics/PallixSprites32.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

/// 16 key frames of w x w: a round body on a transparent background, a different shade per frame.
void MakeKeyFrames(const std::string& name, int w) {
    auto* r = new tBitmap32RuntimeResource();
    r->SetName(name);
    r->Bitmap->SetSize(16 * w, w);
    r->Bitmap->Clear(0);
    const int radius = w / 2 - 3;
    for (int f = 0; f < 16; ++f) {
        for (int y = 0; y < w; ++y) {
            for (int x = 0; x < w; ++x) {
                int dx = x - w / 2, dy = y - w / 2;
                if (dx * dx + dy * dy <= radius * radius) {
                    r->Bitmap->Pixel(f * w + x, y) = 0xFF000000u | static_cast<tColor32>(f * 15) << 16 |
                                                     static_cast<tColor32>(x * 4) << 8 |
                                                     static_cast<tColor32>(y * 4);
                }
            }
        }
    }
}

/// "FireBall": 8 frames of 40 x 40 in one strip.
void MakeFireBall() {
    auto* image = new tBitmap32RuntimeResource();
    image->SetName("FireBall_Image");
    image->Bitmap->SetSize(8 * 40, 40);
    image->Bitmap->Clear(0x80FF8020);
    auto* anim = new tSpriteAnimationResource();
    anim->SetName("FireBall");
    for (int k = 0; k < 8; ++k) {
        auto* frame = new tSimpleSpriteResource();
        frame->SetName("FireBall_Frame_" + std::to_string(k));
        frame->ImageName = "FireBall_Image";
        frame->Left = k * 40;
        frame->Width = frame->Height = 40;
        frame->HandleX = frame->HandleY = 20;
        anim->FrameNames.Add("FireBall_Frame_" + std::to_string(k));
    }
}

void MakeSources() {
    MakeKeyFrames("Crate_Image", 56);
    MakeKeyFrames("PineApple_Image", 48);
    MakeKeyFrames("Bomb_Image", 48);
    MakeKeyFrames("Tomato_Image", 48);
    MakeFireBall();
}

void BM_MakeRuntimeResources(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        FreeAllResources();
        MakeSources();
        state.ResumeTiming();
        MakeRuntimeResources(nullptr);
        // The look-ups the level entities make first, so that the sorting is part of the bill.
        benchmark::DoNotOptimize(FindAnimation("NewCrate"));
    }
    FreeAllResources();
}

void BM_RotateCell(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    tBitmap32 sheet(w, w);
    sheet.Clear(0xFF336699);
    int k = 0;
    for (auto _ : state) {
        RotateCell(sheet, tRect{0, 0, w, w}, (k++ % 256) * 1.40625);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_MakeRuntimeResources)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotateCell)->Arg(48)->Arg(56);
BENCHMARK_MAIN();
