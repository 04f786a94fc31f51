#include "SoundFixtures.h"

#include "sound/FMODErrors.h"
#include "sound/SampleDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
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
        {"rate zero",
         [&] {
             auto w = with(24, 0);
             w[25] = 0;
             return w;
         }(),
         seFileBad},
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

/// A WAV file of any encoding: the format tag (with an extensible header when extensible), the
/// header's numbers and the data bytes as given.
std::vector<std::uint8_t> RawWav(unsigned tag, int channels, int rate, int bits,
                                 const std::vector<std::uint8_t>& pcm, bool extensible = false) {
    std::vector<std::uint8_t> out;
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto tag4 = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(t[i]));
    };
    const int block = channels * bits / 8;
    tag4("RIFF");
    put(static_cast<std::uint32_t>((extensible ? 60 : 36) + pcm.size()), 4);
    tag4("WAVE");
    tag4("fmt ");
    put(extensible ? 40 : 16, 4);
    put(extensible ? 0xFFFE : tag, 2);
    put(static_cast<std::uint32_t>(channels), 2);
    put(static_cast<std::uint32_t>(rate), 4);
    put(static_cast<std::uint32_t>(rate * block), 4);
    put(static_cast<std::uint32_t>(block), 2);
    put(static_cast<std::uint32_t>(bits), 2);
    if (extensible) {
        put(22, 2);
        put(static_cast<std::uint32_t>(bits), 2);
        put(channels == 2 ? 3 : 4, 4); // speaker mask
        // The sub-format GUID: the tag followed by the fixed tail of every WAVE_FORMAT GUID.
        const std::uint8_t tail[] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                     0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        put(tag, 2);
        out.insert(out.end(), std::begin(tail), std::end(tail));
    }
    tag4("data");
    put(static_cast<std::uint32_t>(pcm.size()), 4);
    out.insert(out.end(), pcm.begin(), pcm.end());
    return out;
}

TEST(WavDecoder, ReadsWideIntegerFloatAndExtensibleFiles) {
    const std::vector<std::int16_t> want = {0, 256, -256, 32512, -32768, 1024};
    std::vector<std::uint8_t> pcm24, pcm32, float32;
    for (std::int16_t v : want) {
        const std::int32_t wide = std::int32_t{v} * 65536 + 0x1234; // below 16 bits: dropped
        for (int b = 1; b < 4; ++b)
            pcm24.push_back(static_cast<std::uint8_t>(wide >> (8 * b)));
        for (int b = 0; b < 4; ++b)
            pcm32.push_back(static_cast<std::uint8_t>(wide >> (8 * b)));
        const float f = static_cast<float>(v) / 32768.0f;
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        for (int b = 0; b < 4; ++b)
            float32.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
    }
    struct tCase {
        const char* What;
        std::vector<std::uint8_t> File;
        int Channels;
    };
    const tCase cases[] = {
        {"24-bit mono", RawWav(1, 1, 44100, 24, pcm24), 1},
        {"32-bit stereo", RawWav(1, 2, 44100, 32, pcm32), 2},
        {"32-bit float", RawWav(3, 1, 44100, 32, float32), 1},
        {"extensible 24-bit", RawWav(1, 2, 44100, 24, pcm24, true), 2},
        {"extensible float", RawWav(3, 1, 44100, 32, float32, true), 1},
    };
    for (const tCase& c : cases) {
        tMixerSample s;
        ASSERT_EQ(DecodeSoundFile(c.File.data(), c.File.size(), s), seNone) << c.What;
        EXPECT_EQ(s.Channels, c.Channels) << c.What;
        EXPECT_EQ(s.Frequency, 44100) << c.What;
        EXPECT_EQ(s.Pcm, want) << c.What;
        EXPECT_NE(s.Mode & sm16Bits, 0u) << c.What;
    }
}

TEST(WavDecoder, AFormatThatStillCannotPlayNamesItself) {
    struct tCase {
        const char* What;
        std::vector<std::uint8_t> File;
        const char* Named;
    };
    const tCase cases[] = {
        {"unknown encoding", RawWav(0x1234, 1, 8000, 16, std::vector<std::uint8_t>(64, 0)),
         "encoding 0x1234"},
        {"FLAC", {'f', 'L', 'a', 'C', 0, 0, 0, 34, 1, 2, 3, 4}, "FLAC"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, "neither WAV nor Ogg Vorbis"},
    };
    for (const tCase& c : cases) {
        tMixerSample s;
        std::string why;
        EXPECT_EQ(DecodeSoundFile(c.File.data(), c.File.size(), s, &why), seFileFormat) << c.What;
        EXPECT_NE(why.find(c.Named), std::string::npos) << c.What << ": " << why;
    }
}

/// Each encoding sox writes, made from one 16-bit file at test time, decodes to nearly the same
/// signal. Skipped where sox is not installed.
TEST(WavDecoder, ReadsEveryEncodingSoxWrites) {
    if (std::system("sox --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "sox is not installed";
    const tTempFolder folder;
    const auto signal = ToPcm16(Sine(8000, 440.0, 22050, 1, 0.5));
    const std::string source = folder.Write("source.wav", MakeWav(signal, 1, 22050, 16));
    struct tCase {
        const char* What;
        const char* Options;
        double MinSnr; // dB against the source
    };
    const tCase cases[] = {
        {"8-bit PCM", "-e unsigned-integer -b 8", 35},
        {"16-bit PCM", "-e signed-integer -b 16", 90},
        {"24-bit PCM", "-e signed-integer -b 24", 90},
        {"32-bit PCM", "-e signed-integer -b 32", 90},
        {"32-bit float", "-e floating-point -b 32", 90},
        {"a-law", "-e a-law", 30},
        {"u-law", "-e u-law", 30},
        {"IMA ADPCM", "-e ima-adpcm", 20},
        {"MS ADPCM", "-e ms-adpcm", 20},
        {"16-bit stereo", "-e signed-integer -b 16 -c 2", 90},
        {"extensible 16-bit, three channels", "-e signed-integer -b 16 -c 3", 90},
    };
    int index = 0;
    for (const tCase& c : cases) {
        const std::string out = folder.Path("out" + std::to_string(index++) + ".wav");
        // sox writes an extensible header for more than 16 bits or more than two channels.
        const std::string command =
            "sox -q -V1 '" + source + "' -t wav " + std::string(c.Options) + " '" + out + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(out, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        tMixerSample s;
        std::string why;
        ASSERT_EQ(DecodeSoundFile(bytes.data(), bytes.size(), s, &why), seNone) << c.What << ": " << why;
        EXPECT_EQ(s.Frequency, 22050) << c.What;
        ASSERT_GE(s.Length, signal.size() - 8) << c.What; // ADPCM pads to whole blocks
        double noise = 0, power = 0;
        for (std::size_t i = 0; i < signal.size(); ++i) {
            const double got = s.Pcm[i * static_cast<std::size_t>(s.Channels)];
            noise += (got - signal[i]) * (got - signal[i]);
            power += double(signal[i]) * signal[i];
        }
        EXPECT_GT(10 * std::log10(power / std::max(noise, 1e-9)), c.MinSnr) << c.What;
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
