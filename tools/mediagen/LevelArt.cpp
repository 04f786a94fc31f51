/** @file The thirty levels: each level's background picture and attribute map drawn from its layout
 * under media/levels/, the prop pictures, and the level list that names them all. Every level is a
 * subject of its own so the builder's workers share them out. */
#include "LevelArt.h"

#include "Art.h"
#include "LevelLayout.h"
#include "Subject.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace {

const char* const Group = "Levels";

/// Colours of one stretch of the map.
struct Theme {
    Rgba SkyTop, SkyBottom, Haze;
    Rgba Ground, Ledge, Block; ///< fill of each kind of solid
    Rgba Cap;                  ///< grass, sand or moss on the tops
};

/// The stretch's colours; deeper into a stretch the forest grows darker and the evening redder.
Theme ThemeOf(const Palette& pal, const std::string& name, int number) {
    double depth = ((number - 1) % 10) / 9.0;
    if (name == "jungle") {
        Rgba shade = Hex(0x2f6b4a);
        return {Mix(Hex(0x69b98a), shade, 0.35 * depth),
                Mix(Hex(0xd3efc4), shade, 0.2 * depth),
                Mix(Hex(0xbfe3b6), shade, 0.25 * depth),
                Hex(0x7a4a22),
                Hex(0x9a6232),
                Hex(0x6b4a2a),
                pal["leaf"]};
    }
    if (name == "ruins")
        return {Mix(Hex(0xf08a4b), Hex(0xc8504a), depth),
                Mix(Hex(0xffe1a6), Hex(0xffc08a), depth),
                Mix(Hex(0xf7cf9e), Hex(0xf0b090), depth),
                Hex(0x9c8666),
                Hex(0xb09870),
                Hex(0x8c7a5e),
                Hex(0x6fa23a)};
    return {pal["sky-top"], pal["sky-bottom"], pal["sky-bottom"], Hex(0xe2b86c),
            pal["wood"],    Hex(0x9a8a70),     Hex(0xf6df9f)};
}

void Polygon(cairo_t* cr, const std::vector<std::pair<double, double>>& points, double dx = 0,
             double dy = 0) {
    cairo_move_to(cr, points[0].first + dx, points[0].second + dy);
    for (std::size_t i = 1; i < points.size(); ++i)
        cairo_line_to(cr, points[i].first + dx, points[i].second + dy);
    cairo_close_path(cr);
}

// ---------------------------------------------------------------------------------------------------
// Backdrops: everything behind the play area. No vines and nothing that looks like a floor, so that
// what the hero can use is only what the layout has.

void Sky(cairo_t* cr, const Theme& t, double horizon) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, horizon);
    cairo_pattern_add_color_stop_rgb(g, 0, t.SkyTop.R, t.SkyTop.G, t.SkyTop.B);
    cairo_pattern_add_color_stop_rgb(g, 1, t.SkyBottom.R, t.SkyBottom.G, t.SkyBottom.B);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
}

void HillBand(cairo_t* cr, double base, double amplitude, double phase, Rgba colour) {
    cairo_move_to(cr, 0, LevelHeight);
    for (int x = 0; x <= LevelWidth; x += 8)
        cairo_line_to(
            cr, x,
            base - amplitude * (0.6 * std::sin(x * 0.008 + phase) + 0.4 * std::sin(x * 0.021 + phase * 2.3)));
    cairo_line_to(cr, LevelWidth, LevelHeight);
    cairo_close_path(cr);
    SetColour(cr, colour);
    cairo_fill(cr);
}

/// A palm far away: a leaning trunk and a crown of fronds, hazed toward the sky.
void DistantPalm(cairo_t* cr, const Palette& pal, double x, double base, double height, double lean,
                 double haze, Rgba sky) {
    Rgba trunk = Mix(pal["trunk"], sky, haze), leaf = Mix(pal["leaf"], sky, haze);
    Rgba outline = Mix(pal["outline"], sky, haze);
    double tx = x + lean, ty = base - height;
    cairo_move_to(cr, x - 6, base);
    cairo_curve_to(cr, x - 4, base - height * 0.5, tx - 6, ty + height * 0.2, tx - 3, ty);
    cairo_line_to(cr, tx + 3, ty);
    cairo_curve_to(cr, tx + 2, ty + height * 0.2, x + 6, base - height * 0.5, x + 6, base);
    cairo_close_path(cr);
    FillShaded(cr, trunk, ty, base, 0.15, 0.2);
    Outline(cr, 2, outline);
    for (int i = 0; i < 6; ++i) {
        double a = -M_PI + i * M_PI / 5 + 0.1;
        cairo_save(cr);
        cairo_translate(cr, tx, ty);
        cairo_rotate(cr, a);
        double l = height * 0.45;
        cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, l * 0.3, -l * 0.22, l * 0.7, -l * 0.18, l, l * 0.12);
        cairo_curve_to(cr, l * 0.7, l * 0.05, l * 0.3, l * 0.1, 0, 0);
        cairo_close_path(cr);
        FillShaded(cr, i % 2 ? leaf : Darker(leaf, 0.1), -l * 0.2, l * 0.1, 0.2, 0.2);
        Outline(cr, 1.5, outline);
        cairo_restore(cr);
    }
}

