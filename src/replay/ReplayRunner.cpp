#include "replay/ReplayRunner.h"

#include "game/GameU.h"

#include <cstdlib>
#include <filesystem>

tReplayRun PlayReplay(tHeadlessGame& game, tReplay& replay, const std::string& name,
                      const tReplayOptions& o) {
    tReplayRun run;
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
            game.Tick(!o.NoFrames);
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
        // A replay that stops in the middle of a level (the game was closed) ends as a quit.
        const bool leftMidLevel = replay.Ending == "quit" && lastEnding == "none";
        if (lastEnding != replay.Ending && !leftMidLevel) {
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
