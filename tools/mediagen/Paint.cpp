#include "Paint.h"

#include "FaceLibrary.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

Rgba Hex(std::uint32_t rrggbb, double alpha) {
    return {((rrggbb >> 16) & 255) / 255.0, ((rrggbb >> 8) & 255) / 255.0, (rrggbb & 255) / 255.0, alpha};
}

Rgba Mix(Rgba a, Rgba b, double t) {
    return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t, a.A + (b.A - a.A) * t};
}

Rgba Lighter(Rgba c, double t) {
    return Mix(c, {1, 1, 1, c.A}, t);
}
Rgba Darker(Rgba c, double t) {
    return Mix(c, {0.1, 0.05, 0.02, c.A}, t);
}
Rgba WithAlpha(Rgba c, double alpha) {
    return {c.R, c.G, c.B, alpha};
}

// ---------------------------------------------------------------- Picture

Picture::Picture(int width, int height) : Width_(width), Height_(height) {
    Surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(Surface_) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot make a picture of " + std::to_string(width) + " x " +
                                 std::to_string(height));
}

Picture::Picture(Picture&& other) noexcept
    : Surface_(other.Surface_), Width_(other.Width_), Height_(other.Height_) {
    other.Surface_ = nullptr;
    other.Width_ = other.Height_ = 0;
}

Picture& Picture::operator=(Picture&& other) noexcept {
    if (this != &other) {
        if (Surface_)
            cairo_surface_destroy(Surface_);
        Surface_ = other.Surface_;
        Width_ = other.Width_;
        Height_ = other.Height_;
        other.Surface_ = nullptr;
        other.Width_ = other.Height_ = 0;
    }
    return *this;
}

Picture::~Picture() {
    if (Surface_)
        cairo_surface_destroy(Surface_);
}

