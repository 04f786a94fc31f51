// The whole game on the built package: the busiest levels played with scripted input, every tick's
// update and every frame's drawing timed separately, as shipped and with 4x and 16x their creatures,
// bodies and particle effects; then one run through a death, a respawn, a round end, the coin game
// and a level change, a pause and a quit to the title, reporting the worst tick of each.
//
//   bench_frame [--ticks N] [--levels a,b,c] [--package Media.Plix] [--events-only 1] [--cpu 1]
//
// Times are wall-clock on whatever else the machine runs: compare runs on one machine, read the
// ratios. With --cpu 1 they are the main thread's processor time instead, which a busy machine's
// preemptions leave out (and so does any waiting: read both). The process's peak resident size is
// printed at the end.
#include "game/GameU.h"

#include "core/RandomU.h"
#include "level/LevelEntityU.h"
#include "level/LevelU.h"
#include "level/PlayerU.h"
#include "levelsets/ImageConstructorU.h"
#include "minigame/MiniGameU.h"
#include "physics/ParticleU.h"
#include "physics/VerletU.h"
#include "resources/PallixResources.h"
#include "shell/GlobalsU.h"
#include "shell/InputU.h"
#include "shell/Unit1.h"
#include "sound/MusicU.h"

#include "support/GamePackage.h"

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

