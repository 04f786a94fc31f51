/** @file The player's key bindings ("Keys.txt" in the settings folder): other keys made to act as the
 *  game's keys, and the names of the keys that file uses. */
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

struct tKeyName {
    const char* Name;
    int Code; ///< Windows virtual-key code; 0 for "None"
};

/// Every name Keys.txt understands, in the order the README lists them.
std::span<const tKeyName> KeyNames();
/// The virtual-key code for a key name in any letter case; -1 when there is no such name.
int KeyCodeFromName(std::string_view name);

class tKeyBindings {
public:
    tKeyBindings();

    /// The game key that a press of key Code stands for: the key itself unless it is bound, 0 for a
    /// key bound to "None".
    int Map(int Code) const;
    void Bind(int From, int To);
    void Clear();

    /// Reads lines "Key = GameKey" ("#" starts a comment; blank lines are skipped). A later line for
    /// the same key wins. A line naming no known key, or not of that form, is reported on log as
    /// Source:line: ... and ignored. Returns the number of bindings taken.
    int Read(std::string_view Text, const std::string& Source, std::ostream& Log);
    /// Reads the file when there is one; false when there is none.
    bool ReadFile(const std::string& Path, std::ostream& Log);

private:
    std::array<std::int16_t, 256> FMap{};
};