/// A bird far off: two thin wing curves.
void Bird(cairo_t* cr, double x, double y, double size, Rgba colour) {
    cairo_move_to(cr, x - size, y - size * 0.2);
    cairo_curve_to(cr, x - size * 0.6, y - size * 0.6, x - size * 0.2, y - size * 0.4, x, y);
    cairo_curve_to(cr, x + size * 0.2, y - size * 0.4, x + size * 0.6, y - size * 0.6, x + size,
                   y - size * 0.2);
    SetColour(cr, colour);
    cairo_set_line_width(cr, std::max(1.2, size * 0.18));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

void ShoreBackdrop(cairo_t* cr, const Palette& pal, const Theme& t, ArtRandom& rnd) {
    Sky(cr, t, 330);
    Glow(cr, 640, 90, 170, WithAlpha(pal["sun"], 0.9));
    Ellipse(cr, 640, 90, 40, 40);
    SetColour(cr, pal["sun"]);
    cairo_fill(cr);
    for (int i = 0; i < 5; ++i)
        Cloud(cr, pal, rnd.Range(0, 800), rnd.Range(30, 180), rnd.Range(90, 170), rnd.Range(35, 55),
              std::uint32_t(rnd.Range(1, 1e6)));
    for (int i = 0, n = 2 + int(rnd.Range(0, 3)); i < n; ++i)
        Bird(cr, rnd.Range(60, 740), rnd.Range(90, 220), rnd.Range(6, 10), Hex(0x3a4a5a, 0.8));
    // The sea with a far island, then the beach and a row of palms.
    cairo_rectangle(cr, 0, 300, 800, 300);
    cairo_pattern_t* sea = cairo_pattern_create_linear(0, 300, 0, 470);
    cairo_pattern_add_color_stop_rgb(sea, 0, 0.42, 0.78, 0.9);
    cairo_pattern_add_color_stop_rgb(sea, 1, 0.16, 0.55, 0.78);
    cairo_set_source(cr, sea);
    cairo_fill(cr);
    cairo_pattern_destroy(sea);
    double ix = rnd.Range(120, 680);
    Ellipse(cr, ix, 304, 110, 16);
    SetColour(cr, Mix(pal["leaf"], t.SkyBottom, 0.6));
    cairo_fill(cr);
    for (int i = 0; i < 60; ++i) {
        double wx = rnd.Range(0, 800), wy = rnd.Range(310, 460);
        double len = 6 + (wy - 300) * 0.08;
        cairo_move_to(cr, wx, wy);
        cairo_curve_to(cr, wx + len * 0.4, wy - 3, wx + len * 0.6, wy - 3, wx + len, wy);
        SetColour(cr, Hex(0xffffff, 0.5));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    // The beach runs back toward the sea: pale and hazy, so only the play area looks walkable.
    HillBand(cr, 470, 12, rnd.Range(0, 6), Mix(Hex(0xf1d9a0), t.SkyBottom, 0.45));
    for (int i = 0; i < 6; ++i)
        DistantPalm(cr, pal, rnd.Range(0, 800), 480, rnd.Range(110, 170), rnd.Range(-40, 40), 0.5,
                    t.SkyBottom);
    cairo_rectangle(cr, 0, 478, 800, 122);
    cairo_pattern_t* beach = cairo_pattern_create_linear(0, 478, 0, 600);
    Rgba b0 = Mix(Hex(0xf1d9a0), t.SkyBottom, 0.4), b1 = Mix(Hex(0xe9c88a), t.SkyBottom, 0.2);
    cairo_pattern_add_color_stop_rgb(beach, 0, b0.R, b0.G, b0.B);
    cairo_pattern_add_color_stop_rgb(beach, 1, b1.R, b1.G, b1.B);
    cairo_set_source(cr, beach);
    cairo_fill(cr);
    cairo_pattern_destroy(beach);
    for (int i = 0; i < 30; ++i) {
        Ellipse(cr, rnd.Range(0, 800), rnd.Range(485, 595), rnd.Range(3, 8), rnd.Range(1, 2.5));
        SetColour(cr, WithAlpha(Darker(b1, 0.15), 0.4));
        cairo_fill(cr);
    }
}

void JungleBackdrop(cairo_t* cr, const Palette& pal, const Theme& t, ArtRandom& rnd) {
    Sky(cr, t, 420);
    // Shafts of sunlight through the canopy.
    for (int i = 0; i < 5; ++i) {
        double x = rnd.Range(0, 800), w = rnd.Range(30, 70);
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x + w, 0);
        cairo_line_to(cr, x + w + 160, 600);
        cairo_line_to(cr, x + 160, 600);
        cairo_close_path(cr);
        SetColour(cr, Hex(0xfff7c0, 0.12));
        cairo_fill(cr);
    }
    // Three layers of trunks, the far ones lost in the haze.
    for (int layer = 0; layer < 3; ++layer) {
        double haze = 0.85 - layer * 0.22;
        Rgba trunk = Mix(pal["trunk"], t.Haze, haze), outline = Mix(pal["outline"], t.Haze, haze);
        int count = 6 - layer;
        for (int i = 0; i < count; ++i) {
            double x = (i + rnd.Range(0.1, 0.9)) * 800.0 / count, w = 26 + layer * 16 + rnd.Range(0, 12);
            cairo_move_to(cr, x - w / 2, 600);
            cairo_curve_to(cr, x - w * 0.35, 400, x - w * 0.45, 200, x - w * 0.4, -10);
            cairo_line_to(cr, x + w * 0.4, -10);
            cairo_curve_to(cr, x + w * 0.45, 200, x + w * 0.35, 400, x + w / 2, 600);
            cairo_close_path(cr);
            cairo_pattern_t* g = cairo_pattern_create_linear(x - w / 2, 0, x + w / 2, 0);
            Rgba l = Lighter(trunk, 0.2), d = Darker(trunk, 0.25);
            cairo_pattern_add_color_stop_rgb(g, 0, l.R, l.G, l.B);
            cairo_pattern_add_color_stop_rgb(g, 1, d.R, d.G, d.B);
            cairo_set_source(cr, g);
            cairo_fill_preserve(cr);
            cairo_pattern_destroy(g);
            Outline(cr, 2.5, outline);
            for (int k = 0; k < 6; ++k) {
                double by = rnd.Range(20, 560);
                cairo_move_to(cr, x - w * 0.3, by);
                cairo_curve_to(cr, x - w * 0.1, by + 6, x + w * 0.1, by - 6, x + w * 0.3, by + 2);
                SetColour(cr, WithAlpha(outline, 0.35));
                cairo_set_line_width(cr, 1.5);
                cairo_stroke(cr);
            }
        }
        HillBand(cr, 470 + layer * 30, 18, rnd.Range(0, 6),
                 Mix(layer == 2 ? pal["leaf"] : pal["leaf-light"], t.Haze, haze));
    }
    // Bushes along the bottom of the view.
    for (int i = 0; i < 40; ++i) {
        double x = rnd.Range(0, 800), y = rnd.Range(565, 600);
        Leaf(cr, pal, x, y, -M_PI / 2 + rnd.Range(-0.9, 0.9), rnd.Range(45, 85), rnd.Range(8, 13),
             Mix(rnd.Next() < 0.5 ? pal["leaf"] : pal["leaf-dark"], t.Haze, 0.25));
    }
    // The canopy along the top edge: a thick roof of leaves, nothing hanging down from it.
    for (int i = 0; i < 70; ++i) {
        double x = rnd.Range(-20, 820), y = rnd.Range(-20, 18);
        Leaf(cr, pal, x, y, M_PI / 2 + rnd.Range(-1.2, 1.2), rnd.Range(30, 60), rnd.Range(8, 14),
             rnd.Next() < 0.5 ? pal["leaf-dark"] : pal["leaf"]);
    }
}

void Mountain(cairo_t* cr, const Palette& pal, double x, double base, double w, double h, Rgba haze,
              double amount) {
    Rgba rock = Mix(Hex(0x8f7f78), haze, amount), outline = Mix(pal["outline"], haze, amount);
    cairo_move_to(cr, x - w / 2, base);
    cairo_line_to(cr, x - w * 0.08, base - h);
    cairo_line_to(cr, x + w * 0.1, base - h * 0.92);
    cairo_line_to(cr, x + w / 2, base);
    cairo_close_path(cr);
    FillShaded(cr, rock, base - h, base, 0.3, 0.2);
    Outline(cr, 2.5, outline);
    cairo_move_to(cr, x - w * 0.2, base - h * 0.62);
    cairo_line_to(cr, x - w * 0.08, base - h);
    cairo_line_to(cr, x + w * 0.1, base - h * 0.92);
    cairo_line_to(cr, x + w * 0.18, base - h * 0.7);
    cairo_line_to(cr, x + w * 0.02, base - h * 0.76);
    cairo_close_path(cr);
    SetColour(cr, Mix(Hex(0xffffff), haze, amount * 0.6));
    cairo_fill(cr);
}

/// A stepped temple far off, the Brute's country.
void Ziggurat(cairo_t* cr, const Palette& pal, double x, double base, double w, Rgba haze, double amount) {
    Rgba stone = Mix(Hex(0xa89676), haze, amount), outline = Mix(pal["outline"], haze, amount);
    for (int i = 0; i < 5; ++i) {
        double sw = w * (1 - i * 0.17), sh = w * 0.09;
        cairo_rectangle(cr, x - sw / 2, base - (i + 1) * sh, sw, sh);
        FillShaded(cr, stone, base - (i + 1) * sh, base - i * sh, 0.2, 0.15);
        Outline(cr, 2, outline);
    }
    double top = base - 5 * w * 0.09;
    cairo_rectangle(cr, x - w * 0.1, top - w * 0.12, w * 0.2, w * 0.12);
    FillShaded(cr, stone, top - w * 0.12, top, 0.2, 0.15);
    Outline(cr, 2, outline);
    cairo_rectangle(cr, x - w * 0.035, top - w * 0.08, w * 0.07, w * 0.08);
    SetColour(cr, Mix(Hex(0x3a2410), haze, amount));
    cairo_fill(cr);
}

void RuinsBackdrop(cairo_t* cr, const Palette& pal, const Theme& t, ArtRandom& rnd) {
    Sky(cr, t, 380);
    Glow(cr, 200, 250, 200, WithAlpha(Hex(0xfff0b0), 0.9));
    Ellipse(cr, 200, 250, 55, 55);
    SetColour(cr, Hex(0xfff3c4));
    cairo_fill(cr);
    for (int i = 0; i < 4; ++i)
        Cloud(cr, pal, rnd.Range(0, 800), rnd.Range(40, 170), rnd.Range(110, 190), rnd.Range(30, 45),
              std::uint32_t(rnd.Range(1, 1e6)));
    for (int i = 0, n = 1 + int(rnd.Range(0, 3)); i < n; ++i)
        Bird(cr, rnd.Range(300, 760), rnd.Range(120, 240), rnd.Range(6, 9), Hex(0x5a3020, 0.75));
    // The evening light warms the clouds too.
    cairo_rectangle(cr, 0, 0, 800, 400);
    SetColour(cr, Hex(0xff9a50, 0.18));
    cairo_fill(cr);
    for (int i = 0; i < 4; ++i)
        Mountain(cr, pal, rnd.Range(0, 800), 400, rnd.Range(260, 360), rnd.Range(150, 230), t.Haze, 0.55);
    Ziggurat(cr, pal, rnd.Range(450, 700), 425, 200, t.Haze, 0.62);
    // Broken columns far off, half hidden by the hills and lost in the haze: nothing in the
    // backdrop may look like somewhere to stand.
    for (int i = 0; i < 5; ++i) {
        double x = rnd.Range(20, 780), h = rnd.Range(50, 110), base = rnd.Range(440, 460);
        Rgba stone = Mix(Hex(0xc9b99a), t.Haze, 0.65);
        cairo_move_to(cr, x - 14, base);
        cairo_line_to(cr, x - 14, base - h);
        cairo_line_to(cr, x - 4, base - h - 8);
        cairo_line_to(cr, x + 6, base - h + 2);
        cairo_line_to(cr, x + 14, base - h - 4);
        cairo_line_to(cr, x + 14, base);
        cairo_close_path(cr);
        FillShaded(cr, stone, base - h, base, 0.25, 0.2);
        Outline(cr, 2, Mix(pal["outline"], t.Haze, 0.65));
        for (double fx = x - 7; fx <= x + 7; fx += 7) {
            cairo_move_to(cr, fx, base - h + 8);
            cairo_line_to(cr, fx, base - 4);
            SetColour(cr, WithAlpha(Darker(stone, 0.3), 0.5));
            cairo_set_line_width(cr, 1.2);
            cairo_stroke(cr);
        }
    }
    HillBand(cr, 430, 16, rnd.Range(0, 6), Mix(pal["leaf"], t.Haze, 0.5));
    HillBand(cr, 520, 12, rnd.Range(0, 6), Mix(pal["leaf"], t.Haze, 0.25));
    for (int i = 0; i < 22; ++i) {
        double x = rnd.Range(0, 800), y = rnd.Range(565, 600);
        Leaf(cr, pal, x, y, -M_PI / 2 + rnd.Range(-0.9, 0.9), rnd.Range(40, 75), rnd.Range(7, 12),
             Mix(rnd.Next() < 0.5 ? pal["leaf"] : pal["leaf-dark"], t.Haze, 0.2));
    }
}

// ---------------------------------------------------------------------------------------------------
// The play area: solids, vines and water, exactly where the attribute map has them.

void SolidTexture(cairo_t* cr, const Palette& pal, const std::string& theme, const LevelSolid& s, double top,
                  double bottom, double left, double right, Rgba base, ArtRandom& rnd) {
    using K = LevelSolid::Kind;
    Rgba line = WithAlpha(Darker(base, 0.45), 0.55);
    cairo_set_line_width(cr, 1.5);
    if (theme == "ruins") {
        // Cut stone in courses of 20 pixels, joints staggered.
        double course = s.Shape == K::Ledge ? 9 : 20;
        int row = 0;
        for (double y = top + course; y < bottom + course; y += course, ++row) {
            cairo_move_to(cr, left, y);
            cairo_line_to(cr, right, y);
            SetColour(cr, line);
            cairo_stroke(cr);
            double w = s.Shape == K::Ledge ? 40 : 46;
            for (double x = left + (row % 2 ? w / 2 : 0) + rnd.Range(0, 8); x < right; x += w) {
                cairo_move_to(cr, x, y - course);
                cairo_line_to(cr, x, y);
                SetColour(cr, line);
                cairo_stroke(cr);
                cairo_rectangle(cr, x + 2, y - course + 2, w - 4, 3);
                SetColour(cr, WithAlpha(Lighter(base, 0.4), 0.35));
                cairo_fill(cr);
            }
        }
        return;
    }
    if (theme == "shore" && s.Shape == K::Ledge) {
        // Planks nailed across two beams.
        for (double x = left + 22; x < right; x += 22) {
            cairo_move_to(cr, x, top);
            cairo_line_to(cr, x, bottom);
            SetColour(cr, line);
            cairo_stroke(cr);
        }
        for (double x = left + 11; x < right; x += 22)
            for (double y : {top + 5, bottom - 5}) {
                Ellipse(cr, x, y, 1.6, 1.6);
                SetColour(cr, Darker(base, 0.5));
                cairo_fill(cr);
            }
        return;
    }
    if (theme == "jungle" && s.Shape == K::Ledge) {
        // A log: bark running along it.
        for (double y = top + 5; y < bottom - 2; y += 4.5) {
            cairo_move_to(cr, left, y);
            for (double x = left; x <= right; x += 30)
                cairo_line_to(cr, x, y + rnd.Range(-1, 1));
            SetColour(cr, line);
            cairo_stroke(cr);
        }
        return;
    }
    // Earth, sand or rock: pebbles and specks.
    double area = (right - left) * (bottom - top);
    int pebbles = int(area / 900);
    for (int i = 0; i < pebbles; ++i) {
        double x = rnd.Range(left, right), y = rnd.Range(top + 10, bottom);
        double r = rnd.Range(2, 6);
        Ellipse(cr, x, y, r * 1.4, r);
        SetColour(cr, WithAlpha(rnd.Next() < 0.5 ? Darker(base, 0.3) : Lighter(base, 0.25), 0.7));
        cairo_fill(cr);
    }
    if (theme == "jungle" && s.Shape != K::Ledge)
        for (int i = 0; i < int((right - left) / 60); ++i) {
            double x = rnd.Range(left, right);
            cairo_move_to(cr, x, top + 8);
            cairo_curve_to(cr, x + rnd.Range(-20, 20), top + 25, x + rnd.Range(-30, 30), top + 40,
                           x + rnd.Range(-40, 40), top + 60);
            SetColour(cr, WithAlpha(pal["trunk-dark"], 0.5));
            cairo_set_line_width(cr, 2.5);
            cairo_stroke(cr);
        }
}

/// Grass, sand or moss along the walkable top edge of a solid.
void Cap(cairo_t* cr, const Palette& pal, const std::string& theme, const Theme& t, const LevelSolid& s,
         ArtRandom& rnd) {
    auto [x0, y0] = s.Points[0];
    auto [x1, y1] = s.Points[1];
    double len = std::hypot(x1 - x0, y1 - y0);
    if (len < 1)
        return;
    auto at = [&](double u) { return std::pair{x0 + (x1 - x0) * u, y0 + (y1 - y0) * u}; };
    if (theme == "shore" && s.Shape == LevelSolid::Kind::Ledge)
        return;
    bool sand = theme == "shore";
    double depth = sand ? 6 : s.Shape == LevelSolid::Kind::Ledge ? 4 : 7;
    // The band: straight along the top, scalloped underneath.
    cairo_move_to(cr, x0, y0 - 1);
    cairo_line_to(cr, x1, y1 - 1);
    int bumps = std::max(2, int(len / 14));
    for (int i = bumps; i >= 0; --i) {
        auto [px, py] = at(double(i) / bumps);
        double d = depth + (i % 2 ? 3 : 0);
        cairo_line_to(cr, px, py + d);
    }
    cairo_close_path(cr);
    if (theme == "ruins") {
        // Moss only in patches on stone.
        cairo_save(cr);
        cairo_clip_preserve(cr);
        cairo_new_path(cr);
        for (double u = rnd.Range(0, 0.2); u < 1; u += rnd.Range(0.15, 0.35)) {
            auto [px, py] = at(u);
            Ellipse(cr, px, py + 2, rnd.Range(14, 30), 8);
            SetColour(cr, t.Cap);
            cairo_fill(cr);
        }
        cairo_restore(cr);
        cairo_new_path(cr);
        return;
    }
    FillShaded(cr, t.Cap, std::min(y0, y1), std::max(y0, y1) + depth + 3, 0.25, 0.15);
    Outline(cr, 1.5, pal["outline"]);
    if (sand)
        return;
    // Blades of grass poking up.
    for (double u = rnd.Range(0, 0.05); u < 1; u += rnd.Range(0.02, 0.06)) {
        auto [px, py] = at(u);
        double h = rnd.Range(3, 8), lean = rnd.Range(-3, 3);
        cairo_move_to(cr, px - 2, py + 1);
        cairo_line_to(cr, px + lean, py - h);
        cairo_line_to(cr, px + 2, py + 1);
        cairo_close_path(cr);
        SetColour(cr, rnd.Next() < 0.5 ? pal["leaf-light"] : pal["leaf"]);
        cairo_fill_preserve(cr);
        SetColour(cr, WithAlpha(pal["outline"], 0.6));
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
    }
}

void DrawSolids(cairo_t* cr, const Palette& pal, const LevelLayout& l, const Theme& t, ArtRandom& rnd) {
    using K = LevelSolid::Kind;
    // A soft shadow cast on the backdrop first, so the play area stands out.
    for (const LevelSolid& s : l.Solids) {
        Polygon(cr, s.Points, 5, 7);
        SetColour(cr, Hex(0x000000, 0.22));
        cairo_fill(cr);
    }
    // The outline of all solids together: every polygon stroked wide, then the fills cover the inner
    // half, so where two solids meet there is no seam.
    for (const LevelSolid& s : l.Solids)
        Polygon(cr, s.Points);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetColour(cr, pal["outline"]);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    for (const LevelSolid& s : l.Solids) {
        double top = 1e9, bottom = -1e9, left = 1e9, right = -1e9;
        for (auto [x, y] : s.Points) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            left = std::min(left, x);
            right = std::max(right, x);
        }
        bool floor = s.Shape == K::Ground || s.Shape == K::Slope;
        Rgba base = s.Shape == K::Ledge ? t.Ledge : s.Shape == K::Block ? t.Block : t.Ground;
        Polygon(cr, s.Points);
        // Floors share one shading over the screen so neighbours match.
        if (floor)
            FillShaded(cr, base, 380, 600, 0.25, 0.3);
        else
            FillShaded(cr, base, top, std::min(bottom, top + 160.0), 0.25, 0.3);
        cairo_save(cr);
        cairo_clip(cr);
        SolidTexture(cr, pal, l.Theme, s, top, bottom, left, right, base, rnd);
        // Darker toward the bottom edge of tall solids.
        if (bottom - top > 60) {
            cairo_pattern_t* g = cairo_pattern_create_linear(0, top + 40, 0, bottom);
            cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0);
            cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0.3);
            cairo_set_source(cr, g);
            cairo_paint(cr);
            cairo_pattern_destroy(g);
        }
        cairo_restore(cr);
        if (!floor) {
            // A light rim along the top gives thin ledges some body.
            cairo_move_to(cr, s.Points[0].first + 3, s.Points[0].second + 2.5);
            cairo_line_to(cr, s.Points[1].first - 3, s.Points[1].second + 2.5);
            SetColour(cr, WithAlpha(Lighter(base, 0.5), 0.6));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
    }
    for (const LevelSolid& s : l.Solids)
        Cap(cr, pal, l.Theme, t, s, rnd);
}

