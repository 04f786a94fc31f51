#include "Art.h"

#include <algorithm>
#include <cmath>

double ArtRandom::Next() {
    // xorshift32: small, fast and the same on every machine.
    State_ ^= State_ << 13;
    State_ ^= State_ >> 17;
    State_ ^= State_ << 5;
    return (State_ >> 8) / double(1u << 24);
}

void Limb(cairo_t* cr, const std::vector<Point>& points, double width, Rgba colour, double outline) {
    if (points.empty())
        return;
    auto path = [&]() {
        cairo_move_to(cr, points[0].first, points[0].second);
        if (points.size() == 3) {
            cairo_curve_to(cr, points[1].first, points[1].second, points[1].first, points[1].second,
                           points[2].first, points[2].second);
        } else {
            for (std::size_t i = 1; i < points.size(); ++i)
                cairo_line_to(cr, points[i].first, points[i].second);
        }
    };
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    path();
    SetColour(cr, Hex(0x2b1a0e));
    cairo_set_line_width(cr, width + 2 * outline);
    cairo_stroke(cr);
    path();
    SetColour(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    // A lighter stripe along the top gives the limb some roundness.
    path();
    SetColour(cr, WithAlpha(Lighter(colour, 0.35), 0.5));
    cairo_set_line_width(cr, width * 0.35);
    cairo_save(cr);
    cairo_translate(cr, -width * 0.15, -width * 0.15);
    cairo_stroke(cr);
    cairo_restore(cr);
    cairo_restore(cr);
}

void Leaf(cairo_t* cr, const Palette& pal, double x, double y, double angle, double length, double width,
          Rgba colour) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, length * 0.3, -width, length * 0.75, -width * 0.8, length, 0);
    cairo_curve_to(cr, length * 0.75, width * 0.8, length * 0.3, width, 0, 0);
    cairo_close_path(cr);
    FillShaded(cr, colour, -width, width, 0.3, 0.35);
    Outline(cr, std::max(1.2, width * 0.16), pal["outline"]);
    cairo_move_to(cr, length * 0.05, 0);
    cairo_curve_to(cr, length * 0.4, -width * 0.1, length * 0.7, -width * 0.05, length * 0.92, 0);
    SetColour(cr, WithAlpha(Darker(colour, 0.45), 0.8));
    cairo_set_line_width(cr, std::max(0.8, width * 0.1));
    cairo_stroke(cr);
    cairo_restore(cr);
}

