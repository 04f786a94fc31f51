/** @file A level layout file under media/levels/ read with the media builder's own reader. */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct tLayoutLevel {
    int Number = 1;
    /// The level list section the builder writes for it, header included.
    std::string Section;
    /// 800 x 600 RGB values: $FFFFFF solid, $FFFF00 vine.
    std::vector<std::uint32_t> Attributes;
};

/// Reads path ("levelNN.txt" numbers it NN, else level 1); raises with the file and line on a mistake.
tLayoutLevel ReadLayoutFile(const std::string& path);
