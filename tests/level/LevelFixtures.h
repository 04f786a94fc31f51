/** @file A small level made in code: media stand-ins under the game's names (sprites, animations, fonts,
 *  counting samples, music files in a private folder), a map drawn by the test, and stand-in kinds of
 *  entity that log what the level does with them. */
#pragma once

#include "core/RandomU.h"
#include "game/GameFixtures.h"
#include "graphics/PallixFonts32.h"
#include "level/LevelEntityU.h"
#include "level/LevelU.h"
#include "level/PickupU.h"
#include "level/PlayerU.h"
#include "package/PackageFiles.h"
#include "physics/ParticleU.h"
#include "physics/VerletU.h"
#include "shell/GlobalsU.h"
#include "sound/MusicU.h"
#include "support/GameState.h"
#include "support/LevelSamples.h"
#include "ui/MessageOverlayU.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

/// A font resource made in code: a bitmap font over a small image, each glyph a 4 x 6 block of white.
class tTestFontResource : public tFontResource {
    PUBLISHED_CLASS(tTestFontResource, tFontResource)
public:
    tTestFontResource() {
        auto font = std::make_unique<tBitmapFont>();
        Image.SetSize(4, 6);
        Image.Clear(0xFFFFFFFF);
        font->Image = &Image;
        for (int c = 0; c < 256; ++c) {
            font->Glyphs[static_cast<std::size_t>(c)] = {0, 0, 4, 6};
        }
        font->Height = 6;
        Font = std::move(font);
        Loaded = true;
    }
    void Load() override {}
    void Unload() override {}
    tBitmap32 Image;
};

inline bool Registered(const std::string& name) {
    return FindResource(name) != nullptr;
}

inline void RegisterTestFont(const std::string& name) {
    if (!Registered(name)) {
        (new tTestFontResource())->SetName(name);
    }
}

inline void RegisterTestSprite(const std::string& name, int w = 4, int h = 4, tColor32 colour = 0xFFFF0000) {
    if (!Registered(name)) {
        RegisterSprite(name, w, h, w / 2, h / 2, colour);
    }
}

/// An animation of frames sprites named name + "_Frame_" + i.
inline void RegisterTestAnimation(const std::string& name, int frames, tSpriteAnimationKind kind) {
    if (Registered(name)) {
        return;
    }
    auto* animation = new tSpriteAnimationResource();
    animation->SetName(name);
    animation->AnimationKind = kind;
    for (int i = 0; i < frames; ++i) {
        std::string frame = name + "_Frame_" + std::to_string(i);
        RegisterTestSprite(frame);
        animation->FrameNames.Add(frame);
    }
}

inline tCountingSample* CountingSample(const std::string& name) {
    if (tResource* r = FindResource(name)) {
        return dynamic_cast<tCountingSample*>(static_cast<tSampleResource*>(r)->Sample.get());
    }
    return RegisterCountingSample(name);
}

/// A private folder with the music files the level starts (tiny WAV files under the Ogg names), made
/// the executable's folder so the package unit finds them as loose files.
class tMusicFolder {
public:
    tMusicFolder() {
        Root = std::filesystem::temp_directory_path() /
               ("tolvek-level-" + std::to_string(::getpid()) + "-" + std::to_string(Counter()++));
        std::filesystem::create_directories(Root / "Media" / "Music");
        for (const char* name :
             {"Tolvek_Ingame_1.ogg", "Tolvek_Ingame_2.ogg", "Tolvek_Ingame_3.ogg", "Tolvek_Ingame_bonus.ogg",
              "Tolvek_Ingame_boss.ogg", "tolvek_level_sucess.ogg", "Tolvek_player_die.ogg",
              "Tolvek_game_over.ogg"}) {
            WriteWav(Root / "Media" / "Music" / name);
        }
        SetExecutableFolder(Root.string() + "/");
    }
    ~tMusicFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(Root, ignored);
    }
    std::filesystem::path Root;

private:
    static int& Counter() {
        static int n = 0;
        return n;
    }
    static void WriteWav(const std::filesystem::path& path) {
        const std::uint32_t frames = 64, rate = 44100;
        std::ofstream out(path, std::ios::binary);
        auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out.write("RIFF", 4);
        u32(36 + frames * 2);
        out.write("WAVEfmt ", 8);
        u32(16);
        u16(1);
        u16(1);
        u32(rate);
        u32(rate * 2);
        u16(2);
        u16(16);
        out.write("data", 4);
        u32(frames * 2);
        for (std::uint32_t i = 0; i < frames; ++i) {
            u16(0);
        }
    }
};

/// Every move and draw of the stand-ins, in order, as "name:tick".
inline std::vector<std::string>& EventLog() {
    static std::vector<std::string> log;
    return log;
}

/// The hero as the level sees him: a state the test sets, no movement of his own.
class tStandInPlayer : public tplayer {
    PUBLISHED_CLASS(tStandInPlayer, tplayer)
public:
    tStandInPlayer() { Animation->SetName("TestDie"); }
    void Move() override {
        EventLog().push_back("player");
        Animation->Advance(1);
    }
    void Draw() override { EventLog().push_back("draw player"); }
};

/// The balloon standing where the level put it.
class tStandInBalloon : public tBalloon {
    PUBLISHED_CLASS(tStandInBalloon, tBalloon)
public:
    void Move() override { EventLog().push_back("balloon"); }
    void Draw() override { EventLog().push_back("draw balloon"); }
};

/// A placeable stand-in: logs its moves under its own Tag, counts as a chick or a pineapple when asked,
/// dies on tick DieAt, and may append or insert a child.
class tProbeEntity : public tLevelEntity {
    PUBLISHED_CLASS(tProbeEntity, tLevelEntity)
public:
    std::string Tag = "probe";
    bool CountsAsChick = false;
    bool CountsAsPineapple = false;
    int DieAt = -1;
    bool SpawnChild = false;
    /// Inserts a child at this index of the list on its next move, as the brute does with his throws.
    int InsertChildAt = -1;
    int Moves = 0;

