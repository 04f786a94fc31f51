// Bitmap fonts: glyph extraction from the rulers, measuring, line handling, alignment, multi fonts.
#include "GraphicsTestSupport.h"

#include "graphics/PallixDib32.h"

using namespace gts;

namespace {

constexpr tColor32 Key = 0xFFFF00FF, Ink = 0xFFFF0000;

/// A font sheet: row 0 holds the given run lengths of ink separated by single key columns, column 0
/// holds a key corner, bandHeight ink rows and (if closed) a key row below them.
tBitmap32 Sheet(const std::vector<int>& runs, int bandHeight, bool closed, int height = 16) {
    int width = 1;
    for (int r : runs)
        width += r + 1;
    tBitmap32 b(width, height);
    b.Clear(0xFF00FF00);
    int x = 0;
    b.Pixel(x++, 0) = Key;
    for (int r : runs) {
        for (int i = 0; i < r; ++i)
            b.Pixel(x++, 0) = Ink;
        b.Pixel(x++, 0) = Key;
    }
    for (int y = 1; y < height; ++y)
        b.Pixel(0, y) = y <= bandHeight ? Ink : Key;
    if (!closed)
        for (int y = bandHeight + 1; y < height; ++y)
            b.Pixel(0, y) = Ink;
    return b;
}

/// Records what is drawn instead of drawing it; every glyph is 5 wide.
class tRecordingFont : public tPallixFont {
public:
    struct tCall {
        int X, Y;
        unsigned char C;
        float Level;
        bool operator==(const tCall&) const = default;
    };
    std::vector<tCall> Calls;
    int Width = 5;
    void DrawChar(int x, int y, unsigned char c, float level) override { Calls.push_back({x, y, c, level}); }
    int CharWidth(unsigned char c, float) override { return c == ' ' ? 0 : Width; }
};

class Fonts : public tScratchFolderTest {
protected:
    tBitmapFont& MakeFont(const std::string& name, const tBitmap32& sheet, int first, int last,
                          const std::string& extra = "") {
        auto* img = new tBitmap32RuntimeResource;
        img->SetName(name + "Sheet");
        *img->Bitmap = sheet;
        Define("tBitmapFontResource\nbegin\nName=" + name + "\nImageName=" + name + "Sheet\nFirstChar=" +
               std::to_string(first) + "\nLastChar=" + std::to_string(last) + "\n" + extra + "end\n");
        return dynamic_cast<tBitmapFont&>(*FindFont(name));
    }
};

} // namespace

TEST_F(Fonts, GlyphsAreCutAlongTheRulers) {
    tBitmapFont& f = MakeFont("Small", Sheet({5, 3}, 10, true), 65, 66, "CharacterGap=1\nSpaceWidth=4\n");
    EXPECT_EQ(f.Glyphs['A'], (tRect{1, 1, 7, 11})); // 5 ink columns and the separator after them
    EXPECT_EQ(f.Glyphs['B'], (tRect{7, 1, 11, 11}));
    EXPECT_EQ(f.CharWidth('A', 0.3f), 6);
    EXPECT_EQ(f.CharWidth('B', 1), 4);
    EXPECT_EQ(f.CharWidth('C', 1), 0);
    // Glyph 65, then a blank whose glyph is empty: 6 + 1 + 0 + 1 + 4.
    EXPECT_EQ(f.TextWidth("A ", 1), 12);
    EXPECT_EQ(f.TextWidth("", 1), 0);
    EXPECT_EQ(f.TextWidth("C", 1), 1); // outside FirstChar..LastChar: only the gap
}

