// tolvek-replay FILE...: plays each replay on the real game without a window or a sound device and
// checks its checkpoints and its ending.
#include "game/GameU.h"
#include "platform/os/System.h"
#include "replay/HeadlessGame.h"
#include "replay/Replay.h"
#include "replay/ReplayRunner.h"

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
    std::cerr << "usage: tolvek-replay [--package Media.Plix] [--screenshots T1,T2,... DIR] [--record-checks "
                 "N] [--no-frames] "
                 "FILE...\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    tReplayOptions o;
    std::string package;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--package" && i + 1 < argc) {
            package = argv[++i];
        } else if (a == "--screenshots" && i + 2 < argc) {
            std::stringstream ticks(argv[++i]);
            for (std::string t; std::getline(ticks, t, ',');)
                o.ShotTicks.insert(std::atoll(t.c_str()));
            o.ShotFolder = argv[++i];
            std::filesystem::create_directories(o.ShotFolder);
        } else if (a == "--no-frames") {
            o.NoFrames = true;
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
    if (package.empty())
        package = ExecutableFolder() + "Media.Plix";
    int passed = 0, failed = 0;
    try {
        tHeadlessGame game(package);
        for (const auto& file : files) {
            tReplayRun run;
            try {
                tReplay replay = ReadReplayFile(file);
                run = PlayReplay(game, replay, file, o);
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
