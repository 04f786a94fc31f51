#include "platform/CommandLine.h"

#include <string_view>

#ifndef TOLVEK_VERSION
#define TOLVEK_VERSION "unknown"
#endif

namespace {
constexpr const char* Usage = "usage: tolvek [--help] [--version] [--windowed | --fullscreen]";
}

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
        if (a == "--windowed") {
            c.FullScreen = false;
        } else if (a == "--fullscreen") {
            c.FullScreen = true;
        } else {
            c.Action = tCommandLine::clUsageError;
            c.Unknown = std::string(a);
            return c;
        }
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
           "Settings live in $XDG_CONFIG_HOME/Tolvek (usually ~/.config/Tolvek): TolvekData.cfg (written by\n"
           "the game), Keys.txt (your own key bindings) and gamecontrollerdb.txt (extra game controller\n"
           "mappings). The README (share/doc/tolvek/README.md where the game is installed) lists the\n"
           "key names Keys.txt understands.\n";
}

std::string UsageErrorLine(const std::string& unknown) {
    return "tolvek: unknown option '" + unknown + "'; " + Usage;
}
