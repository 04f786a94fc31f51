/** @file A small level for the creature tests: an attribute map with floors drawn in by each test,
 *  animations of a few tiny frames under the game's names, samples that count their plays, and a hero
 *  that the test places and poses by hand. */
#pragma once

#include "core/RandomU.h"
#include "game/GameFixtures.h"
#include "graphics/Bitmap32.h"
#include "graphics/PallixFonts32.h"
#include "level/CreatureU.h"
#include "level/LevelU.h"
#include "level/PickupU.h"
#include "level/PlayerU.h"
#include "package/PackageFiles.h"
#include "physics/ParticleU.h"
#include "physics/VerletU.h"
#include "shell/GlobalsU.h"
#include "support/GameState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

/// Each animation's frames are w x h sprites of one colour, handle at the bottom centre.
inline void RegisterTestAnimation(const std::string& name, int frames, tSpriteAnimationKind kind,
                                  tColor32 colour = 0xFF808080, int w = 4, int h = 4) {
    auto* animation = new tSpriteAnimationResource();
    animation->SetName(name);
    animation->AnimationKind = kind;
    for (int i = 0; i < frames; ++i) {
        const std::string frame = name + "_TestFrame_" + std::to_string(i);
        RegisterSprite(frame, w, h, w / 2, h, colour);
        animation->FrameNames.Add(frame);
    }
}

inline void RegisterTestFont(const std::string& name) {
    auto* font = new tMultiFontResource();
    font->SetName(name);
}

/// The creatures' media, registered once per test program.
inline void RegisterCreatureMedia() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    StartSound(); // the silent output: samples load, nothing is heard
    struct tAnim {
        const char* Name;
        int Frames;
        tSpriteAnimationKind Kind;
    };
    const tAnim animations[] = {
        {"Stun", 4, saCycle},
        {"FrogWalkLeft", 6, saCycle},
        {"FrogWalkRight", 6, saCycle},
        {"FrogTurnLeft", 4, saForward},
        {"FrogTurnRight", 4, saForward},
        {"frog1-stun-left", 3, saCycle},
        {"frog1-stun-right", 3, saCycle},
        {"NinjaWalkLeft", 8, saCycle},
        {"NinjaWalkRight", 8, saCycle},
        {"NinjaTurnLeft", 4, saForward},
        {"NinjaTurnRight", 4, saForward},
        {"Ninja-stun-left", 3, saCycle},
        {"Ninja-stun-right", 3, saCycle},
        {"NinjaJumpLeft", 3, saForward},
        {"NinjaJumpRight", 3, saForward},
        {"NinjaLandLeft", 3, saForward},
        {"NinjaLandRight", 3, saForward},
        {"ArcherWalkLeft", 6, saCycle},
        {"ArcherWalkRight", 6, saCycle},
        {"ArcherTurnLeft", 4, saForward},
        {"ArcherTurnRight", 4, saForward},
        {"archerfire-left", 10, saForward},
        {"archerfire-right", 10, saForward},
        {"BruteStill", 3, saCycle},
        {"BruteAttackLeft", 9, saForward},
        {"BruteAttackRight", 9, saForward},
        {"BruteStun", 2, saCycle},
        {"BruteMuck", 2, saCycle},
        {"BruteDie", 4, saForward},
        {"NewCrate", 16, saCycle},
        {"NewBomb", 16, saCycle},
        {"PelicanFlyLeft", 4, saCycle},
        {"PelicanFlyRight", 4, saCycle},
        {"TolvekFlyLeft", 4, saCycle},
        {"TolvekFlyRight", 4, saCycle},
        {"EggWalkLeft", 4, saCycle},
        {"EggWalkRight", 4, saCycle},
        {"EggTurnLeft", 4, saForward},
        {"EggTurnRight", 4, saForward},
        {"Arrow-left", 2, saCycle},
        {"Arrow-Right", 2, saCycle},
        {"Balloon", 2, saCycle},
        {"TolvekWalkLeft", 4, saCycle},
        {"TolvekWalkRight", 4, saCycle},
        {"TolvekJumpLeftUp", 3, saForward},
        {"TolvekJumpRightUp", 3, saForward},
        {"TolvekJumpLeftDown", 3, saCycle},
        {"TolvekJumpRightDown", 3, saCycle},
        {"TolvekStopLeft", 2, saCycle},
        {"TolvekStopRight", 2, saCycle},
        {"TolvekHappy", 2, saCycle},
        {"TolvekSad", 2, saCycle},
    };
    for (const tAnim& a : animations) {
        RegisterTestAnimation(a.Name, a.Frames, a.Kind);
    }
    for (const char* sprite : {"CollectGlowParticle3", "Level-Up_frame_0", "Get-ready_frame_0", "Go_frame_0",
                               "Game-Over_frame_0"}) {
        RegisterSprite(sprite, 4, 4, 2, 2, 0xFFFFFFFF);
    }
    RegisterTestFont("ScoreFont");
    RegisterTestFont("FruitFont");
    RegisterTestFont("BalloonMessageFont");
}

