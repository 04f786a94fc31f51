/** @file Test doubles for the main form: a window with an injectable clock, and a scripted game. */
#pragma once

#include "graphics/PallixDirectDraw32.h"
#include "shell/GameInterface.h"
#include "shell/Unit1.h"

#include <string>
#include <utility>
#include <vector>

class tFakeWindow : public tFormWindow, public tDisplayBackend {
public:
    bool Minimised = false;
    bool Active = true;
    int Confined = -1; // last ConfineCursor argument
    int CloseCalls = 0;
    std::uint32_t Time = 1000;
    std::uint32_t TimeStep = 0; // added after every reading of the clock
    std::int64_t Counter = 123456789012345;
    int Presents = 0;
    int FullScreenEntries = 0;
    int WindowedEntries = 0;
    bool LastVSync = false;
    int Rate = 75;

    bool IsMinimised() override { return Minimised; }
    bool IsApplicationActive() override { return Active; }
    void ConfineCursor(bool toClientArea) override { Confined = toClientArea ? 1 : 0; }
    void CloseWindow() override { ++CloseCalls; }
    tDisplayBackend* Display() override { return this; }
    std::uint32_t MultimediaTime() override {
        const std::uint32_t t = Time;
        Time += TimeStep;
        return t;
    }
    std::int64_t PerformanceCounter() override { return Counter; }

    void EnterFullScreen(int, int) override { ++FullScreenEntries; }
    void EnterWindowed(int, int) override { ++WindowedEntries; }
    void Present(const tColor32*, int, int, bool waitForVBlank) override {
        ++Presents;
        LastVSync = waitForVBlank;
    }
    int RefreshRate() override { return Rate; }
};

class tFakeGame : public tGameInterface {
public:
    std::vector<int> Updates; // RemainingTicks of every call
    int Draws = 0;
    int CurrentState = 1;
    std::vector<std::pair<int, int>> Fades;

    void Update(int RemainingTicks) override { Updates.push_back(RemainingTicks); }
    void Draw(tBitmap32&) override { ++Draws; }
    int State() const override { return CurrentState; }
    bool CanClose() const override { return CurrentState == 9; }
    void FadeTo(int TargetState, int FadeKind) override { Fades.emplace_back(TargetState, FadeKind); }
};
