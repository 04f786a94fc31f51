#include "Dukres.h"

namespace dukres {

namespace {
std::string Line(const std::string& key, const std::string& value) {
    return "  " + key + " = " + value + "\n";
}
std::string Line(const std::string& key, int value) {
    return Line(key, std::to_string(value));
}
} // namespace

std::string Bitmap(const std::string& name, const std::string& fileName, const std::string& group) {
    return "tBitmap32Resource\nbegin\n" + Line("Name", name) + Line("Group", group) +
           Line("filename", fileName) + "end\n";
}

std::string Sprite(const std::string& name, const std::string& image, int left, int top, int width,
                   int height, int handleX, int handleY, const std::string& group,
                   const std::string& combineMode) {
    std::string s = "tSimpleSpriteResource\nbegin\n" + Line("Name", name) + Line("Group", group) +
                    Line("ImageName", image) + Line("Left", left) + Line("Top", top) + Line("Width", width) +
                    Line("Height", height) + Line("HandleX", handleX) + Line("HandleY", handleY);
    if (!combineMode.empty())
        s += Line("CombineMode", combineMode);
    return s + "end\n";
}

std::string Animation(const std::string& name, const std::string& kind,
                      const std::vector<std::string>& frames, const std::string& group) {
    std::string s = "tSpriteAnimationResource\nbegin\n" + Line("Name", name) + Line("Group", group) +
                    Line("AnimationKind", kind) + "  FrameNames {\n";
    for (const std::string& f : frames)
        s += "    '" + f + "'\n";
    return s + "  }\nend\n";
}

std::string BitmapFont(const std::string& name, const std::string& image, int left, int top, int firstChar,
                       int lastChar, int spaceWidth, int characterGap, int height, const std::string& group) {
    return "tBitmapFontResource\nbegin\n" + Line("Name", name) + Line("Group", group) +
           Line("ImageName", image) + Line("Left", left) + Line("Top", top) + Line("FirstChar", firstChar) +
           Line("LastChar", lastChar) + Line("SpaceWidth", spaceWidth) + Line("CharacterGap", characterGap) +
           Line("Height", height) + Line("DrawMode", "dmBlend") + "end\n";
}

} // namespace dukres
