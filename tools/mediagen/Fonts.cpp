/** @file The bitmap fonts: each face of media/fonts/fonts.tsv becomes a font sheet with marker rulers.
 *
 * Sheet layout: the key colour (opaque magenta) sits at (0, 0). Column 0 holds key, then one
 * transparent run as tall as the glyph band, then key again. Row 0 holds, for each code from first
 * to last, a transparent run as wide as the glyph's picture followed by one key pixel; the glyph's
 * rectangle takes in that key column, so the glyph leaves its last column empty. */
#include "Dukres.h"
#include "Palette.h"
#include "Subject.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace {

constexpr std::uint32_t Key = 0xffff00ffu;
const char* const FontFolder = "Media/Fonts";
const char* const FontDukres = "Media/Fonts/Fonts.dukres";

/// One row of fonts.tsv: the face, size, colours and spacing one bitmap font is drawn with.
struct FontStyle {
    std::string Name, Face;
    double Size = 0;
    int First = 0, Last = 0;
    std::string Chars;
    Rgba Top, Bottom, OutlineColour;
    double Outline = 0, Shadow = 0, Tracking = 0;
    int SpaceWidth = 0, LineHeight = 0;
};

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        std::size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return out;
        start = tab + 1;
    }
}

std::vector<FontStyle> ReadFontStyles(const MediaSources& sources) {
    std::vector<FontStyle> fonts;
    std::istringstream in(sources.Text("fonts/fonts.tsv"));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f = SplitTabs(line);
        if (f.size() != 14)
            throw std::runtime_error("fonts.tsv: 14 columns expected: " + line);
        FontStyle s;
        s.Name = f[0];
        s.Face = f[1];
        s.Size = std::stod(f[2]);
        s.First = std::stoi(f[3]);
        s.Last = std::stoi(f[4]);
        s.Chars = f[5];
        if (s.Chars == "*") {
            s.Chars.clear();
            for (int c = s.First; c <= s.Last; ++c)
                s.Chars += char(c);
        }
        s.Top = ParseColour(f[6]);
        s.Bottom = ParseColour(f[7]);
        s.Outline = std::stod(f[8]);
        s.OutlineColour = ParseColour(f[9]);
        s.Shadow = std::stod(f[10]);
        s.Tracking = std::stod(f[11]);
        s.SpaceWidth = std::stoi(f[12]);
        s.LineHeight = std::stoi(f[13]);
        if (s.First < 1 || s.Last > 255 || s.First > s.Last)
            throw std::runtime_error("fonts.tsv: bad range for " + s.Name);
        fonts.push_back(s);
    }
    return fonts;
}

struct Glyph {
    Picture Pic; ///< full band height
    bool Ink = false;
};

