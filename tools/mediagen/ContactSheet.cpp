#include "ContactSheet.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace {

constexpr int SheetWidth = 1600;
constexpr int MaxCell = 420;
constexpr int LabelHeight = 30;

void Checker(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    for (int j = 0; j * 8 < h; ++j)
        for (int i = 0; i * 8 < w; ++i) {
            double v = ((i + j) % 2) ? 0.78 : 0.9;
            cairo_set_source_rgb(cr, v, v, v);
            cairo_rectangle(cr, x + i * 8, y + j * 8, 8, 8);
            cairo_fill(cr);
        }
    cairo_restore(cr);
}

std::string SafeName(std::string s) {
    for (char& c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'))
            c = '_';
    return s;
}

} // namespace

std::vector<std::string> WriteContactSheets(const std::string& folder,
                                            const std::map<std::string, std::vector<ContactEntry>>& groups,
                                            FaceLibrary& faces) {
    std::vector<std::string> written;
    TextPainter text(faces);
    TextStyle label{"DejaVu Sans:style=Bold", 11, Hex(0x202020), Hex(0x202020)};
    TextStyle title{"DejaVu Sans:style=Bold", 20, Hex(0x202020), Hex(0x202020)};
    for (const auto& [group, entries] : groups) {
        struct Placed {
            double X, Y, W, H, Scale;
        };
        std::vector<Placed> placed;
        double x = 10, y = 44, rowHeight = 0;
        for (const ContactEntry& e : entries) {
            double scale = std::min(1.0, double(MaxCell) / std::max(e.Pic.Width(), e.Pic.Height()));
            double w = std::max(150.0, e.Pic.Width() * scale + 10);
            double h = e.Pic.Height() * scale + LabelHeight + 10;
            if (x + w > SheetWidth - 10) {
                x = 10;
                y += rowHeight + 10;
                rowHeight = 0;
            }
            placed.push_back({x, y, w, h, scale});
            x += w + 10;
            rowHeight = std::max(rowHeight, h);
        }
        Picture sheet(SheetWidth, int(y + rowHeight + 20));
        Pen pen(sheet);
        cairo_set_source_rgb(pen, 0.97, 0.95, 0.9);
        cairo_paint(pen);
        text.Draw(pen, title, 10, 28, group + "  (" + std::to_string(entries.size()) + ")");
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const ContactEntry& e = entries[i];
            const Placed& p = placed[i];
            double pw = e.Pic.Width() * p.Scale, ph = e.Pic.Height() * p.Scale;
            Checker(pen, p.X, p.Y, pw, ph);
            cairo_save(pen);
            cairo_translate(pen, p.X, p.Y);
            cairo_scale(pen, p.Scale, p.Scale);
            cairo_set_source_surface(pen, e.Pic.Surface(), 0, 0);
            cairo_paint(pen);
            cairo_restore(pen);
            if (e.HandleX >= 0) {
                double hx = p.X + e.HandleX * p.Scale, hy = p.Y + e.HandleY * p.Scale;
                cairo_set_source_rgb(pen, 1, 0, 0);
                cairo_set_line_width(pen, 1);
                cairo_move_to(pen, hx - 5, hy);
                cairo_line_to(pen, hx + 5, hy);
                cairo_move_to(pen, hx, hy - 5);
                cairo_line_to(pen, hx, hy + 5);
                cairo_stroke(pen);
            }
            std::string caption =
                e.Name + "  " + std::to_string(e.Pic.Width()) + "x" + std::to_string(e.Pic.Height());
            text.Draw(pen, label, p.X, p.Y + ph + 14, caption);
        }
        std::string path = folder + "/" + SafeName(group) + ".png";
        std::vector<std::uint8_t> bytes = EncodePng(sheet);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + path);
        written.push_back(path);
    }
    return written;
}