void DrawVines(cairo_t* cr, const Palette& pal, const LevelLayout& l, ArtRandom& rnd) {
    for (const LevelVine& v : l.Vines) {
        Vine(cr, pal, v.X, v.Top, v.Bottom + 2, 2.5, rnd, 6);
        // Where it hangs from: a knot of leaves, unless it comes down from above the picture.
        if (v.Top > 0)
            for (int i = 0; i < 6; ++i)
                Leaf(cr, pal, v.X + rnd.Range(-4, 4), v.Top + rnd.Range(-3, 3), -M_PI + i * M_PI / 5 - 0.3,
                     rnd.Range(14, 22), 5, i % 2 ? pal["leaf"] : pal["leaf-light"]);
    }
}

void DrawWaterBeds(cairo_t* cr, const Palette& pal, const LevelLayout& l) {
    // The water itself is a level entity drawn over the hero; this is the tint of the pool behind it.
    for (const LevelWater& w : l.Waters) {
        cairo_rectangle(cr, w.X0, w.Surface + 4, w.X1 - w.X0, w.Bottom - w.Surface - 4);
        SetColour(cr, WithAlpha(pal["water"], 0.55));
        cairo_fill(cr);
    }
}

// ---------------------------------------------------------------------------------------------------
// Props: small pictures with alpha that the level list places over the background.

