/** @file The resources built while the game loads: the 256-frame rotation sheets of the tumbling
 *  props and the enlarged, additively drawn fireball, registered under names beginning with "New". */
#pragma once

#include "graphics/Bitmap32.h"

#include <functional>
#include <string>

/// Builds everything, reporting 1 to 4 between the five pieces so the loading bar can move.
void MakeRuntimeResources(const std::function<void(int)>& Progress);

/// From the 16 key frames of W x W in the top row of Name + "_Image": the sheet "New" + Name + "_Image",
/// its 256 frame sprites "New" + Name + "_Frame_" + k and the animation "New" + Name.
void MakeRotationFrames(const std::string& Name, int W);

/// The animation Name, scaled by Scale and drawn additively, as "New" + Name (image, frames, animation).
void MakeScaledAdditive(const std::string& Name, double Scale);

/// Turns the picture in Cell of Sheet by Angle degrees (clockwise on screen) about the cell's centre;
/// the corners the turn leaves empty become transparent.
void RotateCell(tBitmap32& Sheet, const tRect& Cell, double Angle);
