#include "Palette.h"

#include "Subject.h"

#include <stdexcept>

Rgba ParseColour(const std::string& text) {
    std::string t = text;
    if (!t.empty() && t[0] == '#')
        t.erase(0, 1);
    if (t.size() != 6 && t.size() != 8)
        throw std::runtime_error("bad colour " + text);
    std::uint32_t v = std::uint32_t(std::stoul(t.substr(0, 6), nullptr, 16));
    double a = t.size() == 8 ? std::stoul(t.substr(6, 2), nullptr, 16) / 255.0 : 1.0;
    return Hex(v, a);
}

Palette::Palette(const MediaSources& sources) {
    for (const auto& [name, value] : sources.Table("palette.txt"))
        Colours_[name] = ParseColour(value);
}

Rgba Palette::operator[](const std::string& name) const {
    auto it = Colours_.find(name);
    if (it == Colours_.end())
        throw std::runtime_error("palette.txt has no colour " + name);
    return it->second;
}
