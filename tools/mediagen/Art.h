/** @file Shared pieces of the art direction: the jungle, carved wooden panels, round buttons, Tolvek
 * himself and his balloon, and the lettering styles, so every screen looks like the same game. */
#pragma once

#include "Paint.h"
#include "Palette.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

/// A small fixed-seed generator for scattering leaves and stars; the same seed, the same picture.
class ArtRandom {
public:
    explicit ArtRandom(std::uint32_t seed) : State_(seed ? seed : 1) {}
    double Next(); ///< 0 <= x < 1
    double Range(double a, double b) { return a + (b - a) * Next(); }

private:
    std::uint32_t State_;
};

using Point = std::pair<double, double>;

/// A thick rounded stroke with the house outline: outline first, then the colour over it.
void Limb(cairo_t* cr, const std::vector<Point>& points, double width, Rgba colour, double outline = 2.5);
/// A pointed leaf from (x, y) along angle, outlined, with its middle vein.
void Leaf(cairo_t* cr, const Palette& pal, double x, double y, double angle, double length, double width,
          Rgba colour);
/// A hanging vine from (x, y0) down to y1 with leaves along it.
void Vine(cairo_t* cr, const Palette& pal, double x, double y0, double y1, double sway, ArtRandom& rnd,
          double thickness = 6);
/// Sky, sun, hills, trees, vines and foreground fronds over the whole w x h area.
void JungleBackdrop(cairo_t* cr, const Palette& pal, int w, int h, std::uint32_t seed, bool ground = true);
/// A carved wooden board: dark outline, warm grain, bevelled rim.
void WoodPanel(cairo_t* cr, const Palette& pal, double x, double y, double w, double h, double radius);
/// A parchment inset for text, set into a panel.
void Parchment(cairo_t* cr, const Palette& pal, double x, double y, double w, double h, double radius);

enum class ButtonMark { Tick, Cross, NoMore, Arrow };
/// A round button of radius r with a mark.
void RoundButton(cairo_t* cr, const Palette& pal, double cx, double cy, double r, Rgba colour,
                 ButtonMark mark);

/// Poses of Tolvek. Points are relative to his hips, in units of the scale.
struct MonkeyPose {
    Point LeftHand{-22, -18}, RightHand{22, -18};
    Point LeftFoot{-10, 26}, RightFoot{10, 26};
    double HeadTilt = 0; ///< radians
    bool Happy = true;   ///< open smile
    bool TailLeft = false;
    double ArmBend = 6; ///< how far the elbows stand out
};
MonkeyPose WavingPose();
MonkeyPose HangingPose();
MonkeyPose FallingPose();
/// Tolvek with his hips at (cx, cy); scale 1 makes him about 90 px tall.
void Monkey(cairo_t* cr, const Palette& pal, double cx, double cy, double scale, const MonkeyPose& pose);
/// Only his head, radius r, centre (cx, cy).
void MonkeyHead(cairo_t* cr, const Palette& pal, double cx, double cy, double r, double tilt = 0,
                bool happy = true);
/// A hot-air balloon; (cx, cy) is the basket floor centre; scale 1 is about 170 px tall.
void HotAirBalloon(cairo_t* cr, const Palette& pal, double cx, double cy, double scale);
void Banana(cairo_t* cr, const Palette& pal, double cx, double cy, double size, double angle);
/// A gold coin seen at a turn: squash 1 is face on, 0 edge on.
void GoldCoin(cairo_t* cr, const Palette& pal, double cx, double cy, double r, double squash);
/// A fluffy cloud of width w centred at (cx, cy).
void Cloud(cairo_t* cr, const Palette& pal, double cx, double cy, double w, double h, std::uint32_t seed);
/// A five-pointed star.
void Star(cairo_t* cr, double cx, double cy, double r1, double r2, double rotation);

/// Lettering styles of the house.
/// The game's two faces: every heading, label and number in the display face, every sentence and
/// small label in the text face.
inline constexpr const char* DisplayFace = "Lobster Two:style=Bold Italic";
inline constexpr const char* TextFace = "Comic Neue:style=Bold";
TextStyle TitleStyle(const Palette& pal, double size); ///< display face, gold with a thick dark outline
TextStyle HeadingStyle(const Palette& pal,
                       double size); ///< display face, white to pale gold on a dark outline
TextStyle InkTitleStyle(const Palette& pal, double size); ///< display face in dark red ink, for parchment
TextStyle BodyStyle(const Palette& pal, double size);     ///< text face, dark ink for parchment
TextStyle LabelStyle(const Palette& pal, double size);    ///< display face, bright with outline

/// Pictures drawn at double size and halved look smoother; this draws at factor 2 and scales down.
Picture Downsample(const Picture& big);