namespace {

using tClock = std::chrono::steady_clock;

constexpr int Enter = 13, Control = 17, Space = 32, Left = 37, Up = 38, Right = 39, Down = 40, PauseKey = 'P';
constexpr int TicksPerFrame = 3; // about 67 frames a second, as at a 60 Hz display with some slack

double Microseconds(tClock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

bool CpuTime = false;

/// Now, in microseconds: wall-clock, or with --cpu the main thread's processor time.
double NowUs() {
    if (CpuTime) {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
    }
    return Microseconds(tClock::now().time_since_epoch());
}

struct tTimes {
    std::vector<double> Samples;
    void Add(double us) { Samples.push_back(us); }
    double Quantile(double q) const {
        if (Samples.empty())
            return 0;
        std::vector<double> s = Samples;
        const auto at = static_cast<std::size_t>(q * static_cast<double>(s.size() - 1) + 0.5);
        std::nth_element(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(at), s.end());
        return s[at];
    }
    double Max() const { return Samples.empty() ? 0 : *std::max_element(Samples.begin(), Samples.end()); }
};

/// The multimedia timer's work: the music envelopes every 16 ms on their own thread.
class tMusicTimer {
public:
    tMusicTimer()
        : FThread([this] {
              while (!FStop.load()) {
                  UpdateAllMusic();
                  std::this_thread::sleep_for(std::chrono::milliseconds(16));
              }
          }) {}
    ~tMusicTimer() {
        FStop = true;
        FThread.join();
    }

private:
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

/// The keys a player might press, from a fixed seed: holds of the arrows, taps of jump and
/// Control, a restart after each death.
class tScript {
public:
    explicit tScript(std::uint32_t seed) : FRng(seed) {}
    void Step() {
        if (Pick(40) == 0) { // change the walking direction
            Release(FWalk);
            FWalk = Pick(3) == 0 ? 0 : (Pick(2) == 0 ? Left : Right);
            if (FWalk != 0)
                InputDevice->KeyPress(FWalk);
        }
        if (Pick(60) == 0) { // climb or slide for a while
            Release(FClimb);
            FClimb = Pick(2) == 0 ? 0 : (Pick(2) == 0 ? Up : Down);
            if (FClimb != 0)
                InputDevice->KeyPress(FClimb);
        }
        if (Pick(50) == 0) // jump, which also takes the hero out of the balloon and restarts after a death
            Tap(Space);
        if (Pick(400) == 0)
            Tap(Control);
    }
    void ReleaseAll() {
        Release(FWalk);
        Release(FClimb);
        FWalk = FClimb = 0;
    }
    static void Tap(int key) {
        InputDevice->KeyPress(key);
        InputDevice->KeyRelease(key);
    }

private:
    int Pick(int n) { return static_cast<int>(FRng() % static_cast<std::uint32_t>(n)); }
    static void Release(int key) {
        if (key != 0)
            InputDevice->KeyRelease(key);
    }
    std::mt19937 FRng;
    int FWalk = 0, FClimb = 0;
};

/// A copy of one of the level's particle effects at the same place, or null for a kind it does not make.
std::unique_ptr<tParticlesystem> CopyEffect(const tParticlesystem& e) {
    const int n = e.ParticleCount();
    const std::type_info& t = typeid(e);
    if (t == typeid(tBoxFragments)) {
        const auto& s = static_cast<const tBoxFragments&>(e);
        return std::make_unique<tBoxFragments>(n, s.OriginX, s.OriginY, s.Spread);
    }
    if (t == typeid(tSimpleParticleSystem)) {
        const auto& s = static_cast<const tSimpleParticleSystem&>(e);
        return std::make_unique<tSimpleParticleSystem>(n, s.OriginX, s.OriginY, s.Spread);
    }
    if (t == typeid(tCollectGlow)) {
        const auto& s = static_cast<const tCollectGlow&>(e);
        return std::make_unique<tCollectGlow>(n, s.OriginX, s.OriginY, s.TargetX, s.TargetY);
    }
    if (t == typeid(tFuseEffect)) {
        const auto& s = static_cast<const tFuseEffect&>(e);
        return std::make_unique<tFuseEffect>(n, s.OriginX, s.OriginY);
    }
    if (t == typeid(tCollectFruitGlow)) {
        const auto& s = static_cast<const tCollectFruitGlow&>(e);
        return std::make_unique<tCollectFruitGlow>(n, s.OriginX, s.OriginY);
    }
    if (t == typeid(tWarpin)) {
        const auto& s = static_cast<const tWarpin&>(e);
        return std::make_unique<tWarpin>(n, s.OriginX, s.OriginY);
    }
    // tFlashPop: only made by the glows as they end, and the copies of the glows make their own.
    if (t == typeid(tFruitSplat)) {
        const auto& s = static_cast<const tFruitSplat&>(e);
        return std::make_unique<tFruitSplat>(n, s.OriginX, s.OriginY, s.BaseVX, s.BaseVY);
    }
    return nullptr;
}

/// Entity lines repeated `times` times, each copy shifted sideways so that bodies do not start
/// inside one another.
std::vector<std::string> MultipliedLines(const std::vector<std::string>& lines, int times) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        out.push_back(line);
        const auto eq = line.find('='), comma = line.find(',', eq);
        if (eq == std::string::npos || comma == std::string::npos)
            continue;
        const float x = std::strtof(line.substr(eq + 1, comma - eq - 1).c_str(), nullptr);
        for (int k = 1; k < times; ++k) {
            const float shift = static_cast<float>(((k + 1) / 2) * 14 * (k % 2 == 1 ? 1 : -1));
            const float moved = std::clamp(x + shift, 16.0f, 784.0f);
            out.push_back(line.substr(0, eq + 1) + std::to_string(static_cast<int>(moved)) +
                          line.substr(comma));
        }
    }
    return out;
}

/// The window the preload stage runs in: no display, a still clock.
class tNoWindow : public tFormWindow {
public:
    bool IsMinimised() override { return false; }
    bool IsApplicationActive() override { return true; }
    void ConfineCursor(bool) override {}
    void CloseWindow() override {}
    tDisplayBackend* Display() override { return nullptr; }
    std::uint32_t MultimediaTime() override { return 0; }
    std::int64_t PerformanceCounter() override { return 0; }
};

class tBench {
public:
    tBench() {
        Files.SettingsFileName =
            (std::filesystem::temp_directory_path() / "bench_frame_settings.cfg").string();
        std::filesystem::remove(Files.SettingsFileName);
        SeedRandom(1);
        SetLcgSeed(1);
        InputDevice->Reset();
        Back.SetSize(800, 600);
        Game = std::make_unique<tGame>();
        Game->ReadSettings();
        // No help popups: the level stands still while one is open.
        std::fill(std::begin(Help.ShowRoundHelp), std::end(Help.ShowRoundHelp), false);
        Help.ShowLetterHelp = false;
        Game->LoadInterface();
        Game->LoadLevels();
        // The animations the loading stages look up in advance, as the game does.
        tNoWindow window;
        tMessageQueue queue;
        tStartUpHooks hooks;
        hooks.FindAnimation = [](const std::string& name) { FindAnimation(name); };
        hooks.PreloadRest = [] { LoadEveryResource(); };
        TForm1 form(window, queue, hooks);
        form.PreloadAnimations();
        Frame(); // the start screen's first frame
    }
    ~tBench() {
        Game.reset();
        std::filesystem::remove(Files.SettingsFileName);
    }

