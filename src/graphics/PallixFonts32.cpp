/** @file Bitmap and multi fonts: glyph extraction from marker rulers, measuring, drawing. */
#include "graphics/PallixFonts32.h"

#include "graphics/PallixDib32.h"
#include "graphics/PallixImages32.h"
#include "graphics/PallixSprites32.h"

#include <algorithm>

namespace {
constexpr unsigned char CarriageReturn = 13;
constexpr unsigned char Blank = 32;

/// The lines of text split at CR; a CR at the very end adds no empty line.
std::vector<std::string> SplitAtCarriageReturns(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t cr = text.find(static_cast<char>(CarriageReturn), start);
        if (cr == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, cr - start));
        start = cr + 1;
    }
    return lines;
}
} // namespace

// tPallixFont -----------------------------------------------------------------------------------

void tPallixFont::DrawString(int x, int y, const std::string& text, float level) {
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        DrawChar(x, y, c, level);
        x += CharWidth(c, 1.0f) + CharacterGap;
        if (c == Blank)
            x += SpaceWidth;
    }
}

void tPallixFont::DrawText(int x, int y, const std::string& text, float level) {
    for (const std::string& line : SplitAtCarriageReturns(text)) {
        DrawString(x, y, line, level);
        y += Height;
    }
}

int tPallixFont::TextWidth(const std::string& text, float level) {
    std::size_t cr = text.find(static_cast<char>(CarriageReturn));
    if (cr != std::string::npos)
        return std::max(TextWidth(text.substr(0, cr), 1.0f), TextWidth(text.substr(cr + 1), 1.0f));
    int width = 0;
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        width += CharWidth(c, level) + CharacterGap;
        if (c == Blank)
            width += SpaceWidth;
    }
    return width;
}

int tPallixFont::TextHeight(const std::string& text) {
    return Height *
           (1 + static_cast<int>(std::count(text.begin(), text.end(), static_cast<char>(CarriageReturn))));
}

void tPallixFont::DrawTextEffect(int x, int y, const std::string& text, const tCharEffectCallback& callback,
                                 void* userData, float level) {
    int index = 0;
    for (const std::string& line : SplitAtCarriageReturns(text)) {
        int pen = x;
        for (char ch : line) {
            auto c = static_cast<unsigned char>(ch);
            DrawCharEffect(pen, y, c, callback, userData, level, ++index);
            pen += CharWidth(c, 1.0f) + CharacterGap;
            if (c == Blank)
                pen += SpaceWidth;
        }
        y += Height;
    }
}

void tPallixFont::DrawCharEffect(int x, int y, unsigned char c, const tCharEffectCallback& callback,
                                 void* userData, float level, int index) {
    if (callback)
        callback(x, y, c, level, userData, index, *this);
    DrawChar(x, y, c, level);
}

void tPallixFont::DrawAligned(int x, int y, const std::string& text, float level, int alignment) {
    if (alignment == taRight)
        x -= TextWidth(text, level);
    else if (alignment == taCentre)
        x -= TextWidth(text, level) / 2;
    DrawText(x, y, text, level);
}

// tBitmapFont -----------------------------------------------------------------------------------

void tBitmapFont::DrawChar(int x, int y, unsigned char c, float level) {
    if (!Image || !CurrentCanvas)
        return;
    const tRect& g = Glyphs[c];
    if (g.IsEmpty())
        return;
    Image->DrawMode = DrawMode;
    Image->CombineMode = CombineMode;
    Image->MasterAlpha = OpacityToMasterAlpha(level);
    CurrentCanvas->DrawRect(g.Left, g.Top, g.Width(), g.Height(), x, y, *Image);
}

int tBitmapFont::CharWidth(unsigned char c, float) {
    return Glyphs[c].Right - Glyphs[c].Left;
}

void tBitmapFont::ExtractGlyphs(int left, int top, int firstChar, int lastChar) {
    if (!Image || left < 0 || top < 0 || left >= Image->Width() || top >= Image->Height())
        return;
    const tBitmap32& img = *Image;
    const tColor32 key = img.Pixel(left, top);
    const int w = img.Width(), h = img.Height();

    // The glyph band, down the first column: the run of non-key pixels below the corner.
    int r = top;
    while (r < h && img.Pixel(left, r) == key)
        ++r;
    if (r >= h)
        return;
    int s = r + 1;
    while (s < h && img.Pixel(left, s) != key)
        ++s;
    if (s >= h)
        s = h - 1;

    // The glyphs, along the first row: each run of non-key pixels plus the separator after it.
    int x = left;
    for (std::int64_t c = firstChar; c <= lastChar; ++c) {
        while (x < w && img.Pixel(x, top) == key)
            ++x;
        if (x >= w)
            return;
        int l = x;
        while (x < w && img.Pixel(x, top) != key)
            ++x;
        if (x >= w)
            return;
        Glyphs[static_cast<std::size_t>(((c % 256) + 256) % 256)] = {l, r, x + 1, s};
        ++x;
    }
}