Picture PropPicture(const Palette& pal, const LevelPropKind& kind) {
    Picture big(kind.Width * 2, kind.Height * 2);
    {
        Pen pen(big);
        cairo_scale(pen, 2, 2);
        double w = kind.Width, h = kind.Height;
        std::string name = kind.Name;
        ArtRandom rnd(std::uint32_t(w * 131 + h));
        if (name == "flowers") {
            for (int i = 0; i < 9; ++i)
                Leaf(pen, pal, w / 2 + rnd.Range(-8, 8), h - 2, -M_PI / 2 + (i - 4) * 0.33, rnd.Range(24, 34),
                     6, i % 2 ? pal["leaf"] : pal["leaf-dark"]);
            Rgba colours[] = {pal["red"], pal["orange"], pal["banana"], Hex(0xe85ab0)};
            for (int i = 0; i < 4; ++i) {
                double fx = 16 + i * 19 + rnd.Range(-3, 3), fy = rnd.Range(12, 24);
                for (int p = 0; p < 5; ++p) {
                    double a = p * 2 * M_PI / 5;
                    Ellipse(pen, fx + 5 * std::cos(a), fy + 5 * std::sin(a), 4.2, 4.2);
                    FillRound(pen, colours[i], fx, fy, 9, fx - 2, fy - 2);
                    Outline(pen, 1.2, pal["outline"]);
                }
                Ellipse(pen, fx, fy, 3, 3);
                SetColour(pen, pal["gold"]);
                cairo_fill_preserve(pen);
                Outline(pen, 1, pal["outline"]);
            }
        } else if (name == "fern") {
            for (int i = 0; i < 7; ++i) {
                double a = -M_PI + 0.35 + i * (M_PI - 0.7) / 6;
                Leaf(pen, pal, w / 2, h - 2, a, rnd.Range(50, 62), 9,
                     i % 2 ? pal["leaf-light"] : pal["leaf"]);
            }
        } else if (name == "mushrooms") {
            double xs[] = {16, 34, 50}, hs[] = {24, 34, 18}, rs[] = {12, 16, 10};
            for (int i = 0; i < 3; ++i) {
                double x = xs[i], top = h - hs[i];
                cairo_rectangle(pen, x - 4, top, 8, hs[i] - 1);
                FillShaded(pen, pal["parchment"], top, h, 0.1, 0.2);
                Outline(pen, 1.5, pal["outline"]);
                cairo_move_to(pen, x - rs[i], top + 3);
                cairo_curve_to(pen, x - rs[i], top - rs[i] * 0.9, x + rs[i], top - rs[i] * 0.9, x + rs[i],
                               top + 3);
                cairo_close_path(pen);
                FillShaded(pen, pal["red"], top - rs[i], top + 3, 0.3, 0.2);
                Outline(pen, 1.5, pal["outline"]);
                for (int d = 0; d < 3; ++d) {
                    Ellipse(pen, x + (d - 1) * rs[i] * 0.5, top - rs[i] * 0.3 + (d % 2) * 3, 2, 1.7);
                    SetColour(pen, Hex(0xffffff));
                    cairo_fill(pen);
                }
            }
        } else if (name == "sign") {
            cairo_rectangle(pen, w / 2 - 4, 20, 8, h - 21);
            FillShaded(pen, pal["wood-dark"], 20, h, 0.2, 0.2);
            Outline(pen, 1.8, pal["outline"]);
            cairo_move_to(pen, 6, 10);
            cairo_line_to(pen, w - 16, 10);
            cairo_line_to(pen, w - 3, 24);
            cairo_line_to(pen, w - 16, 38);
            cairo_line_to(pen, 6, 38);
            cairo_close_path(pen);
            FillShaded(pen, pal["wood"], 10, 38, 0.3, 0.25);
            Outline(pen, 2, pal["outline"]);
            Banana(pen, pal, w / 2 - 4, 24, 16, 0.2);
        } else if (name == "idol") {
            RoundedRect(pen, 6, 4, w - 12, h - 8, 10);
            FillShaded(pen, Hex(0xa39378), 4, h, 0.3, 0.25);
            Outline(pen, 2, pal["outline"]);
            for (int side = -1; side <= 1; side += 2) {
                Ellipse(pen, w / 2 + side * 10, 28, 7, 6);
                SetColour(pen, Hex(0x3a2410));
                cairo_fill(pen);
                Ellipse(pen, w / 2 + side * 10, 28, 2.5, 2.5);
                SetColour(pen, pal["gold"]);
                cairo_fill(pen);
            }
            RoundedRect(pen, w / 2 - 14, 48, 28, 12, 4);
            SetColour(pen, Hex(0x3a2410));
            cairo_fill(pen);
            for (int k = 0; k < 4; ++k) {
                cairo_rectangle(pen, w / 2 - 12 + k * 7, 48, 4, 5);
                SetColour(pen, Hex(0xefe3c4));
                cairo_fill(pen);
            }
            cairo_rectangle(pen, 6, h - 22, w - 12, 3);
            SetColour(pen, WithAlpha(Hex(0x3a2410), 0.5));
            cairo_fill(pen);
            Leaf(pen, pal, 10, h - 6, -M_PI / 2 - 0.4, 26, 6, pal["leaf"]);
            Leaf(pen, pal, w - 10, h - 6, -M_PI / 2 + 0.4, 22, 6, pal["leaf-light"]);
        } else if (name == "shell") {
            cairo_move_to(pen, 12, h - 3);
            cairo_curve_to(pen, 2, h - 10, 10, 4, 20, 6);
            cairo_curve_to(pen, 30, 4, 36, h - 10, 28, h - 3);
            cairo_close_path(pen);
            FillShaded(pen, Hex(0xffb3a0), 4, h, 0.3, 0.2);
            Outline(pen, 1.5, pal["outline"]);
            // Ridges fanning out from the hinge.
            for (int k = -2; k <= 2; ++k) {
                cairo_move_to(pen, 20, h - 4);
                cairo_line_to(pen, 20 + k * 5.5, 9 + std::abs(k) * 2.5);
                SetColour(pen, WithAlpha(Hex(0xb0503a), 0.7));
                cairo_set_line_width(pen, 1.2);
                cairo_stroke(pen);
            }
            Star(pen, 46, h - 10, 9, 4, -M_PI / 2);
            FillRound(pen, pal["orange"], 46, h - 10, 9, 44, h - 13);
            Outline(pen, 1.5, pal["outline"]);
        }
    }
    return Downsample(big);
}

