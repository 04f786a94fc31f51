/** @file The small text helpers every reader of the game's files needs: ASCII case folding, names
 *  compared without regard to case, blanks off the ends, a split at a separator. */
#pragma once

#include <string>
#include <string_view>
#include <utility>

/// Only ASCII letters fold; every other byte stays as it is.
inline char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
inline char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
/// The text with its ASCII letters in lower case.
std::string LowerAscii(std::string_view s);

/// Equal but for the case of ASCII letters.
bool SameText(std::string_view a, std::string_view b);

/// Spaces (only) off both ends.
std::string_view TrimSpaces(std::string_view s);
/// Spaces and control characters (every byte up to ' ') off both ends.
std::string_view TrimControls(std::string_view s);

/// The text before the first Separator (all of it when there is none) and the text after it.
std::pair<std::string_view, std::string_view> SplitAt(std::string_view Text, char Separator);