void Vine(cairo_t* cr, const Palette& pal, double x, double y0, double y1, double sway, ArtRandom& rnd,
          double thickness) {
    cairo_save(cr);
    cairo_move_to(cr, x, y0);
    double len = y1 - y0;
    cairo_curve_to(cr, x + sway, y0 + len * 0.33, x - sway, y0 + len * 0.66, x + sway * 0.3, y1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_path_t* path = cairo_copy_path(cr);
    SetColour(cr, pal["outline"]);
    cairo_set_line_width(cr, thickness + 4);
    cairo_stroke(cr);
    cairo_append_path(cr, path);
    SetColour(cr, pal["leaf-dark"]);
    cairo_set_line_width(cr, thickness);
    cairo_stroke(cr);
    cairo_path_destroy(path);
    for (double t = 0.12; t < 0.95; t += rnd.Range(0.1, 0.2)) {
        double u = 1 - t;
        // Point on the cubic curve at t.
        double px = u * u * u * x + 3 * u * u * t * (x + sway) + 3 * u * t * t * (x - sway) +
                    t * t * t * (x + sway * 0.3);
        double py = y0 + len * t;
        bool right = rnd.Next() < 0.5;
        double a = right ? rnd.Range(-0.4, 0.5) : M_PI + rnd.Range(-0.5, 0.4);
        Leaf(cr, pal, px, py, a, thickness * rnd.Range(2.6, 3.6), thickness * 0.9,
             rnd.Next() < 0.5 ? pal["leaf"] : pal["leaf-light"]);
    }
    cairo_restore(cr);
}

namespace {

void Frond(cairo_t* cr, const Palette& pal, double x, double y, double angle, double length, Rgba colour,
           ArtRandom& rnd) {
    // A palm frond: a curved stem with leaflets on both sides.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    int leaflets = int(length / 14);
    for (int i = leaflets; i >= 1; --i) {
        double t = double(i) / (leaflets + 1);
        double px = length * t, py = -length * 0.25 * std::sin(t * M_PI * 0.8);
        double l = length * 0.45 * std::sin(M_PI * (0.15 + 0.85 * t)) + 8;
        Leaf(cr, pal, px, py, -0.9 - rnd.Range(0, 0.25), l, l * 0.18, colour);
        Leaf(cr, pal, px, py, 0.9 + rnd.Range(0, 0.25), l, l * 0.18, Darker(colour, 0.12));
    }
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, length * 0.35, -length * 0.2, length * 0.7, -length * 0.22, length, -length * 0.08);
    SetColour(cr, pal["outline"]);
    cairo_set_line_width(cr, 5);
    cairo_stroke_preserve(cr);
    SetColour(cr, Darker(colour, 0.2));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void Hill(cairo_t* cr, int w, double base, double amplitude, double phase, Rgba colour, double h) {
    cairo_move_to(cr, 0, h);
    for (int x = 0; x <= w; x += 8) {
        double y =
            base - amplitude * (0.6 * std::sin(x * 0.008 + phase) + 0.4 * std::sin(x * 0.021 + phase * 2.3));
        cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    SetColour(cr, colour);
    cairo_fill(cr);
}

void Tree(cairo_t* cr, const Palette& pal, double x, double groundY, double height, double width,
          ArtRandom& rnd, double haze) {
    Rgba trunk = Mix(pal["trunk"], pal["sky-bottom"], haze);
    Rgba leaf = Mix(pal["leaf"], pal["sky-bottom"], haze);
    cairo_move_to(cr, x - width / 2, groundY);
    cairo_curve_to(cr, x - width * 0.3, groundY - height * 0.5, x - width * 0.25, groundY - height * 0.8,
                   x - width * 0.2, groundY - height);
    cairo_line_to(cr, x + width * 0.2, groundY - height);
    cairo_curve_to(cr, x + width * 0.25, groundY - height * 0.8, x + width * 0.3, groundY - height * 0.5,
                   x + width / 2, groundY);
    cairo_close_path(cr);
    FillShaded(cr, trunk, groundY - height, groundY, 0.15, 0.2);
    Outline(cr, 3, Mix(pal["outline"], pal["sky-bottom"], haze));
    for (int i = 0; i < 7; ++i) {
        double a = -M_PI / 2 + (i - 3) * 0.5 + rnd.Range(-0.1, 0.1);
        Frond(cr, pal, x, groundY - height,
              a + (i < 3   ? -0.3
                   : i > 3 ? 0.3
                           : 0),
              height * rnd.Range(0.45, 0.6), i % 2 ? leaf : Darker(leaf, 0.1), rnd);
    }
}

} // namespace

void JungleBackdrop(cairo_t* cr, const Palette& pal, int w, int h, std::uint32_t seed, bool ground) {
    ArtRandom rnd(seed);
    cairo_save(cr);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h * 0.75);
    Rgba a = pal["sky-top"], b = pal["sky-bottom"];
    cairo_pattern_add_color_stop_rgb(sky, 0, a.R, a.G, a.B);
    cairo_pattern_add_color_stop_rgb(sky, 1, b.R, b.G, b.B);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    Glow(cr, w * 0.78, h * 0.18, h * 0.35, WithAlpha(pal["sun"], 0.9));
    Ellipse(cr, w * 0.78, h * 0.18, h * 0.07, h * 0.07);
    SetColour(cr, pal["sun"]);
    cairo_fill(cr);
    for (int i = 0; i < 4; ++i)
        Cloud(cr, pal, rnd.Range(0, w), rnd.Range(h * 0.05, h * 0.3), rnd.Range(90, 170), rnd.Range(35, 55),
              seed + 17 * i);
    Hill(cr, w, h * 0.62, h * 0.08, rnd.Range(0, 6), Mix(pal["leaf-light"], pal["sky-bottom"], 0.55), h);
    for (int i = 0; i < 5; ++i)
        Tree(cr, pal, rnd.Range(0, w), h * 0.7, rnd.Range(h * 0.3, h * 0.45), 18, rnd, 0.5);
    Hill(cr, w, h * 0.72, h * 0.07, rnd.Range(0, 6), Mix(pal["leaf"], pal["sky-bottom"], 0.3), h);
    for (int i = 0; i < 4; ++i)
        Tree(cr, pal, rnd.Range(0, w), h * 0.82, rnd.Range(h * 0.4, h * 0.6), 26, rnd, 0.2);
    if (ground) {
        Hill(cr, w, h * 0.86, h * 0.03, rnd.Range(0, 6), pal["leaf"], h);
        cairo_rectangle(cr, 0, h * 0.9, w, h * 0.1);
        FillShaded(cr, pal["leaf-dark"], h * 0.9, h, 0.1, 0.3);
        cairo_new_path(cr);
        for (int i = 0; i < w / 14; ++i) {
            double x = rnd.Range(0, w), y = rnd.Range(h * 0.86, h);
            Leaf(cr, pal, x, y, -M_PI / 2 + rnd.Range(-0.7, 0.7), rnd.Range(14, 30), rnd.Range(3, 6),
                 rnd.Next() < 0.5 ? pal["leaf-light"] : pal["leaf"]);
        }
    }
    // Vines from the canopy and big fronds framing the corners.
    for (int i = 0; i < 6; ++i) {
        double x = (i + 0.5) * w / 6 + rnd.Range(-40, 40);
        Vine(cr, pal, x, -10, rnd.Range(h * 0.15, h * 0.45), rnd.Range(-20, 20), rnd, 5);
    }
    Frond(cr, pal, -20, h * 0.05, 0.5, w * 0.3, pal["leaf"], rnd);
    Frond(cr, pal, w + 20, h * 0.05, M_PI - 0.5, w * 0.3, pal["leaf"], rnd);
    Frond(cr, pal, -30, -10, 0.15, w * 0.35, pal["leaf-dark"], rnd);
    Frond(cr, pal, w + 30, -10, M_PI - 0.15, w * 0.35, pal["leaf-dark"], rnd);
    cairo_restore(cr);
}

void WoodPanel(cairo_t* cr, const Palette& pal, double x, double y, double w, double h, double radius) {
    cairo_save(cr);
    // Drop shadow.
    RoundedRect(cr, x + 4, y + 6, w, h, radius);
    SetColour(cr, Hex(0x000000, 0.3));
    cairo_fill(cr);
    RoundedRect(cr, x, y, w, h, radius);
    // A dark walnut, so that light lettering on it reads at a glance.
    FillShaded(cr, Mix(pal["wood"], pal["outline"], 0.52), y, y + h, 0.25, 0.25);
    cairo_clip_preserve(cr);
    // Grain: long gentle curves.
    ArtRandom rnd(std::uint32_t(w * 31 + h * 7));
    for (double gy = y + 6; gy < y + h; gy += rnd.Range(6, 12)) {
        cairo_move_to(cr, x, gy);
        double wave = rnd.Range(-3, 3);
        cairo_curve_to(cr, x + w * 0.3, gy + wave, x + w * 0.6, gy - wave, x + w, gy + rnd.Range(-2, 2));
        SetColour(cr, WithAlpha(pal["wood-dark"], rnd.Range(0.15, 0.35)));
        cairo_set_line_width(cr, rnd.Range(0.8, 2));
        cairo_stroke(cr);
    }
    // Knots.
    for (int i = 0; i < 2; ++i) {
        double kx = x + rnd.Range(w * 0.1, w * 0.9), ky = y + rnd.Range(h * 0.1, h * 0.9);
        Ellipse(cr, kx, ky, 7, 3.5);
        SetColour(cr, WithAlpha(pal["wood-dark"], 0.4));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    cairo_reset_clip(cr);
    // Bevel: light top-left edge, dark inner bottom edge.
    RoundedRect(cr, x + 5, y + 5, w - 10, h - 10, std::max(2.0, radius - 5));
    SetColour(cr, WithAlpha(pal["wood-dark"], 0.6));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    RoundedRect(cr, x + 3, y + 3, w - 6, h - 6, std::max(2.0, radius - 3));
    SetColour(cr, WithAlpha(pal["wood-light"], 0.7));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    RoundedRect(cr, x, y, w, h, radius);
    Outline(cr, 3.5, pal["outline"]);
    // Pegs in the corners.
    for (int i = 0; i < 4; ++i) {
        double px = i % 2 ? x + w - 13 : x + 13, py = i / 2 ? y + h - 13 : y + 13;
        Ellipse(cr, px, py, 4, 4);
        FillRound(cr, pal["wood-dark"], px, py, 4, px - 1.5, py - 1.5);
        Outline(cr, 1.2, pal["outline"]);
    }
    cairo_restore(cr);
}

void Parchment(cairo_t* cr, const Palette& pal, double x, double y, double w, double h, double radius) {
    cairo_save(cr);
    RoundedRect(cr, x, y, w, h, radius);
    cairo_pattern_t* g =
        cairo_pattern_create_radial(x + w / 2, y + h / 2, 0, x + w / 2, y + h / 2, std::max(w, h) * 0.7);
    Rgba c = pal["parchment"], d = pal["parchment-dark"];
    cairo_pattern_add_color_stop_rgb(g, 0, c.R, c.G, c.B);
    cairo_pattern_add_color_stop_rgb(g, 0.7, c.R, c.G, c.B);
    cairo_pattern_add_color_stop_rgb(g, 1, d.R, d.G, d.B);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    Outline(cr, 2.5, pal["wood-dark"]);
    // Inner shadow along the top edge: the parchment sits lower than the wood.
    RoundedRect(cr, x + 1.5, y + 1.5, w - 3, h - 3, radius);
    SetColour(cr, Hex(0x000000, 0.12));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void RoundButton(cairo_t* cr, const Palette& pal, double cx, double cy, double r, Rgba colour,
                 ButtonMark mark) {
    cairo_save(cr);
    Ellipse(cr, cx + 1.5, cy + 2.5, r, r);
    SetColour(cr, Hex(0x000000, 0.3));
    cairo_fill(cr);
    Ellipse(cr, cx, cy, r, r);
    FillRound(cr, colour, cx, cy, r, cx - r * 0.35, cy - r * 0.4);
    Outline(cr, 2.5, pal["outline"]);
    Ellipse(cr, cx - r * 0.2, cy - r * 0.45, r * 0.5, r * 0.22);
    SetColour(cr, Hex(0xffffff, 0.45));
    cairo_fill(cr);
    double s = r * 0.45;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    auto stroke = [&]() {
        cairo_path_t* p = cairo_copy_path(cr);
        SetColour(cr, pal["outline"]);
        cairo_set_line_width(cr, r * 0.32 + 2);
        cairo_stroke(cr);
        cairo_append_path(cr, p);
        SetColour(cr, Hex(0xffffff));
        cairo_set_line_width(cr, r * 0.32);
        cairo_stroke(cr);
        cairo_path_destroy(p);
    };
    switch (mark) {
    case ButtonMark::Tick:
        cairo_move_to(cr, cx - s, cy);
        cairo_line_to(cr, cx - s * 0.25, cy + s * 0.7);
        cairo_line_to(cr, cx + s, cy - s * 0.7);
        stroke();
        break;
    case ButtonMark::Cross:
        cairo_move_to(cr, cx - s * 0.8, cy - s * 0.8);
        cairo_line_to(cr, cx + s * 0.8, cy + s * 0.8);
        cairo_move_to(cr, cx + s * 0.8, cy - s * 0.8);
        cairo_line_to(cr, cx - s * 0.8, cy + s * 0.8);
        stroke();
        break;
    case ButtonMark::NoMore:
        Ellipse(cr, cx, cy, s, s);
        cairo_move_to(cr, cx - s * 0.7, cy + s * 0.7);
        cairo_line_to(cr, cx + s * 0.7, cy - s * 0.7);
        stroke();
        break;
    case ButtonMark::Arrow:
        cairo_move_to(cr, cx - s * 0.9, cy);
        cairo_line_to(cr, cx + s * 0.8, cy);
        cairo_move_to(cr, cx + s * 0.1, cy - s * 0.7);
        cairo_line_to(cr, cx + s * 0.85, cy);
        cairo_line_to(cr, cx + s * 0.1, cy + s * 0.7);
        stroke();
        break;
    }
    cairo_restore(cr);
}

MonkeyPose WavingPose() {
    MonkeyPose p;
    p.LeftHand = {-26, 4};
    p.RightHand = {30, -46};
    return p;
}

MonkeyPose HangingPose() {
    MonkeyPose p;
    p.LeftHand = {-9, -84};
    p.RightHand = {9, -84};
    p.ArmBend = 22;
    p.LeftFoot = {-14, 24};
    p.RightFoot = {12, 28};
    return p;
}

MonkeyPose FallingPose() {
    MonkeyPose p;
    p.LeftHand = {-30, -58};
    p.RightHand = {30, -58};
    p.LeftFoot = {-22, 20};
    p.RightFoot = {22, 18};
    p.Happy = true;
    return p;
}

void MonkeyHead(cairo_t* cr, const Palette& pal, double cx, double cy, double r, double tilt, bool happy) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, tilt);
    Rgba fur = pal["fur"], face = pal["face"], outline = pal["outline"];
    double o = std::max(1.5, r * 0.08);
    for (int side = -1; side <= 1; side += 2) {
        Ellipse(cr, side * r * 0.98, -r * 0.05, r * 0.36, r * 0.34);
        FillRound(cr, fur, side * r * 0.98, -r * 0.05, r * 0.36, side * r * 0.9, -r * 0.2);
        Outline(cr, o, outline);
        Ellipse(cr, side * r * 0.98, -r * 0.03, r * 0.2, r * 0.2);
        SetColour(cr, Darker(face, 0.1));
        cairo_fill(cr);
    }
    Ellipse(cr, 0, 0, r, r * 0.95);
    FillRound(cr, fur, 0, 0, r, -r * 0.3, -r * 0.4);
    Outline(cr, o, outline);
    // Tuft of hair on top.
    cairo_move_to(cr, -r * 0.25, -r * 0.85);
    cairo_curve_to(cr, -r * 0.2, -r * 1.25, r * 0.1, -r * 1.2, r * 0.05, -r * 0.9);
    cairo_curve_to(cr, r * 0.2, -r * 1.2, r * 0.45, -r * 1.05, r * 0.3, -r * 0.82);
    FillRound(cr, fur, 0, -r, r * 0.4, -r * 0.1, -r * 1.1);
    Outline(cr, o, outline);
    // Face mask: two eye circles and a muzzle.
    cairo_new_path(cr);
    Ellipse(cr, -r * 0.33, -r * 0.12, r * 0.38, r * 0.42);
    Ellipse(cr, r * 0.33, -r * 0.12, r * 0.38, r * 0.42);
    Ellipse(cr, 0, r * 0.35, r * 0.62, r * 0.45);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    FillRound(cr, face, 0, 0.1 * r, r * 0.8, -r * 0.2, -r * 0.2);
    cairo_new_path(cr);
    for (int side = -1; side <= 1; side += 2) {
        Ellipse(cr, side * r * 0.3, -r * 0.15, r * 0.2, r * 0.25);
        SetColour(cr, Hex(0xffffff));
        cairo_fill_preserve(cr);
        Outline(cr, o * 0.7, outline);
        Ellipse(cr, side * r * 0.26 + r * 0.04, -r * 0.1, r * 0.11, r * 0.14);
        SetColour(cr, Hex(0x1a0e06));
        cairo_fill(cr);
        Ellipse(cr, side * r * 0.26 + r * 0.08, -r * 0.16, r * 0.04, r * 0.04);
        SetColour(cr, Hex(0xffffff));
        cairo_fill(cr);
        // Eyebrows.
        cairo_move_to(cr, side * r * 0.45, -r * 0.48);
        cairo_curve_to(cr, side * r * 0.35, -r * 0.56, side * r * 0.2, -r * 0.56, side * r * 0.12, -r * 0.47);
        SetColour(cr, Darker(fur, 0.3));
        cairo_set_line_width(cr, o * 0.9);
        cairo_stroke(cr);
    }
    // Nose and mouth.
    Ellipse(cr, -r * 0.08, r * 0.2, r * 0.05, r * 0.04);
    Ellipse(cr, r * 0.08, r * 0.2, r * 0.05, r * 0.04);
    SetColour(cr, Darker(face, 0.6));
    cairo_fill(cr);
    if (happy) {
        cairo_move_to(cr, -r * 0.32, r * 0.38);
        cairo_curve_to(cr, -r * 0.2, r * 0.72, r * 0.2, r * 0.72, r * 0.32, r * 0.38);
        cairo_close_path(cr);
        SetColour(cr, Hex(0x8a2a1a));
        cairo_fill_preserve(cr);
        Outline(cr, o * 0.8, outline);
        Ellipse(cr, 0, r * 0.6, r * 0.12, r * 0.06);
        SetColour(cr, Hex(0xe86a6a));
        cairo_fill(cr);
    } else {
        cairo_move_to(cr, -r * 0.25, r * 0.5);
        cairo_curve_to(cr, -r * 0.1, r * 0.58, r * 0.1, r * 0.58, r * 0.25, r * 0.48);
        Outline(cr, o * 0.8, outline);
    }
    cairo_restore(cr);
}

void Monkey(cairo_t* cr, const Palette& pal, double cx, double cy, double s, const MonkeyPose& pose) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, s, s);
    Rgba fur = pal["fur"], face = pal["face"];
    auto P = [](Point p) { return p; };
    // Tail: a curl behind him.
    double side = pose.TailLeft ? -1 : 1;
    Limb(cr, {{side * 8, 0}, {side * 38, 8}, {side * 36, -26}}, 5, fur, 2);
    Limb(cr, {{side * 36, -26}, {side * 30, -38}, {side * 22, -30}}, 5, fur, 2);
    // Legs.
    Limb(cr, {{-7, 0}, {-10, 12}, P(pose.LeftFoot)}, 9, fur);
    Limb(cr, {{7, 0}, {10, 12}, P(pose.RightFoot)}, 9, fur);
    for (Point f : {pose.LeftFoot, pose.RightFoot}) {
        Ellipse(cr, f.first + (f.first < 0 ? -3 : 3), f.second + 2, 8, 4.5);
        FillRound(cr, face, f.first, f.second + 2, 8, f.first - 2, f.second);
        Outline(cr, 2, pal["outline"]);
    }
    // Body.
    Ellipse(cr, 0, -14, 17, 21);
    FillRound(cr, fur, 0, -14, 21, -6, -24);
    Outline(cr, 2.5, pal["outline"]);
    Ellipse(cr, 0, -10, 10, 14);
    FillRound(cr, face, 0, -10, 14, -3, -16);
    cairo_new_path(cr);
    // Arms, behind the head; raised arms bend out round it.
    auto arms = [&]() {
        Limb(cr,
             {{-12, -26},
              {(-12 + pose.LeftHand.first) / 2 - pose.ArmBend, (-26 + pose.LeftHand.second) / 2},
              P(pose.LeftHand)},
             7, fur);
        Limb(cr,
             {{12, -26},
              {(12 + pose.RightHand.first) / 2 + pose.ArmBend, (-26 + pose.RightHand.second) / 2},
              P(pose.RightHand)},
             7, fur);
        for (Point hnd : {pose.LeftHand, pose.RightHand}) {
            Ellipse(cr, hnd.first, hnd.second, 5.5, 5.5);
            FillRound(cr, face, hnd.first, hnd.second, 5.5, hnd.first - 2, hnd.second - 2);
            Outline(cr, 2, pal["outline"]);
        }
    };
    arms();
    MonkeyHead(cr, pal, 0, -50, 19, pose.HeadTilt, pose.Happy);
    cairo_restore(cr);
}

