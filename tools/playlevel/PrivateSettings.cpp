#include "PrivateSettings.h"

#include "shell/GlobalsU.h"
#include "shell/Settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

std::string PrivateSettings(const std::string& out, bool helpPopups) {
    namespace fs = std::filesystem;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    FixSettingsFolder(xdg ? xdg : "", home ? home : "", "");
    const fs::path own = Files.DataDirectory;
    tSettings settings;
    if (std::ifstream in(own / "TolvekData.cfg", std::ios::binary); in) {
        std::stringstream text;
        text << in.rdbuf();
        ApplySettingsText(text.str(), settings);
    }
    if (!helpPopups) {
        for (bool& show : settings.ShowRoundHelp)
            show = false;
        settings.ShowLetterHelp = false;
    }
    const fs::path config = fs::path(out) / "settings";
    const fs::path folder = config / "Tolvek";
    fs::create_directories(folder);
    const std::string text = FormatSettings(settings);
    {
        std::ofstream file(folder / "TolvekData.cfg", std::ios::binary | std::ios::trunc);
        file << text;
    }
    for (const char* name : {"Keys.txt", "gamecontrollerdb.txt"}) {
        std::error_code ec;
        if (fs::exists(own / name, ec))
            fs::copy_file(own / name, folder / name, fs::copy_options::overwrite_existing, ec);
    }
    return config.string();
}
