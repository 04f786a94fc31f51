/** @file Tolvek in the level: standing, walking, turning, jumping, falling, throwing, climbing and
 * sliding on vines, dying, holding the egg, cheering and sulking. Every frame stands on his anchor,
 * the centre of his feet; he is drawn facing right and mirrored for the left-facing animations. */
#include "CharacterKit.h"

#include <cmath>

namespace {

const char* const Dukres = "Media/Characters/Tolvek.dukres";
const char* const Group = "Tolvek";

// Scale 0.6 makes him about 64 px from his feet to the top of his tuft, the height of his hit box.
constexpr double Scale = 0.6;
// The hips stand this far above the feet (his soles are 32.5 units below the hips).
constexpr double HipY = -32.5 * Scale;
constexpr int Width = 150, Height = 140, HandleX = 75, HandleY = 112;

/// Standing, facing right: tail behind him, head turned a little towards where he looks.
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
    TolvekAt(cr, pal, 0, HipY + 0.4 * b, Scale, 0, Standing(1.5 * b));
}

void Walk(cairo_t* cr, const Palette& pal, int k) {
    // Frame 0 has both feet down under him, so he can stop on it.
    double p = k * 2 * M_PI / 8, s = std::sin(p);
    MonkeyPose pose = Standing();
    pose.LeftFoot = {-10 + 9 * s, 26 - 6 * std::max(0.0, std::sin(p + M_PI / 2)) * std::fabs(s)};
    pose.RightFoot = {10 - 9 * s, 26 - 6 * std::max(0.0, -std::sin(p + M_PI / 2)) * std::fabs(s)};
    pose.LeftHand = {-20 - 8 * s, -14 + 3 * std::fabs(s)};
    pose.RightHand = {24 + 8 * s, -16 + 3 * std::fabs(s)};
    pose.HeadTilt = 0.12 + 0.04 * s;
    double bob = -1.2 * std::fabs(std::sin(p));
    TolvekAt(cr, pal, 0, HipY + bob, Scale, 0.05, pose);
}

void Turn(cairo_t* cr, const Palette& pal, int k) {
    // From facing right (frame 0) through facing the player to facing left (frame 3).
    MonkeyPose pose = Standing();
    bool mirrored = k >= 2;
    if (k == 1 || k == 2) {
        pose.HeadTilt = 0.03;
        pose.LeftHand = {-22, -16};
        pose.RightHand = {22, -16};
        pose.TailLeft = true;
    }
    cairo_save(cr);
    if (mirrored)
        cairo_scale(cr, -1, 1);
    TolvekAt(cr, pal, 0, HipY, Scale, 0, pose);
    cairo_restore(cr);
}

void JumpUp(cairo_t* cr, const Palette& pal, int k) {
    MonkeyPose pose = Standing();
    double hip = HipY;
    switch (k) {
    case 0: // crouch
        pose.LeftFoot = {-14, 20};
        pose.RightFoot = {14, 20};
        pose.LeftHand = {-24, -4};
        pose.RightHand = {26, -6};
        hip += 4;
        break;
    case 1: // push off
        pose.LeftHand = {-26, -40};
        pose.RightHand = {30, -44};
        pose.LeftFoot = {-8, 28};
        pose.RightFoot = {8, 30};
        break;
    default: // stretched, reaching up
        pose.LeftHand = {-16, -72};
        pose.RightHand = {22, -74};
        pose.ArmBend = 14;
        pose.LeftFoot = {-6, 30};
        pose.RightFoot = {8, 28 - 2.0 * (k - 2)};
        pose.HeadTilt = 0.2;
        break;
    }
    TolvekAt(cr, pal, 0, hip, Scale, 0.04, pose);
}

void JumpDown(cairo_t* cr, const Palette& pal, int k) {
    MonkeyPose pose = FallingPose();
    pose.TailLeft = true;
    pose.HeadTilt = 0.1;
    double spread = 0.6 + 0.2 * k;
    pose.LeftHand = {-30 * spread - 4, -50 + 6 * k};
    pose.RightHand = {32 * spread + 4, -52 + 6 * k};
    pose.LeftFoot = {-14 - 4 * k, 22 + k};
    pose.RightFoot = {14 + 3 * k, 24};
    TolvekAt(cr, pal, 0, HipY, Scale, 0.05, pose);
}

void Throw(cairo_t* cr, const CastPalette& pal, int k) {
    // The tomato leaves his hand at (32, -35) from his feet on frame 4.
    static const Point hands[6] = {{20, -40}, {2, -66}, {-16, -56}, {22, -56}, {53, -26}, {40, -6}};
    MonkeyPose pose = Standing();
    pose.RightHand = hands[k];
    pose.LeftHand = k < 3 ? Point{26, -20} : Point{-26, -10};
    pose.HeadTilt = k < 3 ? -0.05 : 0.18;
    pose.LeftFoot = {-14, 26};
    pose.RightFoot = {k >= 3 ? 16.0 : 10.0, 26};
    double lean = k < 3 ? -0.06 : 0.1;
    TolvekAt(cr, pal.House(), 0, HipY, Scale, lean, pose);
    if (k < 4) {
        // Where the hand is on screen: turned by the lean about the hips.
        double hx = hands[k].first * Scale, hy = hands[k].second * Scale;
        double x = hx * std::cos(lean) - hy * std::sin(lean);
        double y = HipY + hx * std::sin(lean) + hy * std::cos(lean);
        cairo_save(cr);
        cairo_translate(cr, x, y - 3);
        Tomato(cr, pal, 7, -3 * M_PI / 4);
        cairo_restore(cr);
    }
}

