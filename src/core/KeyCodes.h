/** @file The game's key codes: the Windows virtual-key codes, as the input device and every screen count
 * them. */
#pragma once

// Mouse buttons count as keys too.
inline constexpr int VkLeftButton = 1;
inline constexpr int VkRightButton = 2;
inline constexpr int VkMiddleButton = 4;
inline constexpr int VkEnter = 13;
inline constexpr int VkShift = 16;
inline constexpr int VkControl = 17;
inline constexpr int VkAlt = 18;
inline constexpr int VkPause = 19;
inline constexpr int VkEscape = 27;
inline constexpr int VkSpace = 32;
inline constexpr int VkLeft = 37;
inline constexpr int VkUp = 38;
inline constexpr int VkRight = 39;
inline constexpr int VkDown = 40;
// Letters and digits are their own upper-case character codes ('P', 'Z', '0').
inline constexpr int VkP = 'P';
inline constexpr int VkZ = 'Z';
