#include "CharacterKit.h"

#include <cmath>
#include <stdexcept>

CastPalette::CastPalette(const MediaSources& sources) : House_(sources) {
    for (const auto& [name, value] : sources.Table("characters/colours.txt"))
        Cast_[name] = ParseColour(value);
}

Rgba CastPalette::operator[](const std::string& name) const {
    auto it = Cast_.find(name);
    return it != Cast_.end() ? it->second : House_[name];
}

double Lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

Point LerpPoint(Point a, Point b, double t) {
    return {Lerp(a.first, b.first, t), Lerp(a.second, b.second, t)};
}

Frame DrawFrame(int width, int height, int handleX, int handleY, int facing, const DrawFunction& draw) {
    Picture big(2 * width, 2 * height);
    {
        Pen pen(big);
        cairo_scale(pen, 2, 2);
        cairo_translate(pen, handleX, handleY);
        if (facing < 0)
            cairo_scale(pen, -1, 1);
        draw(pen);
    }
    return {Downsample(big), handleX, handleY};
}

Frame CopyFrame(const Frame& f) {
    return {f.Pic.Copy(), f.HandleX, f.HandleY};
}

void CloseCycle(std::vector<Frame>& frames) {
    if (!frames.empty())
        frames.push_back(CopyFrame(frames.front()));
}

void FacingPair(SpriteSheet& sheet, const std::string& leftName, const std::string& rightName,
                const std::string& kind, int count, bool closeCycle, int width, int height, int handleX,
                int handleY, const std::function<void(cairo_t*, int)>& draw) {
    for (int facing : {-1, 1}) {
        std::vector<Frame> frames;
        for (int k = 0; k < count; ++k)
            frames.push_back(
                DrawFrame(width, height, handleX, handleY, facing, [&](cairo_t* cr) { draw(cr, k); }));
        if (closeCycle)
            CloseCycle(frames);
        sheet.Animation(facing < 0 ? leftName : rightName, kind, std::move(frames));
    }
}

void FillLit(cairo_t* cr, Rgba base, double cx, double cy, double r, double lightAngle) {
    double dx = std::cos(lightAngle) * r, dy = std::sin(lightAngle) * r;
    cairo_pattern_t* g = cairo_pattern_create_linear(cx + dx, cy + dy, cx - dx, cy - dy);
    Rgba hi = Lighter(base, 0.4), lo = Darker(base, 0.35);
    cairo_pattern_add_color_stop_rgba(g, 0, hi.R, hi.G, hi.B, hi.A);
    cairo_pattern_add_color_stop_rgba(g, 0.45, base.R, base.G, base.B, base.A);
    cairo_pattern_add_color_stop_rgba(g, 1, lo.R, lo.G, lo.B, lo.A);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
}

double KeyFrameLight(int keyFrame) {
    // Key frame f is turned clockwise by f x 22.5 degrees, so its light comes from that much earlier.
    return -3 * M_PI / 4 - keyFrame * M_PI / 8;
}

void TolvekAt(cairo_t* cr, const Palette& pal, double x, double y, double scale, double angle,
              const MonkeyPose& pose) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    Monkey(cr, pal, 0, 0, scale, pose);
    cairo_restore(cr);
}

namespace {

void Wing(cairo_t* cr, const CastPalette& pal, double wing, bool far) {
    // The wing hinges at the shoulder (4, -2); wing 1 raises the tip high, -1 sweeps it under.
    cairo_save(cr);
    cairo_translate(cr, 4, -2);
    cairo_rotate(cr, -wing * 0.9 + (far ? -0.25 : 0));
    Rgba c = far ? pal["pelican-shade"] : pal["pelican"];
    cairo_move_to(cr, 6, 0);
    cairo_curve_to(cr, -4, -10, -26, -14, -44, -8);
    cairo_curve_to(cr, -38, -4, -40, 0, -34, 2);
    cairo_curve_to(cr, -36, 4, -30, 7, -24, 6);
    cairo_curve_to(cr, -14, 8, -2, 6, 6, 0);
    cairo_close_path(cr);
    FillShaded(cr, c, -14, 8, 0.3, 0.25);
    Outline(cr, 1.6, pal["outline"]);
    // Dark flight feathers along the trailing edge.
    cairo_move_to(cr, -44, -8);
    cairo_curve_to(cr, -38, -4, -40, 0, -34, 2);
    cairo_curve_to(cr, -36, 4, -30, 7, -24, 6);
    cairo_line_to(cr, -26, 1);
    cairo_close_path(cr);
    SetColour(cr, pal["ninja-mask"]);
    cairo_fill(cr);
    cairo_restore(cr);
}

} // namespace

