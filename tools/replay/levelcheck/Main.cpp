// tolvek-levelcheck [LAYOUT.txt | PACKAGE]: every level of a package, or one layout file, tried with
// the game's own code: nothing inside solid ground, the balloon's landing clear, every goal within
// the hero's real reach.
#include "game/GameU.h"
#include "level/LevelU.h"
#include "levelsets/ImageConstructorU.h"
#include "platform/os/System.h"
#include "replay/HeadlessGame.h"
#include "replay/LevelCheck.h"
#include "ui/PopupU.h"

#ifdef TOLVEK_LEVELCHECK_LAYOUT
#include "LayoutFile.h"
#endif

#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::filesystem::path Beside(const char* name) {
    return std::filesystem::path(ExecutableFolder()) / name;
}

bool Report(int number, const tLevelCheck& c) {
    if (c.Ok)
        std::cout << "level " << number << " ok (" << c.Rests << " resting places"
                  << (c.Rides.empty() ? "" : "; " + c.Rides) << ")" << std::endl;
    else
        std::cout << "level " << number << " FAIL: " << c.Reason << std::endl;
    return c.Ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && std::string_view(argv[1]).rfind("-", 0) == 0)) {
        std::cerr << "usage: tolvek-levelcheck [LAYOUT.txt | PACKAGE]\n";
        return 2;
    }
    const std::string arg = argc == 2 ? argv[1] : "";
    const bool layout = arg.size() > 4 && arg.substr(arg.size() - 4) == ".txt";
    const std::string package = arg.empty() || layout ? Beside("Media.Plix").string() : arg;
    int failed = 0;
    try {
        tHeadlessGame headless(package);
        tReplay title;
        title.StartLevel = 0;
        headless.Start(title);
        tGame& game = headless.Game();
        tLevel& level = *game.Level;
        if (layout) {
#ifdef TOLVEK_LEVELCHECK_LAYOUT
            const tLayoutLevel l = ReadLayoutFile(arg);
            // The level's picture comes from the package; its map and lines from the layout.
            level.LoadLevel(*game.LevelSet->GetLevel(l.Number - 1), tGame::AttributeMapName(l.Number - 1));
            tImagePropList description;
            std::vector<std::string_view> lines;
            std::string_view s = l.Section;
            for (std::size_t at = 0; at < s.size();) {
                std::size_t end = s.find_first_of("\r\n", at);
                if (end == std::string_view::npos)
                    end = s.size();
                if (end > at && s[at] != '[')
                    lines.push_back(s.substr(at, end - at));
                at = s.find_first_not_of("\r\n", end);
                if (at == std::string_view::npos)
                    break;
            }
            description.ParseSection(lines);
            for (int y = 0; y < 600; ++y)
                for (int x = 0; x < 800; ++x)
                    level.AttributeMap->Pixel(x, y) = 0xFF000000u | l.Attributes[std::size_t(y) * 800 + x];
            level.EntityLines.Strings = description.EntityLines;
            level.StartX = description.StartX;
            level.StartY = description.StartY;
            level.FruitRequired = description.FruitRequired;
            level.LevelType = static_cast<std::uint8_t>(description.LevelType);
            level.ArrivesInBalloon = description.ArrivesInBalloon;
            if (!Report(l.Number, CheckLevel(level)))
                ++failed;
#else
            std::cerr << "tolvek-levelcheck: this build reads no layout files (no cairo)\n";
            return 2;
#endif
        } else {
            for (int i = 0; i < LevelCount; ++i) {
                level.LoadLevel(*game.LevelSet->GetLevel(i), tGame::AttributeMapName(i));
                if (!Report(i + 1, CheckLevel(level)))
                    ++failed;
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "tolvek-levelcheck: " << e.what() << "\n";
        return 1;
    }
    return failed > 0 ? 1 : 0;
}
