/** @file The popups: their carved panels with buttons where the game tests for clicks, the round help
 * texts, the how-to-play pages, the options panel with its slider knob and light, and the highlights. */
#include "Art.h"
#include "SpriteSheet.h"
#include "Subject.h"

#include <cmath>
#include <stdexcept>

namespace {

const char* const Dukres = "Media/UI/Popups.dukres";
const char* const Group = "Popups";

using Words = std::map<std::string, std::string>;

std::string Word(const Words& words, const std::string& key) {
    auto it = words.find(key);
    if (it == words.end())
        throw std::runtime_error("text/help.txt has no " + key);
    return it->second;
}

/// A panel picture w x h with its handle at the centre; draw() paints in panel coordinates (origin at
/// the centre, where the game puts the popup's position).
template <typename Draw>
Frame Panel(int w, int h, Draw draw) {
    int margin = 12;
    Picture pic(w + 2 * margin, h + 2 * margin);
    {
        Pen pen(pic);
        cairo_translate(pen, margin + w / 2.0, margin + h / 2.0);
        draw(*pen);
    }
    return {std::move(pic), margin + w / 2, margin + h / 2};
}

void SmallLabel(cairo_t* cr, TextPainter& text, const Palette& pal, double x, double y, const std::string& s,
                Align align = Align::Centre, double size = 18) {
    TextStyle style{
        TextFace, size, Hex(0xffffff), Lighter(pal["banana"], 0.3), 2.4 * size / 18, pal["outline"], 1, 1.5};
    text.Draw(cr, style, x, y, s, align);
}

/// A title on a dark carved plate let into the wood, centred on x 0 with its baseline at y.
void PlateTitle(cairo_t* cr, TextPainter& text, const Palette& pal, double y, const std::string& s,
                double size) {
    const TextStyle style = TitleStyle(pal, size);
    double ascent, descent;
    text.Metrics(style, ascent, descent);
    const double w = text.Width(style, s) + size * 0.9;
    const double top = y - ascent * 0.82 - 6, h = ascent * 0.82 + descent * 0.6 + 12;
    RoundedRect(cr, -w / 2, top, w, h, h / 3);
    SetColour(cr, Hex(0x1a0e06, 0.72));
    cairo_fill_preserve(cr);
    Outline(cr, 2, WithAlpha(pal["wood-light"], 0.5));
    text.Draw(cr, style, 0, y, s, Align::Centre);
}

Frame HelpPanel(const Palette& pal, TextPainter& text, const Words& words) {
    return Panel(400, 240, [&](cairo_t* cr) {
        WoodPanel(cr, pal, -200, -120, 400, 240, 24);
        Parchment(cr, pal, -182, -104, 364, 150, 12);
        // value 2 (left): do not show again; value 1 (right): close.
        RoundButton(cr, pal, -138, 66, 16, pal["orange"], ButtonMark::NoMore);
        RoundButton(cr, pal, 138, 66, 16, pal["leaf-light"], ButtonMark::Tick);
        // Ends short of x 0: the pointer often rests at the window's centre, (0, 40) here.
        SmallLabel(cr, text, pal, -116, 72, Word(words, "help.dont-show"), Align::Left, 15);
        SmallLabel(cr, text, pal, 114, 72, Word(words, "help.ok"), Align::Right);
    });
}

/// A round help text, drawn centred over "HelpPanel": it stays inside the parchment, above the buttons.
Frame HelpText(const Palette& pal, TextPainter& text, const Words& words, const std::string& name) {
    Picture pic(364, 150);
    {
        Pen pen(pic);
        TextStyle title = InkTitleStyle(pal, 30);
        text.Draw(pen, title, 182, 32, Word(words, name + ".title"), Align::Centre);
        TextStyle body = BodyStyle(pal, 17);
        body.LineHeight = 20;
        text.DrawBlock(pen, body, 14, 58, 336, Word(words, name + ".text"), Align::Centre);
    }
    // The parchment runs from y -104 to 46 of the panel: the text's centre sits 29 px above the panel's.
    return {std::move(pic), 182, 75 + 29};
}

/// The help pages stand at the menu's centre: their top stays clear of the logo's "the monkey" above, and
/// the middle of the parchment, where the pointer rests after choosing "Help", is left free of text.
Frame HowToPlay(const Palette& pal, TextPainter& text, const Words& words, const std::string& name) {
    return Panel(440, 400, [&](cairo_t* cr) {
        WoodPanel(cr, pal, -220, -166, 440, 366, 26);
        PlateTitle(cr, text, pal, -126, Word(words, name + ".title"), 34);
        Parchment(cr, pal, -198, -104, 396, 250, 14);
        TextStyle body = BodyStyle(pal, 17);
        body.LineHeight = 21;
        text.DrawBlock(cr, body, -180, -80, 360, Word(words, name + ".upper"));
        text.DrawBlock(cr, body, -180, 60, 360, Word(words, name + ".lower"));
        RoundButton(cr, pal, 0, 171, 16, pal["leaf-light"],
                    name == "HowToPlay1" ? ButtonMark::Arrow : ButtonMark::Tick);
    });
}

Frame QuitQuery(const Palette& pal, TextPainter& text, const Words& words) {
    return Panel(320, 170, [&](cairo_t* cr) {
        WoodPanel(cr, pal, -160, -85, 320, 170, 22);
        Parchment(cr, pal, -140, -66, 280, 70, 10);
        text.Draw(cr, InkTitleStyle(pal, 30), 0, -20, Word(words, "quit.title"), Align::Centre);
        // value 1 (left): stay; value 2 (right): quit.
        RoundButton(cr, pal, -78, 50, 16, pal["leaf-light"], ButtonMark::Tick);
        RoundButton(cr, pal, 76, 50, 16, pal["red"], ButtonMark::Cross);
        // The labels stand outside their buttons, so the middle, where the pointer often rests, is empty.
        SmallLabel(cr, text, pal, -100, 56, Word(words, "quit.stay"), Align::Right);
        SmallLabel(cr, text, pal, 98, 56, Word(words, "quit.quit"), Align::Left);
    });
}

/// A message the game writes at run time: a heading and up to six lines on the parchment, and one
/// close button at (0, 96).
Frame MessagePanel(const Palette& pal) {
    return Panel(440, 240, [&](cairo_t* cr) {
        WoodPanel(cr, pal, -220, -120, 440, 240, 24);
        // The game writes its message here in the light base font: a dark inset, not parchment, lies
        // behind it so the words read.
        RoundedRect(cr, -204, -104, 408, 176, 12);
        SetColour(cr, Hex(0x1a0e06, 0.78));
        cairo_fill_preserve(cr);
        Outline(cr, 2, WithAlpha(pal["wood-light"], 0.5));
        RoundButton(cr, pal, 0, 96, 16, pal["leaf-light"], ButtonMark::Tick);
    });
}

void SliderTrack(cairo_t* cr, const Palette& pal, double y) {
    RoundedRect(cr, -125, y - 6, 245, 12, 6);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y - 6, 0, y + 6);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.15, 0.08, 0.03);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.35, 0.2, 0.08);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    Outline(cr, 2, pal["outline"]);
    // Notches along the knob's travel, -115 .. 110.
    for (int i = 0; i <= 9; ++i) {
        double x = -115 + 225.0 * i / 9;
        cairo_move_to(cr, x, y + 10);
        cairo_line_to(cr, x, y + (i % 3 == 0 ? 17 : 14));
    }
    SetColour(cr, WithAlpha(pal["wood-dark"], 0.9));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void ChoiceBox(cairo_t* cr, const Palette& pal, double x0, double y0, double x1, double y1) {
    RoundedRect(cr, x0, y0, x1 - x0, y1 - y0, 8);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.18, 0.1, 0.04);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.38, 0.22, 0.1);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    Outline(cr, 2.5, pal["outline"]);
    double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    Ellipse(cr, cx, cy, 9, 9);
    SetColour(cr, Hex(0x1c2a14));
    cairo_fill_preserve(cr);
    Outline(cr, 1.5, pal["outline"]);
}

