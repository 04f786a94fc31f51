/** @file The text replay: a recorded game as readable lines (seed, start, settings, per-tick input,
 *  checkpoints, ending), read and written. */
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

/// A replay line that cannot be read; the message names the line.
class EReplayFormat : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class tReplayEventKind { KeyDown, KeyUp, ButtonDown, ButtonUp, Mouse };

/// One input event, applied before the tick it belongs to.
struct tReplayEvent {
    std::int64_t Tick = 0;
    tReplayEventKind Kind = tReplayEventKind::KeyDown;
    int Code = 0; ///< key code, or button 1 (left), 2 (right), 4 (middle)
    int X = 0, Y = 0;
    bool operator==(const tReplayEvent&) const = default;
};

/// Expected values after a tick, KEY=VALUE as written.
struct tReplayCheck {
    std::int64_t Tick = 0;
    std::vector<std::pair<std::string, std::string>> Values;
};

struct tReplay {
    std::uint32_t Seed = 1;
    std::uint32_t LcgSeed = 0;
    /// 0: the title; 1..30: straight into that level.
    int StartLevel = 0;
    std::int32_t StartLives = 3;
    std::int32_t StartScore = 0;
    std::uint8_t StartLetters = 0;
    /// In file order.
    std::vector<std::pair<std::string, std::string>> Settings;
    /// In tick order; events of one tick in file order.
    std::vector<tReplayEvent> Events;
    std::vector<tReplayCheck> Checks;
    std::int64_t EndTick = 0;
    /// "won", "lost" or "quit".
    std::string Ending = "won";
    /// Comment lines before the first event, kept when a replay is rewritten.
    std::vector<std::string> Comments;
};

/// Reads a replay; raises EReplayFormat with the line number on anything it does not know.
tReplay ParseReplay(const std::string& text);
/// The replay as text, in the order ParseReplay reads.
std::string FormatReplay(const tReplay& r);

tReplay ReadReplayFile(const std::string& path);
/// Written whole to a temporary file and renamed over path.
void WriteReplayFile(const std::string& path, const tReplay& r);
