#include "platform/CommandLine.h"

#include <string_view>

#ifndef TOLVEK_VERSION
#define TOLVEK_VERSION "unknown"
#endif

namespace {
constexpr const char* Usage = "usage: tolvek [--help] [--version] [--windowed | --fullscreen] [--level N] "
                              "[--loose-files DIR] [--level-error TEXT]";

bool LevelNumber(std::string_view text, int& level) {
    if (text.empty() || text.size() > 2)
        return false;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > 30)
        return false;
    level = n;
    return true;
}
} // namespace

tCommandLine ParseCommandLine(int argc, const char* const* argv) {
    tCommandLine c;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i] ? argv[i] : "";
        if (a == "--help" || a == "-h") {
            c.Action = tCommandLine::clHelp;
            return c;
        }
        if (a == "--version") {
            c.Action = tCommandLine::clVersion;
            return c;
        }
        // The developer options take a value in the next argument.
        const bool takesValue = a == "--level" || a == "--loose-files" || a == "--level-error";
        if (takesValue && (i + 1 >= argc || !argv[i + 1])) {
            c.Action = tCommandLine::clUsageError;
            c.Problem = std::string(a) + (a == "--level"         ? " needs a level number from 1 to 30"
                                          : a == "--loose-files" ? " needs a folder"
                                                                 : " needs a text");
            return c;
        }
        if (a == "--windowed") {
            c.FullScreen = false;
        } else if (a == "--fullscreen") {
            c.FullScreen = true;
        } else if (a == "--level") {
            if (!LevelNumber(argv[++i], c.Level)) {
                c.Action = tCommandLine::clUsageError;
                c.Problem = "--level takes a level number from 1 to 30, not '" + std::string(argv[i]) + "'";
                return c;
            }
        } else if (a == "--loose-files") {
            c.LooseFiles = argv[++i];
        } else if (a == "--level-error") {
            c.LevelError = argv[++i];
        } else {
            c.Action = tCommandLine::clUsageError;
            c.Unknown = std::string(a);
            c.Problem = "unknown option '" + c.Unknown + "'";
            return c;
        }
    }
    if (!c.LevelError.empty() && c.Level == 0) {
        c.Action = tCommandLine::clUsageError;
        c.Problem = "--level-error is shown in place of a level: it needs --level";
    }
    return c;
}

std::string VersionText() {
    return std::string("tolvek ") + TOLVEK_VERSION;
}

std::string HelpText() {
    return std::string("Tolvek the monkey, an arcade platform game.\n") + Usage +
           "\n"
           "\n"
           "  --help        show this text and exit\n"
           "  --version     show the version and exit\n"
           "  --windowed    play in a window this time (the saved setting stays)\n"
           "  --fullscreen  play full screen this time (the saved setting stays)\n"
           "\n"
           "For level designers (see tolvek-playlevel):\n"
           "  --level N          start straight in level N (1-30), past the title and the map\n"
           "  --loose-files DIR  look for loose media files in DIR before beside the game\n"
           "  --level-error TEXT with --level: show TEXT in place of the level\n"
           "\n"
           "Settings live in $XDG_CONFIG_HOME/Tolvek (usually ~/.config/Tolvek): TolvekData.cfg (written by\n"
           "the game), Keys.txt (your own key bindings) and gamecontrollerdb.txt (extra game controller\n"
           "mappings). The README (share/doc/tolvek/README.md where the game is installed) lists the\n"
           "key names Keys.txt understands.\n";
}

std::string UsageErrorLine(const std::string& problem) {
    return "tolvek: " + problem + "; " + Usage;
}
