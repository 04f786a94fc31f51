/** @file The props and pickups of the levels: the key frames the game turns into rotation sheets
 * (crate, pineapple, bomb, tomato), the fireball strip, the water surface, the balloon, the dancing
 * pineapple, the egg, arrows and tomatoes. */
#include "CharacterKit.h"
#include "Dukres.h"

#include <cmath>

namespace {

const char* const Dukres = "Media/Props/Props.dukres";
const char* const Group = "Props";

/** A rotation source: 16 key frames of size x size side by side, each drawn upright around the centre
 * of its cell with the light that stays at the upper left once the game has turned it. */
Picture RotationSource(int size, const std::function<void(cairo_t*, double light)>& draw) {
    Picture big(32 * size, 2 * size);
    {
        Pen pen(big);
        cairo_scale(pen, 2, 2);
        for (int f = 0; f < 16; ++f) {
            cairo_save(pen);
            cairo_rectangle(pen, f * size, 0, size, size);
            cairo_clip(pen);
            cairo_translate(pen, f * size + size / 2.0, size / 2.0);
            draw(pen, KeyFrameLight(f));
            cairo_restore(pen);
        }
    }
    return Downsample(big);
}

void Crate(cairo_t* cr, const CastPalette& pal, double light) {
    // A 40 x 40 crate that looks the same under a quarter turn: a framed board with a cross brace.
    Rgba outline = pal["outline"];
    RoundedRect(cr, -20, -20, 40, 40, 3);
    FillLit(cr, pal["crate"], 0, 0, 28, light);
    Outline(cr, 2.2, outline);
    // Inner board lines.
    for (int i = -1; i <= 1; i += 2) {
        cairo_move_to(cr, -13, i * 4.5);
        cairo_line_to(cr, 13, i * 4.5);
        cairo_move_to(cr, i * 4.5, -13);
        cairo_line_to(cr, i * 4.5, 13);
    }
    SetColour(cr, WithAlpha(pal["crate-dark"], 0.35));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // Cross brace.
    for (int d = -1; d <= 1; d += 2) {
        cairo_save(cr);
        cairo_rotate(cr, d * M_PI / 4);
        RoundedRect(cr, -19, -3.5, 38, 7, 1.5);
        FillLit(cr, pal["crate-light"], 0, 0, 20, light - d * M_PI / 4);
        Outline(cr, 1.6, outline);
        cairo_restore(cr);
    }
    // The frame round the edge, inset.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    RoundedRect(cr, -20, -20, 40, 40, 3);
    RoundedRect(cr, -14, -14, 28, 28, 1.5);
    FillLit(cr, pal["crate-light"], 0, 0, 28, light);
    SetColour(cr, outline);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    RoundedRect(cr, -20, -20, 40, 40, 3);
    Outline(cr, 2.2, outline);
    for (int i = 0; i < 4; ++i) {
        double x = i % 2 ? 16.5 : -16.5, y = i / 2 ? 16.5 : -16.5;
        Ellipse(cr, x, y, 1.6, 1.6);
        SetColour(cr, pal["nail"]);
        cairo_fill(cr);
    }
}

void PineApple(cairo_t* cr, const CastPalette& pal, double light, double squash = 0, double crown = 1) {
    Rgba outline = pal["outline"];
    cairo_save(cr);
    cairo_scale(cr, 1 + squash, 1 - squash);
    // Crown of leaves, upright.
    for (int i = -2; i <= 2; ++i) {
        double a = -M_PI / 2 + i * 0.38;
        double len = (i == 0 ? 13 : 10 - std::abs(i)) * crown;
        cairo_save(cr);
        cairo_translate(cr, 0, -9);
        cairo_rotate(cr, a);
        cairo_move_to(cr, 0, -2.6);
        cairo_curve_to(cr, len * 0.5, -3, len * 0.8, -1, len, 0);
        cairo_curve_to(cr, len * 0.8, 1, len * 0.5, 3, 0, 2.6);
        cairo_close_path(cr);
        FillLit(cr, pal["pineapple-leaf"], len / 2, 0, len / 2, light - a);
        Outline(cr, 1.3, outline);
        cairo_restore(cr);
    }
    // Body with its diamond pattern.
    Ellipse(cr, 0, 5, 13, 14);
    FillLit(cr, pal["pineapple"], 0, 5, 16, light);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    cairo_new_path(cr);
    for (int i = -4; i <= 4; ++i) {
        cairo_move_to(cr, i * 6 - 16, -10);
        cairo_line_to(cr, i * 6 + 16, 20);
        cairo_move_to(cr, i * 6 + 16, -10);
        cairo_line_to(cr, i * 6 - 16, 20);
    }
    SetColour(cr, WithAlpha(pal["pineapple-dark"], 0.75));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_restore(cr);
    Outline(cr, 2, outline);
    cairo_restore(cr);
}

void Bomb(cairo_t* cr, const CastPalette& pal, double light) {
    Rgba outline = pal["outline"];
    // The fuse leaves towards the upper left and stays inside the turning circle.
    cairo_move_to(cr, -11, -11);
    cairo_curve_to(cr, -13, -14, -11, -16.5, -14, -15);
    SetColour(cr, outline);
    cairo_set_line_width(cr, 4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_move_to(cr, -11, -11);
    cairo_curve_to(cr, -13, -14, -11, -16.5, -14, -15);
    SetColour(cr, pal["fuse"]);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    Glow(cr, -14.3, -15.3, 3.5, WithAlpha(pal["fire-mid"], 0.9));
    Ellipse(cr, 0, 1, 17, 17);
    FillLit(cr, pal["bomb"], 0, 1, 18, light);
    Outline(cr, 2.2, outline);
    // Cap where the fuse goes in.
    cairo_save(cr);
    cairo_translate(cr, -10, -10);
    cairo_rotate(cr, -M_PI / 4);
    RoundedRect(cr, -5, -3, 10, 6, 1.5);
    FillLit(cr, pal["grey"], 0, 0, 6, light + M_PI / 4);
    Outline(cr, 1.4, outline);
    cairo_restore(cr);
    double hx = std::cos(light) * 9, hy = 1 + std::sin(light) * 9;
    Ellipse(cr, hx, hy, 4, 2.6);
    SetColour(cr, Hex(0xffffff, 0.55));
    cairo_fill(cr);
}

/// The fireball strip: frames of 40 x 40 from a bright flash to drifting embers, on transparency so
/// the additive copy glows.
constexpr int FireFrames = 10, FireCell = 40;

Picture FireBallStrip(const CastPalette& pal) {
    Picture big(2 * FireFrames * FireCell, 2 * FireCell);
    {
        Pen pen(big);
        cairo_scale(pen, 2, 2);
        for (int k = 0; k < FireFrames; ++k) {
            double t = k / double(FireFrames - 1);
            cairo_save(pen);
            cairo_rectangle(pen, k * FireCell, 0, FireCell, FireCell);
            cairo_clip(pen);
            cairo_translate(pen, k * FireCell + FireCell / 2.0, FireCell / 2.0);
            double r = 6 + 13 * std::sqrt(std::min(1.0, t * 2.2));
            double fade = t < 0.45 ? 1 : 1 - (t - 0.45) / 0.55 * 0.85;
            Glow(pen, 0, 0, r * 1.05, WithAlpha(pal["fire-edge"], 0.8 * fade));
            ArtRandom rnd(101);
            for (int i = 0; i < 9; ++i) {
                double a = i * 2 * M_PI / 9 + rnd.Range(-0.3, 0.3);
                double d = r * rnd.Range(0.35, 0.6) * (0.6 + 0.6 * t);
                double pr = r * rnd.Range(0.3, 0.45) * (1 - 0.3 * t);
                Glow(pen, d * std::cos(a), d * std::sin(a) - 2 * t, pr,
                     WithAlpha(pal["fire-mid"], 0.9 * fade));
            }
            Glow(pen, 0, 0, r * Lerp(0.6, 0.2, t), WithAlpha(pal["fire-core"], fade));
            cairo_restore(pen);
        }
    }
    return Downsample(big);
}

Picture WaterStrip(const CastPalette& pal) {
    // Eight wave frames of 64 x 22; the surface rolls by half a wave over them (they play forward
    // and back). From row 11 down everything is the body colour, which the game also reads at (0, 21).
    constexpr int Frames = 8;
    Picture pic(64 * Frames, 22);
    Rgba body = pal["water-body"];
    Pen pen(pic);
    for (int k = 0; k < Frames; ++k) {
        double phase = k * M_PI / Frames;
        cairo_save(pen);
        cairo_rectangle(pen, k * 64, 0, 64, 22);
        cairo_clip(pen);
        auto surface = [&](double x) {
            return 7.5 + 2.2 * std::sin((x / 32.0) * 2 * M_PI + phase) +
                   0.8 * std::sin((x / 16.0) * 2 * M_PI - 2 * phase);
        };
        cairo_move_to(pen, k * 64, 22);
        for (int x = 0; x <= 64; ++x)
            cairo_line_to(pen, k * 64 + x, surface(x));
        cairo_line_to(pen, k * 64 + 64, 22);
        cairo_close_path(pen);
        cairo_set_operator(pen, CAIRO_OPERATOR_SOURCE);
        SetColour(pen, body);
        cairo_fill(pen);
        cairo_set_operator(pen, CAIRO_OPERATOR_OVER);
        // Bright crest along the top, foam flecks.
        for (int x = 0; x <= 64; ++x) {
            if (x == 0)
                cairo_move_to(pen, k * 64 + x, surface(x) + 0.8);
            else
                cairo_line_to(pen, k * 64 + x, surface(x) + 0.8);
        }
        SetColour(pen, WithAlpha(pal["water-top"], 0.95));
        cairo_set_line_width(pen, 1.6);
        cairo_stroke(pen);
        for (int i = 0; i < 3; ++i) {
            double x = std::fmod(i * 21.5 + k * 2.5, 64.0);
            Ellipse(pen, k * 64 + x, surface(x) + 3, 2.2, 0.8);
            SetColour(pen, Hex(0xffffff, 0.5));
            cairo_fill(pen);
        }
        cairo_restore(pen);
    }
    // The body rows exactly, so the strip melts into the filled area beneath it.
    cairo_rectangle(pen, 0, 11, 64 * Frames, 11);
    cairo_set_operator(pen, CAIRO_OPERATOR_SOURCE);
    SetColour(pen, body);
    cairo_fill(pen);
    return pic;
}

void Arrow(cairo_t* cr, const CastPalette& pal, int k) {
    // Most of the 40 x 16 cell, pointing right, centred on its handle: something that kills must
    // read at a glance, so a red warning glow and speed lines trail it, the head is big and bright and
    // the fletching is red and white.
    Rgba outline = pal["outline"];
    // Drawn 38 px long, then squeezed to the 30 px that its hit rectangle of 20 px leads a player to expect.
    cairo_scale(cr, 0.8, 1.0);
    Glow(cr, -2, 0, 15, Hex(0xff3010, 0.35));
    for (int i = 0; i < 3; ++i) {
        const double y = (i - 1) * 3.2, x0 = -19 + (k == 1 ? 2 : 0) + (i == 1 ? 0 : 3);
        cairo_move_to(cr, x0, y);
        cairo_line_to(cr, x0 + 6, y);
        SetColour(cr, Hex(0xffffff, i == 1 ? 0.0 : 0.75));
        cairo_set_line_width(cr, 1.1);
        cairo_stroke(cr);
    }
    cairo_move_to(cr, -14, 0);
    cairo_line_to(cr, 11, 0);
    SetColour(cr, outline);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_move_to(cr, -14, 0);
    cairo_line_to(cr, 11, 0);
    SetColour(cr, Lighter(pal["wood-light"], 0.3));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_move_to(cr, 19, 0);
    cairo_line_to(cr, 8, -5.5);
    cairo_line_to(cr, 10, 0);
    cairo_line_to(cr, 8, 5.5);
    cairo_close_path(cr);
    FillShaded(cr, Hex(0xe8eef2), -5.5, 5.5, 0.5, 0.35);
    Outline(cr, 1.4, outline);
    cairo_move_to(cr, 16, -0.6);
    cairo_line_to(cr, 10.5, -3.4);
    SetColour(cr, Hex(0xffffff, 0.95));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    double flutter = k == 1 ? 1.2 : 0;
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, -15, 0);
        cairo_line_to(cr, -18.5, side * (6 + flutter));
        cairo_line_to(cr, -11, side * (6 - flutter * 0.5));
        cairo_line_to(cr, -7, 0);
        cairo_close_path(cr);
        SetColour(cr, side < 0 ? pal["red"] : Hex(0xffffff));
        cairo_fill_preserve(cr);
        Outline(cr, 1.2, outline);
    }
}