void HotAirBalloon(cairo_t* cr, const Palette& pal, double cx, double cy, double s) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, s, s);
    Rgba outline = pal["outline"];
    // Ropes.
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, side * 20, -28);
        cairo_line_to(cr, side * 34, -78);
    }
    SetColour(cr, outline);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // Envelope with stripes.
    auto envelope = [&]() {
        cairo_move_to(cr, -26, -76);
        cairo_curve_to(cr, -78, -110, -62, -176, 0, -176);
        cairo_curve_to(cr, 62, -176, 78, -110, 26, -76);
        cairo_close_path(cr);
    };
    envelope();
    FillRound(cr, pal["balloon-red"], 0, -125, 70, -22, -150);
    cairo_save(cr);
    cairo_clip(cr);
    for (int i = -2; i <= 2; i += 2) {
        cairo_move_to(cr, i * 9 - 7, -80);
        cairo_curve_to(cr, i * 26 - 14, -120, i * 24 - 12, -160, i * 6 - 4, -180);
        cairo_line_to(cr, i * 6 + 4, -180);
        cairo_curve_to(cr, i * 24 + 12, -160, i * 26 + 14, -120, i * 9 + 7, -80);
        cairo_close_path(cr);
    }
    SetColour(cr, WithAlpha(pal["balloon-yellow"], 0.95));
    cairo_fill(cr);
    Glow(cr, -24, -146, 30, Hex(0xffffff, 0.45));
    cairo_restore(cr);
    envelope();
    Outline(cr, 3, outline);
    // Basket.
    cairo_move_to(cr, -24, -30);
    cairo_line_to(cr, 24, -30);
    cairo_line_to(cr, 20, 0);
    cairo_line_to(cr, -20, 0);
    cairo_close_path(cr);
    FillShaded(cr, pal["wood"], -30, 0);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    for (int i = -24; i < 24; i += 6) {
        cairo_move_to(cr, i, -30);
        cairo_line_to(cr, i * 0.85, 0);
    }
    SetColour(cr, WithAlpha(pal["wood-dark"], 0.6));
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
    cairo_restore(cr);
    Outline(cr, 2.5, outline);
    RoundedRect(cr, -27, -34, 54, 8, 3);
    FillShaded(cr, pal["wood-dark"], -34, -26);
    Outline(cr, 2.5, outline);
    cairo_restore(cr);
}

