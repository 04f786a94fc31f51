// Every stored win of a chick round brings every chick of the level home: each level replay is played
// on the real game, and at the tick a chick round is won the chicks rescued are counted against the
// chicks its layout placed. A win with a chick splatted, drowned or killed on the way fails, naming
// the level and the count.
#include "game/GameU.h"
#include "level/LevelU.h"
#include "replay/Bot.h"
#include "replay/HeadlessGame.h"
#include "replay/Replay.h"
#include "support/TestPackage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<std::filesystem::path> LevelReplays() {
    std::vector<std::filesystem::path> files;
    const char* source = std::getenv("TOLVEK_SOURCE_DIR");
    if (source == nullptr)
        return files;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(source) / "tests/replays")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("level", 0) == 0 && entry.path().extension() == ".replay")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(ChickRounds, EveryStoredWinBringsEveryChickHome) {
    const std::string package = TestPackagePath();
    if (package.empty())
        GTEST_SKIP() << "no media package built";
    const auto files = LevelReplays();
    ASSERT_FALSE(files.empty()) << "no level replays under TOLVEK_SOURCE_DIR";
    tHeadlessGame game(package);
    int chickRounds = 0;
    for (const auto& file : files) {
        const tReplay replay = ReadReplayFile(file.string());
        if (replay.Ending != "won")
            continue;
        game.Start(replay);
        const tLevel* level = game.Game().Level.get();
        if (level == nullptr || level->LevelType != ltChickRescue)
            continue;
        ++chickRounds;
        const int placed = PlacedChicks(*level);
        EXPECT_GT(placed, 0) << "level " << replay.StartLevel << " is a chick round without chicks";
        bool won = false;
        std::size_t e = 0;
        for (std::int64_t t = 0; t <= replay.EndTick && !won; ++t) {
            for (; e < replay.Events.size() && replay.Events[e].Tick == t; ++e)
                game.Apply(replay.Events[e]);
            game.Tick(false);
            if (game.NewEnding() == tLevelEnding::Won) {
                won = true;
                EXPECT_EQ(game.Game().Level->ChicksRescued, placed)
                    << "level " << replay.StartLevel << " (" << file.filename().string()
                    << ") is won at tick " << t << " with " << game.Game().Level->ChicksRescued << " of its "
                    << placed << " chicks home";
            }
        }
        EXPECT_TRUE(won) << "level " << replay.StartLevel << " (" << file.filename().string()
                         << ") is never won";
    }
    EXPECT_GT(chickRounds, 0) << "no stored win of a chick round";
}

} // namespace
