#include "SoundFixtures.h"

#include "sound/FMODErrors.h"
#include "sound/Mixer.h"
#include "sound/SampleDecoder.h"
#include "support/Signal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <memory>

namespace {

/// A mixer on a hand-driven output: nothing is mixed unless the test asks.
class MixerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Mixer.Init(tMixerOutput::DefaultDevice, &Backend)); }
    void TearDown() override {
        for (tMixerSample* s : Samples)
            Mixer.FreeSample(s);
        Mixer.Close();
    }

    /// A sample made from 16-bit frames at rate.
    tMixerSample* Pcm(const std::vector<std::int16_t>& frames, int channels, int rate) {
        const auto wav = MakeWav(frames, channels, rate, 16);
        tMixerSample* s = Mixer.LoadSampleFromMemory(wav.data(), wav.size(), smDefaultLoad);
        EXPECT_NE(s, nullptr);
        Samples.push_back(s);
        return s;
    }
    tMixerSample* Ramp(int frames, int channels = 1, int rate = tMixer::MixRate) {
        std::vector<std::int16_t> v(static_cast<std::size_t>(frames * channels));
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = static_cast<std::int16_t>(100 + (i % 2000) * 10);
        return Pcm(v, channels, rate);
    }
    std::vector<std::int16_t> Render(int frames) {
        std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
        Mixer.RenderAudio(out.data(), frames);
        return out;
    }
    int Start(tMixerSample* s, int pan = tMixer::StereoPan) {
        const int ch = Mixer.PlaySound(tMixer::FreeChannel, s);
        EXPECT_GE(ch, 0);
        Mixer.SetPan(ch, pan);
        return ch;
    }

    tManualBackend Backend;
    tMixer Mixer;
    std::vector<tMixerSample*> Samples;
};

TEST(MixerStart, FallsBackFromTheDefaultDeviceToAnotherDriverToNoSound) {
    tManualBackend backend;
    backend.DefaultWorks = false;
    tMixer mixer;
    EXPECT_FALSE(mixer.Init(tMixerOutput::DefaultDevice, &backend));
    EXPECT_EQ(mixer.GetError(), seInit);
    ASSERT_TRUE(mixer.Init(tMixerOutput::OtherDriver, &backend));
    EXPECT_EQ(mixer.OutputName(), "manual other");
    EXPECT_FALSE(mixer.Init(tMixerOutput::NoSound, &backend));
    EXPECT_EQ(mixer.GetError(), seBusy);
    mixer.Close();

    // Without any device the silent output still runs: sounds end in real time.
    ASSERT_TRUE(mixer.Init(tMixerOutput::NoSound, nullptr));
    EXPECT_EQ(mixer.OutputName(), "no sound");
    std::vector<std::int16_t> tenth(4410, 1000);
    const auto wav = MakeWav(tenth, 1, 44100, 16);
    tMixerSample* s = mixer.LoadSampleFromMemory(wav.data(), wav.size(), smDefaultLoad);
    tSignal mixed;
    mixer.SetOnMixed([&mixed] { mixed.Raise(); });
    const int ch = mixer.PlaySound(tMixer::FreeChannel, s);
    ASSERT_GE(ch, 0);
    EXPECT_TRUE(mixer.IsPlaying(ch));
    EXPECT_TRUE(mixed.WaitUntil([&] { return !mixer.IsPlaying(ch); }, std::chrono::seconds(10)))
        << "a tenth of a second's sound still plays after 10 s of the silent output";
    mixer.SetOnMixed(nullptr);
    mixer.FreeSample(s);
    mixer.Close();
}

TEST(MixerStart, ChannelCallsBeforeInitReportUninitialized) {
    tMixer mixer;
    EXPECT_EQ(mixer.PlaySound(tMixer::FreeChannel, nullptr), -1);
    EXPECT_EQ(mixer.GetError(), seUninitialized);
    EXPECT_FALSE(mixer.SetVolume(0, 10));
    EXPECT_EQ(mixer.GetError(), seUninitialized);
}

TEST_F(MixerTest, PassThroughAtTheMixRateDeliversTheSampleExactly) {
    tMixerSample* s = Ramp(500);
    Start(s);
    const auto out = Render(500);
    for (int i = 0; i < 500; ++i) {
        ASSERT_EQ(out[2 * i], s->Pcm[i]) << i;
        ASSERT_EQ(out[2 * i + 1], s->Pcm[i]) << i;
    }
}