void Banana(cairo_t* cr, const Palette& pal, double cx, double cy, double size, double angle) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    cairo_scale(cr, size / 40, size / 40);
    cairo_move_to(cr, -18, -12);
    cairo_curve_to(cr, -14, 10, 10, 16, 20, 2);
    cairo_curve_to(cr, 10, 8, -6, 4, -12, -14);
    cairo_close_path(cr);
    FillShaded(cr, pal["banana"], -14, 14, 0.4, 0.25);
    Outline(cr, 2.2, pal["outline"]);
    cairo_move_to(cr, -18, -12);
    cairo_line_to(cr, -16, -17);
    cairo_line_to(cr, -11, -15);
    SetColour(cr, pal["trunk-dark"]);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void GoldCoin(cairo_t* cr, const Palette& pal, double cx, double cy, double r, double squash) {
    cairo_save(cr);
    double rx = std::max(1.5, r * std::fabs(squash));
    // Edge seen beside the face.
    Ellipse(cr, cx + (squash >= 0 ? 1.5 : -1.5) * (1 - std::fabs(squash)) * 2, cy, rx, r);
    SetColour(cr, pal["gold-dark"]);
    cairo_fill_preserve(cr);
    Outline(cr, 2.2, pal["outline"]);
    Ellipse(cr, cx, cy, rx, r);
    FillRound(cr, pal["gold"], cx, cy, r, cx - rx * 0.4, cy - r * 0.4);
    Outline(cr, 2.2, pal["outline"]);
    if (rx > 5) {
        Ellipse(cr, cx, cy, rx * 0.7, r * 0.7);
        SetColour(cr, WithAlpha(pal["gold-dark"], 0.8));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx / r, 1);
        Star(cr, 0, 0, r * 0.45, r * 0.2, -M_PI / 2);
        SetColour(cr, Lighter(pal["gold"], 0.5));
        cairo_fill(cr);
        cairo_restore(cr);
    }
    Ellipse(cr, cx - rx * 0.35, cy - r * 0.45, rx * 0.25, r * 0.12);
    SetColour(cr, Hex(0xffffff, 0.6));
    cairo_fill(cr);
    cairo_restore(cr);
}