TEST_F(Fonts, CutOffRulersStopTheExtractionEarly) {
    // More characters than runs: the later ones stay empty.
    tBitmapFont& more = MakeFont("More", Sheet({2, 2}, 4, true), 48, 52);
    EXPECT_EQ(more.CharWidth('0', 1), 3);
    EXPECT_EQ(more.CharWidth('1', 1), 3);
    EXPECT_EQ(more.CharWidth('2', 1), 0);
    // A band never closed runs to the last row but one.
    tBitmapFont& open = MakeFont("Open", Sheet({2}, 4, false, 12), 65, 65);
    EXPECT_EQ(open.Glyphs['A'], (tRect{1, 1, 4, 11}));
    // A last run without its separator column is no glyph.
    tBitmap32 cut = Sheet({2, 3}, 4, true);
    cut.Pixel(cut.Width() - 1, 0) = Ink;
    tBitmapFont& c = MakeFont("Cut", cut, 65, 66);
    EXPECT_EQ(c.CharWidth('A', 1), 3);
    EXPECT_EQ(c.CharWidth('B', 1), 0);
    // A column of key colour only: no band, no glyphs at all.
    tBitmap32 flat = Sheet({2}, 0, true);
    tBitmapFont& none = MakeFont("None", flat, 65, 65);
    EXPECT_EQ(none.CharWidth('A', 1), 0);
    // Character codes wrap at 256, negative ones too.
    tBitmapFont& wrap = MakeFont("Wrap", Sheet({2, 2}, 4, true), -1, 0);
    EXPECT_EQ(wrap.CharWidth(255, 1), 3);
    EXPECT_EQ(wrap.CharWidth(0, 1), 3);
}

TEST_F(Fonts, LinesSplitAtCarriageReturns) {
    tRecordingFont f;
    f.Height = 10;
    f.CharacterGap = 1;
    f.SpaceWidth = 3;
    EXPECT_EQ(f.TextHeight("a\rb\rc"), 30);
    EXPECT_EQ(f.TextHeight(""), 10);
    f.DrawText(0, 0, "ab\r\rc\r", 0.5f);
    using C = tRecordingFont::tCall;
    EXPECT_EQ(f.Calls, (std::vector<C>{{0, 0, 'a', 0.5f}, {6, 0, 'b', 0.5f}, {0, 20, 'c', 0.5f}}));
    // Line feeds stay in the line and are drawn as glyphs.
    f.Calls.clear();
    f.DrawString(0, 0, "a \n", 1);
    EXPECT_EQ(f.Calls, (std::vector<C>{{0, 0, 'a', 1}, {6, 0, ' ', 1}, {10, 0, '\n', 1}}));
    // The widest line, whatever its place.
    EXPECT_EQ(f.TextWidth("a\rabc\rab", 1), 18);
}

TEST_F(Fonts, AlignmentShiftsTheWholeBlock) {
    tRecordingFont f;
    f.Height = 10;
    f.CharacterGap = 0;
    f.Width = 7; // "a" is a 7 pixel text
    f.DrawAligned(100, 0, "a", 1, taCentre);
    EXPECT_EQ(f.Calls.at(0).X, 97);
    f.Calls.clear();
    f.DrawAligned(100, 0, "a", 1, taRight);
    EXPECT_EQ(f.Calls.at(0).X, 93);
    f.Calls.clear();
    f.DrawAligned(100, 0, "aa\ra", 1, taCentre); // widest line 14: both lines start at 93
    EXPECT_EQ(f.Calls.at(0).X, 93);
    EXPECT_EQ(f.Calls.at(2).X, 93);
    EXPECT_EQ(f.Calls.at(2).Y, 10);
}

TEST_F(Fonts, EffectCallbacksSeeEveryCharacterAndMayChangeIt) {
    tRecordingFont f;
    f.Height = 10;
    f.CharacterGap = 1;
    std::vector<int> indexes;
    int user = 42;
    f.DrawTextEffect(
        10, 5, "ab\rc",
        [&](int& x, int& y, unsigned char& c, float& level, void* data, int index, tPallixFont& font) {
            EXPECT_EQ(data, &user);
            EXPECT_EQ(&font, &f);
            indexes.push_back(index);
            y += index;
            if (c == 'b')
                c = 'B';
            level = 0.25f;
            x += 100; // moves this glyph only; the pen goes on from where it was
        },
        &user, 1);
    EXPECT_EQ(indexes, (std::vector<int>{1, 2, 3}));
    using C = tRecordingFont::tCall;
    EXPECT_EQ(f.Calls, (std::vector<C>{{110, 6, 'a', 0.25f}, {116, 7, 'B', 0.25f}, {110, 18, 'c', 0.25f}}));
}

