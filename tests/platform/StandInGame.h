/** @file A minimal game object for the platform tests: a plain title
 *  screen that follows the mouse, and the exit fade, so a test can open and close a real window. */
#pragma once

#include "graphics/Bitmap32.h"
#include "shell/GameInterface.h"

class tStandInGame : public tGameInterface {
public:
    void Update(int RemainingTicks) override;
    void Draw(tBitmap32& Target) override;
    int State() const override { return FState; }
    bool CanClose() const override { return FState == 9; }
    void FadeTo(int TargetState, int FadeKind) override;

    int FadeCounter() const { return FFadeCounter; }
    /// The title picture when the media have one; not owned.
    const tBitmap32* Background = nullptr;

private:
    void DrawTitle(tBitmap32& Target) const;

    int FState = 0;
    int FFadeTarget = 0;
    int FFadeCounter = 0;
    int FTicks = 0;
    bool FLastTickOfFrame = false;
    const tBitmap32* FLastTarget = nullptr;
    tBitmap32 FSnapshot;
};