void Cloud(cairo_t* cr, const Palette& pal, double cx, double cy, double w, double h, std::uint32_t seed) {
    ArtRandom rnd(seed * 2654435761u + 1);
    cairo_save(cr);
    std::vector<std::pair<double, double>> puffs;
    int n = 5 + int(w / 60);
    for (int i = 0; i < n; ++i) {
        double t = (i + 0.5) / n;
        double px = cx - w / 2 + w * t;
        double r = h * (0.35 + 0.35 * std::sin(t * M_PI)) * rnd.Range(0.85, 1.15);
        puffs.push_back({px, r});
    }
    auto shape = [&](double dy) {
        for (auto [px, r] : puffs) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, px, cy + dy - r * 0.3, r, 0, 2 * M_PI);
        }
        RoundedRect(cr, cx - w / 2, cy + dy - h * 0.25, w, h * 0.5, h * 0.25);
    };
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    shape(0);
    SetColour(cr, pal["outline"]);
    cairo_set_line_width(cr, 5);
    cairo_stroke_preserve(cr);
    SetColour(cr, pal["cloud-shade"]);
    cairo_fill(cr);
    cairo_save(cr);
    shape(0);
    cairo_clip(cr);
    shape(-h * 0.12);
    SetColour(cr, pal["cloud"]);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_restore(cr);
}

