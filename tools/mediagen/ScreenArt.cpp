/** @file The loading picture and its gold bar, the title and main-menu screens, the logo, the four menu
 * items, the mouse pointer, the fade pattern and the two intro pages. */
#include "Art.h"
#include "SpriteSheet.h"
#include "Subject.h"

#if MEDIAGEN_HAVE_NQN
#include "graphics/nqn/NqnEncoder.h"
#endif

#include <cmath>
#include <stdexcept>

namespace {

const char* const Dukres = "Media/UI/Screens.dukres";
const char* const Group = "Screens";

// The progress bar's slot in the loading picture; the bar is drawn over it at (141, 321).
constexpr double BarX = 141, BarY = 321, BarW = 512, BarH = 33;

std::string Word(const std::map<std::string, std::string>& words, const std::string& key) {
    auto it = words.find(key);
    if (it == words.end())
        throw std::runtime_error("text/screens.txt has no " + key);
    return it->second;
}

/// The game's name in big lettering with Tolvek's head beside it; centre at (cx, cy).
void DrawLogo(cairo_t* cr, const Palette& pal, TextPainter& text,
              const std::map<std::string, std::string>& words, double cx, double cy, double scale) {
    TextStyle title = TitleStyle(pal, 86 * scale);
    TextStyle sub = HeadingStyle(pal, 30 * scale);
    double w = text.Width(title, Word(words, "title"));
    double headR = 44 * scale;
    double left = cx - (w + headR * 2.2) / 2;
    MonkeyHead(cr, pal, left + headR, cy - 4 * scale, headR, -0.2);
    text.Draw(cr, title, left + headR * 2.3, cy + 22 * scale, Word(words, "title"));
    text.Draw(cr, sub, left + headR * 2.3 + w * 0.45, cy + 56 * scale, Word(words, "subtitle"),
              Align::Centre);
}

Picture LoadingPicture(const Palette& pal, TextPainter& text,
                       const std::map<std::string, std::string>& words) {
    Picture pic(800, 600);
    Pen pen(pic);
    JungleBackdrop(pen, pal, 800, 600, 11);
    cairo_rectangle(pen, 0, 0, 800, 600);
    SetColour(pen, Hex(0x102008, 0.25));
    cairo_fill(pen);
    DrawLogo(pen, pal, text, words, 400, 150, 1.0);
    // A carved frame around the empty slot.
    WoodPanel(pen, pal, BarX - 22, BarY - 62, BarW + 44, BarH + 84, 18);
    text.Draw(pen, HeadingStyle(pal, 24), 400, BarY - 16, Word(words, "loading"), Align::Centre);
    RoundedRect(pen, BarX - 3, BarY - 3, BarW + 6, BarH + 6, 10);
    SetColour(pen, pal["outline"]);
    cairo_fill(pen);
    RoundedRect(pen, BarX, BarY, BarW, BarH, 8);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, BarY, 0, BarY + BarH);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.12, 0.07, 0.03);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.28, 0.17, 0.08);
    cairo_set_source(pen, g);
    cairo_fill(pen);
    cairo_pattern_destroy(g);
    // Tolvek waits beside the bar.
    Monkey(pen, pal, 700, 520, 1.1, WavingPose());
    return pic;
}

Picture GoldBar(const Palette& pal) {
    Picture pic{int(BarW), int(BarH)};
    Pen pen(pic);
    RoundedRect(pen, 1, 1, BarW - 2, BarH - 2, 8);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, BarH);
    Rgba top = Lighter(pal["gold"], 0.6), mid = pal["gold"], bottom = pal["gold-dark"];
    cairo_pattern_add_color_stop_rgb(g, 0, top.R, top.G, top.B);
    cairo_pattern_add_color_stop_rgb(g, 0.45, mid.R, mid.G, mid.B);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.R, bottom.G, bottom.B);
    cairo_set_source(pen, g);
    cairo_fill_preserve(pen);
    cairo_pattern_destroy(g);
    cairo_save(pen);
    cairo_clip_preserve(pen);
    // Slanted shine bands, like a polished gold ingot.
    for (double x = -40; x < BarW + 40; x += 46) {
        cairo_move_to(pen, x, BarH);
        cairo_line_to(pen, x + 14, 0);
        cairo_line_to(pen, x + 26, 0);
        cairo_line_to(pen, x + 12, BarH);
        cairo_close_path(pen);
    }
    SetColour(pen, Hex(0xffffff, 0.22));
    cairo_fill(pen);
    cairo_restore(pen);
    RoundedRect(pen, 6, 4, BarW - 12, 7, 3.5);
    SetColour(pen, Hex(0xffffff, 0.5));
    cairo_fill(pen);
    RoundedRect(pen, 1, 1, BarW - 2, BarH - 2, 8);
    Outline(pen, 2, pal["gold-dark"]);
    return pic;
}

