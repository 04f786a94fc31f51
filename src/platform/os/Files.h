/** @file Writing a file so that a crash or a full disk never leaves half of it, and what goes with
 *  that on this system: plain function calls that keep no state. */
#pragma once

#include <string>
#include <string_view>

/// Writes a temporary file in the same folder, flushes it to disk and renames it over path, so that
/// path holds either the old or the new contents, never a part. error says why on failure.
bool WriteFileAtomically(const std::string& path, std::string_view data, std::string& error);
/// Removes the temporary files that WriteFileAtomically makes beside path (".name." and six letters or
/// digits) and a killed save left behind. One written in the last minute may be another running game's
/// save in progress and stays. Returns how many were removed.
int RemoveStaleTemporaries(const std::string& path);
/// A write beyond the process's file-size limit then fails like one on a full disk, instead of the
/// signal ending the game.
void IgnoreFileSizeSignal();
