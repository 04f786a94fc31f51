/** @file The key codes the tests press: the game's own list (a letter or digit is its own upper-case
 *  character code, 'A'). */
#pragma once

#include "core/KeyCodes.h"
