/** @file Where the game's files are: the folder of Media.Plix (beside the program in a build, under
 *  share/ once installed) and where the tuning file goes when that folder is not the player's to write. */
#pragma once

#include <string>

/// The folder holding "Media.Plix": exeFolder itself when the package is there, else exeFolder +
/// dataFromBin (the installed layout) when it is there, else exeFolder. Both end in '/', and so
/// does the result.
std::string FindGameFolder(const std::string& exeFolder, const std::string& dataFromBin);

/// The current user may create files in folder.
bool FolderWritable(const std::string& folder);

/// "Globals.txt" beside the program when the game runs from its build folder and may write there;
/// else (an installed game, which writes nothing under its prefix, or a folder that is not the
/// player's to write) in the settings folder.
std::string TuningFilePath(const std::string& exeFolder, const std::string& gameFolder,
                           const std::string& settingsFolder);
