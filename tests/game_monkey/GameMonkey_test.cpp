// The game played with seeded random keys, holds and mouse input on the built media package:
// every level entered through the map, the coin game, and free play from the title.
#include "game/GameU.h"

#include "core/RandomU.h"
#include "graphics/NQN.h"
#include "graphics/PallixFonts32.h"
#include "graphics/PallixImages32.h"
#include "graphics/PallixSprites32.h"
#include "level/CreatureU.h"
#include "level/LevelU.h"
#include "level/PickupU.h"
#include "level/PlayerU.h"
#include "levelsets/ImageConstructorU.h"
#include "levelsets/RuntimeCreatedResourcesU.h"
#include "minigame/MiniGameU.h"
#include "package/PackageFiles.h"
#include "shell/GlobalsU.h"
#include "shell/InputU.h"
#include "sound/MusicU.h"
#include "sound/PallixSound.h"

#include "support/GamePackage.h"
#include "support/KeyCodes.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libasound.so\n";
}

namespace {

constexpr int MaxLives = 99;
/// A piece playing, one fading in, a few fading out after quick screen changes.
constexpr int MaxMusicPieces = 8;

bool PackageReady = false;

/// Ticks per phase; the environment can scale them up for a soak.
int TicksPerPhase(int normal) {
    const char* v = std::getenv("TOLVEK_MONKEY_TICKS");
    return v != nullptr ? std::max(1, std::atoi(v)) : normal;
}

/// The seed, or the one TOLVEK_MONKEY_SEED adds to it for another run by hand.
std::uint32_t Seed(std::uint32_t normal) {
    const char* v = std::getenv("TOLVEK_MONKEY_SEED");
    return v != nullptr ? normal + static_cast<std::uint32_t>(std::strtoul(v, nullptr, 10)) : normal;
}

struct tMonkey {
    explicit tMonkey(std::uint32_t seed) : Rng(seed) {}
    std::mt19937 Rng;
    std::vector<int> HeldKeys;

    int Pick(int n) { return static_cast<int>(Rng() % static_cast<std::uint32_t>(n)); }

