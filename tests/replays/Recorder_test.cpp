// Recording in the game: a game played through the title, the intro pages and the map into level 1
// is written as a level replay, and that replay plays back to the same checkpoints and ending.
#include "game/GameU.h"
#include "replay/HeadlessGame.h"
#include "replay/ReplayRecorder.h"
#include "replay/ReplayRunner.h"
#include "shell/GlobalsU.h"
#include "support/TestPackage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Title, "Start", two intro pages, the map, level 1 without its help: a few steps and a jump, a
// pause, then the quit question answered "Quit".
const char* const Played = "tolvek-replay 1\n"
                           "seed 3\n"
                           "start title\n"
                           "settings BananaRound=0\n"
                           "150 down 13\n151 up 13\n"
                           "450 down 32\n451 up 32\n"
                           "750 down 32\n751 up 32\n"
                           "2000 down 37\n2100 down 32\n2140 up 32\n2300 up 37\n"
                           "2400 down 80\n2401 up 80\n2500 down 65\n2600 up 65\n"
                           "2700 mouse 300 500\n2750 down 39\n2751 button down 1\n2760 button up 1\n"
                           "2900 up 39\n3000 down 27\n3001 up 27\n"
                           "3390 mouse 476 310\n3400 button down 1\n3401 button up 1\n"
                           "end 3600 quit\n";

TEST(ReplayRecorder, ALevelPlayedIsWrittenAndPlaysBack) {
    const std::string package = TestPackagePath();
    if (package.empty())
        GTEST_SKIP() << "no media package built";
    tHeadlessGame game(package);
    tReplay played = ParseReplay(Played);
    setenv("TOLVEK_RECORD_REPLAYS", "1", 1);
    tReplayOptions none;
    game.Start(played);
    RecordReplaysIfAsked(game.Game(), 1234);
    tReplayRun run;
    for (std::int64_t t = 0; t <= played.EndTick; ++t) {
        for (const auto& e : played.Events)
            if (e.Tick == t)
                game.Apply(e);
        game.Tick();
    }
    StopRecordingReplays();
    unsetenv("TOLVEK_RECORD_REPLAYS");
    EXPECT_EQ(game.Game().State(), gsMenu);

    const std::filesystem::path folder = std::filesystem::path(Files.DataDirectory) / "replays";
    ASSERT_TRUE(std::filesystem::exists(folder));
    std::filesystem::path file;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        file = entry.path();
    ASSERT_FALSE(file.empty());
    tReplay recorded = ReadReplayFile(file.string());
    EXPECT_EQ(recorded.StartLevel, 1);
    EXPECT_EQ(recorded.Ending, "quit");
    EXPECT_GE(recorded.Checks.size(), 5u);
    EXPECT_EQ(std::count_if(recorded.Events.begin(), recorded.Events.end(),
                            [](const tReplayEvent& e) { return e.Kind == tReplayEventKind::ButtonDown; }),
              2);

    run = PlayReplay(game, recorded, file.string(), none);
    EXPECT_TRUE(run.Passed) << run.Verdict;
    ASSERT_EQ(run.Endings.size(), 1u);
    EXPECT_EQ(run.Endings[0], "level 1 quit");
}

} // namespace
