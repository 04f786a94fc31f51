/** @file The message overlay: one big word-picture at a time slides in from the right, settles at the
 *  centre, and slides off to the left when replaced or when its hold time runs out. */
#pragma once

#include "shell/GlobalsU.h"

#include <cstdint>
#include <string>

class tSprite;

/// The current message, or none.
extern tSprite* Incoming;
extern tFloatPoint IncomingPos;
/// The previous message, leaving to the left; callers clear it to drop it without a slide-out.
extern tSprite* Outgoing;
extern tFloatPoint OutgoingPos;
/// Ticks left before Incoming leaves by itself; 0 or less keeps it until replaced.
extern std::int32_t HoldTicks;

/// Shows sprite Name as the new message; the current one starts leaving from where it is.
void OverlayShow(const std::string& Name, std::int32_t Hold);
/// One tick of motion and hold time.
void OverlayStep();
/// Draws both messages into the current canvas; Opacity below 1 fades them (a popup over them).
void OverlayDraw(float Opacity = 1.0f);