Frame OptionsMenu(const Palette& pal, TextPainter& text, const Words& words) {
    return Panel(360, 400, [&](cairo_t* cr) {
        // The top stays clear of the logo's "the monkey"; the pointer rests at (0, 40) after choosing
        // "Options" with the keys, so the labels of the two choices end short of it.
        WoodPanel(cr, pal, -180, -170, 360, 370, 26);
        PlateTitle(cr, text, pal, -134, Word(words, "options.title"), 28);
        SmallLabel(cr, text, pal, -125, -108, Word(words, "options.sound"), Align::Left);
        SliderTrack(cr, pal, -87);
        SmallLabel(cr, text, pal, -125, -21, Word(words, "options.music"), Align::Left);
        SliderTrack(cr, pal, 0);
        ChoiceBox(cr, pal, -128, 46, -86, 78);
        ChoiceBox(cr, pal, -129, 100, -87, 132);
        SmallLabel(cr, text, pal, -72, 68, Word(words, "options.window"), Align::Left);
        SmallLabel(cr, text, pal, -73, 122, Word(words, "options.fullscreen"), Align::Left);
        RoundButton(cr, pal, 0, 171, 16, pal["leaf-light"], ButtonMark::Tick);
    });
}

/// The continue-or-restart question: two bars with hit rectangles (-135, -16)-(133, 18) at (0, 0) and (0,
/// 51).
Frame ContinueQuery(const Palette& pal, TextPainter& text, const Words& words) {
    return Panel(340, 190, [&](cairo_t* cr) {
        WoodPanel(cr, pal, -170, -85, 340, 190, 22);
        text.Draw(cr, HeadingStyle(pal, 28), 0, -36, Word(words, "continue.title"), Align::Centre);
        const char* keys[] = {"continue.continue", "continue.restart"};
        for (int i = 0; i < 2; ++i) {
            double y = i * 51;
            RoundedRect(cr, -135, y - 16, 268, 34, 12);
            FillShaded(cr, i == 0 ? pal["leaf-dark"] : Mix(pal["orange"], pal["outline"], 0.45), y - 16,
                       y + 18, 0.3, 0.3);
            Outline(cr, 2.5, pal["outline"]);
            TextStyle label = HeadingStyle(pal, 20);
            text.Draw(cr, label, -1, y + 8, Word(words, keys[i]), Align::Centre);
        }
    });
}

