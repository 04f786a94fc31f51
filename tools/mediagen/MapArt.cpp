/** @file The level map with its route through the thirty level points, the marker of a completed level,
 * Tolvek's map icon, and the swing, vine and fall sprites that take him from the map into a level. */
#include "Art.h"
#include "SpriteSheet.h"
#include "Subject.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

namespace {

const char* const Dukres = "Media/UI/Map.dukres";
const char* const Group = "Map";

/// The level points of media/map/points.txt, one "x y" pair a line, level 1 first.
std::vector<Point> ReadPoints(const MediaSources& sources) {
    std::vector<Point> points;
    std::istringstream in(sources.Text("map/points.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        double x, y;
        if (fields >> x >> y)
            points.push_back({x, y});
    }
    if (points.size() != 30)
        throw std::runtime_error("map/points.txt must hold 30 level points");
    return points;
}

void Mountain(cairo_t* cr, const Palette& pal, double x, double base, double w, double h) {
    cairo_move_to(cr, x - w / 2, base);
    cairo_line_to(cr, x - w * 0.08, base - h);
    cairo_line_to(cr, x + w * 0.1, base - h * 0.92);
    cairo_line_to(cr, x + w / 2, base);
    cairo_close_path(cr);
    FillShaded(cr, Hex(0x9a8a70), base - h, base, 0.3, 0.2);
    Outline(cr, 2.5, pal["outline"]);
    cairo_move_to(cr, x - w * 0.2, base - h * 0.62);
    cairo_line_to(cr, x - w * 0.08, base - h);
    cairo_line_to(cr, x + w * 0.1, base - h * 0.92);
    cairo_line_to(cr, x + w * 0.18, base - h * 0.7);
    cairo_line_to(cr, x + w * 0.02, base - h * 0.76);
    cairo_close_path(cr);
    SetColour(cr, Hex(0xffffff, 0.9));
    cairo_fill(cr);
}

void Bush(cairo_t* cr, const Palette& pal, double x, double y, double r, ArtRandom& rnd) {
    for (int i = 0; i < 3; ++i) {
        double bx = x + (i - 1) * r * 0.7, by = y - (i == 1 ? r * 0.35 : 0);
        Ellipse(cr, bx, by, r * 0.65, r * 0.55);
        FillRound(cr, rnd.Next() < 0.5 ? pal["leaf"] : pal["leaf-light"], bx, by, r * 0.65, bx - r * 0.2,
                  by - r * 0.25);
        Outline(cr, 1.8, pal["outline"]);
    }
}

Picture MapPicture(const Palette& pal, TextPainter& text, const std::vector<Point>& points) {
    Picture pic(800, 600);
    Pen pen(pic);
    ArtRandom rnd(77);
    // The sea, then the island with a sandy shore.
    cairo_pattern_t* sea = cairo_pattern_create_radial(400, 330, 100, 400, 330, 560);
    cairo_pattern_add_color_stop_rgb(sea, 0, 0.35, 0.78, 0.9);
    cairo_pattern_add_color_stop_rgb(sea, 1, 0.12, 0.45, 0.7);
    cairo_set_source(pen, sea);
    cairo_paint(pen);
    cairo_pattern_destroy(sea);
    for (int i = 0; i < 40; ++i) {
        double wx = rnd.Range(0, 800), wy = rnd.Range(0, 600);
        cairo_move_to(pen, wx, wy);
        cairo_curve_to(pen, wx + 6, wy - 4, wx + 10, wy - 4, wx + 16, wy);
        SetColour(pen, Hex(0xffffff, 0.45));
        cairo_set_line_width(pen, 2);
        cairo_stroke(pen);
    }
    std::vector<Point> shore = {{40, 190},  {140, 120}, {300, 150}, {420, 110}, {560, 160},
                                {690, 120}, {770, 230}, {730, 380}, {700, 520}, {560, 560},
                                {420, 520}, {260, 500}, {120, 480}, {40, 380}};
    SmoothClosed(pen, shore);
    SetColour(pen, Hex(0xf1d9a0));
    cairo_fill_preserve(pen);
    Outline(pen, 3, pal["outline"]);
    std::vector<Point> land;
    for (auto [x, y] : shore)
        land.push_back({400 + (x - 400) * 0.94, 330 + (y - 330) * 0.92});
    SmoothClosed(pen, land);
    FillShaded(pen, pal["leaf-light"], 110, 560, 0.2, 0.25);
    cairo_new_path(pen);
    // A river from the mountains to the sea.
    cairo_move_to(pen, 640, 170);
    cairo_curve_to(pen, 560, 240, 690, 300, 660, 420);
    cairo_curve_to(pen, 640, 480, 700, 520, 720, 560);
    SetColour(pen, pal["outline"]);
    cairo_set_line_width(pen, 14);
    cairo_stroke_preserve(pen);
    SetColour(pen, pal["water"]);
    cairo_set_line_width(pen, 10);
    cairo_stroke(pen);
    Mountain(pen, pal, 600, 230, 150, 100);
    Mountain(pen, pal, 690, 230, 120, 80);
    Mountain(pen, pal, 300, 230, 110, 70);
    // Trees and bushes scattered away from the route.
    for (int i = 0; i < 140; ++i) {
        double x = rnd.Range(60, 740), y = rnd.Range(140, 530);
        bool clear = true;
        for (auto [px, py] : points)
            if (std::hypot(px - x, py - y) < 30)
                clear = false;
        if (std::hypot(x - 630, y - 180) < 60)
            clear = false;
        if (!clear)
            continue;
        Bush(pen, pal, x, y, rnd.Range(9, 15), rnd);
    }
    // The route: a dashed sandy path through every level point in order.
    cairo_move_to(pen, points[0].first, points[0].second);
    for (std::size_t i = 1; i < points.size(); ++i) {
        auto p0 = points[i > 1 ? i - 2 : 0], p1 = points[i - 1], p2 = points[i];
        auto p3 = points[std::min(points.size() - 1, i + 1)];
        cairo_curve_to(pen, p1.first + (p2.first - p0.first) / 6, p1.second + (p2.second - p0.second) / 6,
                       p2.first - (p3.first - p1.first) / 6, p2.second - (p3.second - p1.second) / 6,
                       p2.first, p2.second);
    }
    cairo_path_t* route = cairo_copy_path(pen);
    SetColour(pen, pal["outline"]);
    cairo_set_line_width(pen, 9);
    cairo_stroke(pen);
    cairo_append_path(pen, route);
    SetColour(pen, Hex(0xf7e2a8));
    cairo_set_line_width(pen, 6);
    cairo_stroke(pen);
    cairo_append_path(pen, route);
    double dash[] = {4, 7};
    cairo_set_dash(pen, dash, 2, 0);
    SetColour(pen, pal["wood-dark"]);
    cairo_set_line_width(pen, 2);
    cairo_stroke(pen);
    cairo_set_dash(pen, nullptr, 0, 0);
    cairo_path_destroy(route);
    // A stepping stone at every level, with its number.
    TextStyle number{TextFace, 12, Hex(0xffffff), Hex(0xffffff), 1.5, pal["outline"]};
    for (std::size_t i = 0; i < points.size(); ++i) {
        auto [x, y] = points[i];
        Ellipse(pen, x, y, 7, 6);
        FillRound(pen, i == points.size() - 1 ? pal["red"] : pal["orange"], x, y, 7, x - 2, y - 2);
        Outline(pen, 2, pal["outline"]);
        bool left = i >= 20 && i <= 24;
        text.Draw(pen, number, x + (left ? -11 : 11), y - 6, std::to_string(i + 1),
                  left ? Align::Right : Align::Left);
    }
    // The Brute's hut at the end of the route.
    double hx = points.back().first + 40, hy = points.back().second + 24;
    cairo_move_to(pen, hx - 22, hy);
    cairo_line_to(pen, hx - 22, hy - 22);
    cairo_line_to(pen, hx, hy - 40);
    cairo_line_to(pen, hx + 22, hy - 22);
    cairo_line_to(pen, hx + 22, hy);
    cairo_close_path(pen);
    FillShaded(pen, pal["wood"], hy - 40, hy);
    Outline(pen, 2.5, pal["outline"]);
    // A title banner.
    WoodPanel(pen, pal, 250, 22, 300, 62, 18);
    text.Draw(pen, TitleStyle(pal, 40), 400, 68, "Jungle Map", Align::Centre);
    return pic;
}

Frame Marker(const Palette& pal) {
    Picture pic(24, 24);
    {
        Pen pen(pic);
        Star(pen, 12, 12, 10, 4.5, -M_PI / 2);
        FillRound(pen, pal["gold"], 12, 12, 10, 9, 8);
        Outline(pen, 1.8, pal["outline"]);
    }
    return {std::move(pic), 12, 12};
}

Frame MapIcon(const Palette& pal) {
    // Tolvek's head on a little pin; the pin's tip marks the point.
    Picture pic(44, 60);
    {
        Pen pen(pic);
        cairo_move_to(pen, 16, 40);
        cairo_line_to(pen, 22, 57);
        cairo_line_to(pen, 28, 40);
        cairo_close_path(pen);
        SetColour(pen, pal["red"]);
        cairo_fill_preserve(pen);
        Outline(pen, 2, pal["outline"]);
        MonkeyHead(pen, pal, 22, 24, 15, 0.1);
    }
    return {std::move(pic), 22, 57};
}

constexpr double VineTop = 270; // the vine reaches this far above the handle

/// The vine part of the swing: from well above the top edge down to Tolvek's hands at the handle.
void DrawVine(cairo_t* cr, const Palette& pal, double hx, double hy) {
    ArtRandom rnd(9);
    Vine(cr, pal, hx, hy - VineTop, hy + 4, 6, rnd, 7);
}

void DrawHanging(cairo_t* cr, const Palette& pal, double hx, double hy) {
    MonkeyPose pose = HangingPose();
    // His hands meet at the handle: hips are 78 * scale below them.
    double scale = 1.0;
    Monkey(cr, pal, hx, hy + 78 * scale, scale, pose);
}

void MakeMap(SubjectContext& ctx) {
    Palette pal(ctx.Sources);
    std::vector<Point> points = ReadPoints(ctx.Sources);
    AddPictureFile(ctx, Group, "Media/UI/Map.jpg", MapPicture(pal, ctx.Text, points));

    SpriteSheet sheet("MapSprites", "Media/UI/MapSprites.png", Dukres, Group);
    sheet.Sprite("marker", Marker(pal));
    sheet.Sprite("Tolvek-icon", MapIcon(pal));
    // All three share one frame and handle, so the vine and the fall drawn together give the swing.
    int w = 120, h = int(VineTop) + 130, hx = 60, hy = int(VineTop) + 10;
    Picture swing(w, h), vine(w, h), fall(w, h);
    {
        Pen pen(vine);
        DrawVine(pen, pal, hx, hy);
    }
    {
        Pen pen(fall);
        DrawHanging(pen, pal, hx, hy);
    }
    swing.Blit(vine, 0, 0);
    swing.Blit(fall, 0, 0);
    sheet.Sprite("Tolvek-loading", {std::move(swing), hx, hy});
    sheet.Sprite("Tolvek-loading-vine", {std::move(vine), hx, hy});
    sheet.Sprite("Tolvek-loading-fall", {std::move(fall), hx, hy});
    sheet.Emit(ctx);
}

} // namespace

MEDIAGEN_SUBJECT(Map, MakeMap);
