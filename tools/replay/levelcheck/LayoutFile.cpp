#include "LayoutFile.h"

#include "LevelLayout.h"
#include "Subject.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

std::string MediaSources::Text(const std::string& relative) const {
    throw std::runtime_error("a layout file is read on its own, not " + relative);
}

tLayoutLevel ReadLayoutFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    tLayoutLevel l;
    const std::string stem = std::filesystem::path(path).stem().string();
    if (stem.size() > 5 && stem.rfind("level", 0) == 0 && std::isdigit(static_cast<unsigned char>(stem[5])))
        l.Number = std::stoi(stem.substr(5));
    if (l.Number < 1 || l.Number > LevelCount)
        l.Number = 1;
    const LevelLayout layout = LevelLayout::Parse(text.str(), path, l.Number);
    l.Section = layout.Section();
    l.Attributes = layout.Attributes();
    return l;
}