void MenuPanel(cairo_t* cr, const Palette& pal) {
    // The sliding items are clipped to (276, 150)-(544, 430): the board covers exactly that.
    WoodPanel(cr, pal, 276, 150, 268, 280, 22);
    ArtRandom rnd(5);
    Vine(cr, pal, 286, 120, 420, 10, rnd, 5);
    Vine(cr, pal, 534, 110, 300, -8, rnd, 5);
    // A groove between "Start" and the rest.
    cairo_move_to(cr, 322, 296);
    cairo_line_to(cr, 532, 296);
    SetColour(cr, WithAlpha(pal["wood-dark"], 0.9));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_move_to(cr, 322, 298.5);
    cairo_line_to(cr, 532, 298.5);
    SetColour(cr, WithAlpha(pal["wood-light"], 0.8));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

Picture MenuScreen(const Palette& pal, bool withLogo, TextPainter& text,
                   const std::map<std::string, std::string>& words) {
    Picture pic(800, 600);
    Pen pen(pic);
    JungleBackdrop(pen, pal, 800, 600, 3);
    MenuPanel(pen, pal);
    Monkey(pen, pal, 660, 500, 1.5, WavingPose());
    HotAirBalloon(pen, pal, 150, 520, 1.2);
    for (int i = 0; i < 3; ++i)
        Banana(pen, pal, 100 + i * 22, 560 - (i % 2) * 6, 34, -0.3 + i * 0.3);
    if (withLogo)
        DrawLogo(pen, pal, text, words, 400, 75, 1.0);
    return pic;
}

/// A menu item: its word on a small carved plaque, at most 36 px high.
Frame MenuItem(const Palette& pal, TextPainter& text, const std::string& word, bool lit, double size) {
    TextStyle style = TitleStyle(pal, size);
    if (lit) {
        style.Top = Hex(0xffffff);
        style.Bottom = Lighter(pal["banana"], 0.4);
    }
    double w = text.Width(style, word) + 40;
    double h = 31;
    Picture pic(int(w) + 8, int(h) + 4);
    Pen pen(pic);
    RoundedRect(pen, 2, 2, w, h - 2, 14);
    SetColour(pen, lit ? WithAlpha(pal["gold"], 0.55) : WithAlpha(pal["wood-dark"], 0.55));
    cairo_fill_preserve(pen);
    Outline(pen, 2, WithAlpha(pal["outline"], 0.7));
    double ascent, descent;
    text.Metrics(style, ascent, descent);
    text.Draw(pen, style, 2 + w / 2, 2 + (h - 2) / 2 + ascent * 0.36, word, Align::Centre);
    return {std::move(pic), int(2 + w / 2), int(2 + (h - 2) / 2)};
}

Frame Pointer(const Palette& pal) {
    Picture pic(32, 40);
    Pen pen(pic);
    cairo_move_to(pen, 2, 2);
    cairo_line_to(pen, 2, 30);
    cairo_line_to(pen, 9, 23);
    cairo_line_to(pen, 15, 36);
    cairo_line_to(pen, 21, 33);
    cairo_line_to(pen, 15, 21);
    cairo_line_to(pen, 25, 21);
    cairo_close_path(pen);
    FillShaded(pen, pal["banana"], 2, 36, 0.5, 0.2);
    Outline(pen, 2.2, pal["outline"]);
    return {std::move(pic), 2, 2};
}

Picture IntroPage(const Palette& pal, TextPainter& text, const std::map<std::string, std::string>& words,
                  int page) {
    Picture pic(800, 600);
    Pen pen(pic);
    JungleBackdrop(pen, pal, 800, 600, page == 1 ? 21 : 29);
    std::string key = "intro" + std::to_string(page);
    // The story on a parchment on a wooden board at the left, the pictures at the right. The words end
    // short of x 395, so the pointer's resting places (the window's centre, or (427, 256) after "Start"
    // is chosen with the keys) fall on the parchment's empty margin.
    double px = 40, py = 110, pw = 430, ph = 400;
    WoodPanel(pen, pal, px, py, pw, ph, 20);
    Parchment(pen, pal, px + 18, py + 18, pw - 36, ph - 36, 12);
    text.Draw(pen, TitleStyle(pal, 50), 400, 78, Word(words, key + ".title"), Align::Centre);
    TextStyle body = BodyStyle(pal, 21);
    text.DrawBlock(pen, body, px + 36, py + 62, 316, Word(words, key + ".text"));
    if (page == 1) {
        const double bx = 630;
        HotAirBalloon(pen, pal, bx, 380, 1.5);
        Monkey(pen, pal, bx - 2, 346, 0.9, WavingPose());
        // Basket front over his legs, as in the game.
        cairo_save(pen);
        cairo_translate(pen, bx, 380);
        cairo_scale(pen, 1.5, 1.5);
        cairo_move_to(pen, -24, -30);
        cairo_line_to(pen, 24, -30);
        cairo_line_to(pen, 20, 0);
        cairo_line_to(pen, -20, 0);
        cairo_close_path(pen);
        FillShaded(pen, pal["wood"], -30, 0);
        Outline(pen, 2.5, pal["outline"]);
        RoundedRect(pen, -27, -34, 54, 8, 3);
        FillShaded(pen, pal["wood-dark"], -34, -26);
        Outline(pen, 2.5, pal["outline"]);
        cairo_restore(pen);
        for (int i = 0; i < 4; ++i)
            Banana(pen, pal, 650 + i * 30, 540 - (i % 2) * 8, 40, -0.4 + i * 0.25);
    } else {
        // The six letters and a coin trail.
        const char* letters = "TOLVEK";
        TextStyle big = TitleStyle(pal, 50);
        for (int i = 0; i < 6; ++i) {
            double lx = 530 + (i % 3) * 70, ly = 180 + (i / 3) * 80;
            Ellipse(pen, lx, ly - 16, 30, 30);
            FillRound(pen, pal["leaf-light"], lx, ly - 16, 30, lx - 10, ly - 28);
            Outline(pen, 3, pal["outline"]);
            text.Draw(pen, big, lx, ly + 2, std::string(1, letters[i]), Align::Centre);
        }
        for (int i = 0; i < 5; ++i)
            GoldCoin(pen, pal, 520 + i * 45, 380 + std::sin(i * 1.3) * 20, 16, 1.0 - 0.35 * (i % 3));
        Monkey(pen, pal, 640, 520, 1.2, FallingPose());
    }
    text.Draw(pen, HeadingStyle(pal, 26), 400, 566, Word(words, "press-any-key"), Align::Centre);
    return pic;
}

void MakeScreens(SubjectContext& ctx) {
    Palette pal(ctx.Sources);
    auto words = ctx.Sources.Table("text/screens.txt");

    AddPictureFile(ctx, Group, "Media/UI/Loading.jpg", LoadingPicture(pal, ctx.Text, words));
    Picture bar = GoldBar(pal);
#if MEDIAGEN_HAVE_NQN
    ctx.Out.AddFile("Media/UI/loading-bar-gold.nqn", nqn::Encode(bar.Argb(), bar.Width(), bar.Height()));
    ctx.Out.AddContact(Group, "Media/UI/loading-bar-gold.nqn", bar);
#else
    throw std::runtime_error("the NQN encoder is needed for Media/UI/loading-bar-gold.nqn");
#endif
    AddImageResource(ctx, Group, Dukres, "TitleScreen", "Media/UI/TitleScreen.jpg",
                     MenuScreen(pal, true, ctx.Text, words));
    AddImageResource(ctx, Group, Dukres, "MainMenuScreen", "Media/UI/MainMenuScreen.jpg",
                     MenuScreen(pal, false, ctx.Text, words));
    {
        // Only the size of the fade pattern counts; a plain mid grey.
        Picture grey(800, 600);
        Pen pen(grey);
        SetColour(pen, pal["grey"]);
        cairo_paint(pen);
        AddImageResource(ctx, Group, Dukres, "FadePattern", "Media/UI/FadePattern.jpg", grey);
    }
    AddPictureFile(ctx, Group, "Media/UI/intro-page-1.jpg", IntroPage(pal, ctx.Text, words, 1));
    AddPictureFile(ctx, Group, "Media/UI/intro-page-2.jpg", IntroPage(pal, ctx.Text, words, 2));

    SpriteSheet sheet("ScreenSprites", "Media/UI/ScreenSprites.png", Dukres, Group);
    {
        Picture logo(520, 150);
        {
            Pen pen(logo);
            DrawLogo(pen, pal, ctx.Text, words, 260, 75, 1.0);
        }
        std::vector<Frame> frames;
        frames.push_back({std::move(logo), 260, 75});
        sheet.Animation("tolvek-logo", "saCycle", std::move(frames));
    }
    for (const char* item : {"Start", "Help", "Options", "Quit"}) {
        std::string word = Word(words, std::string("menu.") + item);
        double size = std::string(item) == "Start" ? 32 : 27;
        std::vector<Frame> frames;
        frames.push_back(MenuItem(pal, ctx.Text, word, false, size));
        frames.push_back(MenuItem(pal, ctx.Text, word, true, size));
        sheet.Animation(item, "saCycle", std::move(frames));
    }
    {
        std::vector<Frame> frames;
        frames.push_back(Pointer(pal));
        sheet.Animation("Pointer", "saCycle", std::move(frames));
    }
    sheet.Emit(ctx);
}

} // namespace

MEDIAGEN_SUBJECT(Screens, MakeScreens);