TEST_F(MixerTest, VolumePanAndMasterVolumeScaleEachSide) {
    std::vector<std::int16_t> flat(200, 10000);
    tMixerSample* s = Pcm(flat, 1, 44100);
    struct tCase {
        int Volume, Pan, Master;
        int Left, Right;
    };
    const tCase cases[] = {
        {255, tMixer::StereoPan, 255, 10000, 10000},
        {128, tMixer::StereoPan, 255, 5020, 5020}, // 10000 x 128 / 255
        {255, 0, 255, 10000, 0},
        {255, 255, 255, 0, 10000},
        {255, 128, 255, 10000, 10000},            // the centre keeps its full level on both sides
        {255, 64, 255, 10000, 5000},              // halfway left: only the right side turns down
        {255, 223, 255, 2520, 10000},             // 10000 x 32 / 127
        {255, tMixer::StereoPan, 51, 2000, 2000}, // master 20 %
        {0, tMixer::StereoPan, 255, 0, 0},
    };
    for (const tCase& c : cases) {
        Mixer.SetSFXMasterVolume(c.Master);
        const int ch = Mixer.PlaySound(0, s);
        ASSERT_EQ(ch, 0);
        Mixer.SetVolume(ch, c.Volume);
        Mixer.SetPan(ch, c.Pan);
        const auto out = Render(10);
        EXPECT_EQ(out[10], c.Left) << c.Volume << " " << c.Pan << " " << c.Master;
        EXPECT_EQ(out[11], c.Right) << c.Volume << " " << c.Pan << " " << c.Master;
        EXPECT_TRUE(Mixer.IsPlaying(ch)) << "a silent channel still plays";
    }
}

TEST_F(MixerTest, StereoSamplesKeepTheirSidesAndTheSumClipsOnce) {
    std::vector<std::int16_t> lr;
    for (int i = 0; i < 100; ++i) {
        lr.push_back(30000);
        lr.push_back(-30000);
    }
    tMixerSample* s = Pcm(lr, 2, 44100);
    Start(s);
    Start(s);
    Start(s);
    const auto out = Render(50);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], -32768);
    // Two loud channels and one opposite channel: the accumulator is wide, so only the final sum is clipped.
    Mixer.StopSound(2);
    const int ch = Start(Pcm(std::vector<std::int16_t>(200, -30000), 1, 44100));
    (void)ch;
    const auto mixed = Render(1);
    EXPECT_EQ(mixed[0], 30000);  // 30000 + 30000 - 30000
    EXPECT_EQ(mixed[1], -32768); // -30000 - 30000 - 30000, clipped
}

TEST_F(MixerTest, SamplesEndOrLoopAndPausedChannelsHoldTheirPlace) {
    tMixerSample* s = Ramp(100);
    const int once = Start(s);
    const auto out = Render(150);
    EXPECT_FALSE(Mixer.IsPlaying(once));
    EXPECT_EQ(out[2 * 99], s->Pcm[99]);
    EXPECT_EQ(out[2 * 100], 0);

    const int looped = Start(s);
    ASSERT_TRUE(Mixer.SetLoopMode(looped, smLoopNormal));
    const auto loop = Render(350);
    EXPECT_TRUE(Mixer.IsPlaying(looped));
    for (int i = 0; i < 250; ++i)
        ASSERT_EQ(loop[2 * i], loop[2 * (i + 100)]) << i;
    EXPECT_EQ(Mixer.GetPosition(looped), 50u);

    Mixer.SetPaused(looped, true);
    const auto paused = Render(100);
    EXPECT_EQ(paused[0], 0);
    EXPECT_EQ(Mixer.GetPosition(looped), 50u);
    EXPECT_TRUE(Mixer.IsPlaying(looped)) << "a paused channel counts as playing";
    Mixer.SetPaused(looped, false);
    const auto resumed = Render(1);
    EXPECT_EQ(resumed[0], s->Pcm[50]);

    EXPECT_FALSE(Mixer.SetLoopMode(looped, smLoopBidi));
    EXPECT_EQ(Mixer.GetError(), seInvalidParam);
}

TEST_F(MixerTest, FreeChannelsSkipReservedOnesAndStealTheOldestWhenFull) {
    tMixerSample* s = Ramp(100000);
    Mixer.SetReserved(5, true);
    std::vector<int> got;
    for (int i = 0; i < tMixer::ChannelCount - 1; ++i)
        got.push_back(Mixer.PlaySound(tMixer::FreeChannel, s));
    for (int i = 0; i < tMixer::ChannelCount - 1; ++i)
        EXPECT_EQ(got[static_cast<std::size_t>(i)], i < 5 ? i : i + 1);
    EXPECT_EQ(Mixer.ChannelsPlaying(), 63);
    // Full: the oldest unreserved channel is taken over.
    EXPECT_EQ(Mixer.PlaySound(tMixer::FreeChannel, s), 0);
    EXPECT_EQ(Mixer.PlaySound(tMixer::FreeChannel, s), 1);
    // A reserved channel is still played when asked for by number, and keeps its reservation.
    EXPECT_EQ(Mixer.PlaySound(5, s), 5);
    EXPECT_TRUE(Mixer.GetReserved(5));

    for (int i = 0; i < tMixer::ChannelCount; ++i)
        Mixer.SetReserved(i, true);
    EXPECT_EQ(Mixer.PlaySound(tMixer::FreeChannel, s), -1);
    EXPECT_EQ(Mixer.GetError(), seChannelAlloc);

    EXPECT_EQ(Mixer.PlaySound(64, s), -1);
    EXPECT_EQ(Mixer.GetError(), seInvalidParam);
    EXPECT_FALSE(Mixer.SetFrequency(0, -5));
    EXPECT_FALSE(Mixer.SetPan(0, 256));
}

