/** @file The desktop icons: Tolvek's head in the usual hicolor sizes. */
#pragma once

#include <string>
#include <vector>

class MediaSources;

/// The square sizes the icon is drawn at, in pixels.
const std::vector<int>& IconSizes();
/// Writes folder/hicolor/NxN/apps/name.png for every size; throws when a file cannot be written.
void WriteIcons(const MediaSources& sources, const std::string& folder, const std::string& name);
