/** @file The coin bonus game: the sky behind it, three layers of clouds, Tolvek's little balloon, the
 * spinning coin, the miss marker, the totals and the sparkle of a caught coin. */
#include "Art.h"
#include "SpriteSheet.h"
#include "Subject.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

const char* const Dukres = "Media/MiniGame/MiniGame.dukres";
const char* const Group = "MiniGame";

using Words = std::map<std::string, std::string>;

std::string Word(const Words& words, const std::string& key) {
    auto it = words.find(key);
    if (it == words.end())
        throw std::runtime_error("text/hud.txt has no " + key);
    return it->second;
}

Picture Backdrop(const Palette& pal) {
    Picture pic(800, 600);
    Pen pen(pic);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, 600);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.28, 0.6, 0.92);
    cairo_pattern_add_color_stop_rgb(sky, 0.6, 0.62, 0.85, 0.98);
    cairo_pattern_add_color_stop_rgb(sky, 1, 1.0, 0.88, 0.66);
    cairo_set_source(pen, sky);
    cairo_paint(pen);
    cairo_pattern_destroy(sky);
    Glow(pen, 620, 130, 220, WithAlpha(pal["sun"], 0.75));
    Ellipse(pen, 620, 130, 46, 46);
    FillRound(pen, pal["sun"], 620, 130, 46, 605, 115);
    cairo_new_path(pen);
    // Sun rays, faint.
    for (int i = 0; i < 12; ++i) {
        double a = i * M_PI / 6;
        cairo_move_to(pen, 620 + 60 * std::cos(a), 130 + 60 * std::sin(a));
        cairo_line_to(pen, 620 + 90 * std::cos(a + 0.08), 130 + 90 * std::sin(a + 0.08));
        cairo_line_to(pen, 620 + 90 * std::cos(a - 0.08), 130 + 90 * std::sin(a - 0.08));
        cairo_close_path(pen);
    }
    SetColour(pen, WithAlpha(pal["sun"], 0.45));
    cairo_fill(pen);
    // The jungle far below, hazy.
    cairo_move_to(pen, 0, 600);
    for (int x = 0; x <= 800; x += 10)
        cairo_line_to(pen, x, 540 - 18 * std::sin(x * 0.02) - 10 * std::sin(x * 0.053));
    cairo_line_to(pen, 800, 600);
    cairo_close_path(pen);
    SetColour(pen, Mix(pal["leaf"], Hex(0xbfe6ff), 0.55));
    cairo_fill(pen);
    // A few far birds.
    ArtRandom rnd(31);
    for (int i = 0; i < 6; ++i) {
        double bx = rnd.Range(60, 740), by = rnd.Range(60, 300), s = rnd.Range(4, 7);
        cairo_move_to(pen, bx - s, by);
        cairo_curve_to(pen, bx - s / 2, by - s / 2, bx - 1, by - s / 3, bx, by + 1);
        cairo_curve_to(pen, bx + 1, by - s / 3, bx + s / 2, by - s / 2, bx + s, by);
        SetColour(pen, Hex(0x2b3a4a, 0.6));
        cairo_set_line_width(pen, 1.6);
        cairo_stroke(pen);
    }
    return pic;
}

/// A cloud that sits whole inside its frame; opacity below 1 lets what lies behind show through.
Frame CloudSprite(const Palette& pal, double w, double h, double opacity, std::uint32_t seed) {
    const int pw = int(w + 30), ph = int(h * 2 + 30);
    // Drawn on a large canvas first to find how far its puffs reach, then scaled into the frame.
    Picture big(pw * 2, ph * 2);
    {
        Pen pen(big);
        Cloud(pen, pal, pw, ph + h * 0.2, w, h, seed);
    }
    int x, y, bw, bh;
    big.InkBounds(x, y, bw, bh);
    const double margin = 3;
    const double scale = std::min({1.0, (pw - 2 * margin) / bw, (ph - 2 * margin) / bh});
    Picture pic(pw, ph);
    {
        Pen pen(pic);
        cairo_translate(pen, pw / 2.0, ph / 2.0);
        cairo_scale(pen, scale, scale);
        cairo_translate(pen, -(x + bw / 2.0), -(y + bh / 2.0));
        Cloud(pen, pal, pw, ph + h * 0.2, w, h, seed);
    }
    if (opacity < 1) {
        Picture faded(pw, ph);
        faded.Blit(pic, 0, 0, opacity);
        return {std::move(faded), pw / 2, ph / 2};
    }
    return {std::move(pic), pw / 2, ph / 2};
}

Frame MiniBalloon(const Palette& pal) {
    // Handle at the basket, where coins are caught.
    Picture pic(100, 130);
    {
        Pen pen(pic);
        double bx = 50, by = 122;
        cairo_save(pen);
        HotAirBalloon(pen, pal, bx, by, 0.66);
        cairo_restore(pen);
        MonkeyHead(pen, pal, bx - 2, by - 30, 10, -0.15);
        // The basket's front rim over his chin.
        cairo_save(pen);
        cairo_translate(pen, bx, by);
        cairo_scale(pen, 0.66, 0.66);
        RoundedRect(pen, -27, -34, 54, 8, 3);
        FillShaded(pen, pal["wood-dark"], -34, -26);
        Outline(pen, 2.5, pal["outline"]);
        cairo_restore(pen);
    }
    return {std::move(pic), 50, 108};
}