std::vector<std::uint32_t> Picture::Argb() const {
    std::vector<std::uint32_t> out(std::size_t(Width_) * Height_);
    if (!Surface_)
        return out;
    cairo_surface_flush(Surface_);
    const unsigned char* data = cairo_image_surface_get_data(Surface_);
    int stride = cairo_image_surface_get_stride(Surface_);
    for (int y = 0; y < Height_; ++y) {
        const std::uint32_t* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < Width_; ++x) {
            std::uint32_t p = row[x];
            std::uint32_t a = p >> 24;
            std::uint32_t r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            if (a == 0) {
                r = g = b = 0;
            } else if (a < 255) {
                r = std::min<std::uint32_t>(255, (r * 255 + a / 2) / a);
                g = std::min<std::uint32_t>(255, (g * 255 + a / 2) / a);
                b = std::min<std::uint32_t>(255, (b * 255 + a / 2) / a);
            }
            out[std::size_t(y) * Width_ + x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    return out;
}

Picture Picture::Crop(int x, int y, int w, int h) const {
    Picture out(std::max(1, w), std::max(1, h));
    Pen pen(out);
    cairo_set_source_surface(pen, Surface_, -x, -y);
    cairo_paint(pen);
    return out;
}

void Picture::InkBounds(int& x, int& y, int& w, int& h) const {
    cairo_surface_flush(Surface_);
    const unsigned char* data = cairo_image_surface_get_data(Surface_);
    int stride = cairo_image_surface_get_stride(Surface_);
    int x0 = Width_, y0 = Height_, x1 = -1, y1 = -1;
    for (int yy = 0; yy < Height_; ++yy) {
        const std::uint32_t* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(yy) * stride);
        for (int xx = 0; xx < Width_; ++xx)
            if (row[xx] >> 24) {
                x0 = std::min(x0, xx);
                x1 = std::max(x1, xx);
                y0 = std::min(y0, yy);
                y1 = std::max(y1, yy);
            }
    }
    if (x1 < 0) {
        x = y = w = h = 0;
        return;
    }
    x = x0;
    y = y0;
    w = x1 - x0 + 1;
    h = y1 - y0 + 1;
}

void Picture::Blit(const Picture& other, double x, double y, double opacity) {
    Pen pen(*this);
    cairo_set_source_surface(pen, other.Surface(), x, y);
    cairo_paint_with_alpha(pen, opacity);
}

Picture Picture::Shadow(double radius, Rgba colour) const {
    Picture out(Width_, Height_);
    cairo_surface_flush(Surface_);
    std::vector<float> alpha(std::size_t(Width_) * Height_), temp(alpha.size());
    const unsigned char* data = cairo_image_surface_get_data(Surface_);
    int stride = cairo_image_surface_get_stride(Surface_);
    for (int y = 0; y < Height_; ++y)
        for (int x = 0; x < Width_; ++x)
            alpha[std::size_t(y) * Width_ + x] =
                float(reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride)[x] >> 24) /
                255.f;
    int r = std::max(1, int(std::lround(radius / 1.7)));
    // Three box passes each way come close to a Gaussian.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < Height_; ++y) {
            float sum = 0;
            for (int x = -r; x < Width_ + r; ++x) {
                int add = x + r, sub = x - r - 1;
                if (add >= 0 && add < Width_)
                    sum += alpha[std::size_t(y) * Width_ + add];
                if (sub >= 0 && sub < Width_)
                    sum -= alpha[std::size_t(y) * Width_ + sub];
                if (x >= 0 && x < Width_)
                    temp[std::size_t(y) * Width_ + x] = sum / float(2 * r + 1);
            }
        }
        for (int x = 0; x < Width_; ++x) {
            float sum = 0;
            for (int y = -r; y < Height_ + r; ++y) {
                int add = y + r, sub = y - r - 1;
                if (add >= 0 && add < Height_)
                    sum += temp[std::size_t(add) * Width_ + x];
                if (sub >= 0 && sub < Height_)
                    sum -= temp[std::size_t(sub) * Width_ + x];
                if (y >= 0 && y < Height_)
                    alpha[std::size_t(y) * Width_ + x] = sum / float(2 * r + 1);
            }
        }
    }
    cairo_surface_flush(out.Surface());
    unsigned char* dst = cairo_image_surface_get_data(out.Surface());
    int dstStride = cairo_image_surface_get_stride(out.Surface());
    for (int y = 0; y < Height_; ++y) {
        std::uint32_t* row = reinterpret_cast<std::uint32_t*>(dst + std::size_t(y) * dstStride);
        for (int x = 0; x < Width_; ++x) {
            double a = std::clamp(double(alpha[std::size_t(y) * Width_ + x]) * colour.A, 0.0, 1.0);
            auto channel = [&](double c) { return std::uint32_t(std::lround(c * a * 255)); };
            row[x] = (std::uint32_t(std::lround(a * 255)) << 24) | (channel(colour.R) << 16) |
                     (channel(colour.G) << 8) | channel(colour.B);
        }
    }
    cairo_surface_mark_dirty(out.Surface());
    return out;
}

// ---------------------------------------------------------------- Pen and shapes

Pen::Pen(Picture& target) : Cr_(cairo_create(target.Surface())) {
    cairo_set_line_join(Cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(Cr_, CAIRO_LINE_CAP_ROUND);
}

Pen::~Pen() {
    cairo_destroy(Cr_);
}

void SetColour(cairo_t* cr, Rgba c) {
    cairo_set_source_rgba(cr, c.R, c.G, c.B, c.A);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void SmoothClosed(cairo_t* cr, const std::vector<std::pair<double, double>>& p) {
    std::size_t n = p.size();
    if (n < 3)
        return;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, p[0].first, p[0].second);
    for (std::size_t i = 0; i < n; ++i) {
        auto& p0 = p[(i + n - 1) % n];
        auto& p1 = p[i];
        auto& p2 = p[(i + 1) % n];
        auto& p3 = p[(i + 2) % n];
        cairo_curve_to(cr, p1.first + (p2.first - p0.first) / 6, p1.second + (p2.second - p0.second) / 6,
                       p2.first - (p3.first - p1.first) / 6, p2.second - (p3.second - p1.second) / 6,
                       p2.first, p2.second);
    }
    cairo_close_path(cr);
}

void FillShaded(cairo_t* cr, Rgba base, double y0, double y1, double light, double dark) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    Rgba top = Lighter(base, light), bottom = Darker(base, dark);
    cairo_pattern_add_color_stop_rgba(g, 0, top.R, top.G, top.B, top.A);
    cairo_pattern_add_color_stop_rgba(g, 0.55, base.R, base.G, base.B, base.A);
    cairo_pattern_add_color_stop_rgba(g, 1, bottom.R, bottom.G, bottom.B, bottom.A);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
}

