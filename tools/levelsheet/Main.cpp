// tolvek-levelsheet [--package Media.Plix] OUT.png: every level of the package as the game draws it
// once the balloon has set the hero down, creatures, crates and pickups where they are then, with the
// level's attribute map laid over it faintly (solid shows lighter, empty air darker, vines yellow),
// six levels a row, each named with its number and round.
#include "game/GameU.h"
#include "level/LevelU.h"
#include "level/PlayerU.h"
#include "platform/os/System.h"
#include "replay/HeadlessGame.h"
#include "shell/GlobalsU.h"

#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

constexpr int Columns = 6, Rows = 5;
constexpr int CellWidth = 400, CellHeight = 300, Caption = 24, Gap = 8;
constexpr double MapOpacity = 0.3;

/// The level's frame with its attribute map over it, as a cairo surface of the frame's size.
cairo_surface_t* Picture(const tBitmap32& frame, const tBitmap32& map) {
    const int w = frame.Width(), h = frame.Height();
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t f = frame.Pixel(x, y);
            const std::uint32_t m = x < map.Width() && y < map.Height() ? map.Pixel(x, y) : 0xFFFFFFu;
            std::uint32_t out = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const double c =
                    double((f >> shift) & 255) * (1 - MapOpacity) + double((m >> shift) & 255) * MapOpacity;
                out |= std::uint32_t(c + 0.5) << shift;
            }
            row[x] = out;
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

int Usage() {
    std::cerr << "usage: tolvek-levelsheet [--package Media.Plix] OUT.png\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string package, out;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--package" && i + 1 < argc)
            package = argv[++i];
        else if (out.empty() && a.rfind("-", 0) != 0)
            out = a;
        else
            return Usage();
    }
    if (out.empty())
        return Usage();
    if (package.empty())
        package = ExecutableFolder() + "Media.Plix";
    try {
        tHeadlessGame game(package);
        const int width = Columns * CellWidth + (Columns + 1) * Gap;
        const int height = Rows * (CellHeight + Caption) + (Rows + 1) * Gap;
        cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* cr = cairo_create(sheet);
        cairo_set_source_rgb(cr, 0.13, 0.13, 0.15);
        cairo_paint(cr);
        cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 15);
        for (int n = 1; n <= Columns * Rows; ++n) {
            tReplay start;
            start.StartLevel = n;
            start.Settings = {{"BananaRound", "0"}, {"BonusRound", "0"}, {"EggRescue", "0"},
                              {"ChickRescue", "0"}, {"BossRound", "0"},  {"LetterPopup", "0"}};
            game.Start(start);
            // Until the hero stands where the balloon set him down, then one frame drawn.
            int landed = -1;
            for (int t = 0; t < 3000 && (landed < 0 || t < landed + 400); ++t) {
                game.Tick(false);
                const tplayer* hero = game.Game().Level->Player;
                if (landed < 0 && hero != nullptr && hero->IsActive())
                    landed = t;
            }
            game.Tick(true);
            const tLevel& level = *game.Game().Level;
            cairo_surface_t* picture = Picture(game.Frame(), *level.AttributeMap);
            const int column = (n - 1) % Columns, row = (n - 1) / Columns;
            const double x = Gap + column * (CellWidth + Gap), y = Gap + row * (CellHeight + Caption + Gap);
            cairo_save(cr);
            cairo_translate(cr, x, y + Caption);
            cairo_scale(cr, double(CellWidth) / game.Frame().Width(),
                        double(CellHeight) / game.Frame().Height());
            cairo_set_source_surface(cr, picture, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_surface_destroy(picture);
            char caption[96];
            const int type = level.LevelType < RoundTypeCount ? level.LevelType : 0;
            if (type == 0 || type == 4)
                std::snprintf(caption, sizeof caption, "%d  %s, fruit %d", n, RoundNames[type],
                              level.FruitRequired);
            else
                std::snprintf(caption, sizeof caption, "%d  %s", n, RoundNames[type]);
            cairo_set_source_rgb(cr, 0.95, 0.92, 0.8);
            cairo_move_to(cr, x + 4, y + Caption - 7);
            cairo_show_text(cr, caption);
        }
        cairo_destroy(cr);
        std::filesystem::create_directories(std::filesystem::path(out).parent_path());
        const cairo_status_t status = cairo_surface_write_to_png(sheet, out.c_str());
        cairo_surface_destroy(sheet);
        if (status != CAIRO_STATUS_SUCCESS) {
            std::cerr << "tolvek-levelsheet: cannot write " << out << "\n";
            return 1;
        }
        std::cout << "tolvek-levelsheet: " << out << "\n";
    } catch (const std::exception& e) {
        std::cerr << "tolvek-levelsheet: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
