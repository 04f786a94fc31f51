/** @file Tolvek in the level: standing, walking, turning, jumping, falling, throwing, climbing and
 * sliding on vines, dying, holding the egg, cheering and sulking. Every frame stands on his anchor,
 * the centre of his feet; he is drawn facing right and mirrored for the left-facing animations. */
#include "CharacterKit.h"

#include <cmath>
#include <functional>

namespace {

const char* const Dukres = "Media/Characters/Tolvek.dukres";
const char* const Group = "Tolvek";

// Scale 0.6 makes him about 64 px from his feet to the top of his tuft, the height of his hit box.
constexpr double Scale = 0.6;
// The hips stand this far above the feet (his soles are 32.5 units below the hips).
constexpr double HipY = -32.5 * Scale;
constexpr int Width = 150, Height = 140, HandleX = 75, HandleY = 112;

/// Tolvek seen from the side, facing right, in units where his hips are at (0, 0) and his soles 32.5
/// below (the front view's units). Points are relative to the hips.
struct SidePose {
    Point NearFoot{4, 30}, FarFoot{-4, 30};
    Point NearHand{10, -10}, FarHand{-6, -12};
    double Lean = 0.06;     ///< the body tips forward by this (radians)
    double HeadTilt = 0.05; ///< the head nods down by this
    double Look = 0;        ///< -1 .. 1: the pupil looks up (negative) or down
    double Tail = 0;        ///< -1 .. 1: the tail swings down or up
    bool Happy = true;
    bool Dazed = false;       ///< heavy lids half over his eye
    bool NearArmBack = false; ///< the near arm reaches up behind his head (drawn before it)
    /// The near leg and arm are left out, to be drawn over something in front of him (SideNearLimbs).
    bool NearLimbsApart = false;
    double NearKnee = 5; ///< how far the near knee bends out of the line from hip to ankle
    /// Drawn in the near hand, in his units, with the origin at the hand.
    std::function<void(cairo_t*)> Held;
};

/// A limb from a to c bending through a joint pushed out by bend to the right of the way a -> c.
void BentLimb(cairo_t* cr, Point a, Point c, double bend, double width, Rgba colour) {
    const double mx = (a.first + c.first) / 2, my = (a.second + c.second) / 2;
    const double dx = c.first - a.first, dy = c.second - a.second;
    const double len = std::max(1e-6, std::hypot(dx, dy));
    const Point joint{mx - dy / len * bend, my + dx / len * bend};
    Limb(cr, {a, joint, c}, width, colour);
}

void SideHead(cairo_t* cr, const Palette& pal, double r, double tilt, double look, bool happy, bool dazed) {
    cairo_save(cr);
    cairo_rotate(cr, tilt);
    Rgba fur = pal["fur"], face = pal["face"], outline = pal["outline"];
    const double o = std::max(1.5, r * 0.08);
    // The ear on the back of his head.
    Ellipse(cr, -r * 0.55, -r * 0.02, r * 0.36, r * 0.34);
    FillRound(cr, fur, -r * 0.55, -r * 0.02, r * 0.36, -r * 0.6, -r * 0.2);
    Outline(cr, o, outline);
    Ellipse(cr, -r * 0.55, 0, r * 0.19, r * 0.19);
    SetColour(cr, Darker(face, 0.1));
    cairo_fill(cr);
    Ellipse(cr, 0, 0, r, r * 0.95);
    FillRound(cr, fur, 0, 0, r, -r * 0.3, -r * 0.4);
    Outline(cr, o, outline);
    // Tuft, swept back.
    cairo_move_to(cr, -r * 0.35, -r * 0.82);
    cairo_curve_to(cr, -r * 0.5, -r * 1.25, -r * 0.05, -r * 1.25, 0, -r * 0.92);
    cairo_curve_to(cr, r * 0.05, -r * 1.2, r * 0.35, -r * 1.1, r * 0.25, -r * 0.86);
    FillRound(cr, fur, -r * 0.1, -r, r * 0.4, -r * 0.2, -r * 1.1);
    Outline(cr, o, outline);
    // The face mask: the eye's round and the muzzle, which stands out in front of the head.
    cairo_new_path(cr);
    Ellipse(cr, r * 0.42, -r * 0.12, r * 0.42, r * 0.44);
    Ellipse(cr, r * 0.68, r * 0.36, r * 0.52, r * 0.4);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    FillRound(cr, face, r * 0.5, r * 0.1, r * 0.8, r * 0.3, -r * 0.2);
    cairo_new_path(cr);
    Ellipse(cr, r * 0.68, r * 0.36, r * 0.52, r * 0.4);
    Outline(cr, o * 0.8, outline);
    Ellipse(cr, r * 0.46, -r * 0.14, r * 0.2, r * 0.26);
    SetColour(cr, Hex(0xffffff));
    cairo_fill_preserve(cr);
    Outline(cr, o * 0.7, outline);
    Ellipse(cr, r * 0.54, -r * 0.12 + look * r * 0.08, r * 0.11, r * 0.14);
    SetColour(cr, Hex(0x1a0e06));
    cairo_fill(cr);
    Ellipse(cr, r * 0.57, -r * 0.18 + look * r * 0.08, r * 0.04, r * 0.04);
    SetColour(cr, Hex(0xffffff));
    cairo_fill(cr);
    if (dazed) {
        // The lid drops to the middle of the eye.
        cairo_save(cr);
        Ellipse(cr, r * 0.46, -r * 0.14, r * 0.2, r * 0.26);
        cairo_clip(cr);
        cairo_rectangle(cr, r * 0.2, -r * 0.5, r * 0.6, r * 0.38);
        SetColour(cr, Darker(face, 0.08));
        cairo_fill(cr);
        cairo_restore(cr);
        cairo_move_to(cr, r * 0.27, -r * 0.12);
        cairo_line_to(cr, r * 0.66, -r * 0.1);
        Outline(cr, o * 0.8, outline);
    }
    cairo_move_to(cr, r * 0.28, -r * 0.5);
    cairo_curve_to(cr, r * 0.38, -r * 0.6, r * 0.56, -r * 0.6, r * 0.66, -r * 0.48);
    SetColour(cr, Darker(fur, 0.3));
    cairo_set_line_width(cr, o * 0.9);
    cairo_stroke(cr);
    // Nostril at the tip of the muzzle, and the mouth along it.
    Ellipse(cr, r * 1.08, r * 0.22, r * 0.05, r * 0.04);
    SetColour(cr, Darker(face, 0.6));
    cairo_fill(cr);
    if (happy) {
        cairo_move_to(cr, r * 0.62, r * 0.42);
        cairo_curve_to(cr, r * 0.72, r * 0.7, r * 1.0, r * 0.66, r * 1.1, r * 0.44);
        cairo_close_path(cr);
        SetColour(cr, Hex(0x8a2a1a));
        cairo_fill_preserve(cr);
        Outline(cr, o * 0.8, outline);
    } else {
        cairo_move_to(cr, r * 0.7, r * 0.56);
        cairo_curve_to(cr, r * 0.82, r * 0.5, r * 0.96, r * 0.5, r * 1.06, r * 0.56);
        Outline(cr, o * 0.8, outline);
    }
    cairo_restore(cr);
}

/// Sets up his units: facing right, hips at (x, y), scale s; squash below 1 flattens him and stretch
/// above 1 draws him out, about his soles, keeping his volume.
void SideUnits(cairo_t* cr, double x, double y, double s, double squash) {
    // Squash about the soles, 32.5 units under the hips.
    const double soleY = y + 32.5 * s;
    cairo_translate(cr, x, soleY);
    cairo_scale(cr, 1 / std::sqrt(squash), squash);
    cairo_translate(cr, 0, -32.5 * s);
    cairo_scale(cr, s, s);
}

/// His foot with its sole at f.
void SideFoot(cairo_t* cr, const Palette& pal, Point f, Rgba c) {
    Ellipse(cr, f.first + 3.5, f.second - 1.7, 8.5, 4.2);
    FillRound(cr, c, f.first + 3.5, f.second - 1.7, 8.5, f.first + 1, f.second - 3.7);
    Outline(cr, 2, pal["outline"]);
}

/// Legs end at the ankle, above the sole, so that their round ends stay inside the foot.
Point Ankle(Point f) {
    return Point{f.first, f.second - 5};
}

/// Where a point of his torso goes when it leans about the hips.
Point Leaned(const SidePose& pose, Point p) {
    const double c = std::cos(pose.Lean), sn = std::sin(pose.Lean);
    return Point{p.first * c - p.second * sn, p.first * sn + p.second * c};
}

void SideHand(cairo_t* cr, const Palette& pal, Point h, Rgba c) {
    Ellipse(cr, h.first, h.second, 5.2, 5.2);
    FillRound(cr, c, h.first, h.second, 5.2, h.first - 2, h.second - 2);
    Outline(cr, 2, pal["outline"]);
}

/// The near leg alone, in the units SideMonkey draws him in.
void NearLeg(cairo_t* cr, const Palette& pal, const SidePose& pose) {
    BentLimb(cr, {3, 0}, Ankle(pose.NearFoot), pose.NearKnee, 9, pal["fur"]);
    SideFoot(cr, pal, pose.NearFoot, pal["face"]);
}

/// The near arm alone, with whatever the hand holds.
void NearArm(cairo_t* cr, const Palette& pal, const SidePose& pose) {
    BentLimb(cr, Leaned(pose, {4, -27}), pose.NearHand, -6, 7, pal["fur"]);
    SideHand(cr, pal, pose.NearHand, pal["face"]);
    if (pose.Held) {
        cairo_save(cr);
        cairo_translate(cr, pose.NearHand.first, pose.NearHand.second);
        pose.Held(cr);
        cairo_restore(cr);
    }
}

/// The near leg and arm that SideMonkey left out for a pose with NearLimbsApart.
void SideNearLimbs(cairo_t* cr, const Palette& pal, double x, double y, double s, const SidePose& pose,
                   double squash = 1) {
    cairo_save(cr);
    SideUnits(cr, x, y, s, squash);
    NearLeg(cr, pal, pose);
    NearArm(cr, pal, pose);
    cairo_restore(cr);
}

/// Draws him in profile, facing right, with his hips at (x, y) and scale s (see SideUnits).
void SideMonkey(cairo_t* cr, const Palette& pal, double x, double y, double s, const SidePose& pose,
                double squash = 1) {
    cairo_save(cr);
    SideUnits(cr, x, y, s, squash);
    Rgba fur = pal["fur"], far = Darker(pal["fur"], 0.22), face = pal["face"], outline = pal["outline"];
    auto foot = [&](Point f, Rgba c) { SideFoot(cr, pal, f, c); };
    auto hand = [&](Point h, Rgba c) { SideHand(cr, pal, h, c); };
    auto lean = [&](Point p) { return Leaned(pose, p); };
    const Point farShoulder = lean({-3, -28});
    // Far side first: arm, leg; then the tail, the body, the near leg, the head and the near arm.
    BentLimb(cr, farShoulder, pose.FarHand, -6, 6.5, far);
    hand(pose.FarHand, Darker(face, 0.18));
    BentLimb(cr, {-3, 0}, Ankle(pose.FarFoot), 5, 8.5, far);
    foot(pose.FarFoot, Darker(face, 0.18));
    const Point t0 = lean({-12, -4});
    const double up = pose.Tail * 8;
    Limb(cr, {t0, {t0.first - 26, t0.second + 10 - up}, {t0.first - 30, t0.second - 22 - up}}, 5, fur, 2);
    Limb(cr,
         {{t0.first - 30, t0.second - 22 - up},
          {t0.first - 27, t0.second - 36 - up},
          {t0.first - 18, t0.second - 30 - up}},
         5, fur, 2);
    cairo_save(cr);
    cairo_rotate(cr, pose.Lean);
    Ellipse(cr, 0, -14, 15, 21);
    FillRound(cr, fur, 0, -14, 21, -6, -24);
    Outline(cr, 2.5, outline);
    Ellipse(cr, 5, -11, 8, 13);
    FillRound(cr, face, 5, -11, 13, 2, -16);
    cairo_new_path(cr);
    cairo_restore(cr);
    if (!pose.NearLimbsApart)
        NearLeg(cr, pal, pose);
    if (pose.NearArmBack && !pose.NearLimbsApart)
        NearArm(cr, pal, pose);
    const Point neck = lean({3, -48});
    cairo_save(cr);
    cairo_translate(cr, neck.first, neck.second);
    SideHead(cr, pal, 19, pose.HeadTilt + pose.Lean * 0.4, pose.Look, pose.Happy, pose.Dazed);
    cairo_restore(cr);
    if (!pose.NearArmBack && !pose.NearLimbsApart)
        NearArm(cr, pal, pose);
    cairo_restore(cr);
}

void SideAt(cairo_t* cr, const Palette& pal, double hipY, const SidePose& pose, double squash = 1) {
    SideMonkey(cr, pal, 0, hipY, Scale, pose, squash);
}

/// Standing in profile, arms loose, tail up behind him.
SidePose StandingSide(double breath = 0) {
    SidePose p;
    p.NearFoot = {6, 30};
    p.FarFoot = {-6, 30};
    p.NearHand = {11, -6 + breath};
    p.FarHand = {-5, -8 + breath};
    p.Tail = 0.3;
    return p;
}

/// Standing, facing right: the front view, for the turn's middle frames.
MonkeyPose Standing(double breath = 0) {
    MonkeyPose p;
    p.TailLeft = true;
    p.HeadTilt = 0.1;
    p.LeftHand = {-21, -14 + breath};
    p.RightHand = {23, -16 + breath};
    return p;
}

void Stand(cairo_t* cr, const Palette& pal, int k) {
    // A slow breath; frame 0 is also the pose he rides the balloon in.
    double b = std::sin(k * 2 * M_PI / 6);
    SidePose pose = StandingSide(1.2 * b);
    pose.HeadTilt = 0.04 - 0.03 * b;
    SideAt(cr, pal, HipY + 0.4 * b, pose);
}

void Walk(cairo_t* cr, const Palette& pal, int k) {
    // A striding walk seen from the side. Frame 0 is a contact pose with both feet on the ground, so
    // he can stop on it; the body rises as a leg passes under him and sinks as the other heel lands.
    const double p = k * 2 * M_PI / 8, cs = std::cos(p), sn = std::sin(p);
    SidePose pose;
    pose.NearFoot = {-12 * cs, 30 - 7 * std::max(0.0, sn)};
    pose.FarFoot = {12 * cs, 30 - 7 * std::max(0.0, -sn)};
    pose.NearHand = {6 + 12 * cs, -8 - 3 * std::fabs(cs)};
    pose.FarHand = {2 - 12 * cs, -10 - 3 * std::fabs(cs)};
    pose.Lean = 0.14;
    pose.HeadTilt = 0.02 + 0.03 * std::fabs(sn);
    pose.Tail = 0.3 + 0.25 * std::sin(2 * p);
    const double bob = -2.2 * std::fabs(sn);
    SideAt(cr, pal, HipY + bob, pose);
}

void Turn(cairo_t* cr, const Palette& pal, int k) {
    // From facing right in profile (frame 0) through facing the player to facing left (frame 3).
    if (k == 0 || k == 3) {
        cairo_save(cr);
        if (k == 3)
            cairo_scale(cr, -1, 1);
        SideAt(cr, pal, HipY, StandingSide());
        cairo_restore(cr);
        return;
    }
    MonkeyPose pose = Standing();
    pose.HeadTilt = 0.03;
    pose.LeftHand = {-22, -16};
    pose.RightHand = {22, -16};
    pose.TailLeft = true;
    cairo_save(cr);
    if (k == 2)
        cairo_scale(cr, -1, 1);
    TolvekAt(cr, pal, 0, HipY, Scale, 0, pose);
    cairo_restore(cr);
}

void JumpUp(cairo_t* cr, const Palette& pal, int k) {
    // Anticipation (a deep crouch, squashed), the push-off (stretched), rising and tucking at the top.
    SidePose pose;
    double hip = HipY, squash = 1;
    switch (k) {
    case 0: // crouch: knees bent, arms swung back, squashed down
        pose.NearFoot = {8, 30};
        pose.FarFoot = {-6, 30};
        pose.NearHand = {-16, -2};
        pose.FarHand = {-20, -6};
        pose.Lean = 0.45;
        pose.HeadTilt = -0.1;
        pose.Look = -0.6;
        pose.Tail = -0.4;
        hip += 7;
        squash = 0.82;
        break;
    case 1: // push-off: legs straight out behind, arms thrown forward and up, stretched
        pose.NearFoot = {-10, 31};
        pose.FarFoot = {-16, 28};
        pose.NearHand = {24, -52};
        pose.FarHand = {18, -56};
        pose.Lean = 0.22;
        pose.Look = -0.8;
        pose.Tail = -0.6;
        squash = 1.14;
        break;
    case 2: // rising, reaching up
        pose.NearFoot = {-6, 24};
        pose.FarFoot = {-14, 20};
        pose.NearHand = {18, -66};
        pose.FarHand = {10, -70};
        pose.Lean = 0.12;
        pose.Look = -0.6;
        pose.Tail = -0.3;
        squash = 1.08;
        break;
    default: // near the top: knees tucked up
        pose.NearFoot = {12, 12};
        pose.FarFoot = {2, 10};
        pose.NearHand = {22, -40};
        pose.FarHand = {14, -46};
        pose.Lean = 0.1;
        pose.Tail = 0.2;
        hip -= 4;
        break;
    }
    SideAt(cr, pal, hip, pose, squash);
}

void JumpDown(cairo_t* cr, const Palette& pal, int k) {
    // Over the top and coming down: arms up for balance, legs reaching for the ground.
    SidePose pose;
    const double t = k / 2.0;
    pose.NearFoot = LerpPoint({10, 18}, {6, 31}, t);
    pose.FarFoot = LerpPoint({-2, 16}, {-8, 30}, t);
    pose.NearHand = LerpPoint({22, -46}, {20, -58}, t);
    pose.FarHand = LerpPoint({-14, -50}, {-20, -60}, t);
    pose.Lean = Lerp(0.12, 0.0, t);
    pose.Look = Lerp(0.2, 0.8, t);
    pose.Tail = Lerp(0.4, 0.8, t);
    SideAt(cr, pal, HipY - 4 * (1 - t), pose, Lerp(1.0, 1.06, t));
}

/// One key pose of a side-view animation: the pose, where the hips stand (pixels from the anchor), and
/// the squash.
struct SideKey {
    SidePose Pose;
    double X = 0, Y = HipY, Squash = 1;
};

void DrawKey(cairo_t* cr, const Palette& pal, const SideKey& key) {
    SideMonkey(cr, pal, key.X, key.Y, Scale, key.Pose, key.Squash);
}

SideKey ThrowKey(int k) {
    // The near arm throws. He steps back and coils with the tomato behind his head, the far arm aiming,
    // then whips round over the shoulder onto his front foot; the tomato leaves his hand at (32, -35)
    // from his feet on frame 4, and the arm follows through down and across his body.
    SideKey key;
    SidePose& p = key.Pose;
    switch (k) {
    case 0: // drawing back
        key.X = -2;
        p.NearFoot = {12, 30};
        p.FarFoot = {-10, 30};
        p.NearHand = {-16, -36};
        p.FarHand = {18, -26};
        p.Lean = -0.12;
        p.Look = -0.2;
        p.Tail = 0.2;
        break;
    case 1: // fully coiled: leaning back, hand far behind his head, the far arm pointing at the mark
        key.X = -4;
        key.Y += 1.5;
        key.Squash = 0.95;
        p.NearFoot = {16, 30};
        p.FarFoot = {-8, 30};
        p.NearHand = {-32, -46};
        p.FarHand = {26, -36};
        p.Lean = -0.26;
        p.HeadTilt = -0.08;
        p.Look = -0.3;
        p.Tail = -0.3;
        break;
    case 2: // the swing starts: hips drive forward, the hand comes up over the head
        key.X = -1;
        p.NearFoot = {14, 30};
        p.FarFoot = {-12, 30};
        p.NearHand = {-10, -72};
        p.FarHand = {20, -22};
        p.Lean = -0.06;
        p.Look = -0.2;
        p.Tail = -0.1;
        break;
    case 3: // whipping over: weight onto the front foot, the far arm pulled in
        key.X = 3;
        p.NearFoot = {12, 30};
        p.FarFoot = {-18, 30};
        p.NearHand = {22, -66};
        p.FarHand = {-4, -14};
        p.Lean = 0.2;
        p.Tail = 0.3;
        break;
    case 4: // release: the arm straight out towards the mark
        key.X = 6;
        key.Y += 1;
        p.NearFoot = {10, 30};
        p.FarFoot = {-22, 30};
        p.NearHand = {(32 - 6) / Scale, -26};
        p.FarHand = {-16, -6};
        p.Lean = 0.4;
        p.HeadTilt = 0.02;
        p.Tail = 0.6;
        break;
    default: // follow-through: the arm down across his body, the back heel lifted
        key.X = 7;
        key.Y += 2.5;
        key.Squash = 0.96;
        p.NearFoot = {9, 30};
        p.FarFoot = {-22, 25};
        p.NearHand = {24, 4};
        p.FarHand = {-18, -14};
        p.Lean = 0.5;
        p.HeadTilt = 0.12;
        p.Look = 0.4;
        p.Tail = 0.8;
        break;
    }
    return key;
}

void Throw(cairo_t* cr, const CastPalette& pal, int k) {
    SideKey key = ThrowKey(k);
    // The tomato sits in the throwing hand until he lets go; while he winds up, hand and tomato are
    // behind his head.
    key.Pose.NearArmBack = k < 3;
    if (k < 4)
        key.Pose.Held = [&](cairo_t* c) {
            cairo_scale(c, 1 / Scale, 1 / Scale);
            cairo_translate(c, 0, -3);
            Tomato(c, pal, 7, -3 * M_PI / 4);
        };
    DrawKey(cr, pal.House(), key);
}

SideKey DieKey(int k) {
    // The hit throws him back off his feet; he flies backwards, lands on his bottom and sits dazed with
    // his head at (-20, -35) from his feet, where the stars circle.
    SideKey key;
    SidePose& p = key.Pose;
    p.Happy = false;
    switch (k) {
    case 0: // the jolt: head snapped back, arms flung up
        key.X = -1;
        key.Squash = 1.05;
        p.NearFoot = {8, 30};
        p.FarFoot = {-4, 30};
        p.NearHand = {18, -58};
        p.FarHand = {8, -62};
        p.Lean = -0.25;
        p.HeadTilt = -0.3;
        p.Look = -0.8;
        p.Tail = -0.6;
        break;
    case 1: // thrown up and back, feet leaving the ground
        key.X = -5;
        key.Y -= 8;
        p.NearFoot = {16, 24};
        p.FarFoot = {6, 27};
        p.NearHand = {20, -56};
        p.FarHand = {10, -60};
        p.Lean = -0.5;
        p.HeadTilt = -0.25;
        p.Look = -0.6;
        p.Tail = -0.8;
        break;
    case 2: // at the top, tipped right back, legs up in front
        key.X = -10;
        key.Y -= 11;
        p.NearFoot = {26, 14};
        p.FarFoot = {18, 18};
        p.NearHand = {16, -52};
        p.FarHand = {4, -58};
        p.Lean = -0.72;
        p.HeadTilt = -0.15;
        p.Look = -0.4;
        p.Tail = -1;
        break;
    case 3: // coming down bottom first
        key.X = -15;
        key.Y = -11;
        p.NearFoot = {28, 10};
        p.FarFoot = {22, 14};
        p.NearHand = {6, -50};
        p.FarHand = {-8, -52};
        p.Lean = -0.6;
        p.HeadTilt = 0;
        p.Tail = -0.6;
        break;
    case 4: // the bump: squashed on landing, legs bounced up
        key.X = -18;
        key.Y = -6.5;
        key.Squash = 0.92;
        p.NearFoot = {30, 0};
        p.FarFoot = {24, 4};
        p.NearHand = {8, -20};
        p.FarHand = {-16, -24};
        p.Lean = -0.38;
        p.HeadTilt = 0.08;
        p.Look = 0.4;
        p.Tail = 0.2;
        break;
    default: // sitting dazed, legs out in front, arms limp, head lolling
        key.X = -19;
        key.Y = -5.5;
        p.NearFoot = {30, 6};
        p.FarFoot = {24, 6};
        p.NearHand = {12, 6};
        p.FarHand = {-14, 6};
        p.Lean = -0.1;
        p.HeadTilt = k == 5 ? 0.22 : 0.3;
        p.Look = 0.9;
        p.Dazed = true;
        p.Tail = 0.5;
        break;
    }
    return key;
}

void Die(cairo_t* cr, const Palette& pal, int k) {
    DrawKey(cr, pal, DieKey(k));
}

void Climb(cairo_t* cr, const Palette& pal, int k) {
    // The vine runs through his anchor; he hangs on its left, facing it, hand over hand, one foot
    // gripping the vine and the other drawn up as he pulls.
    const double t = k / 6.0, s = std::sin(t * 2 * M_PI), c = std::cos(t * 2 * M_PI);
    SidePose pose;
    pose.NearHand = {9, -74 - 9 * s};
    pose.FarHand = {11, -74 + 9 * s};
    pose.NearFoot = {9, 24 + 5 * c};
    pose.FarFoot = {4, 14 - 5 * c};
    pose.Lean = -0.12;
    pose.HeadTilt = -0.22;
    pose.Look = -0.8;
    pose.Tail = -0.2 + 0.3 * s;
    SideMonkey(cr, pal, -8, HipY + 1.2 * s, Scale, pose);
}

void Slide(cairo_t* cr, const Palette& pal, int k) {
    // He lets his feet go and swings round the vine as he slides down it: from its left, facing right
    // as he climbs, past the front of it, to its right facing left. The hands keep their grip on the
    // vine, which runs through his anchor.
    if (k == 2 || k == 3) {
        // Passing in front of the vine, turned towards the player.
        MonkeyPose pose = HangingPose();
        pose.TailLeft = k == 2;
        pose.LeftHand = {k == 2 ? 4.0 : -2.0, -84};
        pose.RightHand = {k == 2 ? 6.0 : 0.0, -74};
        pose.ArmBend = 8;
        pose.LeftFoot = {k == 2 ? 0.0 : -10.0, 30};
        pose.RightFoot = {k == 2 ? 12.0 : 2.0, 28};
        pose.HeadTilt = k == 2 ? -0.12 : 0.12;
        cairo_save(cr);
        if (k == 3)
            cairo_scale(cr, -1, 1);
        TolvekAt(cr, pal, -3, HipY, Scale, k == 2 ? -0.08 : 0.08, pose);
        cairo_restore(cr);
        return;
    }
    cairo_save(cr);
    if (k > 3)
        cairo_scale(cr, -1, 1);
    // Frames 0 and 5 hang beside the vine; 1 and 4 swing the legs out and round.
    const bool hanging = k == 0 || k == 5;
    SideKey key;
    SidePose& p = key.Pose;
    key.X = hanging ? -8 : -6;
    p.NearHand = {hanging ? 9.0 : 6.0, -80};
    p.FarHand = {hanging ? 11.0 : 8.0, -70};
    p.NearFoot = hanging ? Point{6, 30} : Point{18, 26};
    p.FarFoot = hanging ? Point{0, 28} : Point{10, 30};
    p.Lean = hanging ? -0.1 : -0.2;
    p.HeadTilt = hanging ? -0.18 : -0.05;
    p.Look = hanging ? 0.6 : -0.2;
    p.Tail = hanging ? -0.6 : 0.2;
    p.NearArmBack = true;
    DrawKey(cr, pal, key);
    cairo_restore(cr);
}

void HoldEgg(cairo_t* cr, const CastPalette& pal, int k) {
    double b = std::fabs(std::sin(k * M_PI / 4));
    MonkeyPose pose;
    pose.LeftHand = {-10, -78};
    pose.RightHand = {10, -78};
    pose.ArmBend = 16;
    pose.HeadTilt = 0.08 * std::sin(k * M_PI / 2);
    double hip = HipY - 3 * b;
    cairo_save(cr);
    cairo_translate(cr, 0, hip - 78 * Scale + 6);
    Egg(cr, pal, 22, 0.1 * std::sin(k * M_PI / 2));
    cairo_restore(cr);
    TolvekAt(cr, pal.House(), 0, hip, Scale, 0, pose);
}

/// The front view with his hips at hipY, squashed (below 1) or stretched about his feet, keeping his
/// volume.
void FrontAt(cairo_t* cr, const Palette& pal, double hipY, double squash, double angle,
             const MonkeyPose& pose) {
    cairo_save(cr);
    cairo_scale(cr, 1 / std::sqrt(squash), squash);
    TolvekAt(cr, pal, 0, hipY, Scale, angle, pose);
    cairo_restore(cr);
}

void Happy(cairo_t* cr, const Palette& pal, int k) {
    // Jumping for joy towards the player: a crouch, the leap with his arms flung up, the top with his
    // knees tucked, and the landing squashed into the next crouch.
    struct Key {
        double Hip, Squash, HandX, HandY, FootX, FootY, Tilt;
    };
    static const Key keys[6] = {
        {4, 0.88, 26, -22, 13, 26, 0},     // crouch
        {-8, 1.1, 22, -80, 9, 28, -0.06},  // leap, stretched
        {-15, 1.0, 32, -72, 13, 18, -0.1}, // top, knees tucked
        {-9, 1.04, 34, -66, 11, 24, 0.04}, // coming down
        {2, 0.9, 32, -48, 13, 26, 0.1},    // landing
        {0, 0.96, 30, -36, 12, 26, 0.05},  // rising into the crouch
    };
    const Key& key = keys[k];
    MonkeyPose pose;
    pose.LeftHand = {-key.HandX, key.HandY};
    pose.RightHand = {key.HandX, key.HandY - 3};
    pose.ArmBend = 10;
    pose.LeftFoot = {-key.FootX, key.FootY};
    pose.RightFoot = {key.FootX, key.FootY};
    pose.HeadTilt = key.Tilt;
    pose.TailLeft = true;
    FrontAt(cr, pal, HipY + key.Hip, key.Squash, 0, pose);
}

void Sad(cairo_t* cr, const Palette& pal, int k) {
    // Slumped, hands hanging together in front of him, the head lolling from side to side with a sigh
    // that sinks him a little.
    const double s = std::sin(k * M_PI / 2), sigh = std::fabs(std::cos(k * M_PI / 2));
    MonkeyPose pose;
    pose.Happy = false;
    pose.HeadTilt = 0.16 * s;
    pose.LeftHand = {-7, 8 + 2 * sigh};
    pose.RightHand = {7, 8 + 2 * sigh};
    pose.ArmBend = 4;
    pose.LeftFoot = {-7, 26};
    pose.RightFoot = {9, 26};
    FrontAt(cr, pal, HipY + 1, 1 - 0.05 * sigh, 0.03 * s, pose);
}

void Riding(cairo_t* cr, const CastPalette& pal, int k) {
    // Astride the pelican, crouched low over its neck with both hands on it and his tail streaming out
    // behind; the anchor is the middle of the bird's back. He rides the wing beats a little late.
    const double a = k * 2 * M_PI / 6, wing = std::sin(a), lag = std::sin(a - 0.9);
    SideKey key;
    SidePose& p = key.Pose;
    key.X = -4;
    key.Y = -7 + 0.8 * lag;
    // His legs hang astride the bird: the far one behind its body, the near one down its flank in
    // front of the wing, the knee bent forward; his near hand grips the neck in front of him.
    p.NearFoot = {6, 31};
    p.NearKnee = -8;
    p.FarFoot = {8, 28};
    p.NearHand = {36, 2 - 1.5 * lag};
    p.FarHand = {38, -3 - 1.5 * lag};
    p.Lean = 0.72 + 0.03 * lag;
    p.HeadTilt = -0.5 - 0.04 * lag;
    p.Look = -0.3;
    p.Tail = -0.9 + 0.2 * std::sin(2 * a);
    p.NearLimbsApart = true;
    cairo_save(cr);
    cairo_translate(cr, 0, 0.8 * wing);
    DrawKey(cr, pal.House(), key);
    cairo_save(cr);
    cairo_translate(cr, 0, 4);
    Pelican(cr, pal, wing);
    cairo_restore(cr);
    SideNearLimbs(cr, pal.House(), key.X, key.Y, Scale, p, key.Squash);
    cairo_restore(cr);
}

void MakeHero(SubjectContext& ctx) {
    CastPalette cast(ctx.Sources);
    const Palette& pal = cast.House();
    SpriteSheet sheet("TolvekSprites", "Media/Characters/TolvekSprites.png", Dukres, Group);
    auto pair = [&](const std::string& left, const std::string& right, const std::string& kind, int count,
                    bool cycle, const std::function<void(cairo_t*, int)>& draw) {
        FacingPair(sheet, left, right, kind, count, cycle, Width, Height, HandleX, HandleY, draw);
    };
    pair("TolvekStopLeft", "TolvekStopRight", "saCycle", 6, true,
         [&](cairo_t* cr, int k) { Stand(cr, pal, k); });
    pair("TolvekWalkLeft", "TolvekWalkRight", "saCycle", 8, true,
         [&](cairo_t* cr, int k) { Walk(cr, pal, k); });
    // "TolvekTurnLeft" plays while he faces left and ends facing right: the mirror of turning from the
    // right to the left.
    pair("TolvekTurnRight", "TolvekTurnLeft", "saForward", 4, false,
         [&](cairo_t* cr, int k) { Turn(cr, pal, k); });
    pair("TolvekJumpLeftUp", "TolvekJumpRightUp", "saForward", 4, false,
         [&](cairo_t* cr, int k) { JumpUp(cr, pal, k); });
    pair("TolvekJumpLeftDown", "TolvekJumpRightDown", "saForward", 3, false,
         [&](cairo_t* cr, int k) { JumpDown(cr, pal, k); });
    pair("TolvekBiffLeft", "TolvekBiffRight", "saForward", 6, false,
         [&](cairo_t* cr, int k) { Throw(cr, cast, k); });
    pair("TolvekDieLeft", "TolvekDieRight", "saForward", 7, false,
         [&](cairo_t* cr, int k) { Die(cr, pal, k); });
    // Climbing faces the vine: "TolvekClimbRight" hangs on the left of it.
    pair("TolvekClimbLeft", "TolvekClimbRight", "saCycle", 6, true,
         [&](cairo_t* cr, int k) { Climb(cr, pal, k); });
    pair("TolvekSlideDownLeft", "TolvekSlideDownRight", "saForward", 6, false,
         [&](cairo_t* cr, int k) { Slide(cr, pal, k); });
    pair("TolvekFlyLeft", "TolvekFlyRight", "saCycle", 6, true,
         [&](cairo_t* cr, int k) { Riding(cr, cast, k); });

    auto single = [&](const std::string& name, int count, const std::function<void(cairo_t*, int)>& draw) {
        std::vector<Frame> frames;
        for (int k = 0; k < count; ++k)
            frames.push_back(
                DrawFrame(Width, Height, HandleX, HandleY, 1, [&](cairo_t* cr) { draw(cr, k); }));
        CloseCycle(frames);
        sheet.Animation(name, "saCycle", std::move(frames));
    };
    single("Tolvek-Egg", 4, [&](cairo_t* cr, int k) { HoldEgg(cr, cast, k); });
    single("TolvekHappy", 6, [&](cairo_t* cr, int k) { Happy(cr, pal, k); });
    single("TolvekSad", 4, [&](cairo_t* cr, int k) { Sad(cr, pal, k); });
    sheet.Emit(ctx);
}

} // namespace

MEDIAGEN_SUBJECT(Hero, MakeHero);