    /// One tick's worth of events; Escape is rare (EscapeOdds in 1000) so play goes on.
    void Events(int EscapeOdds) {
        static const int keys[] = {VkLeft,  VkRight, VkUp, VkDown,       VkSpace, VkControl,
                                   VkEnter, 'P',     'Z',  VkLeftButton, 'A',     19};
        if (Pick(1000) < EscapeOdds) {
            InputDevice->KeyPress(VkEscape);
            InputDevice->KeyRelease(VkEscape);
        }
        if (Pick(4) == 0) { // a tap
            const int k = keys[Pick(std::size(keys))];
            if ((k == 'P' || k == 19) && Pick(8) != 0)
                return; // pausing often just stalls
            InputDevice->KeyPress(k);
            InputDevice->KeyRelease(k);
        }
        if (Pick(10) == 0) { // start or end a hold
            const int k = keys[Pick(6)];
            auto it = std::find(HeldKeys.begin(), HeldKeys.end(), k);
            if (it == HeldKeys.end()) {
                InputDevice->KeyPress(k);
                HeldKeys.push_back(k);
            } else {
                InputDevice->KeyRelease(k);
                HeldKeys.erase(it);
            }
        }
        if (Pick(20) == 0)
            InputDevice->SetMousePosition(Pick(900) - 50, Pick(700) - 50);
        else if (Pick(200) == 0) // far outside, as a pointer on a big desktop beside the window
            InputDevice->SetMousePosition(Pick(10000) - 5000, Pick(10000) - 5000);
    }
    void ReleaseAll() {
        for (int k : HeldKeys)
            InputDevice->KeyRelease(k);
        HeldKeys.clear();
    }
};

/// The package and the resources, once for the whole program: the effects keep what they looked
/// up for the rest of the run, as in the game, so the resources must outlive every test suite.
class tPackageEnvironment : public ::testing::Environment {
public:
    void SetUp() override { PackageReady = BringUpGamePackage(); }
    void TearDown() override {
        if (!PackageReady)
            return;
        TakeDownGamePackage();
        PackageReady = false;
    }
};

[[maybe_unused]] ::testing::Environment* const PackageEnvironment =
    ::testing::AddGlobalTestEnvironment(new tPackageEnvironment);

class GameMonkey : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PackageReady)
            GTEST_SKIP() << "no media package built";
        InputDevice->Reset();
        SeedRandom(1);
        SetLcgSeed(1);
        Progress.Score = Progress.DisplayedScore = 0;
        Progress.Lives = 0;
        Progress.LettersCollected = {};
        const char* config = std::getenv("XDG_CONFIG_HOME");
        Settings = std::filesystem::path(config ? config : "/tmp") / "Tolvek" /
                   (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".cfg");
        std::filesystem::create_directories(Settings.parent_path());
        std::filesystem::remove(Settings);
        Files.SettingsFileName = Settings.string();
        Back.SetSize(800, 600);
        Back.Clear(0xFF000000u);
        MakeGame();
    }
    /// The game as the program starts it; the settings file stays from the previous run.
    void MakeGame() {
        Game.reset();
        Game = std::make_unique<tGame>();
        Game->ReadSettings();
        Game->LoadInterface();
        Game->LoadLevels();
        Game->Draw(Back);
        LastScore = Progress.Score;
        LastState = -1;
    }
    void TearDown() override {
        if (std::getenv("TOLVEK_MONKEY_TICKS") != nullptr) { // a soak: how far the monkey got
            std::printf("%lld ticks; screens entered:", static_cast<long long>(Ticks));
            for (int s = 0; s < 16; ++s)
                if (Entered[s] > 0)
                    std::printf(" %d:%d", s, Entered[s]);
            std::printf("\n");
        }
        Game.reset();
        FreeAllMusic();
        if (!Settings.empty())
            std::filesystem::remove(Settings);
    }

    /// One tick, with a frame drawn every third tick as at a steady frame rate, or at the end of a
    /// frame of the given length.
    void Tick(int frameLength = 3) {
        ++Ticks;
        ++FrameTick;
        const int remaining = FrameTick >= frameLength ? 0 : frameLength - FrameTick;
        Game->Update(remaining);
        if (remaining == 0) {
            FrameTick = 0;
            Game->Draw(Back);
        }
        // The multimedia timer's work, every 16 ms of game time as the game's timer does it: the fades
        // step and finished pieces are freed.
        if (Ticks * 5 / 16 != (Ticks - 1) * 5 / 16) {
            UpdateAllMusic();
            RemoveFinishedMusic();
        }
        Check();
    }
    void Check() {
        const int s = Game->State();
        if (s != LastState && s >= 0 && s < 16)
            Entered[s] += 1;
        LastState = s;
        const bool valid = (s >= gsStart && s <= gsPaused) || s == gsIntro1 || s == gsIntro2 || s == gsTheEnd;
        ASSERT_TRUE(valid) << "state " << s << " at tick " << Ticks;
        ASSERT_GE(Progress.Lives, 0) << "at tick " << Ticks;
        ASSERT_LE(Progress.Lives, MaxLives) << "at tick " << Ticks;
        // The score only falls when a new game starts it from nothing.
        if (Progress.Score < LastScore) {
            ASSERT_TRUE(Progress.Score == 0 && Progress.Lives == 3)
                << "score " << LastScore << " -> " << Progress.Score << " at tick " << Ticks;
        }
        ASSERT_GE(Progress.Score, 0);
        // Fading pieces are freed once finished: only a few play or fade out at any time.
        ASSERT_LE(MusicCount(), MaxMusicPieces) << "at tick " << Ticks;
        // A new game zeroes the score mid-tick; the counter catches up at the next one.
        if (s == gsPlay || s == gsMiniGame) {
            ASSERT_LE(Progress.DisplayedScore, Progress.Score);
        }
        LastScore = Progress.Score;
    }
    /// Random input for n ticks, or in a level's phase (untilTitle) until the game is back on the
    /// title, where random input could start a new game or quit.
    void Monkey(tMonkey& m, int n, int escapeOdds, bool untilTitle = false) {
        for (int i = 0; i < n && !(untilTitle && Game->State() == gsMenu); ++i) {
            m.Events(escapeOdds);
            // Frames of one to eight ticks, as when the frame rate stalls and recovers.
            if (FrameTick == 0)
                FrameLength = 1 + m.Pick(8);
            Tick(FrameLength);
            if (::testing::Test::HasFatalFailure())
                return;
        }
        m.ReleaseAll();
    }
    /// Quiet ticks until the state is reached; whether it was.
    bool RunUntil(int state, int limit) {
        for (int i = 0; i < limit && Game->State() != state; ++i) {
            Tick();
            if (::testing::Test::HasFatalFailure())
                return false;
        }
        return Game->State() == state;
    }

    /// Back to the title from wherever the monkey left the game: Escape in a level or the coin
    /// game and a click on yes, a key on the pages that wait for one.
    bool BackToTitle() {
        for (int i = 0; i < 2000 && Game->State() != gsMenu; ++i) {
            const int s = Game->State();
            const bool escape = s == gsPlay || s == gsMiniGame || s == gsContinueQuery;
            const bool key = s == gsPaused || s == gsIntro1 || s == gsIntro2 || s == gsTheEnd ||
                             s == gsHelp || s == gsOptions;
            if ((escape || key) && i % 100 == 0) {
                InputDevice->KeyPress(escape ? VkEscape : VkSpace);
                InputDevice->KeyRelease(escape ? VkEscape : VkSpace);
            }
            if (escape && i % 100 == 70) { // the question's yes button
                InputDevice->SetMousePosition(476, 310);
                InputDevice->KeyPress(VkLeftButton);
                InputDevice->KeyRelease(VkLeftButton);
            }
            Tick();
            if (::testing::Test::HasFatalFailure())
                return false;
        }
        return Game->State() == gsMenu;
    }

    std::filesystem::path Settings;
    std::unique_ptr<tGame> Game;
    tBitmap32 Back;
    std::int64_t Ticks = 0;
    int FrameTick = 0, FrameLength = 3;
    int LastState = -1;
    int Entered[16] = {};
    std::int32_t LastScore = 0;
};

} // namespace