void MakeFont(SubjectContext& ctx, const FontStyle& font) {
    TextStyle style{font.Face,    font.Size,          font.Top,    font.Bottom,
                    font.Outline, font.OutlineColour, font.Shadow, font.Shadow};
    style.ShadowColour = Hex(0x000000, 0.5);
    double ascent = 0, descent = 0;
    ctx.Text.Metrics(style, ascent, descent);
    double pad = font.Outline + font.Shadow + 1;
    int bandHeight = int(std::ceil(ascent + descent + 2 * pad));
    double baseline = pad + ascent;

    // Each glyph is drawn into a cell from its left ink (or pen start) to its right ink (or advance).
    Picture probe(8, 8);
    Pen probePen(probe);
    cairo_set_font_face(probePen, ctx.Text.Faces().Face(font.Face));
    cairo_set_font_size(probePen, font.Size);
    std::vector<Glyph> glyphs(std::size_t(font.Last - font.First + 1));
    int inkTop = bandHeight, inkBottom = -1;
    for (int c = font.First; c <= font.Last; ++c) {
        Glyph& g = glyphs[std::size_t(c - font.First)];
        if (font.Chars.find(char(c)) == std::string::npos)
            continue;
        char text[2] = {char(c), 0};
        cairo_text_extents_t e;
        cairo_text_extents(probePen, text, &e);
        double left = std::floor(std::min(0.0, e.x_bearing) - pad);
        double right = std::ceil(std::max(e.x_advance, e.x_bearing + e.width) + pad);
        int width = std::max(1, int(right - left));
        g.Pic = Picture(width, bandHeight);
        if (c != ' ') {
            Pen pen(g.Pic);
            ctx.Text.Draw(pen, style, -left, baseline, text);
            int x, y, w, h;
            g.Pic.InkBounds(x, y, w, h);
            if (w > 0) {
                g.Ink = true;
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y + h);
            }
        } else {
            // A blank measures only its run; SpaceWidth does the spacing.
            g.Pic = Picture(1, bandHeight);
        }
    }
    if (inkBottom < 0)
        throw std::runtime_error(font.Name + ": no glyph has ink");
    // The band is cut to the ink of all glyphs, so a text's top edge is where its tallest letter starts.
    int band = inkBottom - inkTop;

    int sheetWidth = 1;
    for (const Glyph& g : glyphs)
        sheetWidth += (g.Pic.Empty() ? 1 : g.Pic.Width()) + 1;
    Picture sheet(sheetWidth + 1, band + 2);
    std::vector<std::uint32_t> marks(std::size_t(sheet.Width()) * sheet.Height(), 0);
    auto mark = [&](int x, int y) { marks[std::size_t(y) * sheet.Width() + x] = Key; };
    mark(0, 0);
    mark(0, band + 1);
    int x = 1;
    for (const Glyph& g : glyphs) {
        int run = g.Pic.Empty() ? 1 : g.Pic.Width();
        if (!g.Pic.Empty())
            sheet.Blit(g.Pic, x, 1 - inkTop);
        x += run;
        mark(x, 0);
        ++x;
    }
    // Put the rulers in last, straight into the pixels (cairo would blend them).
    {
        // Clear row 0 and column 0 of any ink first, then write the key pixels.
        Pen pen(sheet);
        cairo_set_operator(pen, CAIRO_OPERATOR_CLEAR);
        cairo_rectangle(pen, 0, 0, sheet.Width(), 1);
        cairo_rectangle(pen, 0, 0, 1, sheet.Height());
        cairo_fill(pen);
    }
    cairo_surface_flush(sheet.Surface());
    unsigned char* data = cairo_image_surface_get_data(sheet.Surface());
    int stride = cairo_image_surface_get_stride(sheet.Surface());
    for (int yy = 0; yy < sheet.Height(); ++yy)
        for (int xx = 0; xx < sheet.Width(); ++xx)
            if (marks[std::size_t(yy) * sheet.Width() + xx])
                reinterpret_cast<std::uint32_t*>(data + std::size_t(yy) * stride)[xx] = Key;
    cairo_surface_mark_dirty(sheet.Surface());

    std::string imageName = "FontSheet_" + font.Name;
    std::string file = font.Name + ".png";
    ctx.Out.AddFile(std::string(FontFolder) + "/" + file, EncodePng(sheet));
    // Each run is the glyph's cell (advance plus the padding on both sides, rounded out to whole
    // pixels) plus its separator column: the gap takes all of that back but the outline and tracking.
    int gap = int(std::lround(font.Tracking + font.Outline - 2 * pad)) - 2;
    // A blank's run is one pixel plus its separator and is followed by the (negative) gap like any glyph;
    // the font's SpaceWidth makes up the rest, so a blank advances the pen by the sheet's space width.
    int spaceWidth = std::max(0, font.SpaceWidth - 2 - gap);
    std::string defs = dukres::Bitmap(imageName, file, "Fonts");
    defs += dukres::BitmapFont(font.Name, imageName, 0, 0, font.First, font.Last, spaceWidth, gap,
                               font.LineHeight, "Fonts");
    ctx.Out.AddDefinitions(FontDukres, defs);

    if (ctx.Out.WantContacts) {
        ctx.Out.AddContact("Fonts", imageName, sheet);
        // A sample line as the game would draw it.
        std::string sample;
        for (char c : font.Chars)
            sample += c;
        if (sample.size() > 48)
            sample = sample.substr(0, 48);
        int w = 0;
        for (char c : sample) {
            const Glyph& g = glyphs[std::size_t((unsigned char)c - font.First)];
            w += (g.Pic.Empty() ? 1 : g.Pic.Width()) + 1 + gap + (c == ' ' ? spaceWidth : 0);
        }
        Picture line(std::max(1, w + 8), band + 8);
        {
            Pen pen(line);
            SetColour(pen, Hex(0x3f8f3a));
            cairo_paint(pen);
        }
        int pen = 4;
        for (char c : sample) {
            const Glyph& g = glyphs[std::size_t((unsigned char)c - font.First)];
            if (!g.Pic.Empty() && c != ' ')
                line.Blit(g.Pic, pen, 4 - inkTop);
            pen += (g.Pic.Empty() ? 1 : g.Pic.Width()) + 1 + gap + (c == ' ' ? spaceWidth : 0);
        }
        ctx.Out.AddContact("Fonts", font.Name + " sample", line);
    }
}

void MakeFonts(SubjectContext& ctx) {
    for (const FontStyle& font : ReadFontStyles(ctx.Sources))
        MakeFont(ctx, font);
}

} // namespace

MEDIAGEN_SUBJECT(Fonts, MakeFonts);
