/** @file The tolvek command line: what a run was asked for, and the texts it prints. */
#pragma once

#include <optional>
#include <string>

struct tCommandLine {
    enum tAction { clRun, clHelp, clVersion, clUsageError };
    tAction Action = clRun;
    /// --windowed / --fullscreen: the display mode for this run only (the last one given wins).
    std::optional<bool> FullScreen;
    /// The argument that was not understood (clUsageError for an unknown option).
    std::string Unknown;
    /// What is wrong, as the error line says it (clUsageError): "unknown option '--x'", or what an
    /// option's value must be.
    std::string Problem;

    // For level designers (tolvek-playlevel starts the game with them).
    /// --level N: straight into level N (1-30) once loaded, past the title and the map; 0 when not given.
    int Level = 0;
    /// --loose-files DIR: loose media files are looked for in DIR before anywhere else.
    std::string LooseFiles;
    /// --level-error TEXT: with --level, TEXT is shown over the map in place of the level (a layout
    /// that could not be built).
    std::string LevelError;
};

tCommandLine ParseCommandLine(int argc, const char* const* argv);

/// "tolvek 0.1".
std::string VersionText();
/// What --help prints: the options, the controls that can be changed, and where settings live.
std::string HelpText();
/// The one line printed for a command line with a problem (tCommandLine::Problem).
std::string UsageErrorLine(const std::string& problem);
