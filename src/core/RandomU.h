/** @file The game's two random-number generators: the Mersenne Twister and the repeatable sequence. */
#pragma once

#include <cstdint>

/// Seeds the twister with the 1998 reference initialisation (Knuth's 69069 multiplier).
void SeedRandom(std::uint32_t Seed);
/// The next tempered 32-bit output; an unseeded twister seeds itself with 4357 first.
std::uint32_t RandomNext();
/// A number in [0, N) for N > 0: the upper half of RandomNext() x N.
std::int32_t RandomInt(std::int32_t N);
/// A number in [0, 1): RandomNext() x 2^-32, exact in double precision. Storing the result in a float
/// can round values just below 1 up to 1.0f; compare or scale in double first.
double RandomFloat();

/// The sequence generator, seed x 134775813 + 1; it starts from 0 in every run so its output repeats.
double LcgRandomFloat();
std::int32_t LcgRandomInt(std::int32_t N);
/// The sequence generator's seed, for replays that must restart it.
std::uint32_t GetLcgSeed();
void SetLcgSeed(std::uint32_t Seed);

/// Milliseconds since midnight UTC, the start-up seed.
std::uint32_t TimeOfDaySeed();
