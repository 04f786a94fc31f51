// The media builder's audio half on scores and recipes of the tests' own: what the score reader makes
// of notes, chords, ties, grids and transposed patterns, the mistakes it refuses, that effects and music
// come out the same byte for byte every time, and that a loop's ring-out reaches its start.
#include "MusicRender.h"
#include "MusicScore.h"
#include "SoundSynth.h"
#include "sound/FMODErrors.h"
#include "sound/SampleDecoder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>

namespace {

const std::string Head = "file Media/Music/Test.ogg\ntempo 120\nmeter 4/4\n"
                         "track lead program=12 gate=0.5\ndrums perc\n";

TEST(ScoreReader, NotesChordsTiesGridsAndTransposedRepeats) {
    const Score s = ParseScore(Head + "notes a\n"
                                      "  v80 c4/8 e4 g4+c5/4. ~/8 r/4 |\n"
                                      "  d#5/8t d5 db5 c5/2. | # a comment after the bar\n"
                                      "end\n"
                                      "grid g 4\n"
                                      "  kick x.o.\n"
                                      "  hat  ..-.\n"
                                      "end\n"
                                      "section one\n"
                                      "  lead a+2*2\n"
                                      "  perc g\n"
                                      "end\n"
                                      "play one\n",
                               "test");
    // Two bars of notes, twice: four bars; the one-bar grid beside them does not lengthen the section.
    EXPECT_EQ(s.Length, 16 * TicksPerQuarter);
    std::vector<ScoreNote> lead, drums;
    for (const ScoreNote& n : s.Notes)
        (n.Channel == 9 ? drums : lead).push_back(n);
    ASSERT_EQ(lead.size(), 2u * 8u);
    // c4 transposed up 2 is D4 (62), an eighth long, sounding half of it.
    EXPECT_EQ(lead[0].Key, 62);
    EXPECT_EQ(lead[0].Tick, 0);
    EXPECT_EQ(lead[0].Length, TicksPerQuarter / 4);
    EXPECT_EQ(lead[0].Velocity, 80);
    // The chord's two notes start together and the tie holds them a dotted quarter plus an eighth.
    EXPECT_EQ(lead[2].Tick, TicksPerQuarter);
    EXPECT_EQ(lead[3].Tick, TicksPerQuarter);
    EXPECT_EQ(lead[3].Key, 74);
    EXPECT_EQ(lead[2].Length, TicksPerQuarter);
    // Triplet eighths, with sharp and flat spellings.
    EXPECT_EQ(lead[4].Tick, 4 * TicksPerQuarter);
    EXPECT_EQ(lead[4].Key, 77);
    EXPECT_EQ(lead[5].Tick, 4 * TicksPerQuarter + TicksPerQuarter / 3);
    EXPECT_EQ(lead[6].Key, 75);
    EXPECT_EQ(lead[8].Tick, 8 * TicksPerQuarter);
    // The grid: a loud kick, a medium one, a soft hat.
    ASSERT_EQ(drums.size(), 3u);
    EXPECT_EQ(drums[0].Key, 36);
    EXPECT_EQ(drums[0].Velocity, 112);
    EXPECT_EQ(drums[1].Tick, TicksPerQuarter * 2);
    EXPECT_EQ(drums[2].Key, 42);
    EXPECT_EQ(drums[2].Velocity, 56);
}

TEST(ScoreReader, VaryMovesVelocitiesWithinItsRangeTheSameWayEveryTime) {
    const std::string text = "file Media/Music/Test.ogg\ntempo 120\ntrack lead program=12 vary=10\n"
                             "notes a\n  v120 c4/16 c4 c4 c4 c4 c4 c4 c4 c4 c4 c4 c4 c4 c4 c4 c4 |\nend\n"
                             "section s\n  lead a\nend\nplay s\n";
    const Score first = ParseScore(text, "test"), second = ParseScore(text, "test");
    std::set<int> seen;
    for (std::size_t i = 0; i < first.Notes.size(); ++i) {
        EXPECT_GE(first.Notes[i].Velocity, 110);
        EXPECT_LE(first.Notes[i].Velocity, 127) << "clamped to the MIDI range";
        EXPECT_EQ(first.Notes[i].Velocity, second.Notes[i].Velocity);
        seen.insert(first.Notes[i].Velocity);
    }
    EXPECT_GT(seen.size(), 3u);
}

TEST(ScoreReader, RefusesMistakesNamingTheLine) {
    const std::string section = "section s\n  lead a\nend\nplay s\n";
    const struct {
        std::string Body, Message;
    } cases[] = {
        {"notes a\n  c4/4 d4 e4 | f4 g4 a4 b4 |\nend\n" + section, "test:7: bar line"},
        {"notes a\n  c4/4 d4 e4\nend\n" + section, "does not end on a bar line"},
        {"notes a\n  h4/1\nend\n" + section, "not a note: 'h4'"},
        {"notes a\n  c4/7\nend\n" + section, "not a whole number of ticks"},
        {"notes a\n  ~/1\nend\n" + section, "~ with no note"},
        {"notes a\n  c4/1\nend\nsection s\n  lead b\nend\nplay s\n", "no pattern 'b'"},
        {"notes a\n  c4/1\nend\nsection s\n  bass a\nend\nplay s\n", "no track 'bass'"},
        {"notes a\n  c4/1\nend\nsection s\n  perc a\nend\nplay s\n", "a note pattern on the drum track"},
        {"grid a 16\n  bell x...\nend\n", "unknown drum 'bell'"},
        {"grid a 4\n  kick x..\nend\n", "whole number of bars"},
        {"notes a\n  c4/1\nend\n", "no play line"},
        {"notes a\n  c4/1\n", "the last block has no end"},
        {"notes a\n  c9/1\nend\nsection s\n  lead a+12\nend\nplay s\n", "transposed out of range"},
        {"play nowhere\n", "no section 'nowhere'"},
        {"tempo 1000\n", "tempo from 20 to 300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Body);
        try {
            ParseScore(Head + c.Body, "test");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.Message));
        }
    }
}