/// The success jingle the won level queues, as a tiny silent WAV under its Ogg name in a private
/// folder made the executable's folder, where the package unit finds loose files.
class tJingleFolder {
public:
    tJingleFolder() {
        Root = std::filesystem::temp_directory_path() / ("tolvek-creatures-" + std::to_string(::getpid()));
        std::filesystem::create_directories(Root / "Media" / "Music");
        std::ofstream out(Root / "Media" / "Music" / "tolvek_level_sucess.ogg", std::ios::binary);
        auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        const std::uint32_t frames = 64;
        out.write("RIFF", 4);
        u32(36 + frames * 2);
        out.write("WAVEfmt ", 8);
        u32(16);
        u16(1);
        u16(1);
        u32(44100);
        u32(44100 * 2);
        u16(2);
        u16(16);
        out.write("data", 4);
        u32(frames * 2);
        for (std::uint32_t i = 0; i < frames; ++i) {
            u16(0);
        }
        out.close();
        SetExecutableFolder(Root.string() + "/");
    }
    ~tJingleFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(Root, ignored);
    }
    tJingleFolder(const tJingleFolder&) = delete;
    tJingleFolder& operator=(const tJingleFolder&) = delete;

    std::filesystem::path Root;
};

constexpr tColor32 MapSolid = 0xFFFFFFFF;
constexpr tColor32 MapEmpty = 0xFF000000;

/// A level of its own per test, with the hero in it; the creatures are moved by Tick.
class tCreatureWorld : public ::testing::Test {
protected:
    std::unique_ptr<tLevel> Level;
    tplayer* Hero = nullptr;
    tCountingSample FrogHit, BowTwang, ArrowSound, EggSplat, Reward[6], Throw[3];

    void SetUp() override {
        RegisterCreatureMedia();
        ResetGameState();
        Progress.Lives = 3;
        SeedRandom(20261224);
        Level = std::make_unique<tLevel>();
        if (!Level->Effects) {
            Level->Effects = std::make_unique<tEffectList>();
        }
        if (!Level->Bodies) {
            Level->Bodies = std::make_unique<tVerletList>();
        }
        Level->AttributeMap = std::make_unique<tBitmap32>();
        Level->AttributeMap->SetSize(800, 600);
        Level->AttributeMap->Clear(MapEmpty);
        Level->AttributeMap->OuterColor = MapSolid;
        Level->MakeCurrent();
        Level->FruitNeeded = 1;
        LevelSounds = {};
        LevelSounds.FrogHitSound = &FrogHit;
        LevelSounds.BowTwangSound = &BowTwang;
        LevelSounds.ArrowSound = &ArrowSound;
        LevelSounds.EggSplatSound = &EggSplat;
        for (int i = 0; i < 6; ++i) {
            LevelSounds.RewardSounds[i] = &Reward[i];
        }
        for (int i = 0; i < 3; ++i) {
            LevelSounds.ThrowSounds[i] = &Throw[i];
        }
        auto hero = std::make_unique<tplayer>();
        hero->X = 700;
        hero->Y = 100;
        hero->State = psWalk;
        Hero = hero.get();
        Level->Player = Hero;
        Level->ChainTail = Hero;
        Level->Add(std::move(hero));
        Floors();
    }

    void TearDown() override {
        // Entities first: Verlet entities take their bodies out of the level's list.
        Level->Entities.clear();
        Level.reset();
        LevelSounds = {};
    }

    /// Solid from (left, top) to (right, bottom), right and bottom exclusive.
    void Floor(int left, int top, int right, int bottom) {
        Level->AttributeMap->FillRectS(left, top, right, bottom, MapSolid);
        Floors();
    }
    void Floors() { Level->Bodies->SetMap(*Level->AttributeMap); }

    template <class T>
    T* Spawn(const std::string& params) {
        auto entity = std::make_unique<T>();
        entity->LoadParams(params);
        return static_cast<T*>(Level->Add(std::move(entity)));
    }

    /// Moves every entity but the hero, as the level does, then frees the dead ones.
    void Tick(int n = 1) {
        for (int t = 0; t < n; ++t) {
            Level->LastCrateCount = Level->CrateCount;
            Level->CrateCount = 0;
            Level->ChickCount = 0;
            Level->Bodies->StepAll();
            const std::size_t count = Level->Entities.size();
            for (std::size_t i = 0; i < count; ++i) {
                tLevelEntity* e = Level->Entities[i].get();
                if (e != Hero) {
                    e->Move();
                }
            }
            std::erase_if(Level->Entities, [](const std::unique_ptr<tLevelEntity>& e) { return e->Dead; });
        }
    }

    template <class T>
    std::vector<T*> All() {
        std::vector<T*> found;
        for (auto& e : Level->Entities) {
            if (auto* t = dynamic_cast<T*>(e.get())) {
                found.push_back(t);
            }
        }
        return found;
    }

    bool Contains(const tLevelEntity* entity) const {
        return std::any_of(Level->Entities.begin(), Level->Entities.end(),
                           [&](const std::unique_ptr<tLevelEntity>& e) { return e.get() == entity; });
    }
};