TEST_F(MixerTest, FreeingASampleStopsItsChannels) {
    tMixerSample* s = Mixer.AllocSample(1000, sm16Bits | smMono | smSigned, 44100, 255, 128, 128);
    ASSERT_NE(s, nullptr);
    std::vector<std::int16_t> data(1000, 1234);
    ASSERT_TRUE(Mixer.UploadSample(s, data.data(), sm16Bits | smMono | smSigned));
    const int ch = Start(s);
    EXPECT_EQ(Render(1)[0], 1234);
    Mixer.FreeSample(s);
    EXPECT_FALSE(Mixer.IsPlaying(ch));
    EXPECT_EQ(Render(1)[0], 0);

    EXPECT_EQ(Mixer.AllocSample(10, sm8Bits | sm16Bits, 44100, 255, 128, 128), nullptr);
    EXPECT_EQ(Mixer.GetError(), seInvalidParam);
}

/// Amplitude of frequency hertz in a block of one channel of the output (a single DFT bin).
double Level(const std::vector<std::int16_t>& out, int from, int frames, double hertz) {
    std::complex<double> sum = 0;
    for (int i = 0; i < frames; ++i)
        sum += static_cast<double>(out[2 * static_cast<std::size_t>(from + i)]) *
               std::polar(1.0, -2.0 * M_PI * hertz * i / tMixer::MixRate);
    return 2.0 * std::abs(sum) / frames;
}

TEST_F(MixerTest, ResamplingKeepsThePitch) {
    // A 441 Hz tone recorded at 22050 Hz and played at its own rate stays 441 Hz on the 44.1 kHz output;
    // played at 33075 Hz it rises by half to 661.5 Hz. Linear interpolation stays close to the ideal tone.
    const auto tone = ToPcm16(Sine(22050, 441.0, 22050, 1, 0.5));
    tMixerSample* s = Pcm(tone, 1, 22050);
    struct tCase {
        int Frequency;
        double Heard;
    };
    for (const tCase c : {tCase{22050, 441.0}, tCase{33075, 661.5}, tCase{11025, 220.5}}) {
        const int ch = Mixer.PlaySound(0, s);
        Mixer.SetPan(ch, tMixer::StereoPan);
        Mixer.SetFrequency(ch, c.Frequency);
        const auto out = Render(8820);
        const double amplitude = 0.5 * 32767;
        EXPECT_NEAR(Level(out, 0, 8820, c.Heard), amplitude, amplitude * 0.01) << c.Frequency;
        EXPECT_LT(Level(out, 0, 8820, c.Heard * 1.5), amplitude * 0.02) << c.Frequency;
        double worst = 0;
        for (int i = 0; i < 8820; ++i)
            worst = std::max(worst, std::abs(out[2 * static_cast<std::size_t>(i)] -
                                             amplitude * std::sin(2 * M_PI * c.Heard * i / 44100.0)));
        EXPECT_LT(worst, amplitude * 0.01) << c.Frequency;
    }
}

TEST_F(MixerTest, LongOggPiecesStreamToTheirExactEndOrLoop) {
    const int frames = static_cast<int>(MaxDecodedOggFrames) + 44100;
    const auto ogg = MakeOgg(Sine(frames, 300.0, 44100, 2, 0.4), 2, 44100);
    tMixerSample* s = Mixer.LoadSampleFromMemory(ogg.data(), ogg.size(), smDefaultLoad);
    ASSERT_NE(s, nullptr);
    Samples.push_back(s);
    ASSERT_TRUE(s->Streamed);
    EXPECT_TRUE(s->Pcm.empty());
    EXPECT_EQ(s->Length, static_cast<std::uint32_t>(frames));

    const int once = Start(s);
    const int looped = Start(s, 0);
    Mixer.SetLoopMode(looped, smLoopNormal);
    int played = 0;
    double level = 0;
    while (Mixer.IsPlaying(once) && played < frames + 10000) {
        Mixer.PumpStreams();
        const auto out = Render(1000);
        if (played == 44000)
            level = Level(out, 0, 1000, 300.0);
        int sounding = 0;
        for (int i = 0; i < 1000; ++i)
            if (out[2 * static_cast<std::size_t>(i) + 1] != 0)
                sounding = i + 1;
        played += Mixer.IsPlaying(once) ? 1000 : sounding;
    }
    EXPECT_FALSE(Mixer.IsPlaying(once));
    EXPECT_NEAR(played, frames, 2) << "the piece ends where its last frame is";
    EXPECT_NEAR(level / 2, 0.4 * 32767, 0.4 * 32767 * 0.05) << "both pieces sound in the middle";
    EXPECT_TRUE(Mixer.IsPlaying(looped));
    Mixer.PumpStreams();
    const auto after = Render(1000);
    EXPECT_GT(std::abs(after[0]) + std::abs(after[500]), 0) << "the looping piece has started over";
}

} // namespace
