/** @file What the main window needs of the game object: ticks, frames, the state, and closing. */
#pragma once

class tBitmap32;

class tGameInterface {
public:
    virtual ~tGameInterface() = default;
    /// One tick of game time; RemainingTicks counts the ticks still to come in this frame.
    virtual void Update(int RemainingTicks) = 0;
    /// Draws the current screen into Target, once per frame.
    virtual void Draw(tBitmap32& Target) = 0;
    /// The current screen state; 9 means the game is to end now.
    virtual int State() const = 0;
    /// True in state 9.
    virtual bool CanClose() const = 0;
    /// Starts a fade to TargetState; kind 0 is the 32-frame blur-out.
    virtual void FadeTo(int TargetState, int FadeKind) = 0;
};
