#include "SoundFixtures.h"

#include "sound/FMODErrors.h"
#include "sound/SampleDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

TEST(WavDecoder, ReadsEightAndSixteenBitMonoAndStereoAtAnyRate) {
    const std::vector<std::int16_t> values = {0, 256, -256, 32512, -32768, 1024};
    struct tCase {
        int Channels, Rate, Bits;
    };
    for (const tCase c : {tCase{1, 11025, 8}, tCase{2, 22050, 8}, tCase{1, 44100, 16}, tCase{2, 48000, 16}}) {
        const auto wav = MakeWav(values, c.Channels, c.Rate, c.Bits);
        tMixerSample s;
        ASSERT_EQ(DecodeSoundFile(wav.data(), wav.size(), s), seNone);
        EXPECT_FALSE(s.Streamed);
        EXPECT_EQ(s.Channels, c.Channels);
        EXPECT_EQ(s.Frequency, c.Rate);
        EXPECT_EQ(s.Length, values.size() / static_cast<std::size_t>(c.Channels));
        EXPECT_EQ(s.Pcm, values) << c.Bits << " bits"; // these values survive 8 bits exactly
        EXPECT_NE(s.Mode & (c.Bits == 8 ? sm8Bits : sm16Bits), 0u);
    }
}

TEST(WavDecoder, SkipsUnknownChunksAndIgnoresAPartialLastFrame) {
    auto wav = MakeWav({1, 2, 3, 4}, 2, 44100, 16);
    // A "LIST" chunk of odd size (padded) between "fmt " and "data".
    const std::uint8_t list[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    wav.insert(wav.begin() + 36, std::begin(list), std::end(list));
    wav[wav.size() - 8 - 4] += 1; // data size 9: two frames and a stray byte
    wav.push_back(0x7F);
    tMixerSample s;
    ASSERT_EQ(DecodeWav(wav.data(), wav.size(), s), seNone);
    EXPECT_EQ(s.Length, 2u);
    EXPECT_EQ(s.Pcm, (std::vector<std::int16_t>{1, 2, 3, 4}));
}

TEST(WavDecoder, DamagedOrUnsupportedFilesReportTheirError) {
    const auto good = MakeWav(std::vector<std::int16_t>(100, 7), 1, 44100, 16);
    auto with = [&](std::size_t at, std::uint8_t value) {
        auto w = good;
        w[at] = value;
        return w;
    };
    struct tCase {
        const char* What;
        std::vector<std::uint8_t> Bytes;
        int Code;
    };
    const tCase cases[] = {
        {"empty", {}, seFileFormat},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, seFileFormat},
        {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 12), seFileBad},
        {"cut inside the data", std::vector<std::uint8_t>(good.begin(), good.end() - 10), seFileBad},
        {"cut inside fmt", std::vector<std::uint8_t>(good.begin(), good.begin() + 30), seFileBad},
        {"24-bit", with(34, 24), seFileFormat},
        {"float samples", with(20, 3), seFileFormat},
        {"three channels", with(22, 3), seFileFormat},
        {"rate zero",
         [&] {
             auto w = with(24, 0);
             w[25] = 0;
             return w;
         }(),
         seFileBad},
        {"block size lies", with(32, 7), seFileBad},
        {"huge data size",
         [&] {
             auto w = with(43, 0x7F);
             return w;
         }(),
         seFileBad},
    };
    for (const tCase& c : cases) {
        tMixerSample s;
        EXPECT_EQ(DecodeSoundFile(c.Bytes.data(), c.Bytes.size(), s), c.Code) << c.What;
    }
}

TEST(OggDecoder, RoundTripKeepsLengthRateAndSignal) {
    const int frames = 22050;
    const auto signal = Sine(frames, 440.0, 44100, 2, 0.5);
    const auto ogg = MakeOgg(signal, 2, 44100);
    tMixerSample s;
    ASSERT_EQ(DecodeSoundFile(ogg.data(), ogg.size(), s), seNone);
    EXPECT_FALSE(s.Streamed);
    EXPECT_EQ(s.Channels, 2);
    EXPECT_EQ(s.Frequency, 44100);
    ASSERT_EQ(s.Length, static_cast<std::uint32_t>(frames));
    double noise = 0, power = 0;
    for (std::size_t i = 0; i < signal.size(); ++i) {
        const double want = signal[i] * 32767.0;
        noise += (s.Pcm[i] - want) * (s.Pcm[i] - want);
        power += want * want;
    }
    EXPECT_GT(10 * std::log10(power / noise), 25.0) << "signal-to-noise in dB";

    const auto mono = MakeOgg(Sine(4410, 1000.0, 22050, 1), 1, 22050);
    tMixerSample m;
    ASSERT_EQ(DecodeOgg(mono.data(), mono.size(), m), seNone);
    EXPECT_EQ(m.Channels, 1);
    EXPECT_EQ(m.Frequency, 22050);
    EXPECT_EQ(m.Length, 4410u);
}

TEST(OggDecoder, CutOrDamagedFilesAreRejected) {
    const auto ogg = MakeOgg(Sine(44100, 440.0, 44100, 1), 1, 44100);
    auto flipped = ogg;
    flipped[ogg.size() / 2] ^= 0x55;
    auto badHeader = ogg;
    badHeader[40] ^= 0xFF;
    struct tCase {
        const char* What;
        std::vector<std::uint8_t> Bytes;
    };
    const tCase cases[] = {
        {"cut in half",
         std::vector<std::uint8_t>(ogg.begin(), ogg.begin() + static_cast<long>(ogg.size() / 2))},
        {"last byte missing", std::vector<std::uint8_t>(ogg.begin(), ogg.end() - 1)},
        {"a byte changed", flipped},
        {"header damaged", badHeader},
        {"capture pattern only", {'O', 'g', 'g', 'S'}},
    };
    for (const tCase& c : cases) {
        tMixerSample s;
        EXPECT_EQ(DecodeSoundFile(c.Bytes.data(), c.Bytes.size(), s), seFileBad) << c.What;
    }
}

} // namespace

namespace {

TEST(SoundDecoders, DamagedFilesNeverCrashOrYieldBadSamples) {
    // Random byte changes, cuts and lies in real files: each decodes cleanly or reports an error.
    const std::vector<std::vector<std::uint8_t>> originals = {
        MakeWav(ToPcm16(Sine(2000, 300.0, 22050, 2)), 2, 22050, 16),
        MakeWav(ToPcm16(Sine(2000, 300.0, 8000, 1)), 1, 8000, 8),
        MakeOgg(Sine(8000, 440.0, 44100, 1), 1, 44100),
    };
    std::mt19937 random(20261224);
    int accepted = 0;
    for (const auto& original : originals) {
        for (int round = 0; round < 300; ++round) {
            auto bytes = original;
            const int edits = 1 + static_cast<int>(random() % 4);
            for (int e = 0; e < edits; ++e)
                bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
            if (round % 3 == 0)
                bytes.resize(random() % bytes.size());
            tMixerSample s;
            const int code = DecodeSoundFile(bytes.data(), bytes.size(), s);
            if (code != seNone) {
                EXPECT_TRUE(code == seFileBad || code == seFileFormat) << code;
                continue;
            }
            ++accepted;
            EXPECT_TRUE(s.Channels == 1 || s.Channels == 2);
            EXPECT_GT(s.Frequency, 0);
            if (!s.Streamed) {
                EXPECT_EQ(s.Pcm.size(),
                          static_cast<std::size_t>(s.Length) * static_cast<std::size_t>(s.Channels));
            }
        }
    }
    EXPECT_GT(accepted, 0) << "some edits only touch sample data";
}

} // namespace