    /// One tick timed; a frame drawn and timed after every TicksPerFrame ticks.
    double Tick(tTimes* ticks = nullptr, tTimes* frames = nullptr) {
        ++FrameTick;
        const int remaining = FrameTick >= TicksPerFrame ? 0 : TicksPerFrame - FrameTick;
        const int state = Game->State();
        // The game starts work on workers while a fade or the map shows (the next level's
        // pictures): those screens run at the game's own pace, a tick every 5 ms, as they do in play.
        if (RealTime && (state == gsMap || state == gsFade))
            std::this_thread::sleep_until(LastTick + std::chrono::milliseconds(5));
        LastTick = tClock::now();
        const double t0 = NowUs();
        Game->Update(remaining);
        const double us = NowUs() - t0;
        if (ticks != nullptr)
            ticks->Add(us);
        WorstTickIn[state] = std::max(WorstTickIn[state], us);
        NoteFirstUses(state == gsPlay || state == gsMiniGame);
        if (EffectTimes > 1)
            MultiplyNewEffects();
        if (remaining == 0) {
            FrameTick = 0;
            const int drawn = Game->State();
            const double draw = Frame();
            WorstFrameIn[drawn] = std::max(WorstFrameIn[drawn], draw);
            if (frames != nullptr)
                frames->Add(draw);
            WorstFrame = std::max(WorstFrame, draw);
        }
        return us;
    }
    double Frame() {
        const double t0 = NowUs();
        Game->Draw(Back);
        const double us = NowUs() - t0;
        RemoveFinishedMusic(); // the timer's notification on the main thread
        return us;
    }
    /// Ticks until the state is reached; the worst one.
    double RunUntil(int state, int limit) {
        double worst = 0;
        for (int i = 0; i < limit && Game->State() != state; ++i)
            worst = std::max(worst, Tick());
        if (Game->State() != state)
            std::fprintf(stderr, "bench_frame: state %d not reached (in %d)\n", state, Game->State());
        return worst;
    }
    /// Into level index through the map, with the level's entity lines multiplied; the worst tick of
    /// the way there (the map loads the level).
    double EnterLevel(int index, int times) {
        tImagePropList* description = Game->LevelSet->GetLevel(index);
        const std::vector<std::string> original = description->EntityLines;
        description->EntityLines = MultipliedLines(original, times);
        Progress.Lives = 99;
        Game->MapProgress = static_cast<float>(std::max(0, index - 1));
        Game->GoToLevel(index);
        double worst = 0;
        if (index == 0)
            for (int page : {gsIntro1, gsIntro2}) {
                worst = std::max(worst, RunUntil(page, 400));
                tScript::Tap(Space);
            }
        worst = std::max(worst, RunUntil(gsPlay, 1000));
        description->EntityLines = original;
        SeenEffects.clear();
        return worst;
    }
    /// Scripted play for n ticks.
    void Play(tScript& script, int n, tTimes& ticks, tTimes& frames) {
        for (int i = 0; i < n && Game->State() == gsPlay; ++i) {
            script.Step();
            Progress.Lives = std::max<std::int32_t>(Progress.Lives, 3);
            Tick(&ticks, &frames);
        }
        script.ReleaseAll();
    }

    /// Quiet ticks until the hero is out of the balloon and can be hurt (restarting after a death);
    /// the worst tick goes into worst.
    void OutAndAbout(double& worst) {
        tLevel& level = *Game->Level;
        for (int i = 0; i < 3000; ++i) {
            tplayer* hero = level.Player;
            if (hero != nullptr && hero->IsActive() && !hero->Safe && hero->State != psInBalloon)
                return;
            if (hero != nullptr && (hero->IsDeathOver() || (hero->State == psInBalloon && i % 50 == 49)))
                tScript::Tap(Space);
            worst = std::max(worst, Tick());
        }
        std::fprintf(stderr, "bench_frame: the hero is not out and about\n");
    }

