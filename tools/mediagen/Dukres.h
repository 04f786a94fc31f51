/** @file Definition text in the ".dukres" syntax: a class line, begin, property lines, end, with no
 * blank lines anywhere (a blank line would be read as a class name). */
#pragma once

#include <string>
#include <vector>

namespace dukres {

std::string Bitmap(const std::string& name, const std::string& fileName, const std::string& group);
std::string Sprite(const std::string& name, const std::string& image, int left, int top, int width,
                   int height, int handleX, int handleY, const std::string& group,
                   const std::string& combineMode = "");
std::string Animation(const std::string& name, const std::string& kind,
                      const std::vector<std::string>& frames, const std::string& group);
std::string BitmapFont(const std::string& name, const std::string& image, int left, int top, int firstChar,
                       int lastChar, int spaceWidth, int characterGap, int height, const std::string& group);

} // namespace dukres