void FillRound(cairo_t* cr, Rgba base, double cx, double cy, double r, double hx, double hy) {
    cairo_pattern_t* g = cairo_pattern_create_radial(hx, hy, r * 0.05, cx, cy, r);
    Rgba hi = Lighter(base, 0.5), rim = Darker(base, 0.35);
    cairo_pattern_add_color_stop_rgba(g, 0, hi.R, hi.G, hi.B, hi.A);
    cairo_pattern_add_color_stop_rgba(g, 0.45, base.R, base.G, base.B, base.A);
    cairo_pattern_add_color_stop_rgba(g, 1, rim.R, rim.G, rim.B, rim.A);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
}

void Outline(cairo_t* cr, double width, Rgba colour) {
    SetColour(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void GroundShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.1, 0.05, 0, alpha);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.1, 0.05, 0, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

void Glow(cairo_t* cr, double cx, double cy, double r, Rgba c) {
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(g, 0, c.R, c.G, c.B, c.A);
    cairo_pattern_add_color_stop_rgba(g, 0.35, c.R, c.G, c.B, c.A * 0.55);
    cairo_pattern_add_color_stop_rgba(g, 1, c.R, c.G, c.B, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// ---------------------------------------------------------------- text

void TextPainter::SetFont(cairo_t* cr, const TextStyle& style) {
    cairo_set_font_face(cr, Faces_.Face(style.Face));
    cairo_set_font_size(cr, style.Size);
    // Fixed options: no hinting and grey antialiasing, so the pictures do not depend on the desktop.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

namespace {
struct Scratch {
    Picture P{4, 4};
};
} // namespace

double TextPainter::Width(const TextStyle& style, std::string_view text) {
    Scratch s;
    Pen pen(s.P);
    SetFont(pen, style);
    cairo_text_extents_t e;
    std::string t(text);
    cairo_text_extents(pen, t.c_str(), &e);
    return e.x_advance;
}

void TextPainter::Metrics(const TextStyle& style, double& ascent, double& descent) {
    Scratch s;
    Pen pen(s.P);
    SetFont(pen, style);
    cairo_font_extents_t e;
    cairo_font_extents(pen, &e);
    ascent = e.ascent;
    descent = e.descent;
}

void TextPainter::Draw(cairo_t* cr, const TextStyle& style, double x, double y, std::string_view text,
                       Align align) {
    cairo_save(cr);
    SetFont(cr, style);
    std::string t(text);
    cairo_text_extents_t e;
    cairo_text_extents(cr, t.c_str(), &e);
    if (align == Align::Centre)
        x -= e.x_advance / 2;
    else if (align == Align::Right)
        x -= e.x_advance;
    if (style.ShadowDx != 0 || style.ShadowDy != 0) {
        cairo_move_to(cr, x + style.ShadowDx, y + style.ShadowDy);
        cairo_text_path(cr, t.c_str());
        SetColour(cr, style.ShadowColour);
        cairo_fill_preserve(cr);
        if (style.OutlineWidth > 0) {
            cairo_set_line_width(cr, style.OutlineWidth * 2);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(cr);
        }
        cairo_new_path(cr);
    }
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, t.c_str());
    if (style.OutlineWidth > 0) {
        SetColour(cr, style.OutlineColour);
        cairo_set_line_width(cr, style.OutlineWidth * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    double ascent = style.Size * 0.75, descent = style.Size * 0.2;
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y - ascent, 0, y + descent);
    cairo_pattern_add_color_stop_rgba(g, 0, style.Top.R, style.Top.G, style.Top.B, style.Top.A);
    cairo_pattern_add_color_stop_rgba(g, 1, style.Bottom.R, style.Bottom.G, style.Bottom.B, style.Bottom.A);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

std::vector<std::string> TextPainter::Wrap(const TextStyle& style, std::string_view text, double width) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        std::string_view paragraph =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        std::string line;
        std::size_t i = 0;
        bool any = false;
        while (i < paragraph.size()) {
            while (i < paragraph.size() && paragraph[i] == ' ')
                ++i;
            std::size_t j = paragraph.find(' ', i);
            if (j == std::string_view::npos)
                j = paragraph.size();
            if (j == i)
                break;
            std::string word(paragraph.substr(i, j - i));
            std::string candidate = line.empty() ? word : line + " " + word;
            if (!line.empty() && Width(style, candidate) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            any = true;
            i = j;
        }
        if (any || !paragraph.empty() || end != std::string_view::npos)
            lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return lines;
}

double TextPainter::DrawBlock(cairo_t* cr, const TextStyle& style, double x, double y, double width,
                              std::string_view text, Align align) {
    double lineHeight = style.LineHeight > 0 ? style.LineHeight : style.Size * 1.2;
    double ax = align == Align::Centre ? x + width / 2 : align == Align::Right ? x + width : x;
    for (const std::string& line : Wrap(style, text, width)) {
        if (!line.empty())
            Draw(cr, style, ax, y, line, align);
        y += lineHeight;
    }
    return y;
}

Picture TextPainter::Render(const TextStyle& style, std::string_view text, double& baselineX,
                            double& baselineY) {
    double ascent = 0, descent = 0;
    Metrics(style, ascent, descent);
    double pad = style.OutlineWidth + std::max(std::fabs(style.ShadowDx), std::fabs(style.ShadowDy)) + 4;
    double w = Width(style, text) + 2 * pad + style.Size * 0.3;
    double h = ascent + descent + 2 * pad;
    Picture big(int(std::ceil(w)), int(std::ceil(h)));
    {
        Pen pen(big);
        Draw(pen, style, pad + style.Size * 0.15, pad + ascent, text);
    }
    int x, y, iw, ih;
    big.InkBounds(x, y, iw, ih);
    if (iw == 0) {
        baselineX = 0;
        baselineY = 0;
        return Picture(1, 1);
    }
    baselineX = pad + style.Size * 0.15 - x;
    baselineY = pad + ascent - y;
    return big.Crop(x, y, iw, ih);
}

// ---------------------------------------------------------------- encoders

namespace {

void PngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void PngFlush(png_structp) {}

} // namespace

std::vector<std::uint8_t> EncodePng(const Picture& picture) {
    std::vector<std::uint8_t> out;
    std::vector<std::uint32_t> argb = picture.Argb();
    int w = picture.Width(), h = picture.Height();
    std::vector<std::uint8_t> rows(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < argb.size(); ++i) {
        rows[i * 4 + 0] = (argb[i] >> 16) & 255;
        rows[i * 4 + 1] = (argb[i] >> 8) & 255;
        rows[i * 4 + 2] = argb[i] & 255;
        rows[i * 4 + 3] = argb[i] >> 24;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("PNG encoding failed");
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, rows.data() + std::size_t(y) * w * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<std::uint8_t> EncodeJpeg(const Picture& picture, int quality) {
    std::vector<std::uint32_t> argb = picture.Argb();
    int w = picture.Width(), h = picture.Height();
    std::vector<std::uint8_t> rgb(std::size_t(w) * h * 3);
    for (std::size_t i = 0; i < argb.size(); ++i) {
        std::uint32_t a = argb[i] >> 24;
        rgb[i * 3 + 0] = std::uint8_t(((argb[i] >> 16) & 255) * a / 255);
        rgb[i * 3 + 1] = std::uint8_t(((argb[i] >> 8) & 255) * a / 255);
        rgb[i * 3 + 2] = std::uint8_t((argb[i] & 255) * a / 255);
    }
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.optimize_coding = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = rgb.data() + std::size_t(cinfo.next_scanline) * w * 3;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    free(buffer);
    return out;
}
