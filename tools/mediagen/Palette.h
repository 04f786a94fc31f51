/** @file The house palette of media/palette.txt: named colours shared by every generator. */
#pragma once

#include "Paint.h"

#include <map>
#include <string>

class MediaSources;

/// "#rrggbb" or "#rrggbbaa".
Rgba ParseColour(const std::string& text);

class Palette {
public:
    explicit Palette(const MediaSources& sources);
    /// The named colour; throws when the palette has no such name.
    Rgba operator[](const std::string& name) const;

private:
    std::map<std::string, Rgba> Colours_;
};
