/** @file Shared pieces of the level's cast: the character colours, frames drawn at double size around
 * their handle point, mirrored facings, light that stays put while a rotation sheet turns, and the few
 * things drawn by more than one subject (the pelican, the egg, the tomato, the stun stars). */
#pragma once

#include "Art.h"
#include "SpriteSheet.h"
#include "Subject.h"

#include <functional>
#include <string>
#include <vector>

/// The house palette with the colours of media/characters/colours.txt laid over it.
class CastPalette {
public:
    explicit CastPalette(const MediaSources& sources);
    const Palette& House() const { return House_; }
    /// The named colour, from colours.txt first, then the house palette; throws when neither has it.
    Rgba operator[](const std::string& name) const;

private:
    Palette House_;
    std::map<std::string, Rgba> Cast_;
};

double Lerp(double a, double b, double t);
Point LerpPoint(Point a, Point b, double t);

using DrawFunction = std::function<void(cairo_t*)>;

/** A width x height frame with its handle at (handleX, handleY). The drawing is made at twice the size
 * and halved; draw gets a context whose origin is the handle point and whose unit is one final pixel.
 * Everything is drawn facing right; facing -1 mirrors it about the handle's vertical. */
Frame DrawFrame(int width, int height, int handleX, int handleY, int facing, const DrawFunction& draw);

Frame CopyFrame(const Frame& f);
/// A cycle shows its last frame for one tick only, so a cycle ends on a copy of its first frame.
void CloseCycle(std::vector<Frame>& frames);

/** An animation pair facing left and right: frames k = 0 .. count-1 drawn by draw(cr, k) facing right;
 * the left one is their mirror image. */
void FacingPair(SpriteSheet& sheet, const std::string& leftName, const std::string& rightName,
                const std::string& kind, int count, bool closeCycle, int width, int height, int handleX,
                int handleY, const std::function<void(cairo_t*, int)>& draw);

/** Fills the current path with the light coming from lightAngle (radians on screen, 0 = from the right,
 * -pi/2 = from above): a bright side, the base colour and a darker far side over the radius r around
 * (cx, cy). Keeps the path. */
void FillLit(cairo_t* cr, Rgba base, double cx, double cy, double r, double lightAngle);

/// The light of the rotation sheets: from the upper left once the program has turned key frame f.
double KeyFrameLight(int keyFrame);

/// Tolvek with his hips at (x, y), turned by angle (radians, clockwise) about them.
void TolvekAt(cairo_t* cr, const Palette& pal, double x, double y, double scale, double angle,
              const MonkeyPose& pose);

/// The pelican facing right; the origin is the middle of its back, where a rider's feet rest.
/// wing runs from -1 (down) to 1 (up).
void Pelican(cairo_t* cr, const CastPalette& pal, double wing);

/// An egg standing on (0, 0), h pixels tall, tilted by angle about its foot.
void Egg(cairo_t* cr, const CastPalette& pal, double h, double angle);

/// A round tomato of radius r centred on the origin, lit from lightAngle.
void Tomato(cairo_t* cr, const CastPalette& pal, double r, double lightAngle);

/// Three stars circling round the origin at phase (radians), on an ellipse rx x ry.
void StunStars(cairo_t* cr, const CastPalette& pal, double phase, double rx, double ry);