const char* const Recipes =
    "# two effects\n"
    "effect Boing\n"
    "  peak 0.5\n"
    "  voice wave=square duty=0.3 len=0.1 freq=300:700 release=0.02 lp=4000\n"
    "  voice wave=noise at=0.02 len=0.05 freq=3000:300 gain=0.3\n"
    "end\n"
    "effect Chime\n"
    "  rate 44100\n"
    "  voice wave=sine len=0.2 freq=880 notes=0,7 step=0.05 fm=2 index=2:0 decay=0.05 sustain=0\n"
    "end\n";

TEST(EffectSynth, RecipesGiveTheSameWavEveryTimeAtTheirRateAndPeak) {
    const std::vector<EffectRecipe> effects = ParseEffects(Recipes, "test");
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0].Name, "Boing");
    EXPECT_EQ(effects[1].Rate, 44100);
    for (const EffectRecipe& e : effects) {
        SCOPED_TRACE(e.Name);
        const std::vector<std::int16_t> samples = Synthesise(e);
        EXPECT_EQ(samples, Synthesise(e));
        int peak = 0;
        for (std::int16_t s : samples)
            peak = std::max(peak, std::abs(int(s)));
        EXPECT_NEAR(peak, e.Peak * 32767, 2);
        const std::vector<std::uint8_t> wav = EncodeWav(samples, e.Rate);
        tMixerSample decoded;
        ASSERT_EQ(DecodeSoundFile(wav.data(), wav.size(), decoded), seNone);
        EXPECT_EQ(decoded.Frequency, e.Rate);
        EXPECT_EQ(decoded.Channels, 1);
        EXPECT_EQ(decoded.Pcm, samples);
    }
    // An effect lasts as long as its longest voice.
    EXPECT_EQ(Synthesise(effects[0]).size(), std::size_t(std::lround(0.1 * 22050)));
}

TEST(EffectSynth, RefusesMistakesNamingTheLine) {
    const struct {
        std::string Text, Message;
    } cases[] = {
        {"effect A\n  voice wave=sine len=0.1\nend\n", "test:2: an oscillator needs freq="},
        {"effect A\n  voice wave=sine freq=440 colour=red\nend\n", "unknown voice key 'colour'"},
        {"effect A\n  voice wave=organ freq=440\nend\n", "unknown wave 'organ'"},
        {"effect A\n  voice wave=sine freq=abc\nend\n", "not a number: 'abc'"},
        {"effect A\n  rate 8000\n", "rate is 22050 or 44100"},
        {"effect A\n  voice wave=noise\n", "A has no end"},
        {"effect A\nend\n", "A has no voice"},
        {"voice wave=noise\n", "outside an effect"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        try {
            ParseEffects(c.Text, "test");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.Message));
        }
    }
}

class MusicRenderer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(TOLVEK_SOUNDFONT))
            GTEST_SKIP() << "no soundfont at " << TOLVEK_SOUNDFONT;
    }
};

TEST_F(MusicRenderer, TwoRendersGiveTheSameOggBytes) {
    const Score s = ParseScore(Head + "notes a\n  c5/8 e5 g5 c6 g5+e5/2 |\nend\n"
                                      "grid g 8\n  kick x...x...\n  congahi ..o...o.\nend\n"
                                      "section s\n  lead a\n  perc g\nend\nplay s\n",
                               "test");
    const RenderedMusic first = RenderScore(s, TOLVEK_SOUNDFONT);
    const RenderedMusic second = RenderScore(s, TOLVEK_SOUNDFONT);
    ASSERT_EQ(first.Frames, second.Frames);
    const std::vector<std::uint8_t> ogg = EncodeOggVorbis(first, 7, "test");
    EXPECT_EQ(ogg, EncodeOggVorbis(second, 7, "test"));
    tMixerSample decoded;
    ASSERT_EQ(DecodeSoundFile(ogg.data(), ogg.size(), decoded), seNone);
    EXPECT_EQ(decoded.Channels, 2);
    EXPECT_EQ(decoded.Length, first.Count()) << "the Ogg file keeps the exact length";
    // Without a loop the ring-out is kept past the bar, then fades to nothing.
    EXPECT_GT(first.Count(), std::size_t(2 * 44100));
    EXPECT_EQ(first.Frames.back(), 0.0f);
}

TEST_F(MusicRenderer, ALoopIsItsBarsLongAndItsRingOutSoundsOverItsStart) {
    // One silent bar, then a note held far past the loop's end (gate 3): on repeat it sounds over
    // the silent bar.
    const Score s = ParseScore("file Media/Music/Test.ogg\ntempo 120\nloop\n"
                               "track pad program=48 gate=3\n"
                               "notes a\n  r/1 | c4+e4+g4/1 |\nend\n"
                               "section s\n  pad a\nend\nplay s\n",
                               "test");
    const RenderedMusic music = RenderScore(s, TOLVEK_SOUNDFONT);
    ASSERT_EQ(music.Count(), std::size_t(4 * 44100)) << "two bars at 120";
    double start = 0;
    for (std::size_t i = 0; i < 2 * 22050; ++i)
        start = std::max(start, double(std::fabs(music.Frames[i])));
    EXPECT_GT(start, 0.05) << "the held chord rings into the start";
    double peak = 0;
    for (float f : music.Frames)
        peak = std::max(peak, double(std::fabs(f)));
    EXPECT_LT(peak, 1.0);
}

} // namespace
