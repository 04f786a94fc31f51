/** @file Effects in the levels: the stun stars, landing dust, crate splinters at every angle of a turn,
 * and the small glows the particle systems scatter. */
#include "CharacterKit.h"

#include <cmath>

namespace {

const char* const Dukres = "Media/Effects/Effects.dukres";
const char* const Group = "Effects";

void Dust(cairo_t* cr, const CastPalette& pal, int k, int count) {
    // A puff that swells and thins out; drawn round its centre.
    double t = k / double(count - 1);
    ArtRandom rnd(23);
    for (int i = 0; i < 6; ++i) {
        double a = i * M_PI / 5 + rnd.Range(-0.2, 0.2) + M_PI;
        double d = Lerp(3, 13, t) * rnd.Range(0.7, 1.1);
        double x = d * std::cos(a), y = d * std::sin(a) * 0.55 - 3 * t;
        double r = Lerp(4, 8, t) * rnd.Range(0.8, 1.2);
        Ellipse(cr, x, y, r, r * 0.85);
        Rgba c = WithAlpha(pal["dust"], (1 - t) * 0.85 + 0.1);
        FillRound(cr, c, x, y, r, x - r * 0.3, y - r * 0.4);
        cairo_new_path(cr);
    }
}

/// Splinter shapes of a smashed crate, as polygons around their middle.
const std::vector<std::vector<Point>>& Splinters() {
    static const std::vector<std::vector<Point>> shapes = {
        {{-11, -3}, {9, -4}, {12, -1}, {10, 3}, {-8, 3}, {-12, 1}},
        {{-7, -5}, {6, -6}, {8, 0}, {5, 5}, {-6, 4}},
        {{-12, -2}, {-2, -3}, {3, -5}, {12, -1}, {4, 2}, {-10, 3}},
        {{-5, -6}, {5, -4}, {6, 4}, {0, 7}, {-6, 3}},
    };
    return shapes;
}

void Splinter(cairo_t* cr, const CastPalette& pal, int shape, double angle) {
    const std::vector<Point>& pts = Splinters()[std::size_t(shape)];
    cairo_save(cr);
    cairo_rotate(cr, angle);
    for (std::size_t i = 0; i < pts.size(); ++i)
        if (i == 0)
            cairo_move_to(cr, pts[i].first, pts[i].second);
        else
            cairo_line_to(cr, pts[i].first, pts[i].second);
    cairo_close_path(cr);
    FillLit(cr, pal["crate"], 0, 0, 10, -3 * M_PI / 4 - angle);
    Outline(cr, 1.5, pal["outline"]);
    cairo_move_to(cr, pts[0].first + 3, -0.5);
    cairo_line_to(cr, pts[2].first - 3, 0);
    SetColour(cr, WithAlpha(pal["crate-dark"], 0.6));
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    cairo_restore(cr);
}

Frame Spot(int size, const DrawFunction& draw) {
    return DrawFrame(size, size, size / 2, size / 2, 1, draw);
}

void MakeEffects(SubjectContext& ctx) {
    CastPalette pal(ctx.Sources);
    SpriteSheet sheet("EffectSprites", "Media/Effects/EffectSprites.png", Dukres, Group);

    {
        // Stars circling a dazed head: eight steps of a third of a turn, which brings the ring back
        // to where it started, and the closing copy.
        std::vector<Frame> frames;
        for (int k = 0; k < 8; ++k)
            frames.push_back(
                Spot(60, [&](cairo_t* cr) { StunStars(cr, pal, k * (2 * M_PI / 3) / 8, 18, 6); }));
        CloseCycle(frames);
        sheet.Animation("Stun", "saCycle", std::move(frames));
    }
    {
        // Forward: a dust puff dies when its animation has finished.
        std::vector<Frame> frames;
        for (int k = 0; k < 6; ++k)
            frames.push_back(Spot(48, [&](cairo_t* cr) { Dust(cr, pal, k, 6); }));
        sheet.Animation("dust-no-alpha", "saForward", std::move(frames));
    }
    // Splinters: frame k shows the piece turned by k / n of a full turn.
    const char* const frags[4] = {"Frag-a", "Frag-b", "Frag-c", "Frag-d"};
    for (int shape = 0; shape < 4; ++shape) {
        std::vector<Frame> frames;
        constexpr int n = 16;
        for (int k = 0; k < n; ++k)
            frames.push_back(Spot(32, [&](cairo_t* cr) { Splinter(cr, pal, shape, k * 2 * M_PI / n); }));
        sheet.Animation(frags[shape], "saCycle", std::move(frames));
    }

    // Particle sprites, centred on their point, on transparency.
    sheet.Sprite("CollectGlowParticle3", Spot(24, [&](cairo_t* cr) {
                     Glow(cr, 0, 0, 11, WithAlpha(pal["glow"], 0.95));
                     Ellipse(cr, 0, 0, 2.5, 2.5);
                     SetColour(cr, Hex(0xffffff));
                     cairo_fill(cr);
                 }));
    sheet.Sprite("StarBurst", Spot(44, [&](cairo_t* cr) {
                     Glow(cr, 0, 0, 21, WithAlpha(pal["glow"], 0.8));
                     Star(cr, 0, 0, 15, 6, -M_PI / 2);
                     FillRound(cr, pal["star"], 0, 0, 15, -3, -4);
                     Outline(cr, 1.5, pal["outline"]);
                     Star(cr, 0, 0, 7, 3, -M_PI / 2);
                     SetColour(cr, Hex(0xffffff, 0.6));
                     cairo_fill(cr);
                 }));
    sheet.Sprite("StarBurstSpark", Spot(14, [&](cairo_t* cr) {
                     Glow(cr, 0, 0, 6.5, WithAlpha(pal["star"], 0.9));
                     Star(cr, 0, 0, 4.5, 1.6, -M_PI / 2);
                     SetColour(cr, Hex(0xffffff));
                     cairo_fill(cr);
                 }));
    sheet.Sprite("LetterWarpParticle", Spot(18, [&](cairo_t* cr) {
                     Glow(cr, 0, 0, 8.5, WithAlpha(pal["warp"], 0.9));
                     Ellipse(cr, 0, 0, 2, 2);
                     SetColour(cr, Hex(0xffffff));
                     cairo_fill(cr);
                 }));
    sheet.Sprite("FruitSplat", Spot(14, [&](cairo_t* cr) {
                     // A drop of tomato with a dark rim and a speck of shine.
                     Ellipse(cr, 0, 0, 4.5, 4);
                     FillRound(cr, pal["splat"], 0, 0, 4.5, -1.5, -1.5);
                     Outline(cr, 1.2, Darker(pal["splat"], 0.5));
                     Ellipse(cr, -1.4, -1.4, 1.2, 0.9);
                     SetColour(cr, Hex(0xffffff, 0.7));
                     cairo_fill(cr);
                 }));
    sheet.Emit(ctx);
}

} // namespace

MEDIAGEN_SUBJECT(Effects, MakeEffects);
