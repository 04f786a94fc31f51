/** @file The creatures of the levels: the frog and his two cousins the ninja and the archer (they share
 * one frog body, as they share the stunned frog), the brute, the pelican and the chicks. Walkers stand
 * on their anchor, the centre of their feet; the pelican hangs on the middle of its back. */
#include "CharacterKit.h"

#include <cmath>

namespace {

const char* const Dukres = "Media/Characters/Creatures.dukres";
const char* const Group = "Creatures";

enum class FrogKind { Plain, Ninja, Archer };

/// Where one foot of a frog is, from his anchor, when he is posed rather than walking.
struct FrogFoot {
    double X = 0;    ///< ahead (+) or behind (-) the anchor, seen from the side
    double Lift = 0; ///< off the ground, pixels
    double Toe = 0;  ///< the foot's tip turned down (+) or up (-), radians
};

/// How a frog stands: side 1 is seen from the side facing right, 0 from the front.
struct FrogLook {
    FrogKind Kind = FrogKind::Plain;
    double Side = 1;
    double Lift = 0;   ///< body raised off the ground, pixels
    double Squash = 0; ///< > 0 flattens, < 0 stretches
    double Step = 0;   ///< -1 .. 1, which foot is ahead
    double Tilt = 0;   ///< body lean, radians
    bool Dizzy = false;
    double Bow = -1; ///< archer: -1 bow lowered; 0 .. 1 aimed and drawn; 2 just loosed
    bool Arrow = false;
    double Stride = -1; ///< walking, seen from the side: the phase of the stride in radians; < 0 posed
    /// Posed (not walking): the near and the far foot.
    FrogFoot Near{5, 0, 0}, Far{-5, 0, 0};
    double HandDx = 0, HandDy = 0; ///< the near hand moved from where it hangs
};

/// One leg of a frog facing right, seen from the side (side 1) or turned towards the viewer (side
/// down to 0): a thick thigh from the hip, the knee bent forward, a long foot with its toes ahead. The
/// foot's heel is at foot; toe turns its tip down (+) or up (-).
void FrogLeg(cairo_t* cr, const CastPalette& pal, Rgba skin, Point hip, Point foot, double toe, double side) {
    Rgba outline = pal["outline"];
    // A frog's knee points forward, whichever way the foot has gone; the haunch is a round mass at the
    // hip. Turned towards the viewer the knee comes round to the outside of the leg.
    const double out = (1 - side) * (hip.first > foot.first ? -1 : 1);
    Point knee{hip.first + 6 * side + 4 * out + (foot.first - hip.first) * 0.45,
               Lerp(hip.second, foot.second, 0.4)};
    Limb(cr, {knee, {Lerp(knee.first, foot.first, 0.5), Lerp(knee.second, foot.second, 0.5) + 0.5}, foot},
         5.5, skin, 1.7);
    Ellipse(cr, Lerp(hip.first, knee.first, 0.4), Lerp(hip.second, knee.second, 0.4), 7.8, 5.6);
    FillRound(cr, skin, hip.first, hip.second, 8.5, hip.first - 2, hip.second - 3);
    Outline(cr, 1.7, outline);
    // The foot, its toes pointing the way he looks, shorter as it turns towards the viewer.
    const double len = 7.5 * (0.45 + 0.55 * side);
    cairo_save(cr);
    cairo_translate(cr, foot.first + 3 * side, foot.second + 0.5);
    cairo_rotate(cr, toe);
    Ellipse(cr, 0, 0, len, 2.9);
    FillRound(cr, Lighter(skin, 0.05), 0, 0, len, -2, -1.5);
    Outline(cr, 1.5, outline);
    for (int t = 0; t < 2; ++t) {
        const double tx = len - 1.5 - t * 1.5 * side + (t ? -1 : 1) * (1 - side) * 2;
        Ellipse(cr, tx, -0.8 + t * 1.6, 1.6, 1.4);
        FillRound(cr, Lighter(skin, 0.12), tx, -0.8 + t * 1.6, 1.6, tx - 1, -1.5);
        Outline(cr, 1, outline);
    }
    cairo_restore(cr);
}

void EyeBall(cairo_t* cr, const CastPalette& pal, Rgba skin, double x, double y, double r, double look,
             bool dizzy) {
    Ellipse(cr, x, y, r + 2, r + 2);
    FillRound(cr, skin, x, y, r + 2, x - 1, y - 2);
    Outline(cr, 1.6, pal["outline"]);
    Ellipse(cr, x, y + 0.5, r, r);
    SetColour(cr, Hex(0xffffff));
    cairo_fill_preserve(cr);
    Outline(cr, 1.1, pal["outline"]);
    if (dizzy) {
        // A spiral for a dazed eye.
        for (double t = 0; t < 4 * M_PI; t += 0.3) {
            double rr = r * 0.75 * t / (4 * M_PI);
            double px = x + rr * std::cos(t), py = y + 0.5 + rr * std::sin(t);
            if (t == 0)
                cairo_move_to(cr, px, py);
            else
                cairo_line_to(cr, px, py);
        }
        SetColour(cr, Hex(0x1a0e06));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        return;
    }
    Ellipse(cr, x + look * r * 0.35, y + 1, r * 0.5, r * 0.6);
    SetColour(cr, Hex(0x1a0e06));
    cairo_fill(cr);
    Ellipse(cr, x + look * r * 0.35 + r * 0.2, y - r * 0.1, r * 0.18, r * 0.18);
    SetColour(cr, Hex(0xffffff));
    cairo_fill(cr);
}

void Bow(cairo_t* cr, const CastPalette& pal, double x, double y, double draw, bool arrow, double fore = 1) {
    // A bow held upright at (x, y), its string pulled back by draw (0 .. 1) towards -x. Fore narrows it
    // about its grip as it turns edge-on to the viewer; the strokes keep their width.
    auto bx = [&](double dx) { return x + dx * fore; };
    double pull = 2 + 9 * std::clamp(draw, 0.0, 1.0);
    cairo_move_to(cr, bx(-2), y - 15);
    cairo_line_to(cr, bx(-pull), y);
    cairo_line_to(cr, bx(-2), y + 15);
    SetColour(cr, pal["string"]);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    if (arrow) {
        cairo_move_to(cr, x - pull, y);
        cairo_line_to(cr, x + 14, y);
        SetColour(cr, pal["outline"]);
        cairo_set_line_width(cr, 2.6);
        cairo_stroke(cr);
        cairo_move_to(cr, x - pull, y);
        cairo_line_to(cr, x + 14, y);
        SetColour(cr, pal["wood-light"]);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        cairo_move_to(cr, x + 18, y);
        cairo_line_to(cr, x + 13, y - 3);
        cairo_line_to(cr, x + 13, y + 3);
        cairo_close_path(cr);
        SetColour(cr, pal["grey"]);
        cairo_fill_preserve(cr);
        Outline(cr, 1, pal["outline"]);
    }
    auto stave = [&] {
        cairo_move_to(cr, bx(-2), y - 15);
        cairo_curve_to(cr, bx(8), y - 10, bx(8), y + 10, bx(-2), y + 15);
    };
    stave();
    SetColour(cr, pal["outline"]);
    cairo_set_line_width(cr, 4.4);
    cairo_stroke(cr);
    stave();
    SetColour(cr, pal["bow"]);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
}

void Frog(cairo_t* cr, const CastPalette& pal, const FrogLook& f) {
    Rgba skin = f.Kind == FrogKind::Ninja ? pal["ninja"] : pal["frog"];
    Rgba belly = f.Kind == FrogKind::Ninja ? pal["ninja-belly"] : pal["frog-belly"];
    Rgba outline = pal["outline"];
    double s = f.Side;
    double rx = 16 * (1 + 0.35 * f.Squash), ry = 19 * (1 - 0.35 * f.Squash);
    double cx = 2 * s, cy = -4 - f.Lift - ry;
    cairo_save(cr);
    cairo_rotate(cr, f.Tilt);

    if (f.Kind == FrogKind::Ninja) {
        // Headband tails fluttering behind.
        for (int i = 0; i < 2; ++i) {
            cairo_move_to(cr, cx - rx * 0.7 * s, cy - ry * 0.55);
            cairo_curve_to(cr, cx - 14 - 4 * s, cy - ry * 0.6 - 4 + 6 * i, cx - 20 - 4 * s,
                           cy - ry * 0.2 + 4 * i, cx - 25 - 4 * s, cy - ry * 0.35 + 7 * i + 2 * f.Step);
            SetColour(cr, outline);
            cairo_set_line_width(cr, 5);
            cairo_stroke(cr);
            cairo_move_to(cr, cx - rx * 0.7 * s, cy - ry * 0.55);
            cairo_curve_to(cr, cx - 14 - 4 * s, cy - ry * 0.6 - 4 + 6 * i, cx - 20 - 4 * s,
                           cy - ry * 0.2 + 4 * i, cx - 25 - 4 * s, cy - ry * 0.35 + 7 * i + 2 * f.Step);
            SetColour(cr, pal["ninja-band"]);
            cairo_set_line_width(cr, 2.6);
            cairo_stroke(cr);
        }
    }
    if (f.Kind == FrogKind::Archer) {
        // Quiver on the back.
        cairo_save(cr);
        cairo_translate(cr, cx - rx * 0.75 * s, cy + 2);
        cairo_rotate(cr, -0.5 * s);
        for (int i = -1; i <= 1; ++i) {
            cairo_move_to(cr, i * 2.5, -10);
            cairo_line_to(cr, i * 2.5 - 2, -17);
            cairo_line_to(cr, i * 2.5 + 2, -17);
            cairo_close_path(cr);
            SetColour(cr, pal["archer-feather"]);
            cairo_fill_preserve(cr);
            Outline(cr, 1, outline);
        }
        RoundedRect(cr, -5, -11, 10, 20, 3);
        FillShaded(cr, pal["archer-hood"], -11, 9);
        Outline(cr, 1.6, outline);
        cairo_restore(cr);
    }

    // The legs in profile: the far leg behind the body, the near one drawn over it below. Walking,
    // the stride places the feet; posed, Near and Far do. Turned towards the viewer the near leg
    // comes round to the left of the body and the far one to the right.
    const bool striding = f.Stride >= 0 && s >= 0.5;
    auto leg = [&](bool nearLeg) {
        FrogFoot ft = nearLeg ? f.Near : f.Far;
        if (striding) {
            const double p = f.Stride + (nearLeg ? 0 : M_PI);
            ft.X = 1 + 11 * std::cos(p);
            ft.Lift = 7 * std::max(0.0, -std::sin(p));
            ft.Toe = -0.06 * ft.Lift;
        }
        const double spread = (1 - s) * 8 * (nearLeg ? -1 : 1);
        const double footX = cx + ft.X * s + spread;
        Point hip{cx - 4 * s + (nearLeg ? 2 : -1) * s + spread * 0.8, cy + ry * 0.62};
        // The body leans by Tilt about the anchor; a foot on the ground stays level with it.
        const double groundY = -(footX + 3) * std::tan(f.Tilt);
        FrogLeg(cr, pal, nearLeg ? skin : Darker(skin, 0.18), hip, {footX, groundY - 3.5 - ft.Lift},
                ft.Toe - f.Tilt * (ft.Lift > 0 ? 0 : 1), s);
    };
    leg(false);

    // Body and belly.
    Ellipse(cr, cx, cy, rx, ry);
    FillRound(cr, skin, cx, cy, ry, cx - rx * 0.35, cy - ry * 0.45);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    cairo_new_path(cr);
    Ellipse(cr, cx + 5 * s, cy + ry * 0.35, rx * Lerp(0.7, 0.55, s), ry * 0.7);
    FillRound(cr, belly, cx + 5 * s, cy + ry * 0.35, ry * 0.7, cx + 3 * s, cy);
    cairo_new_path(cr);
    if (f.Kind == FrogKind::Ninja) {
        // The mask: a dark band round the head at the eyes.
        cairo_rectangle(cr, cx - rx - 2, cy - ry * 0.95, 2 * rx + 4, ry * 0.5);
        SetColour(cr, pal["ninja-mask"]);
        cairo_fill(cr);
        cairo_rectangle(cr, cx - rx - 2, cy - ry * 0.62, 2 * rx + 4, 2.6);
        SetColour(cr, pal["ninja-band"]);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    Ellipse(cr, cx, cy, rx, ry);
    Outline(cr, 2.2, outline);
    leg(true);

    // Mouth and cheek.
    double m0 = cx + Lerp(-9, 1, s), m1 = cx + Lerp(9, 15, s), my = cy - ry * 0.25;
    cairo_move_to(cr, m0, my);
    if (f.Dizzy) {
        cairo_curve_to(cr, m0 + 4, my + 3, m1 - 4, my - 2, m1, my + 1);
        Outline(cr, 1.5, outline);
        // Tongue out.
        Ellipse(cr, (m0 + m1) / 2 + 2, my + 3, 2.5, 3.5);
        SetColour(cr, Hex(0xe86a6a));
        cairo_fill_preserve(cr);
        Outline(cr, 1, outline);
    } else {
        cairo_curve_to(cr, m0 + 3, my + 5, m1 - 3, my + 5, m1, my);
        Outline(cr, 1.6, outline);
        Ellipse(cr, m1 - 3, my + 3, 2.8, 1.6);
        SetColour(cr, WithAlpha(pal["frog-cheek"], 0.7));
        cairo_fill(cr);
    }

    // Eyes on top of the head, the far one a little smaller when seen from the side.
    double ey = cy - ry * 0.85;
    double e0 = cx + Lerp(-8, 1, s), e1 = cx + Lerp(8, 11, s);
    EyeBall(cr, pal, skin, e0, ey - 1.5 * s, 5.5 - 0.8 * s, s, f.Dizzy);
    EyeBall(cr, pal, skin, e1, ey, 5.5, s, f.Dizzy);
    if (f.Kind == FrogKind::Archer) {
        // A feathered cap between the eyes.
        double hx = cx + Lerp(0, -6, s), hy = cy - ry * 0.88;
        cairo_move_to(cr, hx - 8, hy + 3);
        cairo_curve_to(cr, hx - 6, hy - 6, hx + 4, hy - 7, hx + 7, hy + 2);
        cairo_close_path(cr);
        FillShaded(cr, pal["leaf-dark"], hy - 7, hy + 3);
        Outline(cr, 1.6, outline);
        cairo_move_to(cr, hx - 4, hy - 2);
        cairo_curve_to(cr, hx - 10, hy - 10, hx - 16, hy - 10, hx - 18, hy - 14);
        cairo_curve_to(cr, hx - 12, hy - 6, hx - 8, hy - 2, hx - 4, hy - 2);
        SetColour(cr, pal["archer-feather"]);
        cairo_fill_preserve(cr);
        Outline(cr, 1.2, outline);
    }

    // Arms: seen from the side only the near one shows; the archer's holds his bow.
    auto arm = [&](double sx, double hx, double hy) {
        // A short arm bent at the elbow, the hand held in front of the belly.
        Limb(cr, {{sx, cy}, {(sx + hx) / 2 - 2, (cy + hy) / 2 + 4}, {hx, hy}}, 4.5, skin, 1.8);
        Ellipse(cr, hx, hy, 3.2, 3);
        FillRound(cr, Lighter(skin, 0.1), hx, hy, 3.2, hx - 1, hy - 1);
        Outline(cr, 1.4, outline);
    };
    if (s < 0.5)
        arm(cx - rx * 0.7, cx - rx - 2, cy + ry * 0.6);
    if (f.Kind == FrogKind::Archer && f.Bow >= 0 && s >= 0.5) {
        double bx = cx + rx + 6, by = -33;
        // The drawing hand sits on the string.
        double draw = f.Bow > 1 ? 0 : f.Bow;
        Bow(cr, pal, bx, by, draw, f.Arrow);
        arm(cx + rx * 0.5, bx - 2 - 9 * draw, by + 1);
        arm(cx + rx * 0.6, bx + 1, by);
    } else {
        // Walking, the near arm swings against the near leg.
        double swing = striding ? -5 * std::cos(f.Stride) : 1.5 * f.Step;
        double hx = cx + Lerp(rx + 1, rx * 0.95, s) + swing + f.HandDx, hy = cy + ry * 0.42 + f.HandDy;
        arm(cx + Lerp(rx * 0.7, rx * 0.4, s), hx, hy);
        if (f.Kind == FrogKind::Archer && s >= 0.5) {
            // Bow lowered, hanging from the hand. It lies in the plane he walks in, so as he turns
            // towards the viewer it turns edge-on: a narrow stave at his side, its slant foreshortened.
            const double fore = Lerp(0.18, 1, std::clamp((s - 0.5) / 0.5, 0.0, 1.0));
            cairo_save(cr);
            cairo_translate(cr, hx, hy);
            cairo_rotate(cr, 0.5 * fore);
            cairo_translate(cr, -hx, -hy);
            // Held high enough that its lower tip stays off the ground.
            Bow(cr, pal, hx + 1, hy - 5, 0, false, fore);
            cairo_restore(cr);
            arm(cx + Lerp(rx * 0.7, rx * 0.4, s), hx, hy);
        }
    }
    cairo_restore(cr);
}

constexpr int FrogW = 110, FrogH = 90, FrogHX = 55, FrogHY = 78;

/// An animation drawn as it is, without mirroring (turns, front views).
void Plain(SpriteSheet& sheet, const std::string& name, const std::string& kind, int count, bool cycle, int w,
           int h, int hx, int hy, const std::function<void(cairo_t*, int)>& draw) {
    std::vector<Frame> frames;
    for (int k = 0; k < count; ++k)
        frames.push_back(DrawFrame(w, h, hx, hy, 1, [&](cairo_t* cr) { draw(cr, k); }));
    if (cycle)
        CloseCycle(frames);
    sheet.Animation(name, kind, std::move(frames));
}

/// A turn from facing left to facing right in count frames; the reverse when backwards.
double TurnValue(int k, int count, bool backwards) {
    double u = -1 + 2.0 * k / (count - 1);
    return backwards ? -u : u;
}

void FrogFamily(SpriteSheet& sheet, const CastPalette& pal, FrogKind kind, const std::string& prefix) {
    auto walk = [&](cairo_t* cr, int k) {
        double p = k * 2 * M_PI / 8;
        // A waddling stride: squashed as a foot lands, stretched and lifted as the other passes, leaning
        // into the way he goes.
        FrogLook f;
        f.Kind = kind;
        f.Lift = 4 * std::fabs(std::sin(p));
        f.Squash = 0.14 - 0.26 * std::fabs(std::sin(p));
        f.Step = std::sin(p);
        f.Tilt = 0.08 + 0.05 * std::cos(p);
        f.Stride = p;
        Frog(cr, pal, f);
    };
    // The ninja needs a walk long enough to pass position 5 reliably: 8 steps and the closing copy.
    FacingPair(sheet, prefix + "WalkLeft", prefix + "WalkRight", "saCycle", 8, true, FrogW, FrogH, FrogHX,
               FrogHY, walk);
    // Creature turns are named after the side they end on: from profile through three-quarters
    // (turned half towards the viewer) to profile the other way.
    for (bool toLeft : {false, true}) {
        Plain(sheet, prefix + (toLeft ? "TurnLeft" : "TurnRight"), "saForward", 4, false, FrogW, FrogH,
              FrogHX, FrogHY, [&](cairo_t* cr, int k) {
                  double u = TurnValue(k, 4, toLeft);
                  if (u < 0)
                      cairo_scale(cr, -1, 1);
                  FrogLook f;
                  f.Kind = kind;
                  f.Side = std::max(0.55, std::fabs(u));
                  // He settles a little as his weight shifts between his feet, halfway round.
                  f.Squash = std::fabs(u) < 0.5 ? 0.08 : 0.04;
                  f.Tilt = 0.04 * std::fabs(u);
                  f.Near = {4, 0, 0};
                  f.Far = {-6, 0, 0};
                  Frog(cr, pal, f);
              });
    }
}

/// Knocked down: sat back on his haunches in three-quarter view, both feet stuck out in front, rocking.
void Stunned(cairo_t* cr, const CastPalette& pal, FrogKind kind, int k) {
    FrogLook f;
    f.Kind = kind;
    f.Dizzy = true;
    f.Squash = 0.3;
    f.Side = 0.7;
    f.Tilt = -0.1 + 0.08 * std::sin(k * M_PI / 2);
    f.Near = {12, 1.5 + 1.5 * std::cos(k * M_PI / 2), -0.35};
    f.Far = {6, 0.5, -0.2};
    f.HandDx = -3;
    f.HandDy = 4;
    Frog(cr, pal, f);
}

/// The ninja's take-off, played while he hangs still: he crouches, coils lower and leaning in, and
/// springs out stretched with his feet trailing (the last frame shows all through his flight).
void NinjaJump(cairo_t* cr, const CastPalette& pal, int k) {
    FrogLook f;
    f.Kind = FrogKind::Ninja;
    static const double squash[4] = {0.16, 0.34, 0.5, -0.3};
    static const double tilt[4] = {0.08, 0.18, 0.26, 0.3};
    f.Squash = squash[k];
    f.Tilt = tilt[k];
    if (k < 3) {
        // Feet planted apart, the body sinking between them, the hands drawn back as he winds up.
        f.Lift = -1.0 * k;
        f.Near = {7.0 + 2 * k, 0, 0};
        f.Far = {-8.0 - 2 * k, 0, 0};
        f.HandDx = -3 - 3 * k;
        f.HandDy = -1 * k;
    } else {
        // Legs flung out straight behind, toes pointing back.
        f.Lift = 8;
        f.Near = {-20, 9, 2.3};
        f.Far = {-13, 15, 2.0};
        f.HandDx = 6;
        f.HandDy = -10;
    }
    Frog(cr, pal, f);
}

/// The ninja's landing: flattened by the impact with his feet wide, up again with a small rebound,
/// and into the first stride of his walk.
void NinjaLand(cairo_t* cr, const CastPalette& pal, int k) {
    FrogLook f;
    f.Kind = FrogKind::Ninja;
    static const double squash[4] = {0.45, 0.24, -0.1, 0.14};
    static const double tilt[4] = {0.2, 0.12, 0.08, 0.13};
    f.Squash = squash[k];
    f.Tilt = tilt[k];
    if (k < 3) {
        f.Near = {12.0 - 2 * k, 0, 0};
        f.Far = {-12.0 + k, 0, 0};
        f.HandDx = k == 0 ? 5 : 2;
        f.HandDy = k == 0 ? 3 : 0;
        f.Lift = k == 2 ? 1.5 : 0;
    } else {
        f.Stride = 0;
    }
    Frog(cr, pal, f);
}

// ---------------------------------------------------------------- the brute

constexpr double BruteScale = 0.8;

/// How the brute stands, seen in three-quarter view facing right: the near arm on the left of his body,
/// the far one (behind it) on the right, towards where he looks. Units before his scale, from his feet.
struct BruteLook {
    Point NearHand{-24, -14}, FarHand{34, -16};
    double Breath = 0;
    double Lean = 0;   ///< radians about the feet, forward (+) or back (-)
    double Sink = 0;   ///< pixels pressed down
    double Spread = 0; ///< feet planted wider apart
    double Look = 0;   ///< head turned towards the viewer (+) a little
    bool Dizzy = false, Angry = true, Mucky = false;
};

void Brute(cairo_t* cr, const CastPalette& pal, const BruteLook& b) {
    Rgba fur = pal["brute"], face = pal["brute-face"], outline = pal["outline"];
    Rgba farFur = Darker(fur, 0.2), farFace = Darker(face, 0.18);
    cairo_save(cr);
    cairo_rotate(cr, b.Lean);
    cairo_translate(cr, 0, b.Sink);
    // Drawn 100 px tall, shown at 80: his head reaches to the stars at 80 px above his feet.
    cairo_scale(cr, BruteScale, BruteScale);
    const double br = b.Breath;
    auto foot = [&](double x, Rgba c) {
        // A broad flat foot, toes towards where he looks.
        Ellipse(cr, x + 3, -6, 12, 5.5);
        FillRound(cr, c, x + 3, -6.5, 12, x, -9);
        Outline(cr, 2, outline);
        for (int t = 0; t < 3; ++t) {
            cairo_move_to(cr, x + 9 + t * 1.5, -8 + t * 2.2);
            cairo_line_to(cr, x + 13 + t * 0.8, -8 + t * 2.2);
        }
        SetColour(cr, WithAlpha(outline, 0.55));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    };
    auto hand = [&](Point h, Rgba c) {
        // A big fist, knuckles forward.
        Ellipse(cr, h.first, h.second, 9, 8.5);
        FillRound(cr, c, h.first, h.second, 9, h.first - 3, h.second - 3);
        Outline(cr, 2, outline);
        for (int t = -1; t <= 1; ++t) {
            cairo_move_to(cr, h.first + 3, h.second + t * 3.2);
            cairo_line_to(cr, h.first + 7.5, h.second + t * 3.2);
        }
        SetColour(cr, WithAlpha(outline, 0.5));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    };
    auto arm = [&](Point shoulder, Point h, double bend, Rgba c, Rgba hc) {
        // Long and heavy, bent at the elbow away from his body.
        const double mx = (shoulder.first + h.first) / 2, my = (shoulder.second + h.second) / 2;
        const double dx = h.first - shoulder.first, dy = h.second - shoulder.second;
        const double len = std::max(1e-6, std::hypot(dx, dy));
        const Point elbow{mx - dy / len * bend, my + dx / len * bend};
        Limb(cr, {shoulder, elbow, h}, 15, c, 2.5);
        hand(h, hc);
    };
    const double spread = b.Spread;
    // Far side first: the far arm, the far leg.
    arm({17, -62 + br}, b.FarHand, b.FarHand.first > 17 ? -7 : 7, farFur, farFace);
    Limb(cr, {{8, -32}, {11 + spread * 0.5, -18}, {12 + spread, -10}}, 15, Darker(farFur, 0.05), 2.5);
    foot(12 + spread, farFace);
    // The near leg, in front.
    Limb(cr, {{-8, -32}, {-11 - spread * 0.5, -18}, {-9 - spread, -10}}, 16, Darker(fur, 0.08), 2.5);
    foot(-9 - spread, face);
    // Torso: a barrel with a hump of muscle on his back, the belly turned towards where he looks.
    Ellipse(cr, 0, -48 + br * 0.5, 29, 28 - br * 0.3);
    FillRound(cr, fur, 0, -48, 30, -12, -62);
    Outline(cr, 2.5, outline);
    Ellipse(cr, -9, -64 + br, 17, 12);
    FillRound(cr, fur, -9, -64 + br, 17, -14, -70);
    Outline(cr, 2.2, outline);
    cairo_save(cr);
    Ellipse(cr, 0, -48 + br * 0.5, 29, 28 - br * 0.3);
    cairo_clip(cr);
    Ellipse(cr, 9, -42 + br * 0.5, 16, 18);
    FillRound(cr, pal["brute-belly"], 9, -42, 18, 5, -50);
    cairo_new_path(cr);
    // The chest plate on his near side, seen in three-quarter.
    cairo_move_to(cr, 2, -63 + br);
    cairo_curve_to(cr, 12, -67 + br, 22, -60 + br, 21, -50 + br);
    SetColour(cr, WithAlpha(Darker(fur, 0.4), 0.6));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    cairo_restore(cr);
    cairo_new_path(cr);
    // Head: small, low and forward between the shoulders, turned towards where he looks.
    const double hx = 13 + 2 * b.Look, hy = -77 + br;
    // The ear on the back of the head.
    Ellipse(cr, hx - 12, hy - 1, 4.5, 5.5);
    FillRound(cr, face, hx - 12, hy - 1, 5.5, hx - 13, hy - 3);
    Outline(cr, 1.6, outline);
    Ellipse(cr, hx, hy, 15, 14);
    FillRound(cr, fur, hx, hy, 15, hx - 5, hy - 6);
    Outline(cr, 2.2, outline);
    // The face mask and the jutting muzzle.
    Ellipse(cr, hx + 6, hy + 1, 9, 9);
    Ellipse(cr, hx + 9, hy + 6, 10, 7);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    FillRound(cr, face, hx + 7, hy + 3, 11, hx + 4, hy - 1);
    cairo_new_path(cr);
    Ellipse(cr, hx + 9, hy + 6, 10, 7);
    Outline(cr, 1.6, outline);
    // Eyes under the heavy brow: the far one smaller, nearer the edge of the face.
    const double eyes[2][3] = {{hx + 2, hy - 2, 3.2}, {hx + 10, hy - 2.5, 2.5}};
    for (const auto& e : eyes) {
        const double ex = e[0], ey = e[1], er = e[2];
        Ellipse(cr, ex, ey, er, er * 0.95);
        SetColour(cr, b.Dizzy ? Hex(0xffffff) : pal["brute-eye"]);
        cairo_fill_preserve(cr);
        Outline(cr, 1, outline);
        if (b.Dizzy) {
            cairo_move_to(cr, ex - er * 0.6, ey - er * 0.6);
            cairo_line_to(cr, ex + er * 0.6, ey + er * 0.6);
            cairo_move_to(cr, ex + er * 0.6, ey - er * 0.6);
            cairo_line_to(cr, ex - er * 0.6, ey + er * 0.6);
            SetColour(cr, Hex(0x1a0e06));
            cairo_set_line_width(cr, 1.3);
            cairo_stroke(cr);
        } else {
            Ellipse(cr, ex + er * 0.3, ey + 0.5, er * 0.45, er * 0.5);
            SetColour(cr, Hex(0x1a0e06));
            cairo_fill(cr);
        }
    }
    // The brow ridge, low over the eyes when he is angry.
    cairo_move_to(cr, hx - 3, hy - (b.Angry ? 7 : 8));
    cairo_curve_to(cr, hx + 3, hy - (b.Angry ? 6 : 9), hx + 8, hy - (b.Angry ? 4 : 8), hx + 14,
                   hy - (b.Angry ? 6 : 7));
    SetColour(cr, outline);
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    // Nostrils on the muzzle's tip and the mouth along it.
    Ellipse(cr, hx + 15, hy + 3, 1.3, 1);
    Ellipse(cr, hx + 11.5, hy + 3.5, 1.1, 0.9);
    SetColour(cr, outline);
    cairo_fill(cr);
    if (b.Dizzy) {
        cairo_move_to(cr, hx + 3, hy + 10);
        cairo_curve_to(cr, hx + 7, hy + 7, hx + 11, hy + 12, hx + 17, hy + 9);
        Outline(cr, 1.5, outline);
    } else {
        cairo_move_to(cr, hx + 3, hy + 9);
        cairo_line_to(cr, hx + 17, hy + 9);
        Outline(cr, 1.8, outline);
        // Tusks.
        for (double tx : {hx + 7.0, hx + 14.0}) {
            cairo_move_to(cr, tx, hy + 9);
            cairo_line_to(cr, tx + 0.6, hy + 5.5);
            cairo_line_to(cr, tx - 1.8, hy + 9);
            SetColour(cr, Hex(0xffffff));
            cairo_fill_preserve(cr);
            Outline(cr, 0.8, outline);
        }
    }
    // The near arm, in front of everything.
    arm({-14, -61 + br}, b.NearHand, 7 + (b.NearHand.first > -14 ? 3 : 0), fur, face);
    if (b.Mucky) {
        // Tomato all over him.
        ArtRandom rnd(11);
        for (int i = 0; i < 9; ++i) {
            double x = rnd.Range(-22, 26), y = rnd.Range(-90, -30), r = rnd.Range(3, 6);
            std::vector<std::pair<double, double>> pts;
            for (int j = 0; j < 8; ++j) {
                double a = j * M_PI / 4, rr = r * (j % 2 ? 0.6 : 1.1);
                pts.push_back({x + rr * std::cos(a), y + rr * std::sin(a)});
            }
            SmoothClosed(cr, pts);
            SetColour(cr, pal["muck"]);
            cairo_fill_preserve(cr);
            Outline(cr, 1, Darker(pal["muck"], 0.5));
            Ellipse(cr, x, y + r + 2, 1.3, 2.2);
            SetColour(cr, pal["muck"]);
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
}

// Wide enough for the dressing of his piles on both sides.
constexpr int BruteW = 260, BruteH = 150, BruteHX = 130, BruteHY = 125;

/** What his piles stand in, drawn behind him in every frame, on both sides: the game draws his crates
 * (66 px out, two high) or bombs (60 to 96 px out, three in a heap) over it. A rack of two posts and a
 * plank just over the top of the pile, lashed with rope, a heap of sacking round its foot and its
 * shadow on the ground: that is what tells his store from the crates and bombs that lie about loose.
 * It stays inside the room his piles take. Pixels from his feet, not scaled. */
void PileDressing(cairo_t* cr, const CastPalette& pal) {
    Rgba outline = pal["outline"], rope = pal["fuse"], sack = Hex(0x5b4d44);
    Rgba wood = pal.House()["wood-dark"];
    auto ropeStroke = [&] {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, 3.4);
        SetColour(cr, outline);
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, 1.7);
        SetColour(cr, rope);
        cairo_stroke(cr);
    };
    for (int side = -1; side <= 1; side += 2) {
        cairo_save(cr);
        cairo_scale(cr, side, 1);
        // Shadow on the ground, no lower than the soles.
        cairo_save(cr);
        cairo_rectangle(cr, 20, -20, 110, 22);
        cairo_clip(cr);
        Ellipse(cr, 78, 0, 46, 5);
        SetColour(cr, WithAlpha(Hex(0x000000), 0.32));
        cairo_fill(cr);
        cairo_restore(cr);
        // The rack: two posts and a plank laid across their tops.
        for (double px : {37.0, 94.0}) {
            RoundedRect(cr, px, -90, 6, 91, 2);
            FillShaded(cr, wood, -90, 0, 0.35, 0.3);
            Outline(cr, 1.6, outline);
        }
        RoundedRect(cr, 32, -95, 72, 7, 2);
        FillShaded(cr, pal.House()["wood"], -95, -88, 0.35, 0.3);
        Outline(cr, 1.6, outline);
        for (double nx : {40.0, 97.0}) {
            Ellipse(cr, nx, -91.5, 1.1, 1.1);
            SetColour(cr, pal["nail"]);
            cairo_fill(cr);
        }
        // Rope lashed round each joint, crossing over the plank.
        for (double px : {40.0, 97.0}) {
            cairo_move_to(cr, px - 5, -97);
            cairo_line_to(cr, px + 5, -85);
            ropeStroke();
            cairo_move_to(cr, px + 5, -97);
            cairo_line_to(cr, px - 5, -85);
            ropeStroke();
        }
        // A coil of rope hung on the outer post.
        for (int i = 0; i < 3; ++i) {
            Ellipse(cr, 99, -58 + i * 1.5, 5.5 - i * 0.5, 8 - i * 0.6);
            ropeStroke();
        }
        // The sacking, heaped round the foot of the rack.
        cairo_move_to(cr, 32, 0);
        cairo_curve_to(cr, 30, -8, 38, -14, 48, -12);
        cairo_curve_to(cr, 60, -20, 90, -20, 102, -13);
        cairo_curve_to(cr, 112, -15, 120, -8, 120, 0);
        cairo_close_path(cr);
        FillShaded(cr, sack, -20, 0, 0.2, 0.35);
        Outline(cr, 1.6, outline);
        for (double fx : {44.0, 68.0, 92.0, 110.0}) {
            cairo_move_to(cr, fx, -2);
            cairo_curve_to(cr, fx + 2, -7, fx + 1, -10, fx + 4, -13);
        }
        SetColour(cr, WithAlpha(outline, 0.45));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

/// One of his animations: every frame drawn over the dressing of his piles.
void BruteAnimation(SpriteSheet& sheet, const CastPalette& pal, const std::string& name,
                    const std::string& kind, int count, bool cycle,
                    const std::function<void(cairo_t*, int)>& draw) {
    Plain(sheet, name, kind, count, cycle, BruteW, BruteH, BruteHX, BruteHY, [&](cairo_t* cr, int k) {
        PileDressing(cr, pal);
        draw(cr, k);
    });
}

void Attack(cairo_t* cr, const CastPalette& pal, int k) {
    // He turns to the pile on his right and digs his far hand into it, swings the load back behind
    // his body as he coils, leaning away with the near arm out for balance, and hurls it overarm; it
    // leaves his hand at (66, -60) from his feet on frame 7. Units before his scale.
    static const Point far[9] = {{46, -30}, {70, -26}, {74, -30}, {8, -52}, {0, -56},
                                 {-2, -58}, {10, -70}, {80, -76}, {62, -34}};
    static const Point near[9] = {{-22, -14}, {-18, -18}, {-16, -20}, {44, -44}, {56, -46},
                                  {58, -46},  {48, -42},  {-30, -30}, {-26, -18}};
    static const double lean[9] = {0.06, 0.14, 0.17, -0.04, -0.14, -0.18, -0.06, 0.16, 0.1};
    // He sinks as he bends for the load and again into the coil, and rises onto his toes as he
    // hurls it.
    static const double sink[9] = {1, 3, 4, 1, 3, 5, 2, -2, 2};
    BruteLook b;
    b.Sink = sink[k];
    b.FarHand = far[k];
    b.NearHand = near[k];
    b.Lean = lean[k];
    b.Spread = k >= 3 && k <= 7 ? 4 : 1;
    Brute(cr, pal, b);
}

// ---------------------------------------------------------------- the chick

/// A chick facing right, seen from the side (side 1) or turned towards the viewer (down to 0). Walking,
/// stride is the phase of his step in radians (seen from the side); posed, it is below 0.
void Chick(cairo_t* cr, const CastPalette& pal, double side, double bob, double stride, double tilt) {
    Rgba outline = pal["outline"];
    cairo_save(cr);
    cairo_rotate(cr, tilt);
    // Feet: walking, one swings forward off the ground while the other pushes back on it; posed, they
    // stand apart, further as he turns towards the viewer. The far foot first, in shadow.
    auto foot = [&](int i) {
        double fx = i * 4 + 2 * side, lift = 0, toe = 0;
        if (stride >= 0) {
            const double p = stride + (i > 0 ? 0 : M_PI);
            fx = 1 + 6 * std::cos(p);
            lift = 2.5 * std::max(0.0, -std::sin(p));
            toe = -0.12 * lift;
        }
        cairo_save(cr);
        cairo_translate(cr, fx, -lift);
        cairo_rotate(cr, toe);
        cairo_move_to(cr, -3, 0);
        cairo_line_to(cr, 4, 0);
        cairo_line_to(cr, 0, -4);
        cairo_close_path(cr);
        SetColour(cr, stride >= 0 && i < 0 ? Darker(pal["beak"], 0.18) : pal["beak"]);
        cairo_fill_preserve(cr);
        Outline(cr, 1.2, outline);
        cairo_restore(cr);
    };
    foot(-1);
    if (stride < 0)
        foot(1);
    double cy = -14 - bob;
    // Body and head in one round ball.
    Ellipse(cr, 0, cy, 10, 10.5);
    FillRound(cr, pal["chick"], 0, cy, 10.5, -3, cy - 4);
    Outline(cr, 1.8, outline);
    // Tuft.
    cairo_move_to(cr, -1, cy - 10);
    cairo_curve_to(cr, -3, cy - 15, 1, cy - 16, 1, cy - 11);
    cairo_curve_to(cr, 3, cy - 15, 6, cy - 13, 2, cy - 10);
    SetColour(cr, pal["chick-shade"]);
    cairo_fill_preserve(cr);
    Outline(cr, 1.2, outline);
    // Eggshell shorts with a zigzag rim.
    cairo_move_to(cr, -10.5, cy + 1);
    for (int i = 0; i <= 7; ++i)
        cairo_line_to(cr, -10.5 + i * 3, cy + (i % 2 ? -1.5 : 1.5));
    cairo_curve_to(cr, 11, cy + 10, 6, cy + 13, 0, cy + 13);
    cairo_curve_to(cr, -6, cy + 13, -11, cy + 10, -10.5, cy + 1);
    cairo_close_path(cr);
    FillShaded(cr, pal["shell"], cy, cy + 13, 0.2, 0.2);
    Outline(cr, 1.5, outline);
    // Walking, the near foot steps out from under the shell in front of it.
    if (stride >= 0)
        foot(1);
    // Wing: a stubby feathered point folded back over the rim of his shell, swinging a little with his
    // step; seen from the front it sits at his side.
    const double wx = Lerp(-8, -2.5, side), wy = cy + 2;
    const double flap = stride >= 0 ? 0.25 * std::sin(stride) : 0;
    cairo_save(cr);
    cairo_translate(cr, wx, wy);
    cairo_rotate(cr, -0.35 * side + flap);
    cairo_move_to(cr, 2.5, -1.8);
    cairo_curve_to(cr, 1.2, -3.2, -2.5, -2.2, -4 * side - 1, 1);
    cairo_curve_to(cr, -2, 2.6, 2, 2.4, 2.5, -1.8);
    cairo_close_path(cr);
    cairo_restore(cr);
    FillShaded(cr, pal["chick"], wy - 4, wy + 3, 0.05, 0.2);
    Outline(cr, 1.1, outline);
    // Eyes and beak.
    double bx = Lerp(0, 8, side);
    for (double ex : {Lerp(-4, 2.5, side), Lerp(4, 6.5, side)}) {
        if (side > 0.8 && ex < 3)
            continue;
        Ellipse(cr, ex, cy - 3.5, 1.5, 2);
        SetColour(cr, Hex(0x1a0e06));
        cairo_fill(cr);
        Ellipse(cr, ex + 0.5, cy - 4.2, 0.6, 0.6);
        SetColour(cr, Hex(0xffffff));
        cairo_fill(cr);
    }
    cairo_move_to(cr, bx - 3, cy - 1.5);
    cairo_line_to(cr, bx + 4 * side + 0.5, cy);
    cairo_line_to(cr, bx - 3 + 0.5, cy + 2);
    cairo_close_path(cr);
    SetColour(cr, pal["beak"]);
    cairo_fill_preserve(cr);
    Outline(cr, 1.1, outline);
    cairo_restore(cr);
}

void MakeCreatures(SubjectContext& ctx) {
    CastPalette pal(ctx.Sources);
    SpriteSheet sheet("CreatureSprites", "Media/Characters/CreatureSprites.png", Dukres, Group);

    FrogFamily(sheet, pal, FrogKind::Plain, "Frog");
    FrogFamily(sheet, pal, FrogKind::Ninja, "Ninja");
    FrogFamily(sheet, pal, FrogKind::Archer, "Archer");
    // The stunned frog serves the archer too.
    FacingPair(sheet, "frog1-stun-left", "frog1-stun-right", "saCycle", 4, true, FrogW, FrogH, FrogHX, FrogHY,
               [&](cairo_t* cr, int k) { Stunned(cr, pal, FrogKind::Plain, k); });
    FacingPair(sheet, "Ninja-stun-left", "Ninja-stun-right", "saCycle", 4, true, FrogW, FrogH, FrogHX, FrogHY,
               [&](cairo_t* cr, int k) { Stunned(cr, pal, FrogKind::Ninja, k); });
    FacingPair(sheet, "NinjaJumpLeft", "NinjaJumpRight", "saForward", 4, false, FrogW, FrogH, FrogHX, FrogHY,
               [&](cairo_t* cr, int k) { NinjaJump(cr, pal, k); });
    FacingPair(sheet, "NinjaLandLeft", "NinjaLandRight", "saForward", 4, false, FrogW, FrogH, FrogHX, FrogHY,
               [&](cairo_t* cr, int k) { NinjaLand(cr, pal, k); });
    // Shooting: raise the bow, draw, loose on frame 8 (the arrow flies from (32, -33)), lower it.
    FacingPair(sheet, "archerfire-left", "archerfire-right", "saForward", 10, false, FrogW, FrogH, FrogHX,
               FrogHY, [&](cairo_t* cr, int k) {
                   FrogLook f;
                   f.Kind = FrogKind::Archer;
                   // Braced in profile as his walk leaves him: the near foot ahead, the far one back.
                   f.Stride = 0;
                   // He crouches as he raises the bow, leans back and settles lower as he draws, and
                   // springs up with the recoil as it looses.
                   if (k < 2) {
                       f.Bow = -1;
                       f.Squash = 0.08 * k;
                   } else if (k < 8) {
                       f.Bow = (k - 2) / 5.0;
                       f.Arrow = true;
                       f.Tilt = -0.03 * (k - 2);
                       f.Squash = 0.04 + 0.03 * (k - 2);
                   } else {
                       f.Bow = k == 8 ? 2 : 0;
                       f.Tilt = k == 8 ? 0.1 : 0.02;
                       f.Squash = k == 8 ? -0.14 : 0.04;
                   }
                   Frog(cr, pal, f);
               });

    // The brute stands turned three-quarters to the right; he is kept narrower than his piles at
    // 66 px each side.
    BruteAnimation(sheet, pal, "BruteStill", "saCycle", 4, true, [&](cairo_t* cr, int k) {
        BruteLook b;
        b.Breath = -1.5 * std::sin(k * M_PI / 2);
        b.NearHand = {-24, -14 + b.Breath};
        b.FarHand = {34, -16 + b.Breath};
        Brute(cr, pal, b);
    });
    // Attacking to the left is the mirror image of attacking to the right; the dressing is the same
    // both ways.
    BruteAnimation(sheet, pal, "BruteAttackRight", "saForward", 9, false,
                   [&](cairo_t* cr, int k) { Attack(cr, pal, k); });
    BruteAnimation(sheet, pal, "BruteAttackLeft", "saForward", 9, false, [&](cairo_t* cr, int k) {
        cairo_scale(cr, -1, 1);
        Attack(cr, pal, k);
    });
    auto dazed = [&](bool mucky) {
        return [&pal, mucky](cairo_t* cr, int k) {
            // Swaying on the spot, arms hanging, his head lolling towards the viewer.
            BruteLook b;
            b.Dizzy = true;
            b.Angry = false;
            b.Mucky = mucky;
            b.Lean = 0.07 * std::sin(k * M_PI / 2);
            b.NearHand = {-26, -10};
            b.FarHand = {32, -10};
            b.Sink = 3;
            b.Spread = 3;
            b.Look = 1;
            Brute(cr, pal, b);
        };
    };
    BruteAnimation(sheet, pal, "BruteStun", "saCycle", 4, true, dazed(false));
    BruteAnimation(sheet, pal, "BruteMuck", "saCycle", 4, true, dazed(true));
    BruteAnimation(sheet, pal, "BruteDie", "saForward", 6, false, [&](cairo_t* cr, int k) {
        // He topples over backwards, arms flung up.
        BruteLook b;
        b.Dizzy = true;
        b.Angry = false;
        b.Mucky = true;
        double t = k / 5.0;
        b.Lean = -1.35 * t * t;
        b.Sink = 6 * t;
        b.NearHand = LerpPoint({-26, -10}, {-36, -66}, t);
        b.FarHand = LerpPoint({32, -10}, {34, -80}, t);
        Brute(cr, pal, b);
    });

    FacingPair(sheet, "PelicanFlyLeft", "PelicanFlyRight", "saCycle", 6, true, 130, 100, 65, 55,
               [&](cairo_t* cr, int k) { Pelican(cr, pal, std::sin(k * 2 * M_PI / 6)); });

    // Chicks: about 20 x 25 over their feet.
    FacingPair(sheet, "EggWalkLeft", "EggWalkRight", "saCycle", 6, true, 50, 50, 25, 42,
               [&](cairo_t* cr, int k) {
                   double p = k * 2 * M_PI / 6;
                   // A hurried toddle: up on each passing foot, down as it lands, rocking as he goes.
                   Chick(cr, pal, 1, 2 * std::fabs(std::sin(p)), p, 0.06 + 0.05 * std::sin(p));
               });
    for (bool toLeft : {false, true})
        Plain(sheet, toLeft ? "EggTurnLeft" : "EggTurnRight", "saForward", 4, false, 50, 50, 25, 42,
              [&](cairo_t* cr, int k) {
                  double u = TurnValue(k, 4, toLeft);
                  if (u < 0)
                      cairo_scale(cr, -1, 1);
                  Chick(cr, pal, std::fabs(u), 0, -1, 0);
              });
    sheet.Emit(ctx);
}

} // namespace

MEDIAGEN_SUBJECT(Creatures, MakeCreatures);
