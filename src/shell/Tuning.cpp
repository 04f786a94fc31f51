#include "shell/Tuning.h"

#include "core/FloatChars.h"
#include "shell/GlobalsU.h"
#include "shell/Settings.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

struct tTuningKey {
    const char* Key;
    const char* Caption; // as Ctrl+S writes it
    float* Value;
};

const tTuningKey TuningKeys[] = {
    {"gravity", "Gravity= ", &Tuning.Gravity},
    {"jumpforce", "JumpForce=", &Tuning.JumpForce},
    {"playerwalkspeed", "PlayerWalkSpeed=", &Tuning.PlayerWalkSpeed},
    {"playeranimspeed", "PlayerAnimSpeed=", &Tuning.PlayerAnimSpeed},
    {"fricketanimspeed", "FricketAnimSpeed=", &Tuning.FricketAnimSpeed},
    {"fricketwalkspeed", "FricketWalkSpeed=", &Tuning.FricketWalkSpeed},
    {"bruteanimspeed", "BruteAnimSpeed=", &Tuning.BruteAnimSpeed},
    {"pelicananimspeed", "PelicanAnimSpeed=", &Tuning.PelicanAnimSpeed},
    {"pelicanflyspeed", "PelicanFlySpeed=", &Tuning.PelicanFlySpeed},
};

std::string AsciiLower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return r;
}

bool ParseFloat(std::string_view s, double& out) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-')
            return false;
    }
    if (s.empty())
        return false;
    const auto [end, ec] = floatchars::FromChars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

} // namespace

void ApplyTuningText(std::string_view text, std::ostream& log) {
    ForEachLine(text, [&](std::string_view line) {
        const auto eq = line.find('=');
        const std::string key = AsciiLower(line.substr(0, eq));
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1);
        for (const auto& k : TuningKeys) {
            if (key != k.Key)
                continue;
            double v = 0;
            if (ParseFloat(value, v))
                *k.Value = static_cast<float>(v);
            else
                log << "Globals.txt: \"" << value << "\" is not a number; " << k.Key << " stays "
                    << FormatFixed(*k.Value, 4) << "\n";
        }
    });
}

bool ReadTuningFile(const std::string& path) {
    return ReadTuningFile(path, std::cerr);
}

bool ReadTuningFile(const std::string& path, std::ostream& log) {
    std::string text;
    if (!ReadTextFile(path, text))
        return false;
    ApplyTuningText(text, log);
    return true;
}

std::string FormatTuningLines() {
    std::string out;
    for (const auto& k : TuningKeys) {
        out += k.Caption;
        out += FormatFixed(*k.Value, 4);
        out += '\n';
    }
    return out;
}

bool SaveTuningFile(const std::string& path) {
    std::string error;
    if (WriteFileAtomically(path, FormatTuningLines(), error))
        return true;
    std::cerr << "Could not write " << path << ": " << error << "\n";
    return false;
}

std::string FormatFixed(double value, int decimals) {
    char buf[64];
    const auto [end, ec] = floatchars::ToCharsFixed(buf, buf + sizeof buf, value, decimals);
    if (ec != std::errc())
        return "?";
    return std::string(buf, end);
}