void Star(cairo_t* cr, double cx, double cy, double r1, double r2, double rotation) {
    for (int i = 0; i < 10; ++i) {
        double a = rotation + i * M_PI / 5;
        double r = i % 2 ? r2 : r1;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

TextStyle TitleStyle(const Palette& pal, double size) {
    TextStyle s{DisplayFace,   size,        Lighter(pal["banana"], 0.5),
                pal["orange"], size * 0.09, pal["outline"],
                size * 0.05,   size * 0.06};
    return s;
}

TextStyle HeadingStyle(const Palette& pal, double size) {
    return {
        DisplayFace,    size,        Hex(0xffffff), Lighter(pal["banana"], 0.35), std::max(2.0, size * 0.1),
        pal["outline"], size * 0.04, size * 0.05};
}

TextStyle InkTitleStyle(const Palette& /*pal: the ink is the same on every theme*/, double size) {
    TextStyle s{DisplayFace, size, Hex(0x8a2c10), Hex(0x5a1c08)};
    s.ShadowDx = s.ShadowDy = size * 0.03;
    s.ShadowColour = Hex(0xffffff, 0.5);
    return s;
}

TextStyle BodyStyle(const Palette& pal, double size) {
    TextStyle s{TextFace, size, pal["ink"], pal["ink"]};
    s.LineHeight = size * 1.22;
    return s;
}

TextStyle LabelStyle(const Palette& pal, double size) {
    return {
        DisplayFace,    size,        Hex(0xffffff), Lighter(pal["banana"], 0.2), std::max(2.0, size * 0.09),
        pal["outline"], size * 0.04, size * 0.05};
}

Picture Downsample(const Picture& big) {
    Picture out(std::max(1, big.Width() / 2), std::max(1, big.Height() / 2));
    Pen pen(out);
    cairo_scale(pen, 0.5, 0.5);
    cairo_set_source_surface(pen, big.Surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(pen), CAIRO_FILTER_GOOD);
    cairo_paint(pen);
    return out;
}
