#include "shell/Settings.h"

#include "core/Text.h"
#include "shell/GlobalsU.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

namespace {

// Blanks and control characters count as white space at either end of a settings key or value.

std::int32_t IntOr(std::string_view s, std::int32_t fallback) {
    std::int32_t v = 0;
    return ParseInt32(s, v) ? v : fallback;
}

} // namespace

void ApplySettingsText(std::string_view text, tSettings& s) {
    ForEachLine(text, [&](std::string_view line) {
        const auto eq = line.find('=');
        const std::string_view key = TrimControls(line.substr(0, eq));
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view() : TrimControls(line.substr(eq + 1));
        if (key == "FullScreen") {
            s.FullScreen = IntOr(value, 1) != 0;
        } else if (key == "SoundVolume") {
            s.SoundVolume = IntOr(value, 255);
        } else if (key == "MusicVolume") {
            s.MusicVolume = static_cast<float>(static_cast<double>(IntOr(value, 128)) / 255.0);
        } else if (key == "LastCompletedLevel") {
            s.LastCompletedLevel = IntOr(value, 0);
        } else if (key == "LetterPopup") {
            s.ShowLetterHelp = false;
        } else if (key == "IntegerScaling") {
            s.IntegerScaling = IntOr(value, 0) != 0;
        } else {
            for (int i = 0; i < RoundTypeCount; ++i)
                if (key == RoundNames[i])
                    s.ShowRoundHelp[i] = false;
        }
    });
}

std::string FormatSettings(const tSettings& s) {
    std::string out;
    auto line = [&](const std::string& l) { out += l + "\r\n"; };
    line(std::string("FullScreen=") + (s.FullScreen ? "1" : "0"));
    line("SoundVolume=" + std::to_string(s.SoundVolume));
    // Halves round to the even neighbour: the default 0.5 is stored as 128. A volume far out of range
    // (the file is not range-checked) is kept within what the reader takes back.
    const double music = std::nearbyint(static_cast<double>(s.MusicVolume) * 255.0);
    const double clamped = std::isnan(music) ? 128.0 : std::clamp(music, -2147483648.0, 2147483647.0);
    line("MusicVolume=" + std::to_string(static_cast<long long>(clamped)));
    line("LastCompletedLevel=" + std::to_string(s.LastCompletedLevel));
    for (int i = 0; i < RoundTypeCount; ++i)
        if (!s.ShowRoundHelp[i])
            line(RoundNames[i]);
    if (!s.ShowLetterHelp)
        line("LetterPopup");
    if (s.IntegerScaling)
        line("IntegerScaling=1");
    return out;
}

namespace {
std::optional<bool> RunFullScreen;
bool StoredFullScreen = true;
} // namespace

void SetFullScreenForThisRun(std::optional<bool> fullScreen) {
    RunFullScreen = fullScreen;
}

void ApplySettingsToGlobals(const tSettings& s) {
    StoredFullScreen = s.FullScreen;
    Video.FullScreen = RunFullScreen.value_or(s.FullScreen);
    for (int i = 0; i < RoundTypeCount; ++i)
        Help.ShowRoundHelp[i] = s.ShowRoundHelp[i];
    Help.ShowLetterHelp = s.ShowLetterHelp;
    Video.IntegerScaling = s.IntegerScaling;
}

void SettingsFromGlobals(tSettings& s) {
    if (RunFullScreen && Video.FullScreen != *RunFullScreen)
        RunFullScreen.reset(); // the player chose a mode in the game: that one is kept
    s.FullScreen = RunFullScreen ? StoredFullScreen : Video.FullScreen;
    for (int i = 0; i < RoundTypeCount; ++i)
        s.ShowRoundHelp[i] = Help.ShowRoundHelp[i];
    s.ShowLetterHelp = Help.ShowLetterHelp;
    s.IntegerScaling = Video.IntegerScaling;
}

bool ReadSettingsFile(const std::string& path, tSettings& s) {
    std::string text;
    if (!ReadTextFile(path, text))
        return false;
    ApplySettingsText(text, s);
    return true;
}

bool WriteSettingsFile(const std::string& path, const tSettings& s) {
    std::string error;
    if (WriteFileAtomically(path, FormatSettings(s), error))
        return true;
    std::cerr << "Could not save the settings to " << path << ": " << error << "; the old settings stay\n";
    return false;
}

void FixSettingsFolder(const std::string& xdgConfigHome, const std::string& home, const std::string& exeDir) {
    namespace fs = std::filesystem;
    fs::path dir;
    if (!xdgConfigHome.empty() && fs::path(xdgConfigHome).is_absolute())
        dir = fs::path(xdgConfigHome) / "Tolvek";
    else if (!home.empty())
        dir = fs::path(home) / ".config" / "Tolvek";
    else
        dir = fs::path(exeDir.empty() ? "." : exeDir);
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
        fs::create_directories(dir, ec); // a failure shows only when the settings are saved
    Files.DataDirectory = dir.string();
    Files.SettingsFileName = (dir / "TolvekData.cfg").string();
    RemoveStaleTemporaries(Files.SettingsFileName);
}

void ForEachLine(std::string_view text, const std::function<void(std::string_view)>& f) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            f(text.substr(start));
            return;
        }
        f(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
}

bool ReadTextFile(const std::string& path, std::string& text) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool ParseInt32(std::string_view s, std::int32_t& out) {
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-')
            return false;
    }
    if (s.empty())
        return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}
