// tolvek-replay FILE...: plays each replay on the real game without a window or a sound device and
// checks its checkpoints and its ending.
#include "game/GameU.h"
#include "replay/HeadlessGame.h"
#include "replay/Replay.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::cerr
        << "usage: tolvek-replay [--package Media.Plix] [--screenshots T1,T2,... DIR] [--record-checks N] "
           "FILE...\n";
    return 2;
}

struct tOptions {
    std::string Package;
    std::set<std::int64_t> ShotTicks;
    std::string ShotFolder;
    std::int64_t RecordEvery = 0;
};

/// The replay played through; the verdict ("passed" or "FAILED: ..."), the level endings met.
struct tRun {
    bool Passed = true;
    std::string Verdict;
    std::vector<std::string> Endings;
};

tRun Play(tHeadlessGame& game, tReplay& replay, const std::string& name, const tOptions& o) {
    tRun run;
    const auto fail = [&](std::int64_t tick, const std::string& key, const std::string& expected,
                          const std::string& got) {
        if (!run.Passed)
            return;
        run.Passed = false;
        run.Verdict = "FAILED: first difference (tick " + std::to_string(tick) + ", " + key + ", expected " +
                      expected + ", got " + got + ")";
    };
    std::vector<tReplayCheck> recorded;
    std::string lastEnding = "none";
    std::int64_t t = 0;
    try {
        game.Start(replay);
        std::size_t e = 0, c = 0;
        for (; t <= replay.EndTick; ++t) {
            for (; e < replay.Events.size() && replay.Events[e].Tick == t; ++e)
                game.Apply(replay.Events[e]);
            game.Tick();
            if (game.NewEnding() != tLevelEnding::None) {
                lastEnding = LevelEndingName(game.NewEnding());
                run.Endings.push_back("level " + std::to_string(game.EndedLevel()) + " " + lastEnding);
            }
            const auto values = game.CheckValues();
            for (; c < replay.Checks.size() && replay.Checks[c].Tick == t; ++c) {
                for (const auto& [key, expected] : replay.Checks[c].Values) {
                    std::string got = "nothing (no such key)";
                    for (const auto& [k, v] : values)
                        if (k == key)
                            got = v;
                    if (got != expected && o.RecordEvery == 0)
                        fail(t, key, expected, got);
                }
            }
            if (o.RecordEvery > 0 && ((t > 0 && t % o.RecordEvery == 0) || t == replay.EndTick))
                recorded.push_back({t, values});
            if (o.ShotTicks.count(t)) {
                const std::string stem = std::filesystem::path(name).stem().string();
                game.WritePng(
                    (std::filesystem::path(o.ShotFolder) / (stem + "-" + std::to_string(t) + ".png"))
                        .string());
            }
            if (game.Game().State() == gsExit) {
                ++t;
                break;
            }
        }
        if (t <= replay.EndTick)
            fail(t, "state", "play until tick " + std::to_string(replay.EndTick), "the game closed");
        if (lastEnding != replay.Ending) {
            if (o.RecordEvery > 0)
                replay.Ending = lastEnding == "none" ? replay.Ending : lastEnding;
            else
                fail(replay.EndTick, "end", replay.Ending, lastEnding);
        }
    } catch (const std::exception& ex) {
        run.Passed = false;
        run.Verdict = "FAILED: first difference (tick " + std::to_string(t) + ", error, expected none, got " +
                      ex.what() + ")";
        return run;
    }
    if (o.RecordEvery > 0) {
        replay.Checks = std::move(recorded);
        WriteReplayFile(name, replay);
        run.Verdict = "checkpoints rewritten every " + std::to_string(o.RecordEvery) + " ticks";
    } else if (run.Passed) {
        run.Verdict = "passed";
    }
    return run;
}

} // namespace

int main(int argc, char** argv) {
    tOptions o;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--package" && i + 1 < argc) {
            o.Package = argv[++i];
        } else if (a == "--screenshots" && i + 2 < argc) {
            std::stringstream ticks(argv[++i]);
            for (std::string t; std::getline(ticks, t, ',');)
                o.ShotTicks.insert(std::atoll(t.c_str()));
            o.ShotFolder = argv[++i];
            std::filesystem::create_directories(o.ShotFolder);
        } else if (a == "--record-checks" && i + 1 < argc) {
            o.RecordEvery = std::atoll(argv[++i]);
            if (o.RecordEvery <= 0)
                return Usage();
        } else if (!a.empty() && a[0] == '-') {
            return Usage();
        } else {
            files.push_back(a);
        }
    }
    if (files.empty())
        return Usage();
    if (o.Package.empty()) {
        const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
        o.Package = (self.parent_path() / "Media.Plix").string();
    }
    int passed = 0, failed = 0;
    try {
        tHeadlessGame game(o.Package);
        for (const auto& file : files) {
            tRun run;
            try {
                tReplay replay = ReadReplayFile(file);
                run = Play(game, replay, file, o);
            } catch (const EReplayFormat& e) {
                run.Passed = false;
                run.Verdict = std::string("FAILED: ") + e.what();
            }
            std::string line = file + " " + run.Verdict;
            for (const auto& ending : run.Endings)
                line += ", " + ending;
            std::cout << line << std::endl;
            (run.Passed ? passed : failed) += 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "tolvek-replay: " << e.what() << "\n";
        return 1;
    }
    std::cout << passed << " passed, " << failed << " failed" << std::endl;
    return failed > 0 ? 1 : 0;
}