Frame CoinFrame(const Palette& pal, double angle) {
    Picture pic(36, 36);
    {
        Pen pen(pic);
        GoldCoin(pen, pal, 18, 18, 15, std::cos(angle));
    }
    return {std::move(pic), 18, 18};
}

Frame MissFrame(const Palette& pal, TextPainter& text, const std::string& word, double wobble) {
    Picture pic(110, 60);
    {
        Pen pen(pic);
        Cloud(pen, pal, 55, 34, 70, 22, 3);
        cairo_rectangle(pen, 0, 0, 110, 60);
        cairo_new_path(pen);
        TextStyle style = HeadingStyle(pal, 26);
        style.Top = Hex(0xffd0c0);
        style.Bottom = pal["red"];
        cairo_translate(pen, 55, 38);
        cairo_rotate(pen, wobble);
        text.Draw(pen, style, 0, 0, word, Align::Centre);
    }
    return {std::move(pic), 55, 30};
}

Frame Sparkle(const Palette& pal) {
    Picture pic(16, 16);
    {
        Pen pen(pic);
        Glow(pen, 8, 8, 8, WithAlpha(pal["gold"], 0.9));
        Star(pen, 8, 8, 6, 2, -M_PI / 2);
        SetColour(pen, Hex(0xffffff, 0.95));
        cairo_fill(pen);
    }
    return {std::move(pic), 8, 8};
}

Frame Label(TextPainter& text, const TextStyle& style, const std::string& s, double maxWidth) {
    TextStyle fitted = style;
    double w = text.Width(fitted, s);
    if (w > maxWidth) {
        fitted.Size *= maxWidth / w;
        fitted.OutlineWidth *= maxWidth / w;
    }
    double bx, by;
    Picture pic = text.Render(fitted, s, bx, by);
    int pw = pic.Width(), ph = pic.Height();
    return {std::move(pic), pw / 2, ph / 2};
}

void MakeMiniGame(SubjectContext& ctx) {
    Palette pal(ctx.Sources);
    Words words = ctx.Sources.Table("text/hud.txt");
    AddImageResource(ctx, Group, Dukres, "MiniGameBackdrop", "Media/MiniGame/MiniGameBackdrop.jpg",
                     Backdrop(pal));

    SpriteSheet sheet("MiniGameSprites", "Media/MiniGame/MiniGameSprites.png", Dukres, Group);
    // Clouds stay under 300 x 300 with centred handles, so they never pop in as they wrap. Far clouds
    // fade into the sky; the middle and near ones also pass in front of the balloon, so they are thin
    // enough for it to show through (the near ones most of all: they cross it fastest).
    sheet.Sprite("cloudc1", CloudSprite(pal, 150, 46, 0.65, 1));
    sheet.Sprite("cloudc2", CloudSprite(pal, 190, 52, 0.65, 2));
    sheet.Sprite("cloudb1", CloudSprite(pal, 220, 66, 0.6, 3));
    sheet.Sprite("cloudb2", CloudSprite(pal, 200, 60, 0.6, 4));
    sheet.Sprite("clouda1", CloudSprite(pal, 270, 84, 0.42, 5));
    sheet.Sprite("clouda2", CloudSprite(pal, 250, 80, 0.42, 6));
    {
        std::vector<Frame> frames;
        frames.push_back(MiniBalloon(pal));
        sheet.Animation("miniballoon", "saCycle", std::move(frames));
    }
    {
        // Eight steps of a half turn; the ninth repeats the first, as a cycle skips its last frame.
        std::vector<Frame> frames;
        for (int k = 0; k <= 8; ++k)
            frames.push_back(CoinFrame(pal, (k % 8) * M_PI / 8));
        sheet.Animation("Coin", "saCycle", std::move(frames));
    }
    {
        std::vector<Frame> frames;
        for (int k = 0; k < 5; ++k)
            frames.push_back(
                MissFrame(pal, ctx.Text, Word(words, "miss"), 0.12 * std::sin((k % 4) * M_PI / 2)));
        sheet.Animation("Miss", "saCycle", std::move(frames));
    }
    // Labels centred at x 350; the numbers follow from x 500.
    sheet.Sprite("total-coins", Label(ctx.Text, LabelStyle(pal, 54), Word(words, "total-coins"), 270));
    sheet.Sprite("total-Bonus", Label(ctx.Text, LabelStyle(pal, 54), Word(words, "total-bonus"), 270));
    sheet.Sprite("CoinCollectParticle", Sparkle(pal));
    sheet.Emit(ctx);
}

} // namespace

MEDIAGEN_SUBJECT(MiniGame, MakeMiniGame);