const LevelPropKind& PropKind(const std::string& name) {
    for (const LevelPropKind& k : LevelProps())
        if (name == k.Name)
            return k;
    throw std::runtime_error("unknown prop " + name);
}

} // namespace

Picture DrawLevelAttributes(const LevelLayout& l) {
    Picture pic(LevelWidth, LevelHeight);
    cairo_surface_t* s = pic.Surface();
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    const std::vector<std::uint32_t>& a = l.Attributes();
    for (int y = 0; y < LevelHeight; ++y) {
        std::uint32_t* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < LevelWidth; ++x)
            row[x] = 0xFF000000u | a[std::size_t(y) * LevelWidth + x];
    }
    cairo_surface_mark_dirty(s);
    return pic;
}

Picture DrawLevelBackground(const Palette& pal, const LevelLayout& l) {
    Picture pic(LevelWidth, LevelHeight);
    Pen pen(pic);
    Theme t = ThemeOf(pal, l.Theme, l.Number);
    ArtRandom rnd(l.Seed * 2654435761u + std::uint32_t(l.Number));
    if (l.Theme == "jungle")
        JungleBackdrop(pen, pal, t, rnd);
    else if (l.Theme == "ruins")
        RuinsBackdrop(pen, pal, t, rnd);
    else
        ShoreBackdrop(pen, pal, t, rnd);
    DrawWaterBeds(pen, pal, l);
    DrawVines(pen, pal, l, rnd);
    DrawSolids(pen, pal, l, t, rnd);
    return pic;
}

