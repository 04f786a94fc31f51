#include "core/RandomU.h"

#include <chrono>

namespace {

constexpr int N = 624;
constexpr int M = 397;
constexpr std::uint32_t MatrixA = 0x9908B0DFu;
constexpr std::uint32_t UpperMask = 0x80000000u;
constexpr std::uint32_t LowerMask = 0x7FFFFFFFu;
constexpr int NotSeeded = N + 1;

std::uint32_t Words[N];
int Index = NotSeeded;
std::uint32_t LcgSeed = 0;

void Regenerate() {
    auto twist = [](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const std::uint32_t y = (a & UpperMask) | (b & LowerMask);
        return c ^ (y >> 1) ^ ((y & 1u) ? MatrixA : 0u);
    };
    int k = 0;
    for (; k < N - M; ++k)
        Words[k] = twist(Words[k], Words[k + 1], Words[k + M]);
    for (; k < N - 1; ++k)
        Words[k] = twist(Words[k], Words[k + 1], Words[k + (M - N)]);
    Words[N - 1] = twist(Words[N - 1], Words[0], Words[M - 1]);
    Index = 0;
}

std::int32_t UpperProduct(std::uint32_t r, std::int32_t n) {
    return static_cast<std::int32_t>((static_cast<std::uint64_t>(r) * static_cast<std::uint32_t>(n)) >> 32);
}

// The twister is seeded from the clock when the unit initialises, before any game code runs.
const bool StartUpSeeded = (SeedRandom(TimeOfDaySeed()), true);

} // namespace

void SeedRandom(std::uint32_t Seed) {
    std::uint32_t s = Seed;
    for (int i = 0; i < N; ++i) {
        Words[i] = s & 0xFFFF0000u;
        s = s * 69069u + 1u;
        Words[i] |= s >> 16;
        s = s * 69069u + 1u;
    }
    Index = N;
}

std::uint32_t RandomNext() {
    if (Index >= N) {
        if (Index == NotSeeded)
            SeedRandom(4357);
        Regenerate();
    }
    std::uint32_t y = Words[Index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

std::int32_t RandomInt(std::int32_t N) {
    return UpperProduct(RandomNext(), N);
}

double RandomFloat() {
    return RandomNext() * (1.0 / 4294967296.0);
}

double LcgRandomFloat() {
    LcgSeed = LcgSeed * 134775813u + 1u;
    return LcgSeed * (1.0 / 4294967296.0);
}

std::int32_t LcgRandomInt(std::int32_t N) {
    LcgSeed = LcgSeed * 134775813u + 1u;
    return UpperProduct(LcgSeed, N);
}

std::uint32_t GetLcgSeed() {
    return LcgSeed;
}
void SetLcgSeed(std::uint32_t Seed) {
    LcgSeed = Seed;
}

std::uint32_t TimeOfDaySeed() {
    using namespace std::chrono;
    const auto now = system_clock::now().time_since_epoch();
    const auto ms = duration_cast<milliseconds>(now).count() % (24LL * 60 * 60 * 1000);
    return static_cast<std::uint32_t>(ms < 0 ? ms + 24LL * 60 * 60 * 1000 : ms);
}