void Die(cairo_t* cr, const Palette& pal, int k) {
    // Knocked back and down; on the last frame he sits dazed with his head at (-20, -35) from his
    // feet, where the stars circle.
    MonkeyPose pose = Standing();
    pose.Happy = false;
    pose.TailLeft = true;
    static const double angles[7] = {0, -0.15, -0.35, -0.55, -0.7, -0.75, -0.73};
    static const double hips[7] = {0, -9, -12, -6, -2, -1, 0};
    double a = angles[k];
    double hipY = Lerp(HipY, -12, std::min(1.0, k / 4.0)) + hips[k] * Scale;
    double hipX = Lerp(0, -1.5, std::min(1.0, k / 4.0));
    if (k < 3) {
        pose.LeftHand = {-30, -56};
        pose.RightHand = {32, -58};
        pose.LeftFoot = {-6, 28};
        pose.RightFoot = {16, 22};
    } else {
        double t = (k - 3) / 3.0;
        pose.LeftHand = LerpPoint({-30, -40}, {-30, 4}, t);
        pose.RightHand = LerpPoint({32, -40}, {24, 10}, t);
        pose.LeftFoot = LerpPoint({6, 26}, {9, 30}, t);
        pose.RightFoot = LerpPoint({20, 24}, {22, 35}, t);
        pose.HeadTilt = Lerp(0.1, 0.35, t);
    }
    TolvekAt(cr, pal, hipX, hipY, Scale, a, pose);
}

MonkeyPose ClimbPose(double t) {
    // Hanging on the vine to his right, hands over hand, one foot on the vine.
    double s = std::sin(t * 2 * M_PI);
    MonkeyPose pose = HangingPose();
    pose.TailLeft = true;
    pose.HeadTilt = 0.15;
    pose.LeftHand = {12, -78 - 8 * s};
    pose.RightHand = {15, -78 + 8 * s};
    pose.ArmBend = 10;
    pose.LeftFoot = {-8, 28};
    pose.RightFoot = {14, 20 + 4 * s};
    return pose;
}

void Climb(cairo_t* cr, const Palette& pal, int k) {
    // The vine runs through his anchor; his body hangs on its left.
    TolvekAt(cr, pal, -8, HipY, Scale, 0, ClimbPose(k / 6.0));
}

void Slide(cairo_t* cr, const Palette& pal, int k) {
    // From the left of the vine (as he climbs facing right) round to its right (facing left).
    double t = k / 5.0;
    bool mirrored = t > 0.5;
    double side = mirrored ? 1 - t : t;
    MonkeyPose pose = HangingPose();
    pose.TailLeft = true;
    pose.LeftHand = {13 - 26 * side, -84};
    pose.RightHand = {15 - 26 * side, -76};
    pose.ArmBend = 8;
    pose.LeftFoot = {-6 + 10 * side, 30};
    pose.RightFoot = {6 + 10 * side, 30};
    pose.HeadTilt = 0.15 * (1 - 2 * side);
    cairo_save(cr);
    if (mirrored)
        cairo_scale(cr, -1, 1);
    TolvekAt(cr, pal, Lerp(-8, 0, side * 2), HipY, Scale, 0, pose);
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

void Happy(cairo_t* cr, const Palette& pal, int k) {
    double p = k * 2 * M_PI / 6;
    double jump = std::max(0.0, std::sin(p));
    MonkeyPose pose;
    pose.LeftHand = {-30, -58 - 8 * jump};
    pose.RightHand = {30, -58 - 8 * jump};
    pose.ArmBend = 10;
    pose.LeftFoot = {-12, 26 - 4 * jump};
    pose.RightFoot = {12, 26 - 4 * jump};
    pose.HeadTilt = 0.1 * std::sin(p);
    TolvekAt(cr, pal, 0, HipY - 10 * jump, Scale, 0, pose);
}

void Sad(cairo_t* cr, const Palette& pal, int k) {
    double s = std::sin(k * M_PI / 2);
    MonkeyPose pose;
    pose.Happy = false;
    pose.HeadTilt = 0.12 * s;
    pose.LeftHand = {-16, 4};
    pose.RightHand = {16, 4};
    pose.ArmBend = 3;
    pose.LeftFoot = {-8, 26};
    pose.RightFoot = {8, 26};
    TolvekAt(cr, pal, 0, HipY + 1, Scale, 0.03 * s, pose);
}

void Riding(cairo_t* cr, const CastPalette& pal, int k) {
    // On the pelican's back: his feet rest on the anchor, which is the middle of the bird's back.
    double wing = std::sin(k * 2 * M_PI / 6);
    MonkeyPose pose = Standing();
    pose.LeftFoot = {-14, 22};
    pose.RightFoot = {16, 22};
    pose.LeftHand = {28, -6};
    pose.RightHand = {36, -10};
    pose.HeadTilt = 0.15;
    double bob = 0.8 * wing;
    cairo_save(cr);
    cairo_translate(cr, 0, bob);
    TolvekAt(cr, pal.House(), -2, -16, Scale, 0.1, pose);
    cairo_translate(cr, 0, 4);
    Pelican(cr, pal, wing);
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
