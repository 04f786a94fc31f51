#include "platform/KeyBindings.h"

#include "core/Text.h"
#include "shell/Settings.h"

#include <algorithm>
#include <ostream>
#include <vector>

namespace {

std::vector<tKeyName> MakeKeyNames() {
    static const char* const letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                          "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    static const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    static const char* const keypad[] = {"Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4",
                                         "Keypad5", "Keypad6", "Keypad7", "Keypad8", "Keypad9"};
    static const char* const functions[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                            "F7", "F8", "F9", "F10", "F11", "F12"};
    std::vector<tKeyName> names = {
        {"Left", 37},          {"Right", 39},        {"Up", 38},
        {"Down", 40},          {"Space", 32},        {"Enter", 13},
        {"Return", 13},        {"Esc", 27},          {"Escape", 27},
        {"Ctrl", 17},          {"Control", 17},      {"Shift", 16},
        {"Alt", 18},           {"Tab", 9},           {"Backspace", 8},
        {"Pause", 19},         {"CapsLock", 20},     {"Insert", 45},
        {"Delete", 46},        {"Home", 36},         {"End", 35},
        {"PageUp", 33},        {"PageDown", 34},     {"PrintScreen", 44},
        {"ScrollLock", 145},   {"NumLock", 144},     {"Clear", 12},
        {"Menu", 93},          {"LeftSuper", 91},    {"RightSuper", 92},
        {"Semicolon", 186},    {"Equals", 187},      {"Comma", 188},
        {"Minus", 189},        {"Period", 190},      {"Slash", 191},
        {"Backquote", 192},    {"LeftBracket", 219}, {"Backslash", 220},
        {"RightBracket", 221}, {"Quote", 222},       {"KeypadMultiply", 106},
        {"KeypadPlus", 107},   {"KeypadMinus", 109}, {"KeypadPeriod", 110},
        {"KeypadDivide", 111},
    };
    for (int i = 0; i < 26; ++i)
        names.push_back({letters[i], 'A' + i});
    for (int i = 0; i < 10; ++i)
        names.push_back({digits[i], '0' + i});
    for (int i = 0; i < 10; ++i)
        names.push_back({keypad[i], 96 + i});
    for (int i = 0; i < 12; ++i)
        names.push_back({functions[i], 112 + i});
    names.push_back({"None", 0});
    return names;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace

std::span<const tKeyName> KeyNames() {
    static const std::vector<tKeyName> names = MakeKeyNames();
    return names;
}

int KeyCodeFromName(std::string_view name) {
    for (const tKeyName& k : KeyNames())
        if (SameText(name, k.Name))
            return k.Code;
    return -1;
}

tKeyBindings::tKeyBindings() {
    Clear();
}

void tKeyBindings::Clear() {
    for (std::size_t i = 0; i < FMap.size(); ++i)
        FMap[i] = static_cast<std::int16_t>(i);
}

int tKeyBindings::Map(int Code) const {
    return Code >= 0 && Code < static_cast<int>(FMap.size()) ? FMap[static_cast<std::size_t>(Code)] : Code;
}

void tKeyBindings::Bind(int From, int To) {
    if (From > 0 && From < static_cast<int>(FMap.size()) && To >= 0 && To < static_cast<int>(FMap.size()))
        FMap[static_cast<std::size_t>(From)] = static_cast<std::int16_t>(To);
}

int tKeyBindings::Read(std::string_view Text, const std::string& Source, std::ostream& Log) {
    int lineNumber = 0;
    int taken = 0;
    ForEachLine(Text, [&](std::string_view line) {
        ++lineNumber;
        const std::string where = Source + ":" + std::to_string(lineNumber) + ": ";
        if (const auto hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        line = Trim(line);
        if (line.empty())
            return;
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) {
            Log << where << "\"" << line << "\" is not of the form Key = GameKey; line ignored\n";
            return;
        }
        const std::string_view from = Trim(line.substr(0, eq)), to = Trim(line.substr(eq + 1));
        const int fromCode = KeyCodeFromName(from), toCode = KeyCodeFromName(to);
        if (fromCode < 0 || toCode < 0) {
            Log << where << "unknown key name \"" << (fromCode < 0 ? from : to) << "\"; line ignored\n";
            return;
        }
        if (fromCode == 0) {
            Log << where << "None can only stand on the right of the \"=\"; line ignored\n";
            return;
        }
        Bind(fromCode, toCode);
        ++taken;
    });
    return taken;
}

bool tKeyBindings::ReadFile(const std::string& Path, std::ostream& Log) {
    std::string text;
    if (!ReadTextFile(Path, text))
        return false;
    Read(text, Path, Log);
    return true;
}
