// The replay text: what it reads, what it refuses with the line named, and that writing and reading
// back gives the same replay.
#include "replay/Replay.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const Sample = "tolvek-replay 1\n"
                           "# a comment\n"
                           "seed 42 lcg 7\n"
                           "start level 3 lives 2 score 500 letters 5\n"
                           "settings BananaRound=0 Gravity=0.045\n"
                           "0 mouse 400 300\n"
                           "0 down 39\n"
                           "10 button down 1\n"
                           "10 button up 1\n"
                           "12 check state=2 level=3 x=410.25\n"
                           "20 up 39\n"
                           "end 30 lost\n";

TEST(ReplayFormat, ReadsEveryLineKind) {
    const tReplay r = ParseReplay(Sample);
    EXPECT_EQ(r.Seed, 42u);
    EXPECT_EQ(r.LcgSeed, 7u);
    EXPECT_EQ(r.StartLevel, 3);
    EXPECT_EQ(r.StartLives, 2);
    EXPECT_EQ(r.StartScore, 500);
    EXPECT_EQ(r.StartLetters, 5);
    ASSERT_EQ(r.Settings.size(), 2u);
    EXPECT_EQ(r.Settings[1].first, "Gravity");
    ASSERT_EQ(r.Events.size(), 5u);
    EXPECT_EQ(r.Events[0].Kind, tReplayEventKind::Mouse);
    EXPECT_EQ(r.Events[0].X, 400);
    EXPECT_EQ(r.Events[2].Kind, tReplayEventKind::ButtonDown);
    EXPECT_EQ(r.Events[4].Tick, 20);
    ASSERT_EQ(r.Checks.size(), 1u);
    EXPECT_EQ(r.Checks[0].Values[2].second, "410.25");
    EXPECT_EQ(r.EndTick, 30);
    EXPECT_EQ(r.Ending, "lost");
}

TEST(ReplayFormat, WrittenAndReadBackIsTheSame) {
    const tReplay r = ParseReplay(Sample);
    const std::string text = FormatReplay(r);
    const tReplay again = ParseReplay(text);
    EXPECT_EQ(FormatReplay(again), text);
    EXPECT_EQ(again.Events, r.Events);
    EXPECT_NE(text.find("12 check state=2 level=3 x=410.25\n20 up 39\n"), std::string::npos);
    EXPECT_EQ(ParseReplay("tolvek-replay 1\nseed 1\nstart title\nend 0 quit\n").StartLevel, 0);
}

TEST(ReplayFormat, RefusesWhatItDoesNotKnowNamingTheLine) {
    const struct {
        const char* Text;
        const char* Message;
    } cases[] = {
        {"", "first line"},
        {"tolvek-replay 2\n", "version 2"},
        {"tolvek-replay 1\nstart title\nend 1 won\n", "seed"},
        {"tolvek-replay 1\nseed 1\nend 1 won\n", "start"},
        {"tolvek-replay 1\nseed 1\nstart title\n5 down 39\n", "cut short"},
        {"tolvek-replay 1\nseed 1\nstart level 31\nend 1 won\n", "line 3"},
        {"tolvek-replay 1\nseed 1\nstart title\n5 down 300\nend 9 won\n", "line 4"},
        {"tolvek-replay 1\nseed 1\nstart title\n5 button down 3\nend 9 won\n", "line 4"},
        {"tolvek-replay 1\nseed 1\nstart title\n9 down 39\n5 up 39\nend 9 won\n", "before tick 9"},
        {"tolvek-replay 1\nseed 1\nstart title\n5 jump\nend 9 won\n", "unknown line"},
        {"tolvek-replay 1\nseed 1\nstart title\nend 9 drawn\n", "line 4"},
        {"tolvek-replay 1\nseed 1\nstart title\nend 9 won\n10 down 1\n", "follow the end"},
        {"tolvek-replay 1\nseed 1\nstart title\n3 check state\nend 9 won\n", "KEY=VALUE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        try {
            ParseReplay(c.Text);
            ADD_FAILURE() << "accepted";
        } catch (const EReplayFormat& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
    }
}

} // namespace
