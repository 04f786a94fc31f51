// The sounds of the built Media.Plix: every sample the game looks up is declared, found beside its
// definition file and decodes with the game's decoder; every piece of music decodes at 44.1 kHz stereo
// with the length its score gives, the loops join without a click when the game's stream wraps them,
// and the pieces that end fade to silence.
#include "MusicScore.h"
#include "graphics/PallixImages32.h"
#include "package/PackageFiles.h"
#include "resources/PallixResources.h"
#include "sound/FMODErrors.h"
#include "sound/OggStream.h"
#include "sound/PallixSound.h"
#include "sound/SampleDecoder.h"
#include "support/LevelSamples.h"
#include "support/TestPackage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string SourceText(const std::string& relative) {
    std::ifstream in(Env("TOLVEK_SOURCE_DIR") + "/" + relative, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class PackageSounds : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Package = MountTestPackageDefinitions([] { RegisterSoundResourceClasses(); });
    }
    static void TearDownTestSuite() { TakeDownTestPackage(); }
    void SetUp() override {
        if (Package.empty())
            GTEST_SKIP() << "no package at TOLVEK_TEST_PACKAGE";
    }
    static std::string Package;
};
std::string PackageSounds::Package;

std::vector<const char*> SampleNames() {
    std::vector<const char*> names(std::begin(LevelSampleNames), std::end(LevelSampleNames));
    names.insert(names.end(), {"BonusPopSound", "RadioButtonClick"});
    return names;
}

TEST_F(PackageSounds, EverySampleIsDeclaredAndDecodesAsShortMonoPcm) {
    for (const char* name : SampleNames()) {
        SCOPED_TRACE(name);
        auto* resource = dynamic_cast<tSampleResource*>(FindResource(name));
        ASSERT_NE(resource, nullptr) << "not declared as a sample";
        const std::string path = ResolveMediaPath(*resource, resource->FileName);
        ASSERT_TRUE(PackageFileExists(path)) << path;
        const std::vector<std::uint8_t> bytes = ReadPackageFile(path);
        tMixerSample sample;
        ASSERT_EQ(DecodeSoundFile(bytes.data(), bytes.size(), sample), seNone);
        EXPECT_EQ(sample.Channels, 1);
        EXPECT_TRUE(sample.Frequency == 22050 || sample.Frequency == 44100) << sample.Frequency;
        EXPECT_GT(sample.Length, std::uint32_t(sample.Frequency / 100)); // at least 10 ms
        EXPECT_LT(sample.Length, std::uint32_t(sample.Frequency * 2));   // effects stay short
        int peak = 0;
        for (std::int16_t s : sample.Pcm)
            peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 8000) << "too quiet to hear";
        EXPECT_LT(peak, 32767) << "clipped";
    }
}

TEST_F(PackageSounds, EverySampleAndPieceLoadsAndPlaysThroughTheSoundUnit) {
    SetAudioBackend(nullptr); // the silent output
    StartSound();
    for (const char* name : SampleNames()) {
        SCOPED_TRACE(name);
        tSample* sample = FindSample(name);
        ASSERT_NE(sample, nullptr);
        EXPECT_GE(sample->Play(), 0);
    }
    for (const char* path : {"Media/Music/Tolveks_spirit.ogg", "Media/Music/tolvek_level_sucess.ogg"}) {
        SCOPED_TRACE(path);
        tSample piece;
        piece.Load(path);
        EXPECT_GE(piece.PlayVolume(0), 0);
    }
    StopSound();
}

struct Piece {
    const char* Path;
    const char* Score;
    bool Loops;
    double MinSeconds, MaxSeconds;
};

const Piece Pieces[] = {
    {"Media/Music/Tolveks_spirit.ogg", "title.txt", true, 60, 90},
    {"Media/Music/Tolvek_Ingame_1.ogg", "ingame1.txt", true, 60, 90},
    {"Media/Music/Tolvek_Ingame_2.ogg", "ingame2.txt", true, 60, 90},
    {"Media/Music/Tolvek_Ingame_3.ogg", "ingame3.txt", true, 60, 90},
    {"Media/Music/Tolvek_Ingame_bonus.ogg", "bonus.txt", true, 40, 90},
    {"Media/Music/Tolvek_Ingame_boss.ogg", "boss.txt", true, 40, 90},
    {"Media/Music/tolvek_level_sucess.ogg", "success.txt", false, 2, 10},
    {"Media/Music/Tolvek_game_over.ogg", "gameover.txt", false, 2, 10},
    {"Media/Music/Tolvek_player_die.ogg", "die.txt", false, 1.5, 10},
};

