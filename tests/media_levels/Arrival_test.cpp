// A fair arrival: each level played with the real game from several seeds while the hero stands idle
// where the balloon sets him down. No creature may kill him on the way down or in his first two
// seconds on the ground, whatever the seed; the balloon takes long enough to come down that where
// creatures start says little about where they are when he lands.
#include "game/GameU.h"
#include "level/LevelU.h"
#include "level/PickupU.h"
#include "level/PlayerU.h"
#include "replay/HeadlessGame.h"
#include "shell/GlobalsU.h"
#include "support/TestPackage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <typeinfo>

namespace {

constexpr int Seeds = 20;
constexpr int GraceTicks = 400; ///< two seconds at 200 ticks a second
constexpr int LandingLimit = 3000;

class FairArrival : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() {
        const std::string package = TestPackagePath();
        if (!package.empty())
            Game = std::make_unique<tHeadlessGame>(package);
    }
    static void TearDownTestSuite() { Game.reset(); }
    void SetUp() override {
        if (!Game)
            GTEST_SKIP() << "no media package built";
    }
    static std::unique_ptr<tHeadlessGame> Game;
};

std::unique_ptr<tHeadlessGame> FairArrival::Game;

/// The harmful thing nearest the hero when he died: its class and place.
std::string NearestTo(const tLevel& level, const tplayer& hero) {
    const tLevelEntity* nearest = nullptr;
    float best = 1e9f;
    for (const auto& e : level.Entities) {
        const float d = std::abs(e->X - hero.X) + std::abs(e->Y - hero.Y);
        if (e.get() != &hero && e->Harmful && d < best) {
            best = d;
            nearest = e.get();
        }
    }
    if (nearest == nullptr)
        return "nothing near";
    std::string name = typeid(*nearest).name();
    name.erase(0, name.find_first_not_of("0123456789"));
    return name + " at " + std::to_string(int(nearest->X)) + "," + std::to_string(int(nearest->Y)) +
           ", the hero at " + std::to_string(int(hero.X)) + "," + std::to_string(int(hero.Y));
}

TEST_P(FairArrival, NoCreatureKillsTheIdleHeroWithinTwoSecondsOfLanding) {
    const int level = GetParam();
    int killed = 0;
    std::string first, all;
    for (std::uint32_t seed = 1; seed <= Seeds; ++seed) {
        tReplay start;
        start.Seed = seed;
        start.StartLevel = level;
        start.Settings = {{"BananaRound", "0"}, {"BonusRound", "0"}, {"EggRescue", "0"},
                          {"ChickRescue", "0"}, {"BossRound", "0"},  {"LetterPopup", "0"}};
        Game->Start(start);
        const std::int32_t lives = Progress.Lives;
        int landed = -1, t = 0;
        bool dead = false;
        std::string near;
        for (; t < LandingLimit && (landed < 0 || t < landed + GraceTicks); ++t) {
            Game->Tick(false);
            const tplayer* hero = Game->Game().Level->Player;
            if (hero == nullptr)
                continue;
            if (hero->State == psDead || Progress.Lives < lives) {
                dead = true;
                near = NearestTo(*Game->Game().Level, *hero);
                break;
            }
            // Landed: out of the balloon and on his feet.
            if (landed < 0 && hero->IsActive() && hero->OnFloor)
                landed = t;
        }
        ASSERT_TRUE(dead || landed >= 0) << "seed " << seed << ": the balloon never set the hero down";
        if (dead)
            all += " " + std::to_string(seed);
        if (dead && killed++ == 0)
            first = "seed " + std::to_string(seed) +
                    (landed < 0 ? std::string(": killed before he landed")
                                : ": killed " + std::to_string(t - landed) + " ticks after landing") +
                    " (" + near + ")";
    }
    EXPECT_EQ(killed, 0) << "the idle hero is killed from " << killed << " of " << Seeds << " seeds (" << all
                         << " ); " << first;
}

INSTANTIATE_TEST_SUITE_P(Levels, FairArrival, ::testing::Range(1, 31),
                         [](const auto& info) { return "level" + std::to_string(info.param); });

} // namespace
