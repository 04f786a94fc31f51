// What a player hears: the game runs on the built package through a scripted stretch of play (the
// title and its menu, both help pages, the options, the intro pages read slowly, the map, a level
// played with the keys and won, the map to the next level, the coin game), and the mixer's output is
// captured tick by tick as the sound device would take it. The capture must never clip, every screen
// must sit in a sensible loudness range, no screen with music may fall silent for long, and the music
// must sit a little under the effects at the default volumes.
#include "game/GameU.h"

#include "core/RandomU.h"
#include "minigame/MiniGameU.h"
#include "shell/GlobalsU.h"
#include "shell/InputU.h"
#include "sound/MusicU.h"
#include "sound/PallixSound.h"

#include "support/GamePackage.h"
#include "support/GameState.h"
#include "support/KeyCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Rate = tMixer::MixRate;
/// The capture is judged in windows of 10 ms.
constexpr int Window = Rate / 100;

/// A device that never pulls: the test takes the mixer's output itself, in step with the game.
class tCaptureOutput final : public tAudioOutput {
public:
    std::string Name() const override { return "capture"; }
};
class tCaptureBackend final : public tAudioBackend {
public:
    std::unique_ptr<tAudioOutput> Open(tAudioOutputKind, int, tAudioSource&) override {
        return std::make_unique<tCaptureOutput>();
    }
};
tCaptureBackend CaptureBackend;

double Db(double rms) {
    return rms > 0 ? 20.0 * std::log10(rms / 32768.0) : -200.0;
}

/// The screen a tick belongs to; a fade counts for the screen it leads to.
std::string ScreenOf(const tGame& game) {
    const int state = game.FState == gsFade ? game.FadeTarget : game.FState;
    switch (state) {
    case gsStart:
    case gsMenu:
        return "title";
    case gsHelp:
        return "help";
    case gsOptions:
        return "options";
    case gsIntro1:
    case gsIntro2:
        return "intro";
    case gsMap:
    case gsFall:
        return "map";
    case gsPlay:
    case gsPaused:
        return "level";
    case gsMiniGame:
        return "coin game";
    default:
        return "other";
    }
}

struct tCapture {
    std::vector<std::int16_t> Samples;     ///< interleaved stereo
    std::vector<std::string> WindowScreen; ///< the screen of each 10 ms window
};

enum class tMix { Both, MusicOnly, EffectsOnly };

bool PackageReady = false;

