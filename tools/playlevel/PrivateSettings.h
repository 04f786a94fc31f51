/** @file The settings the game plays a layout with in tolvek-playlevel's loop. */
#pragma once

#include <string>

/// A settings folder of the loop's own: the designer's settings (volumes, key bindings, controllers)
/// with the round and letter help switched off unless asked for, so that the level starts at once
/// every time and playing it changes nothing of the designer's own progress. Returns the folder to
/// give the game as its XDG_CONFIG_HOME.
std::string PrivateSettings(const std::string& out, bool helpPopups);
