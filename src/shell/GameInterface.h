/** @file What the main window needs of the game object: ticks, frames, the state, and closing. */
#pragma once

#include <cstdint>

class tBitmap32;

/// The game's screens (see tGame::SetState); the shell asks by these names too.
enum : std::uint8_t {
    gsStart = 0,
    gsMenu = 1,
    gsPlay = 2,
    gsMiniGame = 3,
    gsContinueQuery = 4,
    gsMap = 5,
    gsFall = 6,
    gsOptions = 7,
    gsHelp = 8,
    gsExit = 9,
    gsFade = 10,
    gsPaused = 11,
    gsIntro1 = 13,
    gsIntro2 = 14,
    /// After the last level: the full map until a key is pressed.
    gsTheEnd = 15,
    /// A level that could not be started: a message over the map until a key is pressed.
    gsLevelFailed = 16,
};

class tGameInterface {
public:
    virtual ~tGameInterface() = default;
    /// One tick of game time; RemainingTicks counts the ticks still to come in this frame.
    virtual void Update(int RemainingTicks) = 0;
    /// Draws the current screen into Target, once per frame.
    virtual void Draw(tBitmap32& Target) = 0;
    /// The current screen state; gsExit means the game is to end now.
    virtual int State() const = 0;
    /// True in gsExit.
    virtual bool CanClose() const = 0;
    /// Starts a fade to TargetState; kind 0 is the 32-frame blur-out.
    virtual void FadeTo(int TargetState, int FadeKind) = 0;
};
