/** @file The bonus game's media as tiny stand-ins, a font that records what it draws, and a window
 *  whose cursor the tests move. */
#pragma once

#include "core/RandomU.h"
#include "game/GameFixtures.h"
#include "graphics/PallixFonts32.h"
#include "minigame/MiniGameU.h"
#include "shell/GlobalsU.h"
#include "support/GameState.h"
#include "support/KeyCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

struct tDrawnText {
    int X, Y;
    std::string Text;
    bool operator==(const tDrawnText&) const = default;
};

class tRecordingFont : public tPallixFont {
public:
    std::vector<tDrawnText> Drawn;
    void DrawText(int x, int y, const std::string& text, float) override { Drawn.push_back({x, y, text}); }
    void DrawChar(int, int, unsigned char, float) override {}
    int CharWidth(unsigned char, float) override { return 10; }
};

class tRecordingFontResource : public tFontResource {
public:
    void Load() override { Loaded = true; }
    void Unload() override {}
};

inline tRecordingFont* RegisterRecordingFont(const std::string& name) {
    auto* resource = new tRecordingFontResource();
    resource->SetName(name);
    auto font = std::make_unique<tRecordingFont>();
    tRecordingFont* result = font.get();
    resource->Font = std::move(font);
    return result;
}

/// A window whose cursor stays where it was put, in an 800 x 600 client area.
class tTestWindow : public tPointerWindow {
public:
    tPoint Cursor{400, 300};
    tPoint CursorClientPos() override { return Cursor; }
    tPoint ClientSize() override { return {800, 600}; }
    void MoveCursorToClient(tPoint p) override { Cursor = p; }
};

constexpr tColor32 BackdropColour = 0xFF1020A0, BalloonColour = 0xFFFF0000, CoinColour = 0xFFFFD700,
                   MissColour = 0xFF808080, CloudColour = 0xFFFFFFFF;

class MiniGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGameState();
        SeedRandom(1234);
        auto* backdrop = new tBitmap32RuntimeResource();
        backdrop->SetName("MiniGameBackdrop");
        backdrop->Bitmap->SetSize(800, 600);
        backdrop->Bitmap->Clear(BackdropColour);
        for (const char* name : {"cloudc1", "cloudc2", "cloudb1", "cloudb2", "clouda1", "clouda2"})
            RegisterSprite(name, 4, 4, 2, 2, CloudColour);
        RegisterSprite("total-coins", 8, 8, 4, 4, 0xFF00FF00);
        RegisterSprite("total-Bonus", 8, 8, 4, 4, 0xFF00FFFF);
        RegisterSprite("miniballoon_Frame_0", 6, 6, 3, 3, BalloonColour);
        RegisterSprite("CoinCollectParticle", 1, 1, 0, 0, 0xFFFFFF00);
        RegisterSprite("Get-ready_frame_0", 10, 10, 5, 5, 0xFF0000FF);
        RegisterSprite("Go_frame_0", 10, 10, 5, 5, 0xFF0000FF);
        RegisterSprite("QuitQuery", 300, 200, 150, 100, 0xFF202020);
        RegisterSprite("ButtonLight", 4, 4, 2, 2, 0xFFFFFF00);
        RegisterAnimation("Coin", CoinColour);
        RegisterAnimation("Miss", MissColour);
        Font = RegisterRecordingFont("ScoreFont");
        Action = RegisterCountingSample("MainMenuActionSound");
        Select = RegisterCountingSample("MainMenuSelectSound");
        for (int n = 0; n < 6; ++n)
            Reward[n] = RegisterCountingSample("TolvekRewardShort" + std::to_string(n + 1) + "Sound");
        Game = std::make_unique<tMiniGame>();
        Game->Load();
        Game->Start();
    }
    void TearDown() override {
        Game.reset();
        FreeAllResources();
        InputDevice->SetWindow(nullptr);
        InputDevice->Reset();
        MainWindow.PointerVisible = false;
    }

    static void RegisterAnimation(const std::string& name, tColor32 colour) {
        auto* animation = new tSpriteAnimationResource();
        animation->SetName(name);
        for (int i = 0; i < 2; ++i) {
            RegisterSprite(name + "_" + std::to_string(i), 4, 4, 2, 2, colour);
            animation->FrameNames.Add(name + "_" + std::to_string(i));
        }
    }

    /// One tick with exactly these keys held (and newly pressed where they were not held before).
    void Tick(std::initializer_list<int> held = {}) {
        for (int key : {VkLeft, VkRight, VkUp, VkDown}) {
            if (std::find(held.begin(), held.end(), key) != held.end())
                InputDevice->KeyPress(key);
            else
                InputDevice->KeyRelease(key);
        }
        InputDevice->Tick();
        Game->Update();
    }
    /// One tick with these keys pressed and released again.
    void TickPressing(std::initializer_list<int> pressed) {
        InputTick(pressed);
        Game->Update();
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i)
            Tick();
    }

    std::vector<tMiniGameCoin*> CoinsInPlay() const {
        std::vector<tMiniGameCoin*> coins;
        for (const auto& e : Game->Entities)
            if (auto* coin = dynamic_cast<tMiniGameCoin*>(e.get()))
                coins.push_back(coin);
        return coins;
    }
    /// A coin put into play at (x, y).
    tMiniGameCoin* DropCoin(float x, float y) {
        auto coin = std::make_unique<tMiniGameCoin>();
        coin->SetPosition(x, y);
        return static_cast<tMiniGameCoin*>(Game->AddEntity(std::move(coin)));
    }

    std::unique_ptr<tMiniGame> Game;
    tRecordingFont* Font = nullptr;
    tCountingSample* Action = nullptr;
    tCountingSample* Select = nullptr;
    tCountingSample* Reward[6] = {};
};