class MixCapture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        HardwareMasterVolume = false; // as the main window sets it
        PackageReady = BringUpGamePackage(&CaptureBackend);
    }
    static void TearDownTestSuite() {
        if (PackageReady)
            TakeDownGamePackage();
        PackageReady = false;
    }
    void SetUp() override {
        if (!PackageReady)
            GTEST_SKIP() << "no media package built";
        ASSERT_EQ(SoundMixer().OutputName(), "capture");
    }

    /// Plays the script once and returns what the mixer gave out.
    static tCapture Play(tMix mix) {
        const char* config = std::getenv("XDG_CONFIG_HOME");
        const std::filesystem::path settings =
            std::filesystem::path(config ? config : "/tmp") / "Tolvek" / "media_mix.cfg";
        std::filesystem::create_directories(settings.parent_path());
        std::filesystem::remove(settings);
        Files.SettingsFileName = settings.string();
        ResetGameState();
        SeedRandom(7);
        SetLcgSeed(7);
        tBitmap32 back;
        back.SetSize(800, 600);
        tCapture capture;
        {
            tGame game;
            game.ReadSettings(); // no file: the default volumes
            if (mix == tMix::MusicOnly)
                SetSoundVolume(0);
            if (mix == tMix::EffectsOnly)
                MusicVolume = 0.0f;
            game.LoadInterface();
            game.LoadLevels();
            game.Draw(back);
            StartMusic(TitleMusicFile, TitleMusicLoops, 1); // the last loading stage's title music

            std::int64_t ticks = 0;
            std::int64_t musicPeriods = 0;
            std::vector<std::int16_t> block;
            auto tick = [&] {
                game.Update((ticks % 4) == 3 ? 0 : 1);
                if (ticks % 4 == 3)
                    game.Draw(back);
                ++ticks;
                // The multimedia timer's 16 ms periods.
                while ((musicPeriods + 1) * 16 <= ticks * 5) {
                    UpdateAllMusic();
                    RemoveFinishedMusic();
                    ++musicPeriods;
                }
                // Two ticks make one window.
                if (ticks % 2 == 0) {
                    block.resize(2 * Window);
                    SoundMixer().PumpStreams();
                    SoundMixer().RenderAudio(block.data(), Window);
                    capture.Samples.insert(capture.Samples.end(), block.begin(), block.end());
                    capture.WindowScreen.push_back(ScreenOf(game));
                }
            };
            auto wait = [&](double seconds) {
                for (int i = 0; i < int(seconds * 200); ++i)
                    tick();
            };
            auto key = [&](int code) {
                InputDevice->KeyPress(code);
                tick();
                InputDevice->KeyRelease(code);
                tick();
            };
            auto hold = [&](int code, double seconds) {
                InputDevice->KeyPress(code);
                wait(seconds);
                InputDevice->KeyRelease(code);
                tick();
            };
            auto until = [&](int state, double seconds) {
                for (int i = 0; i < int(seconds * 200) && game.FState != state; ++i)
                    tick();
                return game.FState == state;
            };

            EXPECT_TRUE(until(gsMenu, 5));
            wait(2);
            key(VkDown); // the menu's own sounds
            wait(1.5);
            key(VkUp);
            wait(10);
            key(VkDown);
            key(VkEnter);
            EXPECT_TRUE(until(gsHelp, 2));
            wait(6);
            key(VkSpace);
            wait(6);
            key(VkEnter);
            EXPECT_TRUE(until(gsMenu, 3));
            key(VkDown);
            key(VkEnter);
            EXPECT_TRUE(until(gsOptions, 2));
            wait(5);
            key(VkSpace);
            EXPECT_TRUE(until(gsMenu, 3));
            wait(2);
            key(VkUp);
            key(VkUp);
            key(VkEnter);
            // A new player reads the intro pages slowly: past the end of the title piece.
            EXPECT_TRUE(until(gsIntro1, 3));
            wait(20);
            key(VkSpace);
            EXPECT_TRUE(until(gsIntro2, 3));
            wait(20);
            key(VkLeftButton);
            EXPECT_TRUE(until(gsMap, 3));
            EXPECT_TRUE(until(gsPlay, 10));
            wait(1.5);
            key(VkEnter); // the round's help
            wait(1);
            for (int round = 0; round < 3; ++round) {
                hold(VkRight, 1.5);
                key(VkSpace);
                wait(0.8);
                hold(VkLeft, 1.0);
                key(VkSpace);
                hold(VkRight, 1.2);
                key(VkSpace);
                wait(1);
            }
            EXPECT_EQ(ScreenOf(game), "level");
            // The round is won: its jingle while Tolvek flies off, then the map's walk to the next
            // glade (as the screens go on once the level reports itself completed) and the next level.
            game.Level->Succeed();
            wait(3);
            game.GoToLevel(game.LevelIndex + 1);
            EXPECT_TRUE(until(gsMap, 3));
            EXPECT_TRUE(until(gsPlay, 15));
            wait(1.5);
            key(VkEnter); // the round's help, if it has one
            wait(3);
            FadeOutAllMusic();
            game.StartMiniGame();
            EXPECT_TRUE(until(gsMiniGame, 3));
            for (int round = 0; round < 3; ++round) {
                hold(VkLeft, 1.2);
                hold(VkRight, 1.6);
            }
        }
        FreeAllMusic();
        for (int ch = 0; ch < tMixer::ChannelCount; ++ch)
            SoundMixer().StopSound(ch);
        std::filesystem::remove(settings);
        return capture;
    }
};