void MakeProps(SubjectContext& ctx) {
    CastPalette pal(ctx.Sources);
    AddImageResource(ctx, Group, Dukres, "Crate_Image", "Media/Props/Crate.png",
                     RotationSource(56, [&](cairo_t* cr, double light) { Crate(cr, pal, light); }));
    AddImageResource(ctx, Group, Dukres, "PineApple_Image", "Media/Props/PineApple.png",
                     RotationSource(48, [&](cairo_t* cr, double light) {
                         // The body fills about -19..19 across and -20..18 down; the crown stays inside the
                         // cell.
                         cairo_translate(cr, 0, -3.5);
                         cairo_scale(cr, 1.2, 1.2);
                         PineApple(cr, pal, light, 0, 0.55);
                     }));
    AddImageResource(ctx, Group, Dukres, "Bomb_Image", "Media/Props/Bomb.png",
                     RotationSource(48, [&](cairo_t* cr, double light) { Bomb(cr, pal, light); }));
    AddImageResource(ctx, Group, Dukres, "Tomato_Image", "Media/Props/Tomato.png",
                     RotationSource(48, [&](cairo_t* cr, double light) { Tomato(cr, pal, 15, light); }));
    AddImageResource(ctx, Group, Dukres, "Water_Image", "Media/Props/Water.png", WaterStrip(pal));

    // The fireball's frames are the equal cells of its strip, left to right, as the game enlarges them.
    AddImageResource(ctx, Group, Dukres, "FireBall_Image", "Media/Props/FireBall.png", FireBallStrip(pal));
    std::string fire;
    std::vector<std::string> fireFrames;
    for (int k = 0; k < FireFrames; ++k) {
        fireFrames.push_back("FireBall_Frame_" + std::to_string(k));
        fire += dukres::Sprite(fireFrames.back(), "FireBall_Image", k * FireCell, 0, FireCell, FireCell,
                               FireCell / 2, FireCell / 2, Group);
    }
    // Forward: the fireball ends, and stops hurting, when its animation has finished.
    fire += dukres::Animation("FireBall", "saForward", fireFrames, Group);
    ctx.Out.AddDefinitions(Dukres, fire);

    SpriteSheet sheet("PropSprites", "Media/Props/PropSprites.png", Dukres, Group);
    auto cycle = [&](const std::string& name, int count, int w, int h, int hx, int hy,
                     const std::function<void(cairo_t*, int)>& draw) {
        std::vector<Frame> frames;
        for (int k = 0; k < count; ++k)
            frames.push_back(DrawFrame(w, h, hx, hy, 1, [&](cairo_t* cr) { draw(cr, k); }));
        CloseCycle(frames);
        sheet.Animation(name, "saCycle", std::move(frames));
    };
    // The balloon's anchor is the basket floor, where Tolvek stands.
    cycle("Balloon", 6, 160, 200, 80, 190, [&](cairo_t* cr, int k) {
        cairo_rotate(cr, 0.02 * std::sin(k * 2 * M_PI / 6));
        HotAirBalloon(cr, pal.House(), 0, 0, 1.0);
    });
    cycle("PineappleDance", 8, 70, 70, 35, 35, [&](cairo_t* cr, int k) {
        double p = k * 2 * M_PI / 8;
        cairo_translate(cr, 0, -3 * std::fabs(std::sin(p)));
        cairo_rotate(cr, 0.18 * std::sin(p));
        Glow(cr, 0, 2, 26, WithAlpha(pal["glow"], 0.35 + 0.15 * std::cos(2 * p)));
        PineApple(cr, pal, -3 * M_PI / 4, 0.06 * std::cos(2 * p));
    });
    cycle("Egg-Dance", 8, 50, 50, 25, 44, [&](cairo_t* cr, int k) {
        double p = k * 2 * M_PI / 8;
        GroundShadow(cr, 0, 0, 11, 3);
        Egg(cr, pal, 28, 0.16 * std::sin(p));
    });
    for (int facing : {-1, 1}) {
        std::vector<Frame> frames;
        for (int k = 0; k < 2; ++k)
            frames.push_back(DrawFrame(40, 16, 20, 8, facing, [&](cairo_t* cr) { Arrow(cr, pal, k); }));
        CloseCycle(frames);
        sheet.Animation(facing < 0 ? "Arrow-left" : "Arrow-Right", "saCycle", std::move(frames));
    }
    // A resting tomato sits with its bottom 16 px below its anchor.
    cycle("TomatoRest", 6, 44, 44, 22, 22, [&](cairo_t* cr, int k) {
        cairo_translate(cr, 0, 1);
        Tomato(cr, pal, 15, -3 * M_PI / 4);
        double a = k * 2 * M_PI / 6;
        double glint = std::max(0.0, std::sin(a));
        if (glint > 0) {
            Star(cr, -6, -6, 4 * glint + 1, 1.2, a);
            SetColour(cr, Hex(0xffffff, 0.9 * glint));
            cairo_fill(cr);
        }
    });
    cycle("Tomato", 8, 40, 40, 20, 20, [&](cairo_t* cr, int k) {
        double a = k * 2 * M_PI / 8;
        cairo_rotate(cr, a);
        Tomato(cr, pal, 13, -3 * M_PI / 4 - a);
    });
    sheet.Emit(ctx);
}

} // namespace

MEDIAGEN_SUBJECT(Props, MakeProps);
