// tolvek-bot LEVEL... [--out DIR]: plays each level of the real game to its win with per-tick input
// and writes the replay that proves it (DIR/levelNN.replay); says why when it cannot.
#include "package/PackageFiles.h"
#include "platform/os/System.h"
#include "replay/Bot.h"
#include "replay/HeadlessGame.h"
#include "replay/ReplayRunner.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::cerr << "usage: tolvek-bot [--package Media.Plix] [--out DIR] [--seed N] [--workers N] "
                 "[--fruit-weight W] [--loose-flock] [--guard-drops] [--loose-files DIR] [--verbose] "
                 "[--lose LEVEL] [--coin WON.replay] LEVEL...|all\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string package, out = ".";
    tBotOptions o;
    std::vector<int> levels;
    int lose = 0;
    std::string coin;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--package" && i + 1 < argc)
            package = argv[++i];
        else if (a == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (a == "--seed" && i + 1 < argc)
            o.Seed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--workers" && i + 1 < argc)
            o.Workers = std::max(1, std::atoi(argv[++i]));
        else if (a == "--lose" && i + 1 < argc)
            lose = std::atoi(argv[++i]);
        else if (a == "--coin" && i + 1 < argc)
            coin = argv[++i];
        else if (a == "--fruit-weight" && i + 1 < argc)
            o.FruitWeight = std::atof(argv[++i]);
        else if (a == "--loose-files" && i + 1 < argc)
            SetLooseFileFolder(std::filesystem::absolute(argv[++i]).string());
        else if (a == "--loose-flock")
            o.KeepFlock = false;
        else if (a == "--guard-drops")
            o.GuardDrops = true;
        else if (a == "--verbose")
            o.Verbose = true;
        else if (a == "all")
            for (int n = 1; n <= 30; ++n)
                levels.push_back(n);
        else if (std::atoi(a.c_str()) >= 1 && std::atoi(a.c_str()) <= 30)
            levels.push_back(std::atoi(a.c_str()));
        else
            return Usage();
    }
    if (levels.empty() && lose == 0 && coin.empty())
        return Usage();
    if (package.empty())
        package = ExecutableFolder() + "Media.Plix";
    std::filesystem::create_directories(out);
    int lost = 0;
    try {
        tHeadlessGame game(package);
        // The scripted flows, each proved by the runner as the levels are.
        const auto flow = [&](tBotResult r, const char* name) {
            const std::string path = (std::filesystem::path(out) / name).string();
            if (!r.Won) {
                std::cout << name << " NOT MADE: " << r.Why << std::endl;
                ++lost;
                return;
            }
            WriteReplayFile(path, r.Replay);
            tReplayOptions record;
            record.RecordEvery = 500;
            tReplay replay = ReadReplayFile(path);
            PlayReplay(game, replay, path, record);
            replay = ReadReplayFile(path);
            const tReplayRun check = PlayReplay(game, replay, path, {});
            std::cout << path << " " << r.Ticks << " ticks, " << check.Verdict << std::endl;
            if (!check.Passed) {
                std::filesystem::remove(path);
                ++lost;
            }
        };
        if (lose > 0)
            flow(LoseEveryLife(game, lose, o), "lose-every-life.replay");
        if (!coin.empty())
            flow(IntoTheCoinGame(game, ReadReplayFile(coin)), "coin-game.replay");
        for (int level : levels) {
            const auto start = std::chrono::steady_clock::now();
            tBotResult r;
            try {
                r = PlayLevelToWin(game, level, o);
            } catch (const std::exception& e) {
                r.Why = e.what();
            }
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            char name[32];
            std::snprintf(name, sizeof name, "level%02d.replay", level);
            const std::string path = (std::filesystem::path(out) / name).string();
            if (!r.Won) {
                std::cout << "level " << level << " NOT WON: " << r.Why << " (" << seconds << " s)"
                          << std::endl;
                ++lost;
                continue;
            }
            // The proof: the replay with its checkpoints, played again by the replay runner.
            WriteReplayFile(path, r.Replay);
            tReplayOptions record;
            record.RecordEvery = 500;
            tReplay replay = ReadReplayFile(path);
            PlayReplay(game, replay, path, record);
            replay = ReadReplayFile(path);
            const tReplayRun check = PlayReplay(game, replay, path, {});
            std::cout << "level " << level << " won in " << r.Ticks << " ticks, score " << r.Score << ", "
                      << r.Moves << " moves, " << r.Tries << " tries, " << seconds << " s; " << path << " "
                      << check.Verdict << std::endl;
            if (!check.Passed) {
                std::filesystem::remove(path);
                ++lost;
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "tolvek-bot: " << e.what() << "\n";
        return 1;
    }
    return lost > 0 ? 1 : 0;
}
