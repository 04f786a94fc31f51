/** @file Mixing cost: 63 in-memory channels at mixed rates (some resampled, some stereo, some looping)
 * and one streamed Ogg Vorbis piece, 10 seconds of 44.1 kHz output per iteration. The counter
 * "core_share_%" is the CPU time spent (mixing and decoding ahead) over the 10 s of sound produced. */
#include "SoundFixtures.h"

#include "sound/Mixer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace {

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_Mix64Channels10Seconds(benchmark::State& state) {
    tManualBackend backend;
    tMixer mixer;
    mixer.Init(tMixerOutput::DefaultDevice, &backend);
    std::vector<tMixerSample*> samples;
    const int rates[] = {11025, 22050, 44100, 48000};
    for (int i = 0; i < 8; ++i) {
        const int rate = rates[i % 4];
        const int channels = i % 3 == 0 ? 2 : 1;
        const auto wav =
            MakeWav(ToPcm16(Sine(rate * 2, 200.0 + 50 * i, rate, channels, 0.05)), channels, rate, 16);
        samples.push_back(mixer.LoadSampleFromMemory(wav.data(), wav.size(), smDefaultLoad));
    }
    const auto ogg = MakeOgg(Sine(8 * 44100, 330.0, 44100, 2, 0.2), 2, 44100);
    tMixerSample* music = mixer.LoadSampleFromMemory(ogg.data(), ogg.size(), smDefaultLoad);

    auto startAll = [&] {
        const int channel = mixer.PlaySound(tMixer::FreeChannel, music);
        mixer.SetLoopMode(channel, smLoopNormal);
        mixer.SetReserved(channel, true);
        for (int i = 0; i < tMixer::ChannelCount - 1; ++i) {
            const int ch = mixer.PlaySound(tMixer::FreeChannel, samples[static_cast<std::size_t>(i % 8)]);
            mixer.SetLoopMode(ch, smLoopNormal);
            mixer.SetVolume(ch, 40 + 3 * i);
            mixer.SetPan(ch, i % 5 == 0 ? tMixer::StereoPan : (i * 37) % 256);
            if (i % 4 == 1) // a pitch variation as effects get: resampled even at the mix rate
                mixer.SetFrequency(ch, mixer.GetFrequency(ch) + i % 64);
        }
    };
    startAll();
    std::vector<std::int16_t> out(static_cast<std::size_t>(1024) * 2);
    const int total = 10 * tMixer::MixRate;
    double cpu = 0;
    for (auto _ : state) {
        const double before = ThreadSeconds();
        for (int done = 0; done < total; done += 1024) {
            mixer.PumpStreams(); // the stream thread's work, counted here as well
            mixer.RenderAudio(out.data(), std::min(1024, total - done));
        }
        cpu += ThreadSeconds() - before;
        benchmark::DoNotOptimize(out.data());
    }
    if (mixer.ChannelsPlaying() != tMixer::ChannelCount)
        state.SkipWithError("a channel stopped");
    state.counters["core_share_%"] = 100.0 * cpu / (10.0 * static_cast<double>(state.iterations()));
    for (tMixerSample* s : samples)
        mixer.FreeSample(s);
    mixer.FreeSample(music);
    mixer.Close();
}
BENCHMARK(BM_Mix64Channels10Seconds)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