struct tLoudness {
    double Energy = 0;
    std::int64_t Count = 0;
    double Rms() const { return Count ? std::sqrt(Energy / double(Count)) : 0; }
};

double WindowRms(const tCapture& c, std::size_t w) {
    double e = 0;
    for (int i = 0; i < 2 * Window; ++i) {
        const double s = c.Samples[w * 2 * Window + std::size_t(i)];
        e += s * s;
    }
    return std::sqrt(e / (2 * Window));
}

TEST_F(MixCapture, AScriptedPlayNeverClipsStaysLevelAndNeverFallsSilent) {
    const tCapture both = Play(tMix::Both);
    const tCapture music = Play(tMix::MusicOnly);
    const tCapture effects = Play(tMix::EffectsOnly);
    ASSERT_EQ(both.WindowScreen, music.WindowScreen) << "the volumes changed how the game played";
    ASSERT_EQ(both.WindowScreen, effects.WindowScreen);
    const std::size_t windows = both.WindowScreen.size();
    std::printf("captured %.1f s\n", double(windows) / 100);

    int peak = 0;
    std::int64_t clipped = 0;
    for (std::int16_t s : both.Samples) {
        peak = std::max(peak, std::abs(int(s)));
        clipped += s == 32767 || s == -32768;
    }
    std::printf("peak %.2f dBFS, %lld clipped samples\n", Db(peak), static_cast<long long>(clipped));
    EXPECT_EQ(clipped, 0);

    // Loudness per screen: the whole mix, the music alone, and the effects while they sound.
    std::map<std::string, tLoudness> mixOf, musicOf, effectsOf;
    const double audible = 32768.0 * std::pow(10.0, -50.0 / 20);
    for (std::size_t w = 0; w < windows; ++w) {
        const std::string& screen = both.WindowScreen[w];
        for (auto [capture, table] : {std::pair{&both, &mixOf}, {&music, &musicOf}, {&effects, &effectsOf}}) {
            const double r = WindowRms(*capture, w);
            if (table == &effectsOf && r < audible)
                continue;
            (*table)[screen].Energy += r * r;
            (*table)[screen].Count += 1;
        }
    }
    for (const auto& [screen, loud] : mixOf) {
        std::printf("%-10s %5.1f s  mix %6.1f dBFS  music %6.1f dBFS  effects %6.1f dBFS over %.1f s\n",
                    screen.c_str(), double(loud.Count) / 100, Db(loud.Rms()), Db(musicOf[screen].Rms()),
                    Db(effectsOf[screen].Rms()), double(effectsOf[screen].Count) / 100);
        EXPECT_GT(Db(loud.Rms()), -30.0) << screen << " is too quiet";
        EXPECT_LT(Db(loud.Rms()), -12.0) << screen << " is too loud";
    }
    // In a level the music sits about 6 dB under the effects.
    const double gap = Db(effectsOf["level"].Rms()) - Db(musicOf["level"].Rms());
    std::printf("effects over music in the level: %.1f dB\n", gap);
    EXPECT_GT(gap, 3.0);
    EXPECT_LT(gap, 9.0);

    // The longest stretch under -60 dBFS.
    const double silent = 32768.0 * std::pow(10.0, -60.0 / 20);
    std::size_t longest = 0, run = 0, longestEnd = 0;
    for (std::size_t w = 0; w < windows; ++w) {
        run = WindowRms(both, w) < silent ? run + 1 : 0;
        if (run > longest)
            longest = run, longestEnd = w;
    }
    std::printf("longest silence %.2f s%s%s\n", double(longest) / 100, longest ? ", ending on the " : "",
                longest ? both.WindowScreen[longestEnd].c_str() : "");
    EXPECT_LE(longest, 300u) << "silent for more than 3 s on the " << both.WindowScreen[longestEnd];
}

} // namespace