void Pelican(cairo_t* cr, const CastPalette& pal, double wing) {
    Rgba outline = pal["outline"];
    cairo_save(cr);
    Wing(cr, pal, wing, true);
    // Tail.
    cairo_move_to(cr, -18, 2);
    cairo_line_to(cr, -34, -2);
    cairo_line_to(cr, -32, 6);
    cairo_line_to(cr, -18, 10);
    cairo_close_path(cr);
    FillShaded(cr, pal["pelican-shade"], -2, 10);
    Outline(cr, 1.6, outline);
    // Feet tucked under.
    for (double fx : {-8.0, -3.0}) {
        cairo_move_to(cr, fx, 16);
        cairo_line_to(cr, fx - 8, 20);
        cairo_line_to(cr, fx - 2, 21);
        cairo_close_path(cr);
        SetColour(cr, pal["beak"]);
        cairo_fill_preserve(cr);
        Outline(cr, 1.2, outline);
    }
    // Body.
    Ellipse(cr, 0, 7, 22, 11);
    FillShaded(cr, pal["pelican"], -4, 18, 0.3, 0.3);
    Outline(cr, 2, outline);
    // Neck and head.
    cairo_move_to(cr, 12, 2);
    cairo_curve_to(cr, 22, 0, 18, -14, 24, -16);
    cairo_line_to(cr, 30, -10);
    cairo_curve_to(cr, 26, -4, 28, 6, 18, 12);
    cairo_close_path(cr);
    FillShaded(cr, pal["pelican"], -16, 12, 0.3, 0.2);
    Outline(cr, 2, outline);
    Ellipse(cr, 27, -15, 7, 6);
    FillRound(cr, pal["pelican"], 27, -15, 7, 25, -18);
    Outline(cr, 2, outline);
    // The big beak with its pouch.
    cairo_move_to(cr, 31, -17);
    cairo_line_to(cr, 56, -12);
    cairo_curve_to(cr, 52, -4, 42, 2, 34, -4);
    cairo_curve_to(cr, 32, -7, 31, -10, 30, -12);
    cairo_close_path(cr);
    FillShaded(cr, pal["beak-pouch"], -17, 2, 0.25, 0.25);
    Outline(cr, 1.6, outline);
    cairo_move_to(cr, 31, -17);
    cairo_line_to(cr, 57, -13);
    cairo_line_to(cr, 54, -10);
    cairo_line_to(cr, 31, -12);
    cairo_close_path(cr);
    SetColour(cr, pal["beak"]);
    cairo_fill_preserve(cr);
    Outline(cr, 1.6, outline);
    // Eye.
    Ellipse(cr, 28, -17, 2.4, 2.4);
    SetColour(cr, Hex(0xffffff));
    cairo_fill_preserve(cr);
    Outline(cr, 1, outline);
    Ellipse(cr, 28.7, -17, 1.2, 1.3);
    SetColour(cr, Hex(0x1a0e06));
    cairo_fill(cr);
    Wing(cr, pal, wing, false);
    cairo_restore(cr);
}