TEST_F(Fonts, BitmapGlyphsDrawThroughTheCanvasWithLevelAsOpacity) {
    tBitmap32 sheet = Sheet({2, 3}, 4, true);
    tBitmapFont& f = MakeFont("Draw", sheet, 65, 66, "CharacterGap=2\n");
    tBitmap32 target(40, 20);
    target.Clear(0);
    tXCanvas canvas(&target, -5, -5);
    tCurrentCanvasScope scope(canvas);
    f.DrawString(0, 0, "AB", 0.5f);
    EXPECT_EQ(f.Image->MasterAlpha, 128u);
    EXPECT_EQ(f.Image->DrawMode, dmBlend);
    // "A" covers (5..7, 5..8) on the target; "B" starts at 3 + 2 further.
    EXPECT_NE(target.Pixel(5, 5), 0u);
    EXPECT_NE(target.Pixel(7, 8), 0u);
    EXPECT_EQ(target.Pixel(5, 9), 0u);
    EXPECT_NE(target.Pixel(10, 5), 0u);
    f.DrawChar(0, 0, 'A', 4.0f); // above 1: fully opaque
    EXPECT_EQ(f.Image->MasterAlpha, 255u);
}

TEST_F(Fonts, MultiFontsPickAMemberByLevel) {
    MakeFont("F0", Sheet({1}, 4, true), 65, 65, "Height=7\nSpaceWidth=2\n");
    MakeFont("F1", Sheet({2}, 4, true), 65, 65, "Height=9\nCharacterGap=3\n");
    MakeFont("F2", Sheet({3}, 4, true), 65, 65, "SpaceWidth=1\n");
    Define("tMultiFontResource\nbegin\nName=Multi\nHeight=8\nFontNames {\n 'F0'\n 'F1'\n 'F2'\n}\nend\n"
           "tMultiFontResource\nbegin\nName=Empty\nend\n"
           "tMultiFontResource\nbegin\nName=Loop\nFontNames {\n 'Loop'\n 'F0'\n}\nend\n");
    auto& m = dynamic_cast<tMultiFont&>(*FindFont("multi"));
    EXPECT_EQ(m.Height, 9);
    EXPECT_EQ(m.SpaceWidth, 2);
    EXPECT_EQ(m.CharacterGap, 3);
    EXPECT_EQ(m.CharWidth('A', 0.5f), 4); // Round(1.5) = 2
    EXPECT_EQ(m.CharWidth('A', 0.1f), 2);
    EXPECT_EQ(m.CharWidth('A', 1.0f), 4); // 3 clamped to 2
    EXPECT_EQ(m.CharWidth('A', -1.0f), 2);
    EXPECT_EQ(m.CharWidth('A', 0.4f), 3);

    auto& empty = dynamic_cast<tMultiFont&>(*FindFont("Empty"));
    EXPECT_EQ(empty.TextWidth("AAA", 1), 0);
    EXPECT_NO_THROW(empty.DrawText(0, 0, "A", 1));
    // A multi font naming itself does not take itself as a member.
    auto& loop = dynamic_cast<tMultiFont&>(*FindFont("Loop"));
    EXPECT_EQ(loop.Fonts, (std::vector<tPallixFont*>{FindFont("F0")}));
}

TEST_F(Fonts, LookUpMessages) {
    try {
        FindFont("BaseFont");
        FAIL() << "no exception";
    } catch (const EResourceNotFound& e) {
        EXPECT_STREQ(e.what(), "Couldn't find resource BaseFont");
    }
    Define("tBitmap32Resource\nbegin\nName=Pic\nend\n"
           "tBitmapFontResource\nbegin\nName=NoSheet\nImageName=Nowhere\nend\n");
    EXPECT_THROW(FindFont("Pic"), EInvalidCast);
    EXPECT_THROW(FindFont("NoSheet"), EResourceNotFound);
    EXPECT_EQ(FindFont("NoSheet")->TextWidth("abc", 1), 0);
}