    void Move() override {
        ++Moves;
        tLevel* level = CurrentLevel();
        EventLog().push_back(Tag + ":" + std::to_string(level->Ticks));
        if (CountsAsChick) {
            level->ChickCount += 1;
        }
        if (CountsAsPineapple) {
            level->PineappleCount += 1;
        }
        if (DieAt == level->Ticks) {
            Dead = true;
        }
        if (SpawnChild) {
            SpawnChild = false;
            auto child = std::make_unique<tProbeEntity>();
            child->Tag = "child";
            level->Add(std::move(child));
        }
        if (InsertChildAt >= 0) {
            auto child = std::make_unique<tProbeEntity>();
            child->Tag = "inserted";
            level->Insert(InsertChildAt, std::move(child));
            InsertChildAt = -1;
        }
    }
    void Draw() override { EventLog().push_back("draw " + Tag); }
};

/// A stand-in for the tomato, counting how many the level made.
class tProbeTomato : public tLevelEntity {
    PUBLISHED_CLASS(tProbeTomato, tLevelEntity)
public:
    tProbeTomato() { ++Made(); }
    static int& Made() {
        static int n = 0;
        return n;
    }
};

/// Media, stand-in kinds and a fresh game state for each test; a level whose map is drawn by the test.
class LevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPallixImages32();
        InitPallixSprites32();
        InitPallixFonts32();
        static bool soundStarted = false;
        if (!soundStarted) {
            StartSound();
            soundStarted = true;
        }
        ResetGameState();
        SeedRandom(1234);
        for (const char* name : {"Get-ready_frame_0", "Level-Up_frame_0", "Game-Over_frame_0", "HelpPanel",
                                 "ButtonLight", "QuitQuery", "BananaRound", "BonusRound", "EggRescue",
                                 "ChickRescue", "BossRound", "SpellTolvek"}) {
            RegisterTestSprite(name);
        }
        RegisterTestAnimation("TestDie", 3, saForward);
        if (!Registered("Water_Image")) {
            // Two wave frames; the bottom-left pixel gives the water's colour.
            auto* water = new tBitmap32RuntimeResource();
            water->SetName("Water_Image");
            water->Bitmap->SetSize(128, 22);
            water->Bitmap->FillRectS(0, 0, 64, 22, 0xFF0000FF);
            water->Bitmap->FillRectS(64, 0, 128, 22, 0xFF00FF00);
            water->Bitmap->Pixel(0, 21) = 0x80204060;
        }
        for (const char* name : {"ScoreFont", "FruitFont", "BalloonMessageFont"}) {
            RegisterTestFont(name);
        }
        for (const char* name : LevelSampleNames) {
            CountingSample(name);
        }
        RegisterLevelEntityClassAs("tplayer", tStandInPlayer::StaticClass(), false);
        RegisterLevelEntityClassAs("tBalloon", tStandInBalloon::StaticClass(), false);
        RegisterLevelEntityClassAs("tTomato", tProbeTomato::StaticClass(), false);
        RegisterLevelEntityClassAs("tProbe", tProbeEntity::StaticClass(), true);
        InitLevelU();
        for (bool& flag : Help.ShowRoundHelp) {
            flag = false;
        }
        EventLog().clear();
        tProbeTomato::Made() = 0;
        Level = std::make_unique<tLevel>();
        SetMap(800, 600);
    }
    void TearDown() override {
        Level.reset();
        FreeAllMusic();
        Incoming = nullptr;
        Outgoing = nullptr;
        InputDevice->Reset();
    }

    /// An empty map of the given size (the background the same size, black).
    void SetMap(int w, int h) {
        Level->AttributeMap->SetSize(w, h);
        Level->AttributeMap->Clear(0xFF000000);
        Level->AttributeMap->OuterColor = AttributeOutsideColour;
        Level->Background->SetSize(w, h);
        Level->Background->Clear(0xFF000000);
    }
    /// A solid rectangle of the map, right and bottom exclusive.
    void Solid(int left, int top, int right, int bottom, tColor32 colour = 0xFFFFFFFF) {
        Level->AttributeMap->FillRectS(left, top, right, bottom, colour);
    }
    /// Starts the level as the game does after LoadLevel: type, lines, start point.
    void Start(std::uint8_t type, std::vector<std::string> lines, bool arriving = true) {
        Level->LevelType = type;
        Level->EntityLines.Strings = std::move(lines);
        Level->StartX = 400;
        Level->StartY = 500;
        Level->Reset(arriving);
    }
    tStandInPlayer* Hero() const { return static_cast<tStandInPlayer*>(Level->Player); }
    /// The probes of the level in list order.
    std::vector<tProbeEntity*> Probes() const {
        std::vector<tProbeEntity*> result;
        for (auto& e : Level->Entities) {
            if (auto* p = dynamic_cast<tProbeEntity*>(e.get())) {
                result.push_back(p);
            }
        }
        return result;
    }
    /// One tick with the given keys pressed.
    void Tick(std::initializer_list<int> pressed = {}) {
        InputTick(pressed);
        Level->Update();
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            Tick();
        }
    }
    /// The file names of the music pieces now in the player's list.
    static std::vector<std::string> MusicFiles() {
        std::vector<std::string> files;
        InspectMusic([&](const tMusic& m) {
            if (m.Sample != nullptr) {
                files.push_back(std::filesystem::path(m.Sample->FileName).filename().string());
            }
        });
        return files;
    }

    tMusicFolder Music;
    std::unique_ptr<tLevel> Level;
};
