/** @file The pictures of one level drawn from its layout: the background the game composes its props
 * on, and the attribute map. The media builder packs them; tolvek-playlevel writes them as loose files. */
#pragma once

#include "Paint.h"
#include "Palette.h"

class LevelLayout;

/// The backdrop of the layout's theme with its water, vines and solids (the props are the game's).
Picture DrawLevelBackground(const Palette& pal, const LevelLayout& layout);
/// The attribute map as a picture: opaque white solid, yellow vine, black empty.
Picture DrawLevelAttributes(const LevelLayout& layout);