// tMultiFont ------------------------------------------------------------------------------------

tPallixFont* tMultiFont::MemberFor(float level) const {
    if (Fonts.empty())
        return nullptr;
    int i = RoundEven(static_cast<double>(Fonts.size()) * level);
    i = std::clamp(i, 0, static_cast<int>(Fonts.size()) - 1);
    return Fonts[static_cast<std::size_t>(i)];
}

void tMultiFont::DrawChar(int x, int y, unsigned char c, float level) {
    if (tPallixFont* f = MemberFor(level))
        f->DrawChar(x, y, c, 1.0f);
}

int tMultiFont::CharWidth(unsigned char c, float level) {
    tPallixFont* f = MemberFor(level);
    return f ? f->CharWidth(c, 1.0f) : 0;
}

// Resources -------------------------------------------------------------------------------------

void tFontResource::Publish(tPublisher<tFontResource>& p) {
    p.Integer("CharacterGap", &tFontResource::CharacterGap);
    p.Integer("SpaceWidth", &tFontResource::SpaceWidth);
    p.Integer("Height", &tFontResource::Height);
}

void tBitmapFontResource::Publish(tPublisher<tBitmapFontResource>& p) {
    using R = tBitmapFontResource;
    p.Integer("Left", &R::Left);
    p.Integer("Top", &R::Top);
    p.String("ImageName", &R::ImageName);
    p.Enumeration("DrawMode", &R::DrawMode, DrawModeNames);
    p.Enumeration("CombineMode", &R::CombineMode, CombineModeNames);
    p.Integer("FirstChar", &R::FirstChar);
    p.Integer("LastChar", &R::LastChar);
    p.String("MixTable", &R::MixTable);
}

tBitmapFontResource::~tBitmapFontResource() {
    Unload();
}

void tBitmapFontResource::Load() {
    if (Loaded)
        return;
    Loaded = true;
    auto font = std::make_unique<tBitmapFont>();
    tBitmapFont& f = *font;
    Font = std::move(font);
    f.SpaceWidth = SpaceWidth;
    f.CharacterGap = CharacterGap;
    f.Height = Height;
    f.DrawMode = DrawMode;
    f.Image = FindBitmap(ImageName);
    f.ExtractGlyphs(Left, Top, FirstChar, LastChar);
}

void tBitmapFontResource::Unload() {
    Font.reset();
    Loaded = false;
}

void tMultiFontResource::Publish(tPublisher<tMultiFontResource>& p) {
    p.Object("FontNames", &tMultiFontResource::FontNames);
}

tMultiFontResource::~tMultiFontResource() {
    Unload();
}

void tMultiFontResource::Load() {
    if (Loaded)
        return;
    Loaded = true;
    auto font = std::make_unique<tMultiFont>();
    tMultiFont& f = *font;
    f.SpaceWidth = SpaceWidth;
    f.CharacterGap = CharacterGap;
    f.Height = Height;
    // The font object appears only once its members are known, so a multi font that names itself,
    // directly or through another, gets no member that leads back to it (measuring would never end).
    struct tPublish {
        std::unique_ptr<tPallixFont>& Target;
        std::unique_ptr<tMultiFont>& Built;
        ~tPublish() { Target = std::move(Built); }
    } publish{Font, font};
    for (const std::string& name : FontNames.Strings) {
        tPallixFont* member = FindFont(name);
        if (!member)
            continue;
        f.Fonts.push_back(member);
        f.Height = std::max(f.Height, member->Height);
        f.SpaceWidth = std::max(f.SpaceWidth, member->SpaceWidth);
        f.CharacterGap = std::max(f.CharacterGap, member->CharacterGap);
    }
}

void tMultiFontResource::Unload() {
    Font.reset();
    Loaded = false;
}

tPallixFont* FindFont(const std::string& name) {
    auto& resource = FindTypedResource<tFontResource>(name, "Couldn't find resource ");
    resource.Load();
    return resource.Font.get();
}

void InitPallixFonts32() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterResourceClass<tBitmapFontResource>();
    RegisterResourceClass<tMultiFontResource>();
}
