/** @file The drawing toolkit of the media builder: pictures, colours, outlined and shaded shapes, and
 * text with outline and shadow, all over cairo. */
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class FaceLibrary;

/// A colour with straight (not premultiplied) components 0..1.
struct Rgba {
    double R = 0, G = 0, B = 0, A = 1;
};

/// #RRGGBB as a colour, with the given opacity.
Rgba Hex(std::uint32_t rrggbb, double alpha = 1.0);
/// Mixes a towards b by t (0 gives a).
Rgba Mix(Rgba a, Rgba b, double t);
Rgba Lighter(Rgba c, double t);
Rgba Darker(Rgba c, double t);
Rgba WithAlpha(Rgba c, double alpha);

/// An ARGB32 picture (premultiplied, as cairo keeps it), owned.
class Picture {
public:
    Picture() = default;
    Picture(int width, int height);
    Picture(Picture&& other) noexcept;
    Picture& operator=(Picture&& other) noexcept;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture();

    int Width() const { return Width_; }
    int Height() const { return Height_; }
    bool Empty() const { return Surface_ == nullptr; }
    cairo_surface_t* Surface() const { return Surface_; }

    /// Straight-alpha pixels $AARRGGBB, top row first.
    std::vector<std::uint32_t> Argb() const;
    /// A copy of the rectangle (x, y, w, h); parts outside the picture are transparent.
    Picture Crop(int x, int y, int w, int h) const;
    Picture Copy() const { return Crop(0, 0, Width_, Height_); }
    /// Smallest rectangle holding every pixel with alpha > 0; (0,0,0,0) for an empty picture.
    void InkBounds(int& x, int& y, int& w, int& h) const;
    /// Draws other with its top-left corner at (x, y), source over.
    void Blit(const Picture& other, double x, double y, double opacity = 1.0);
    /// A soft copy of the picture's alpha, blurred by radius pixels and tinted (for glows and shadows).
    Picture Shadow(double radius, Rgba colour) const;

private:
    cairo_surface_t* Surface_ = nullptr;
    int Width_ = 0;
    int Height_ = 0;
};

/// A drawing context on a picture; frees itself.
class Pen {
public:
    explicit Pen(Picture& target);
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;
    ~Pen();
    cairo_t* operator*() const { return Cr_; }
    operator cairo_t*() const { return Cr_; }

private:
    cairo_t* Cr_;
};

void SetColour(cairo_t* cr, Rgba c);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
/// A closed smooth path through the points (Catmull-Rom turned into Bezier curves).
void SmoothClosed(cairo_t* cr, const std::vector<std::pair<double, double>>& points);

/// Fills the current path with a top-to-bottom gradient from a lighter to a darker tone of base,
/// over the vertical span y0..y1, and keeps the path.
void FillShaded(cairo_t* cr, Rgba base, double y0, double y1, double light = 0.35, double dark = 0.3);
/// Fills the current path with a radial shade: a highlight at (hx, hy) fading to a darker rim.
void FillRound(cairo_t* cr, Rgba base, double cx, double cy, double r, double hx, double hy);
/// Strokes the current path in the house outline (dark, rounded joins) and clears it.
void Outline(cairo_t* cr, double width, Rgba colour = Hex(0x2b1a0e));
/// A soft elliptical shadow, for things standing on the ground.
void GroundShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha = 0.35);
/// A glowing dot: a radial gradient from colour at the centre to transparent at radius r.
void Glow(cairo_t* cr, double cx, double cy, double r, Rgba colour);

enum class Align { Left, Centre, Right };

/// How a run of text looks: a face from the library, a fill from Top to Bottom colour, an outline
/// drawn under the fill, and a drop shadow.
struct TextStyle {
    std::string Face;
    double Size = 24;
    Rgba Top = Hex(0xffffff);
    Rgba Bottom = Hex(0xffffff);
    double OutlineWidth = 0;
    Rgba OutlineColour = Hex(0x2b1a0e);
    double ShadowDx = 0, ShadowDy = 0;
    Rgba ShadowColour = Hex(0x000000, 0.45);
    double LineHeight = 0; ///< 0: 1.2 times the size
};

/// Measures and draws text. (x, y) is the baseline point; the alignment is that of each line.
class TextPainter {
public:
    explicit TextPainter(FaceLibrary& faces) : Faces_(faces) {}
    double Width(const TextStyle& style, std::string_view text);
    /// Ascent and descent of the face at the style's size.
    void Metrics(const TextStyle& style, double& ascent, double& descent);
    void Draw(cairo_t* cr, const TextStyle& style, double x, double y, std::string_view text,
              Align align = Align::Left);
    /// Greedy word wrap into lines no wider than width; "\n" forces a break.
    std::vector<std::string> Wrap(const TextStyle& style, std::string_view text, double width);
    /// Draws wrapped text from the baseline y of the first line; returns the y below the last line.
    double DrawBlock(cairo_t* cr, const TextStyle& style, double x, double y, double width,
                     std::string_view text, Align align = Align::Left);
    /// Text cut out on a transparent picture with padding room for outline and shadow; baselineX/Y
    /// give where the pen started inside it.
    Picture Render(const TextStyle& style, std::string_view text, double& baselineX, double& baselineY);

    FaceLibrary& Faces() { return Faces_; }

private:
    void SetFont(cairo_t* cr, const TextStyle& style);
    FaceLibrary& Faces_;
};

/// PNG bytes with straight alpha (colour type RGBA), no time or text chunks.
std::vector<std::uint8_t> EncodePng(const Picture& picture);
/// Baseline JPEG bytes of the picture over black, fixed quality.
std::vector<std::uint8_t> EncodeJpeg(const Picture& picture, int quality = 90);