/// A tenth of the levels each, so that the groups run side by side.
class GameMonkeyLevels : public GameMonkey, public ::testing::WithParamInterface<int> {};

TEST_P(GameMonkeyLevels, EnteredThroughTheMapAndPlayedAtRandom) {
    const int perLevel = TicksPerPhase(150);
    tMonkey m(Seed(12345u + static_cast<std::uint32_t>(GetParam())));
    ASSERT_TRUE(RunUntil(gsMenu, 200));
    ASSERT_EQ(LevelCount, 30);
    for (int index = GetParam(); index < LevelCount && index < GetParam() + 10; ++index) {
        SCOPED_TRACE("level " + std::to_string(index + 1));
        ASSERT_TRUE(BackToTitle()) << "state " << int(Game->State()); // every level starts from the title
        Progress.Lives = 3;
        // Every other level with all six letters from before, so that winning it leads to the coin game.
        Progress.LettersCollected = index % 2 == 1 ? AllLetters : tLetterSet{};
        Game->MapProgress = static_cast<float>(index > 0 ? index - 1 : 0);
        Game->GoToLevel(index);
        if (index == 0) {
            // Past the two intro pages with a key each.
            for (int page = 0; page < 2; ++page) {
                ASSERT_TRUE(RunUntil(page == 0 ? gsIntro1 : gsIntro2, 200));
                InputDevice->KeyPress(VkSpace);
                InputDevice->KeyRelease(VkSpace);
                Tick();
            }
        }
        ASSERT_TRUE(RunUntil(gsPlay, 800)) << "state " << int(Game->State());
        ASSERT_EQ(Game->LevelIndex, index);
        Monkey(m, perLevel, 0, true);
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, GameMonkeyLevels, ::testing::Values(0, 10, 20));

TEST_F(GameMonkey, TheCoinGamePlayedAtRandom) {
    const int n = TicksPerPhase(1500);
    for (std::uint32_t seed : {7u, 8u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        tMonkey m(Seed(seed));
        ASSERT_TRUE(BackToTitle()) << "state " << int(Game->State());
        Progress.Lives = 3;
        Game->LevelIndex = static_cast<int>(seed) % 5;
        Game->StartMiniGame();
        ASSERT_TRUE(RunUntil(gsMiniGame, 200));
        Monkey(m, n, 0, true);
    }
}

TEST_F(GameMonkey, FreePlayFromTheTitle) {
    const int n = TicksPerPhase(2000);
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        tMonkey m(Seed(seed));
        // Quitting closes the program; the next run starts it again with the saved settings.
        for (int done = 0; done < n && !HasFatalFailure(); done += 100) {
            if (Game->State() == gsExit) {
                m.ReleaseAll();
                InputDevice->Reset();
                MakeGame();
            }
            Monkey(m, 100, 2);
        }
        if (HasFatalFailure())
            return;
    }
}

/// The long soak, only when TOLVEK_MONKEY_SOAK gives its length in ticks: a tour of every level, the
/// pause screen and the coin game, then free play from the title with the heap sampled as it goes;
/// after the first tenth of it the heap may not grow by more than 1 MB.
TEST_F(GameMonkey, LongSoakKeepsTheHeapFlat) {
    const char* v = std::getenv("TOLVEK_MONKEY_SOAK");
    if (v == nullptr)
        GTEST_SKIP() << "set TOLVEK_MONKEY_SOAK to a number of ticks for the long soak";
    const std::int64_t total = std::max<std::int64_t>(10000, std::atoll(v));
    const std::int64_t warmUp = total / 10, every = 10000;
    auto heap = [] { return static_cast<std::int64_t>(mallinfo2().uordblks); };
    if (heap() == 0)
        GTEST_SKIP() << "this allocator does not report its heap (a sanitizer build)";
    // First every level, the pause screen and the coin game once, so that what the game loads on
    // first use (pictures, work bitmaps, music) is in before the heap is measured.
    for (int index = 0; index < LevelCount; ++index) {
        ASSERT_TRUE(BackToTitle());
        Progress.Lives = 3;
        Game->MapProgress = static_cast<float>(index > 0 ? index - 1 : 0);
        Game->GoToLevel(index);
        for (int i = 0; i < 1500 && Game->State() != gsPlay; ++i) {
            if (i % 100 == 99) { // past the intro pages
                InputDevice->KeyPress(VkSpace);
                InputDevice->KeyRelease(VkSpace);
            }
            Tick();
        }
        ASSERT_EQ(Game->State(), gsPlay) << "level " << index + 1;
        for (int i = 0; i < 200; ++i)
            Tick();
        for (int i = 0; i < 2; ++i) { // into the pause screen and out
            InputDevice->KeyPress('P');
            InputDevice->KeyRelease('P');
            for (int t = 0; t < 100; ++t)
                Tick();
        }
    }
    ASSERT_TRUE(BackToTitle());
    Progress.Lives = 3;
    Game->StartMiniGame();
    ASSERT_TRUE(RunUntil(gsMiniGame, 200));
    for (int i = 0; i < 1000; ++i)
        Tick();
    ASSERT_TRUE(BackToTitle());

    tMonkey m(Seed(99u));
    std::int64_t base = -1, highest = 0;
    for (std::int64_t done = 0; done < total && !HasFatalFailure(); done += 100) {
        if (Game->State() == gsExit) {
            m.ReleaseAll();
            InputDevice->Reset();
            MakeGame();
        }
        Monkey(m, 100, 2);
        if ((done + 100) % every != 0)
            continue;
        const std::int64_t now = heap();
        if (done + 100 >= warmUp && base < 0)
            base = now;
        highest = std::max(highest, now);
        std::printf("soak: tick %lld heap %.2f MB music %d level %d screen %d\n",
                    static_cast<long long>(done + 100), static_cast<double>(now) / 1e6, MusicCount(),
                    Game->LevelIndex, int(Game->State()));
    }
    ASSERT_GE(base, 0);
    std::printf("soak: heap after warm-up %.2f MB, highest %.2f MB\n", static_cast<double>(base) / 1e6,
                static_cast<double>(highest) / 1e6);
    EXPECT_LE(highest - base, 1 << 20) << "the heap grew after warm-up";
}