/// Frames as the game's stream hands them out, looping when asked, until count frames or the end.
std::vector<std::int16_t> Stream(const std::vector<std::uint8_t>& bytes, bool loop, std::size_t count) {
    std::unique_ptr<tOggStream> stream = tOggStream::Open(bytes, loop);
    std::vector<std::int16_t> frames;
    if (!stream)
        return frames;
    const int channels = stream->Channels();
    while (frames.size() < count * std::size_t(channels)) {
        stream->Fill();
        const std::uint32_t ready = stream->Available();
        if (ready == 0)
            break;
        const std::uint32_t read = stream->ReadIndex();
        for (std::uint32_t i = 0; i < ready; ++i)
            for (int c = 0; c < channels; ++c)
                frames.push_back(
                    stream->Ring()[((read + i) & tOggStream::Mask()) * std::uint32_t(channels) + c]);
        stream->Consume(ready);
    }
    frames.resize(std::min(frames.size(), count * std::size_t(channels)));
    return frames;
}

/// The step between neighbouring frames of one channel that 99% of steps stay under.
int TypicalLargeStep(const std::vector<std::int16_t>& frames, int channel) {
    std::vector<int> steps;
    for (std::size_t i = std::size_t(channel) + 2; i < frames.size(); i += 2)
        steps.push_back(std::abs(frames[i] - frames[i - 2]));
    std::nth_element(steps.begin(), steps.begin() + std::ptrdiff_t(steps.size() * 99 / 100), steps.end());
    return steps[steps.size() * 99 / 100];
}

TEST_F(PackageSounds, EveryPieceDecodesWithTheLengthOfItsScore) {
    for (const Piece& p : Pieces) {
        SCOPED_TRACE(p.Path);
        ASSERT_TRUE(PackageFileExists(p.Path));
        const std::vector<std::uint8_t> bytes = ReadPackageFile(p.Path);
        tMixerSample sample;
        ASSERT_EQ(DecodeSoundFile(bytes.data(), bytes.size(), sample), seNone);
        EXPECT_EQ(sample.Channels, 2);
        EXPECT_EQ(sample.Frequency, 44100);
        const double seconds = sample.Length / 44100.0;
        EXPECT_GE(seconds, p.MinSeconds);
        EXPECT_LE(seconds, p.MaxSeconds);

        const Score score = ParseScore(SourceText(std::string("media/music/") + p.Score), p.Score);
        EXPECT_EQ(score.File, p.Path);
        EXPECT_EQ(score.Loop, p.Loops);
        const auto body = std::uint32_t(std::llround(score.Seconds(score.Length) * 44100));
        if (p.Loops)
            EXPECT_EQ(sample.Length, body) << "a loop is exactly its bars long";
        else
            EXPECT_GT(sample.Length, body) << "a piece that ends keeps its ring-out";
    }
}

TEST_F(PackageSounds, LoopsJoinWithoutAClickAndEndingsFadeOut) {
    for (const Piece& p : Pieces) {
        SCOPED_TRACE(p.Path);
        const std::vector<std::uint8_t> bytes = ReadPackageFile(p.Path);
        tMixerSample sample;
        ASSERT_EQ(DecodeSoundFile(bytes.data(), bytes.size(), sample), seNone);
        const std::size_t length = sample.Length;
        if (!p.Loops) {
            const std::vector<std::int16_t> frames = Stream(bytes, false, length + 100);
            ASSERT_EQ(frames.size(), 2 * length) << "the stream ends where the piece does";
            for (std::size_t i = frames.size() - 2 * 441; i < frames.size(); ++i)
                ASSERT_LT(std::abs(frames[i]), 1500) << "the last 10 ms are not faded, at " << i / 2;
            continue;
        }
        // Played as the game plays it: the stream starts over at the end.
        const std::vector<std::int16_t> frames = Stream(bytes, true, length + 2000);
        ASSERT_EQ(frames.size(), 2 * (length + 2000));
        for (int c = 0; c < 2; ++c) {
            const int seam =
                std::abs(frames[2 * length + std::size_t(c)] - frames[2 * (length - 1) + std::size_t(c)]);
            EXPECT_LE(seam, TypicalLargeStep(frames, c)) << "channel " << c;
            EXPECT_EQ(frames[2 * length + std::size_t(c)], frames[std::size_t(c)]) << "wrapped to the start";
        }
        // No silence where music should be: every half second carries sound.
        for (std::size_t at = 0; at + 22050 <= length; at += 22050) {
            double energy = 0;
            for (std::size_t i = 2 * at; i < 2 * (at + 22050); ++i)
                energy += double(frames[i]) * frames[i];
            ASSERT_GT(std::sqrt(energy / 44100), 300.0) << "silent around " << at / 44100.0 << " s";
        }
    }
}

} // namespace
