#include "core/RandomU.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Reference outputs from an independent MT19937 (Python's) loaded with the 1998 seeding's state.
struct tReference {
    std::uint32_t Seed;
    std::uint32_t First[5];
    std::uint32_t At623, At624, At999, At9999;
};
const tReference References[] = {
    {4357,
     {2867219139u, 1585203162u, 3113124129u, 2953900839u, 2463794868u},
     589403970u,
     1044672925u,
     1030650439u,
     2296703863u},
    {5489,
     {3526893021u, 1211545710u, 1184872949u, 3733718818u, 472998554u},
     2995721484u,
     3399036970u,
     233356081u,
     509632170u},
};

TEST(Twister, MatchesReferenceSequences) {
    for (const auto& ref : References) {
        SeedRandom(ref.Seed);
        std::vector<std::uint32_t> out(10000);
        for (auto& v : out)
            v = RandomNext();
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(out[i], ref.First[i]) << "seed " << ref.Seed << " output " << i;
        // 623 and 624 straddle the first regeneration.
        EXPECT_EQ(out[623], ref.At623);
        EXPECT_EQ(out[624], ref.At624);
        EXPECT_EQ(out[999], ref.At999);
        EXPECT_EQ(out[9999], ref.At9999);
    }
}

TEST(Twister, ReseedingRestartsTheSequence) {
    SeedRandom(12345);
    const std::uint32_t a = RandomNext(), b = RandomNext();
    SeedRandom(12345);
    EXPECT_EQ(RandomNext(), a);
    EXPECT_EQ(RandomNext(), b);
}

TEST(Twister, RangesHold) {
    SeedRandom(4357);
    bool seen[4] = {};
    for (int i = 0; i < 20000; ++i) {
        const int r = RandomInt(4);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 4);
        seen[r] = true;
        const double f = RandomFloat();
        ASSERT_GE(f, 0.0);
        ASSERT_LT(f, 1.0);
    }
    for (bool s : seen)
        EXPECT_TRUE(s);
    EXPECT_EQ(RandomInt(1), 0);
}

TEST(Twister, IntAndFloatUseTheUpperBits) {
    // 2867219139 is the first output for seed 4357.
    SeedRandom(4357);
    EXPECT_EQ(RandomInt(1000), static_cast<int>((2867219139ull * 1000) >> 32));
    SeedRandom(4357);
    EXPECT_DOUBLE_EQ(RandomFloat(), 2867219139.0 / 4294967296.0);
}

TEST(Twister, StartUpSeedIsTimeOfDay) {
    EXPECT_LT(TimeOfDaySeed(), 24u * 60 * 60 * 1000);
}

TEST(SequenceGenerator, RepeatsFromZero) {
    SetLcgSeed(0);
    EXPECT_DOUBLE_EQ(LcgRandomFloat(), 1.0 / 4294967296.0);
    EXPECT_DOUBLE_EQ(LcgRandomFloat(), 134775814.0 / 4294967296.0);
    EXPECT_EQ(GetLcgSeed(), 134775814u);
    EXPECT_EQ(LcgRandomInt(1000), static_cast<int>((3698175007ull * 1000) >> 32));
    SetLcgSeed(0xFFFFFFFFu);
    for (int i = 0; i < 1000; ++i) {
        const int r = LcgRandomInt(7);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 7);
    }
}

} // namespace
