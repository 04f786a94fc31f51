/** @file The level HUD (lives icons, labels, the letters of Tolvek's name), the four overlay messages and
 * the menu sparkle. */
#include "Art.h"
#include "SpriteSheet.h"
#include "Subject.h"

#include <cmath>
#include <stdexcept>

namespace {

const char* const Dukres = "Media/UI/Hud.dukres";
const char* const Group = "Hud";

using Words = std::map<std::string, std::string>;

std::string Word(const Words& words, const std::string& key) {
    auto it = words.find(key);
    if (it == words.end())
        throw std::runtime_error("text/hud.txt has no " + key);
    return it->second;
}

/// Text as a sprite with its handle at the centre of the lettering (or its right end).
Frame Lettering(TextPainter& text, const TextStyle& style, const std::string& s, double maxWidth = 0) {
    TextStyle fitted = style;
    if (maxWidth > 0) {
        double w = text.Width(fitted, s) + 2 * fitted.OutlineWidth + fitted.ShadowDx;
        if (w > maxWidth)
            fitted.Size *= maxWidth / w;
        fitted.OutlineWidth = style.OutlineWidth * fitted.Size / style.Size;
    }
    double bx, by;
    Picture pic = text.Render(fitted, s, bx, by);
    int w = pic.Width(), h = pic.Height();
    return {std::move(pic), w / 2, h / 2};
}

Frame LivesIcon(const Palette& pal, bool full) {
    Picture pic(40, 40);
    {
        Pen pen(pic);
        if (full) {
            MonkeyHead(pen, pal, 20, 21, 13, -0.1);
        } else {
            Ellipse(pen, 20, 21, 14, 13);
            SetColour(pen, Hex(0x000000, 0.3));
            cairo_fill_preserve(pen);
            cairo_set_dash(pen, nullptr, 0, 0);
            Outline(pen, 2.5, Hex(0xffffff, 0.55));
            for (int side = -1; side <= 1; side += 2) {
                Ellipse(pen, 20 + side * 14, 20, 5, 5);
                SetColour(pen, Hex(0x000000, 0.3));
                cairo_fill_preserve(pen);
                Outline(pen, 2, Hex(0xffffff, 0.55));
            }
        }
    }
    return {std::move(pic), 20, 20};
}

/// One frame of a floating letter: a leafy token with the letter, shimmering with phase.
Frame LetterFrame(const Palette& pal, TextPainter& text, char letter, double phase) {
    Picture pic(40, 40);
    {
        Pen pen(pic);
        double pulse = 0.5 + 0.5 * std::sin(phase);
        Glow(pen, 20, 20, 20, WithAlpha(pal["banana"], 0.25 + 0.3 * pulse));
        Ellipse(pen, 20, 20, 15, 15);
        FillRound(pen, Mix(pal["leaf"], pal["leaf-light"], pulse), 20, 20, 15, 14, 13);
        Outline(pen, 2.2, pal["outline"]);
        TextStyle style = TitleStyle(pal, 26);
        style.OutlineWidth = 2;
        style.ShadowDx = style.ShadowDy = 1;
        text.Draw(pen, style, 20, 29, std::string(1, letter), Align::Centre);
        // A sparkle that travels round the rim.
        double a = phase;
        double sx = 20 + 14 * std::cos(a), sy = 20 + 14 * std::sin(a);
        Star(pen, sx, sy, 4, 1.5, a);
        SetColour(pen, Hex(0xffffff, 0.9));
        cairo_fill(pen);
    }
    return {std::move(pic), 20, 20};
}

/// A sparkle of the selected menu item and the intro pages' corner: a bright four-point star in a
/// warm halo, big enough that the seven round the chosen item make it stand out at a glance.
Frame FireFly(const Palette& pal) {
    Picture pic(40, 40);
    {
        Pen pen(pic);
        Glow(pen, 20, 20, 19, WithAlpha(pal["sun"], 0.6));
        // Long thin rays, then a short diagonal pair.
        for (int k = 0; k < 2; ++k) {
            const double r1 = k == 0 ? 17 : 9, r2 = k == 0 ? 2.6 : 1.8, turn = k == 0 ? 0 : M_PI / 4;
            for (int i = 0; i < 8; ++i) {
                const double a = turn + i * M_PI / 4;
                const double r = i % 2 ? r2 : r1;
                if (i == 0)
                    cairo_move_to(pen, 20 + r * std::cos(a), 20 + r * std::sin(a));
                else
                    cairo_line_to(pen, 20 + r * std::cos(a), 20 + r * std::sin(a));
            }
            cairo_close_path(pen);
            SetColour(pen, Hex(0xffffff, k == 0 ? 1.0 : 0.85));
            cairo_fill(pen);
        }
        Ellipse(pen, 20, 20, 3.2, 3.2);
        SetColour(pen, Hex(0xffffff));
        cairo_fill(pen);
    }
    return {std::move(pic), 20, 20};
}

void MakeHud(SubjectContext& ctx) {
    Palette pal(ctx.Sources);
    Words words = ctx.Sources.Table("text/hud.txt");
    SpriteSheet sheet("HudSprites", "Media/UI/HudSprites.png", Dukres, Group);

    auto single = [&](const std::string& name, Frame f) {
        std::vector<Frame> frames;
        frames.push_back(std::move(f));
        sheet.Animation(name, "saCycle", std::move(frames));
    };
    single("lives-icon", LivesIcon(pal, true));
    single("lives-icon-empty", LivesIcon(pal, false));

    // "Leveltext" at (695, 23) must end before the level number at about x 745.
    sheet.Sprite("Leveltext", Lettering(ctx.Text, LabelStyle(pal, 34), Word(words, "level"), 96));
    // "TimeBonustext" at (330, 170), the bonus follows from x 480.
    sheet.Sprite("TimeBonustext", Lettering(ctx.Text, LabelStyle(pal, 44), Word(words, "time-bonus"), 280));
    sheet.Sprite("Press-any-key",
                 Lettering(ctx.Text, LabelStyle(pal, 48), Word(words, "press-any-key"), 500));
    sheet.Sprite("extra-life-text", Lettering(ctx.Text, TitleStyle(pal, 46), Word(words, "extra-life"), 500));

    const char* letters = "TOLVEK";
    for (int i = 0; i < 6; ++i) {
        // A cycle shows its last frame for one tick only, so the eighth frame repeats the first.
        std::vector<Frame> frames;
        for (int k = 0; k < 8; ++k)
            frames.push_back(LetterFrame(pal, ctx.Text, letters[i], (k % 7) * 2 * M_PI / 7));
        sheet.Animation(std::string("Letter-") + letters[i], "saCycle", std::move(frames));
    }

    // Overlay messages: at most 400 px wide, so they start wholly off screen at x 1000.
    single("Get-Ready", Lettering(ctx.Text, TitleStyle(pal, 84), Word(words, "get-ready"), 396));
    single("Go", Lettering(ctx.Text, TitleStyle(pal, 110), Word(words, "go"), 396));
    single("Level-Up", Lettering(ctx.Text, TitleStyle(pal, 84), Word(words, "level-up"), 396));
    single("Game-Over", Lettering(ctx.Text, TitleStyle(pal, 84), Word(words, "game-over"), 396));

    sheet.Sprite("FireFly", FireFly(pal));
    sheet.Emit(ctx);
}

} // namespace

MEDIAGEN_SUBJECT(Hud, MakeHud);