void Egg(cairo_t* cr, const CastPalette& pal, double h, double angle) {
    cairo_save(cr);
    cairo_rotate(cr, angle);
    double w = h * 0.78;
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, w * 0.7, 0, w * 0.62, -h * 0.72, 0, -h);
    cairo_curve_to(cr, -w * 0.62, -h * 0.72, -w * 0.7, 0, 0, 0);
    cairo_close_path(cr);
    FillLit(cr, pal["shell"], 0, -h * 0.45, h * 0.55, -3 * M_PI / 4 - angle);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    cairo_new_path(cr);
    // Speckles.
    ArtRandom rnd(7);
    for (int i = 0; i < 7; ++i) {
        Ellipse(cr, rnd.Range(-w * 0.35, w * 0.35), -h * rnd.Range(0.15, 0.85), h * 0.06, h * 0.045);
        SetColour(cr, WithAlpha(pal["shell-spot"], 0.8));
        cairo_fill(cr);
    }
    cairo_restore(cr);
    Outline(cr, std::max(1.4, h * 0.06), pal["outline"]);
    Ellipse(cr, -w * 0.15, -h * 0.7, w * 0.1, h * 0.1);
    SetColour(cr, Hex(0xffffff, 0.8));
    cairo_fill(cr);
    cairo_restore(cr);
}

void Tomato(cairo_t* cr, const CastPalette& pal, double r, double lightAngle) {
    cairo_save(cr);
    // Slightly flattened, with shallow lobes.
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < 10; ++i) {
        double a = i * M_PI / 5;
        double rr = r * (1 + 0.04 * std::cos(5 * a));
        pts.push_back({rr * std::cos(a), rr * std::sin(a) * 0.9 + r * 0.05});
    }
    SmoothClosed(cr, pts);
    FillLit(cr, pal["tomato"], 0, 0, r, lightAngle);
    Outline(cr, std::max(1.4, r * 0.12), pal["outline"]);
    // The shine follows the light.
    double hx = std::cos(lightAngle) * r * 0.5, hy = std::sin(lightAngle) * r * 0.5;
    Ellipse(cr, hx, hy, r * 0.22, r * 0.14);
    SetColour(cr, Hex(0xffffff, 0.7));
    cairo_fill(cr);
    // Calyx on top.
    for (int i = 0; i < 5; ++i) {
        double a = -M_PI / 2 + (i - 2) * 0.55;
        cairo_save(cr);
        cairo_translate(cr, 0, -r * 0.8);
        cairo_rotate(cr, a + M_PI / 2);
        cairo_move_to(cr, -r * 0.1, 0);
        cairo_line_to(cr, 0, -r * 0.5);
        cairo_line_to(cr, r * 0.1, 0);
        cairo_close_path(cr);
        SetColour(cr, pal["tomato-leaf"]);
        cairo_fill_preserve(cr);
        Outline(cr, 1, pal["outline"]);
        cairo_restore(cr);
    }
    cairo_move_to(cr, 0, -r * 0.8);
    cairo_line_to(cr, r * 0.08, -r * 1.1);
    SetColour(cr, pal["leaf-dark"]);
    cairo_set_line_width(cr, std::max(1.2, r * 0.12));
    cairo_stroke(cr);
    cairo_restore(cr);
}

void StunStars(cairo_t* cr, const CastPalette& pal, double phase, double rx, double ry) {
    cairo_save(cr);
    // The far half of the ring first, so the stars in front overlap those behind.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 3; ++i) {
            double a = phase + i * 2 * M_PI / 3;
            double depth = std::sin(a); // > 0: in front
            if ((depth > 0) != (pass == 1))
                continue;
            double x = rx * std::cos(a), y = ry * std::sin(a);
            double r = 5.5 + 1.5 * depth;
            Glow(cr, x, y, r * 1.8, WithAlpha(pal["star"], 0.45));
            Star(cr, x, y, r, r * 0.45, -M_PI / 2 + a * 0.5);
            FillRound(cr, pal["star"], x, y, r, x - r * 0.3, y - r * 0.3);
            Outline(cr, 1.3, pal["outline"]);
        }
    cairo_restore(cr);
}
