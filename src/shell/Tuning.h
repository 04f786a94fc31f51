/** @file The tuning file "Globals.txt": nine physics and animation constants a developer may override. */
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

/// Applies every "key=value" line whose lower-cased key names a tuning value. A value that is not a
/// finite number leaves that value alone and writes one line to log.
void ApplyTuningText(std::string_view text, std::ostream& log);
/// Reads the file when it exists (false when it does not).
bool ReadTuningFile(const std::string& path);
bool ReadTuningFile(const std::string& path, std::ostream& log);

/// The nine lines Ctrl+S produces, each with four decimals and a point, each ended by a line feed.
std::string FormatTuningLines();
/// Writes FormatTuningLines() to path atomically; false (and one line on stderr) on failure.
bool SaveTuningFile(const std::string& path);

/// Formats value with a fixed number of decimals and a point, whatever the locale.
std::string FormatFixed(double value, int decimals);
