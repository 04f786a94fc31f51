/** @file The settings file "TolvekData.cfg": the player's choices and progress between runs. */
#pragma once

#include "platform/os/Files.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct tSettings {
    bool FullScreen = true;
    std::int32_t SoundVolume = 255;
    float MusicVolume = 0.5f;
    std::int32_t LastCompletedLevel = 0;
    bool ShowRoundHelp[5] = {true, true, true, true, true};
    bool ShowLetterHelp = true;
    /// "IntegerScaling": written only when on, so files without it read as the smooth fit.
    bool IntegerScaling = false;
};

/// Applies the settings lines of text to s; lines it does not know are ignored, a number that does not
/// parse takes that key's default.
void ApplySettingsText(std::string_view text, tSettings& s);
/// The file's contents for s, lines ended by CR LF.
std::string FormatSettings(const tSettings& s);

/// The game-wide part of s (FullScreen and the help flags) into the globals, and back. The volumes
/// belong to the sound units and LastCompletedLevel to the game.
void ApplySettingsToGlobals(const tSettings& s);
void SettingsFromGlobals(tSettings& s);
/// A display mode asked for on the command line, for this run only: it takes the file's place when the
/// settings are applied, and the file keeps the player's stored choice until the mode is changed in
/// the game. nullopt: none.
void SetFullScreenForThisRun(std::optional<bool> fullScreen);

/// Reads path into s; false (and s untouched) when there is no readable file.
bool ReadSettingsFile(const std::string& path, tSettings& s);
/// Replaces path atomically; on failure the old file stays, one line goes to stderr and false returns.
bool WriteSettingsFile(const std::string& path, const tSettings& s);

/// The settings folder: xdgConfigHome/Tolvek when that is an absolute path, else home/.config/Tolvek,
/// else exeDir. Sets DataDirectory and SettingsFileName, creates the folder (failure ignored) and
/// removes the stale temporaries of saves that were killed there.
void FixSettingsFolder(const std::string& xdgConfigHome, const std::string& home, const std::string& exeDir);

// Small text-file helpers shared by the settings and tuning files.

/// Calls f for every line; CR, LF and CR LF all end a line, and a last line without an end counts.
void ForEachLine(std::string_view text, const std::function<void(std::string_view)>& f);
/// Whole file into text; false when it cannot be opened or read.
bool ReadTextFile(const std::string& path, std::string& text);
/// Integer in decimal with an optional sign, nothing else around it.
bool ParseInt32(std::string_view s, std::int32_t& out);