    /// Resources that a tick of play loaded on first use, by name (outside the timed part).
    void NoteFirstUses(bool inPlay) {
        const std::vector<tResource*> all = AllResources();
        std::size_t loaded = 0;
        for (const tResource* r : all)
            loaded += r->Loaded ? 1 : 0;
        if (loaded != LoadedCount) {
            for (const tResource* r : all)
                if (r->Loaded && KnownLoaded.insert(r->Name()).second && inPlay)
                    FirstUses.insert(r->Name());
            LoadedCount = loaded;
        }
    }

    /// Every effect the level started in the last tick gets EffectTimes - 1 copies.
    void MultiplyNewEffects() {
        tLevel* level = Game->Level.get();
        if (level == nullptr || Game->State() != gsPlay)
            return;
        std::set<const tParticlesystem*> now;
        std::vector<const tParticlesystem*> fresh;
        for (int i = 0; i < level->Effects->Count(); ++i) {
            const tParticlesystem* e = level->Effects->Items(i);
            now.insert(e);
            if (SeenEffects.count(e) == 0)
                fresh.push_back(e);
        }
        for (const tParticlesystem* e : fresh)
            for (int k = 1; k < EffectTimes; ++k)
                if (auto copy = CopyEffect(*e))
                    now.insert(level->AddEffect(std::move(copy)));
        SeenEffects = std::move(now);
    }

    std::unique_ptr<tGame> Game;
    tBitmap32 Back;
    int FrameTick = 0;
    int EffectTimes = 1;
    double WorstFrame = 0;
    bool RealTime = false;
    tClock::time_point LastTick{};
    std::size_t LoadedCount = 0;
    std::set<std::string> KnownLoaded, FirstUses;
    /// By the state the tick started in, or the frame was drawn in.
    double WorstTickIn[256] = {}, WorstFrameIn[256] = {};
    std::set<const tParticlesystem*> SeenEffects;
};

void PrintRow(const std::string& what, const tTimes& ticks, const tTimes& frames) {
    std::printf("%-34s %7zu %8.1f %8.1f %8.1f   %6zu %8.1f %8.1f %8.1f\n", what.c_str(), ticks.Samples.size(),
                ticks.Quantile(0.5), ticks.Quantile(0.99), ticks.Max(), frames.Samples.size(),
                frames.Quantile(0.5), frames.Quantile(0.99), frames.Max());
}

std::vector<int> ParseList(const std::string& s) {
    std::vector<int> out;
    std::stringstream in(s);
    for (std::string item; std::getline(in, item, ',');)
        out.push_back(std::atoi(item.c_str()) - 1);
    return out;
}

/// A hash of where every entity and every body point is, and of the score.
std::uint64_t StateHash(const tLevel& level) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            h = (h ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
    };
    for (const auto& e : level.Entities) {
        mix(&e->X, sizeof e->X);
        mix(&e->Y, sizeof e->Y);
    }
    for (const auto& b : level.Bodies->Bodies)
        for (const auto& p : b->Points)
            mix(&p, sizeof p);
    mix(&Progress.Score, sizeof Progress.Score);
    return h;
}

long PeakResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    int ticksPerRun = 4000;
    bool eventsOnly = false;
    bool checksum = false; // what each run ended with, to compare two builds that must play alike
    std::vector<int> chosen;
    std::string package;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--ticks")
            ticksPerRun = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--levels")
            chosen = ParseList(argv[i + 1]);
        else if (a == "--package")
            package = argv[i + 1];
        else if (a == "--checksum")
            checksum = std::atoi(argv[i + 1]) != 0;
        else if (a == "--events-only")
            eventsOnly = std::atoi(argv[i + 1]) != 0;
        else if (a == "--cpu")
            CpuTime = std::atoi(argv[i + 1]) != 0;
    }
    if (package.empty()) {
        const char* env = std::getenv("TOLVEK_TEST_PACKAGE");
        package =
            env != nullptr ? env : (std::filesystem::path(argv[0]).parent_path() / "Media.Plix").string();
    }
    setenv("TOLVEK_TEST_PACKAGE", package.c_str(), 1);
    const auto up0 = tClock::now();
    if (!BringUpGamePackage()) {
        std::fprintf(stderr, "bench_frame: no package at %s\n", package.c_str());
        return 1;
    }
    std::set<std::string> firstUses;
    {
        tMusicTimer timer;
        tBench bench;
        bench.NoteFirstUses(false); // what loading loaded
        std::printf("bring-up %.0f ms, peak resident %ld MB at the title\n",
                    Microseconds(tClock::now() - up0) / 1000.0, PeakResidentKb() / 1024);
        bench.RunUntil(gsMenu, 400);

        // Every level, the busiest (the most entity lines) first.
        std::vector<std::pair<std::size_t, int>> busiest;
        for (int i = 0; i < bench.Game->LevelSet->LevelCount(); ++i)
            busiest.emplace_back(bench.Game->LevelSet->GetLevel(i)->EntityLines.size(), i);
        std::sort(busiest.begin(), busiest.end(), [](auto& a, auto& b) { return a.first > b.first; });
        if (chosen.empty())
            for (std::size_t i = 0; i < std::min<std::size_t>(3, busiest.size()); ++i)
                chosen.push_back(busiest[i].second);

        std::printf("\nper tick (update) and per frame (draw), microseconds; a frame every %d ticks\n",
                    TicksPerFrame);
        std::printf("%-34s %7s %8s %8s %8s   %6s %8s %8s %8s\n", "run", "ticks", "median", "p99", "max",
                    "frames", "median", "p99", "max");
        for (int times : {1, 4, 16}) {
            if (eventsOnly)
                break;
            for (const char* what : {"creatures and bodies", "effects"}) {
                const bool entities = what[0] == 'c';
                for (int index : chosen) {
                    bench.EffectTimes = entities ? 1 : times;
                    bench.EnterLevel(index, entities ? times : 1);
                    tScript script(1000u + static_cast<std::uint32_t>(index));
                    tTimes ticks, frames;
                    const int entityCount = static_cast<int>(bench.Game->Level->Entities.size());
                    bench.Play(script, ticksPerRun, ticks, frames);
                    char label[96];
                    std::snprintf(label, sizeof label, "level %d, %dx %s (%d)", index + 1, times,
                                  entities ? "entities" : "effects", entityCount);
                    PrintRow(label, ticks, frames);
                    if (checksum)
                        std::printf("  state %016llx\n",
                                    static_cast<unsigned long long>(StateHash(*bench.Game->Level)));
                    bench.EffectTimes = 1;
                }
                if (times == 1)
                    break; // as shipped once
            }
        }

        // One run through a death, a respawn, a round end, the coin game and a level change.
        std::printf("\nworst tick (and frame) of each event, microseconds\n");
        // In the busiest level with a creature that hurts: of those played above, else of them all.
        int index = chosen.front();
        std::vector<int> candidates = chosen;
        for (const auto& entry : busiest)
            candidates.push_back(entry.second);
        for (int candidate : candidates) {
            const auto& lines = bench.Game->LevelSet->GetLevel(candidate)->EntityLines;
            if (std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
                    return l.rfind("Sentry=", 0) == 0 || l.rfind("Ninja=", 0) == 0 ||
                           l.rfind("Archer=", 0) == 0;
                })) {
                index = candidate;
                break;
            }
        }
        bench.WorstFrame = 0;
        bench.RealTime = true;
        std::fill(std::begin(bench.WorstTickIn), std::end(bench.WorstTickIn), 0.0);
        std::fill(std::begin(bench.WorstFrameIn), std::end(bench.WorstFrameIn), 0.0);
        const double enter = bench.EnterLevel(index, 1);
        tScript script(77);
        tTimes ticks, frames;
        bench.Play(script, 600, ticks, frames); // out of the balloon and about
        tLevel& level = *bench.Game->Level;
        double death = 0, dying = 0, respawn = 0, roundEnd = 0, ending = 0, coins = 0, change = 0;
        bench.OutAndAbout(dying);
        // The hero walks into the first creature that hurts.
        for (auto& e : level.Entities)
            if (e->Harmful) {
                for (int i = 0; i < 50 && level.Player->State != psDead; ++i) {
                    level.Player->X = e->X;
                    level.Player->Y = e->Y;
                    death = std::max(death, bench.Tick());
                }
                break;
            }
        if (level.Player->State != psDead)
            std::fprintf(stderr, "bench_frame: the hero did not die\n");
        for (int i = 0; i < 3000 && !level.Player->IsDeathOver(); ++i)
            dying = std::max(dying, bench.Tick());
        tScript::Tap(Space);
        respawn = bench.Tick();
        for (int i = 0; i < 400; ++i)
            respawn = std::max(respawn, bench.Tick());
        bench.OutAndAbout(respawn);
        // The round is won with every letter, so the coin game follows.
        Progress.LettersCollected = AllLetters;
        level.Player->SetState(psHappy);
        const double t0 = NowUs();
        level.Succeed();
        roundEnd = NowUs() - t0;
        for (int i = 0; i < 400 && !level.Completed; ++i)
            ending = std::max(ending, bench.Tick());
        if (!level.Completed)
            std::fprintf(stderr, "bench_frame: the round did not end\n");
        tScript::Tap(Enter);
        ending = std::max(ending, bench.RunUntil(gsMiniGame, 400));
        for (int i = 0; i < 3000 && bench.Game->State() == gsMiniGame; ++i) {
            if (i % 37 == 0)
                tScript::Tap(i % 74 == 0 ? Left : Right);
            coins = std::max(coins, bench.Tick());
        }
        bench.Game->MiniGame->Done = true; // the coins have run long enough
        change = bench.RunUntil(gsPlay, 1200);
        // A pause in the new level (its frame blurs the last one), then a quit to the title: the blur-out.
        double pause = 0, blurOut = 0, pauseFrame = 0;
        bench.Play(script, 200, ticks, frames);
        bench.FrameTick = TicksPerFrame - 1; // the pause comes on the last tick of a frame
        tScript::Tap(PauseKey);
        const double paused0 = bench.WorstFrameIn[gsPaused];
        pause = bench.Tick();
        for (int i = 0; i < 20; ++i)
            pause = std::max(pause, bench.Tick());
        pauseFrame = std::max(paused0, bench.WorstFrameIn[gsPaused]);
        if (bench.Game->State() != gsPaused)
            std::fprintf(stderr, "bench_frame: the game did not pause\n");
        tScript::Tap(Space);
        pause = std::max(pause, bench.Tick());
        bench.Game->Level->QuitRequested = true; // as the quit question answered
        bench.Tick();
        blurOut = bench.RunUntil(gsMenu, 400);
        std::printf("entering level %d (the map loads it)  %8.1f\n", index + 1, enter);
        std::printf("the death tick                      %8.1f\n", death);
        std::printf("dying until the restart             %8.1f\n", dying);
        std::printf("the respawn and the next 400 ticks  %8.1f\n", respawn);
        std::printf("the round end (Succeed)             %8.1f\n", roundEnd);
        std::printf("until the coin game runs            %8.1f\n", ending);
        std::printf("the coin game                       %8.1f\n", coins);
        std::printf("to the next level through the map   %8.1f\n", change);
        std::printf("the pause (its frame: %8.1f)        %8.1f\n", pauseFrame, pause);
        std::printf("the quit to the title (blur-out)    %8.1f\n", blurOut);
        std::printf("worst frame of the run              %8.1f\n", bench.WorstFrame);
        std::printf("\nworst tick and frame of the run by screen, microseconds\n");
        const std::pair<int, const char*> screens[] = {
            {gsPlay, "level play"},          {gsMiniGame, "coin game"}, {gsMap, "map (loads the level)"},
            {gsFall, "fall into the level"}, {gsFade, "fade"},          {gsPaused, "paused"}};
        for (const auto& [state, name] : screens)
            std::printf("%-34s  %8.1f %8.1f\n", name, bench.WorstTickIn[state], bench.WorstFrameIn[state]);
        firstUses = bench.FirstUses;
    }
    std::printf("\npeak resident %ld MB\n", PeakResidentKb() / 1024);
    if (!firstUses.empty()) {
        std::printf("loaded on first use during play:");
        for (const std::string& name : firstUses) // an animation's frames go with it
            if (const auto at = name.find("_Frame_");
                at == std::string::npos || firstUses.count(name.substr(0, at)) == 0)
                std::printf(" %s", name.c_str());
        std::printf("\n");
    }
    TakeDownGamePackage();
    return 0;
}
