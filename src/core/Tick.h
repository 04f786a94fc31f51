/** @file The unit of game time. */
#pragma once

/// One tick of game time lasts 5 ms: 200 ticks a second. Timers and counters count ticks.
inline constexpr int TickMs = 5;
inline constexpr int TicksPerSecond = 1000 / TickMs;