Frame ContinueLight(const Palette& pal) {
    Picture pic(268, 34);
    {
        Pen pen(pic);
        RoundedRect(pen, 1.5, 1.5, 265, 31, 12);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 34);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 0.8, 0.55);
        cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 0.95, 0.5, 0.2);
        cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.9, 0.4, 0.35);
        cairo_set_source(pen, g);
        cairo_fill_preserve(pen);
        cairo_pattern_destroy(g);
        SetColour(pen, WithAlpha(pal["banana"], 0.95));
        cairo_set_line_width(pen, 3);
        cairo_stroke(pen);
    }
    return {std::move(pic), 135, 16};
}

Frame ButtonLight(const Palette& pal) {
    Picture pic(44, 44);
    {
        Pen pen(pic);
        Glow(pen, 22, 22, 22, WithAlpha(pal["banana"], 0.7));
        Ellipse(pen, 22, 22, 17, 17);
        SetColour(pen, Hex(0xffffff, 0.85));
        cairo_set_line_width(pen, 3);
        cairo_stroke(pen);
    }
    return {std::move(pic), 22, 22};
}

Frame GreenLight(const Palette& pal) {
    Picture pic(30, 30);
    {
        Pen pen(pic);
        Glow(pen, 15, 15, 15, WithAlpha(pal["green-light"], 0.8));
        Ellipse(pen, 15, 15, 8, 8);
        FillRound(pen, pal["green-light"], 15, 15, 8, 12, 12);
        Outline(pen, 1.5, Hex(0x0e3a10));
        Ellipse(pen, 12.5, 12, 3, 2);
        SetColour(pen, Hex(0xffffff, 0.8));
        cairo_fill(pen);
    }
    return {std::move(pic), 15, 15};
}

Frame VolumeKnob(const Palette& pal) {
    Picture pic(32, 40);
    {
        Pen pen(pic);
        RoundedRect(pen, 5, 4, 22, 32, 9);
        FillShaded(pen, pal["gold"], 4, 36, 0.5, 0.3);
        Outline(pen, 2.5, pal["outline"]);
        for (int i = -1; i <= 1; ++i) {
            cairo_move_to(pen, 16 + i * 5, 13);
            cairo_line_to(pen, 16 + i * 5, 27);
        }
        SetColour(pen, WithAlpha(pal["gold-dark"], 0.9));
        cairo_set_line_width(pen, 2);
        cairo_stroke(pen);
    }
    return {std::move(pic), 16, 20};
}

void MakePopups(SubjectContext& ctx) {
    Palette pal(ctx.Sources);
    Words words = ctx.Sources.Table("text/help.txt");
    SpriteSheet sheet("PopupSprites", "Media/UI/PopupSprites.png", Dukres, Group);
    sheet.Sprite("HelpPanel", HelpPanel(pal, ctx.Text, words));
    for (const char* name :
         {"BananaRound", "BonusRound", "EggRescue", "ChickRescue", "BossRound", "SpellTolvek"})
        sheet.Sprite(name, HelpText(pal, ctx.Text, words, name));
    // The pages and the options keep their whole frames: their panels leave the top rows empty.
    sheet.Sprite("HowToPlay1", HowToPlay(pal, ctx.Text, words, "HowToPlay1"), true);
    sheet.Sprite("HowToPlay2", HowToPlay(pal, ctx.Text, words, "HowToPlay2"), true);
    sheet.Sprite("QuitQuery", QuitQuery(pal, ctx.Text, words));
    sheet.Sprite("MessagePanel", MessagePanel(pal));
    sheet.Sprite("OptionsMenu", OptionsMenu(pal, ctx.Text, words), true);
    sheet.Sprite("VolumeSlider", VolumeKnob(pal));
    sheet.Sprite("GreenLight", GreenLight(pal));
    sheet.Sprite("ContinueQuery", ContinueQuery(pal, ctx.Text, words));
    sheet.Sprite("ContinueLight", ContinueLight(pal), true);
    sheet.Sprite("ButtonLight", ButtonLight(pal));
    sheet.Emit(ctx);
}

} // namespace

MEDIAGEN_SUBJECT(Popups, MakePopups);