namespace {

void MakeLevel(SubjectContext& ctx, int number) {
    Palette pal(ctx.Sources);
    LevelLayout l = LevelLayout::Load(ctx.Sources, number);
    Picture bg = DrawLevelBackground(pal, l);
    ctx.Out.AddFile(l.BackgroundPath(), EncodeJpeg(bg));
    ctx.Out.AddFile(l.AttributePath(), EncodePng(DrawLevelAttributes(l)));
    if (!ctx.Out.WantContacts)
        return;
    // The contact sheet shows the level as the game composes it, props included, and its map.
    for (const LevelProp& p : l.Props) {
        const LevelPropKind& kind = PropKind(p.Name);
        Picture prop = PropPicture(pal, kind);
        Pen pen(bg);
        double a = p.Flip ? -p.Scale : p.Scale;
        cairo_translate(pen, p.X - a * kind.Width / 2.0, p.Y - p.Scale * kind.Height);
        cairo_scale(pen, a, p.Scale);
        cairo_set_source_surface(pen, prop.Surface(), 0, 0);
        cairo_paint(pen);
    }
    std::string title = "Level " + std::to_string(number) + " " + l.Title;
    ctx.Out.AddContact(Group, title, bg);
    ctx.Out.AddContact("LevelAttributes", l.AttributePath(), DrawLevelAttributes(l));
}

void MakeLevelList(SubjectContext& ctx) {
    std::string text = "; The thirty levels of Tolvek the monkey, drawn from media/levels.\r\n";
    for (int n = 1; n <= LevelCount; ++n)
        text += LevelLayout::Load(ctx.Sources, n).Section();
    // Stored under the path the game asks for; the package finds it with either slash.
    ctx.Out.AddFile("Media/VaskBackGrounds.txt", std::vector<std::uint8_t>(text.begin(), text.end()));
}

void MakeLevelProps(SubjectContext& ctx) {
    Palette pal(ctx.Sources);
    for (const LevelPropKind& kind : LevelProps()) {
        Picture pic = PropPicture(pal, kind);
        AddPictureFile(ctx, "LevelProps", kind.Path, pic);
    }
}

template <int N>
void MakeLevelNumber(SubjectContext& ctx) {
    MakeLevel(ctx, N);
}

template <int... N>
bool RegisterLevels(std::integer_sequence<int, N...>) {
    static const char* const names[] = {"Level01", "Level02", "Level03", "Level04", "Level05", "Level06",
                                        "Level07", "Level08", "Level09", "Level10", "Level11", "Level12",
                                        "Level13", "Level14", "Level15", "Level16", "Level17", "Level18",
                                        "Level19", "Level20", "Level21", "Level22", "Level23", "Level24",
                                        "Level25", "Level26", "Level27", "Level28", "Level29", "Level30"};
    static_assert(sizeof names / sizeof names[0] == LevelCount);
    (RegisterSubject(names[N], &MakeLevelNumber<N + 1>), ...);
    return true;
}

const bool LevelsRegistered = RegisterLevels(std::make_integer_sequence<int, LevelCount>{});

} // namespace

MEDIAGEN_SUBJECT(LevelList, MakeLevelList);
MEDIAGEN_SUBJECT(LevelProps, MakeLevelProps);
