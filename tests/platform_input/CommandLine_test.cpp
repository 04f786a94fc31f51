#include "platform/CommandLine.h"
#include "platform/GameFolders.h"
#include "shell/GlobalsU.h"
#include "shell/Settings.h"
#include "support/GameState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

tCommandLine Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "tolvek");
    return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, Options) {
    const struct {
        std::vector<const char*> Args;
        tCommandLine::tAction Action;
        std::optional<bool> FullScreen;
        const char* Unknown;
    } cases[] = {
        {{}, tCommandLine::clRun, std::nullopt, ""},
        {{"--windowed"}, tCommandLine::clRun, false, ""},
        {{"--fullscreen"}, tCommandLine::clRun, true, ""},
        {{"--fullscreen", "--windowed"}, tCommandLine::clRun, false, ""},
        {{"--help"}, tCommandLine::clHelp, std::nullopt, ""},
        {{"-h"}, tCommandLine::clHelp, std::nullopt, ""},
        {{"--windowed", "--version"}, tCommandLine::clVersion, false, ""},
        {{"--help", "--bogus"}, tCommandLine::clHelp, std::nullopt, ""},
        {{"--bogus", "--help"}, tCommandLine::clUsageError, std::nullopt, "--bogus"},
        {{"--window"}, tCommandLine::clUsageError, std::nullopt, "--window"},
        {{"level3"}, tCommandLine::clUsageError, std::nullopt, "level3"},
        {{""}, tCommandLine::clUsageError, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const tCommandLine got = Parse(c.Args);
        EXPECT_EQ(got.Action, c.Action) << (c.Args.empty() ? "" : c.Args[0]);
        EXPECT_EQ(got.FullScreen, c.FullScreen);
        EXPECT_EQ(got.Unknown, c.Unknown);
    }
    const std::string line = UsageErrorLine(Parse({"--bogus"}).Problem);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_NE(line.find("'--bogus'"), std::string::npos);
    EXPECT_NE(line.find("usage: tolvek"), std::string::npos);
    EXPECT_EQ(VersionText().rfind("tolvek ", 0), 0u);
    EXPECT_NE(HelpText().find("--windowed"), std::string::npos);
}

// The level designer's options: a level 1-30, a folder, a message; each needs its value.
TEST(CommandLine, DesignerOptions) {
    const struct {
        std::vector<const char*> Args;
        tCommandLine::tAction Action;
        int Level;
        const char* Problem;
    } cases[] = {
        {{"--level", "7"}, tCommandLine::clRun, 7, ""},
        {{"--level", "30", "--windowed"}, tCommandLine::clRun, 30, ""},
        {{"--level", "0"},
         tCommandLine::clUsageError,
         0,
         "--level takes a level number from 1 to 30, not '0'"},
        {{"--level", "31"},
         tCommandLine::clUsageError,
         0,
         "--level takes a level number from 1 to 30, not '31'"},
        {{"--level", "7x"},
         tCommandLine::clUsageError,
         0,
         "--level takes a level number from 1 to 30, not '7x'"},
        {{"--level"}, tCommandLine::clUsageError, 0, "--level needs a level number from 1 to 30"},
        {{"--loose-files"}, tCommandLine::clUsageError, 0, "--loose-files needs a folder"},
        {{"--level-error", "x"},
         tCommandLine::clUsageError,
         0,
         "--level-error is shown in place of a level: it needs --level"},
    };
    for (const auto& c : cases) {
        const tCommandLine got = Parse(c.Args);
        EXPECT_EQ(got.Action, c.Action) << c.Args[0] << " " << (c.Args.size() > 1 ? c.Args[1] : "");
        EXPECT_EQ(got.Level, c.Level);
        EXPECT_EQ(got.Problem, c.Problem);
        EXPECT_EQ(got.Unknown, "") << "no option is unknown here";
    }
    const tCommandLine got =
        Parse({"--loose-files", "/tmp/x", "--level", "3", "--level-error", "a.txt:4: no"});
    EXPECT_EQ(got.LooseFiles, "/tmp/x");
    EXPECT_EQ(got.LevelError, "a.txt:4: no");
    EXPECT_NE(HelpText().find("--loose-files"), std::string::npos);
}

// --windowed / --fullscreen last one run: the settings file keeps the player's stored choice, until
// the player changes the mode in the game.
TEST(CommandLine, DisplayModeForOneRun) {
    ResetGameState();
    tSettings stored;
    stored.FullScreen = true;
    SetFullScreenForThisRun(false);
    ApplySettingsToGlobals(stored);
    EXPECT_FALSE(Video.FullScreen);
    tSettings saved;
    SettingsFromGlobals(saved);
    EXPECT_TRUE(saved.FullScreen);
    Video.FullScreen = true; // the player switched to full screen (Alt+Enter, options)
    SettingsFromGlobals(saved);
    EXPECT_TRUE(saved.FullScreen);
    Video.FullScreen = false; // and back: that choice is theirs now
    SettingsFromGlobals(saved);
    EXPECT_FALSE(saved.FullScreen);

    SetFullScreenForThisRun(std::nullopt);
    ApplySettingsToGlobals(stored);
    EXPECT_TRUE(Video.FullScreen);
    Video.FullScreen = false;
    SettingsFromGlobals(saved);
    EXPECT_FALSE(saved.FullScreen);
    ResetGameState();
}

TEST(GameFolders, BuildTreeAndInstalledTree) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("tolvek-folders-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "build/bin");
    fs::create_directories(root / "prefix/bin");
    fs::create_directories(root / "prefix/share/tolvek");
    std::ofstream(root / "build/bin/Media.Plix") << "PK";
    std::ofstream(root / "prefix/share/tolvek/Media.Plix") << "PK";
    const std::string build = (root / "build/bin").string() + "/";
    const std::string bin = (root / "prefix/bin").string() + "/";
    const std::string share = (root / "prefix/share/tolvek").string() + "/";
    EXPECT_EQ(FindGameFolder(build, "../share/tolvek/"), build);
    EXPECT_EQ(FindGameFolder(bin, "../share/tolvek/"), share);
    EXPECT_EQ(FindGameFolder(bin, ""), bin);
    EXPECT_EQ(FindGameFolder(share, "../nowhere/"), share);
    // Ctrl+S writes beside the program in a build, into the settings folder when installed.
    EXPECT_EQ(TuningFilePath(build, build, "/home/p/.config/Tolvek"), build + "Globals.txt");
    EXPECT_EQ(TuningFilePath(bin, share, "/home/p/.config/Tolvek"), "/home/p/.config/Tolvek/Globals.txt");
    fs::remove_all(root);
}

} // namespace
