#include "levelsets/ImageConstructorU.h"

#include "package/Streams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct tLoaded {
    std::unique_ptr<tLevelSet> Set;
    std::vector<int> LoadedIndices;
    std::vector<std::string> Forwarded; // "index:key=value" as the set's event saw them
};

tLoaded Load(const std::string& text, int count = 10) {
    tLoaded r;
    r.Set = std::make_unique<tLevelSet>(count);
    tLevelSet* set = r.Set.get();
    set->OnLevelLoaded = [&r](int index) { r.LoadedIndices.push_back(index); };
    set->OnEntityLine = [&r, set](tImagePropList* sender, const std::string& key, const std::string& value) {
        int index = -1;
        for (int i = 0; i < set->LevelCount(); ++i) {
            if (set->GetLevel(i) == sender) {
                index = i;
            }
        }
        r.Forwarded.push_back(std::to_string(index) + ":" + key + "=" + value);
    };
    set->LoadFromText(text);
    return r;
}

void ExpectDefaults(const tImagePropList& level) {
    EXPECT_EQ(level.StartX, 400.0f);
    EXPECT_EQ(level.StartY, 572.0f);
    EXPECT_TRUE(level.ArrivesInBalloon);
    EXPECT_EQ(level.FruitRequired, 0);
    EXPECT_EQ(level.LevelType, 0);
    EXPECT_TRUE(level.BackgroundName.empty());
    EXPECT_TRUE(level.Props.empty());
    EXPECT_TRUE(level.EntityLines.empty());
}

std::string ConvertMessage(const std::string& text) {
    try {
        Load(text);
    } catch (const EConvertError& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace

TEST(LevelListLines, SplitsAtCrLfAndCrLfAlike) {
    auto lines = SplitLevelListLines("a\r\nb\rc\nd\n\ne");
    EXPECT_EQ(lines, (std::vector<std::string_view>{"a", "b", "c", "d", "", "e"}));
    EXPECT_EQ(SplitLevelListLines("a\r\n"), std::vector<std::string_view>{"a"});
    EXPECT_TRUE(SplitLevelListLines("").empty());
}

TEST(LevelListSections, HeadersAreWholeLinesWithCaseIgnored) {
    auto r = Load("StartX=1\n"             // before any section: ignored
                  "[level1]\nStartX=11\n"  //
                  " [level2]\nStartX=22\n" // leading blank: not a header, and not a section end
                  "[LEVEL3]\nStartX=33\n"  // any case
                  "[level4] \nStartX=44\n" // trailing blank: not level 4
                  "[level5]\nStartX=55\n[other]\nStartX=56\n" // ends at any '[' line
                  "[level5]\nStartX=57\n"                     // second header of level 5: never read
                  "[level05]\nStartX=58\n");                  // leading zero: not level 5
    EXPECT_EQ(r.Set->GetLevel(0)->StartX, 22.0f); // " [level2]" neither starts level 2 nor ends level 1
    EXPECT_EQ(r.Set->GetLevel(0)->EntityLines, std::vector<std::string>{"[level2]="});
    EXPECT_EQ(r.Set->GetLevel(1)->StartX, 400.0f);
    EXPECT_EQ(r.Set->GetLevel(2)->StartX, 33.0f); // "[level4] " is no header but ends level 3
    EXPECT_EQ(r.Set->GetLevel(3)->StartX, 400.0f);
    EXPECT_EQ(r.Set->GetLevel(4)->StartX, 55.0f);
    ExpectDefaults(*r.Set->GetLevel(5));
    EXPECT_EQ(r.LoadedIndices, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(LevelListSections, MissingLevelKeepsDefaultsAndCannotCompose) {
    auto r = Load("[level1]\nBackground=a.png\n[level2]\nStartX=5\n");
    tImagePropList* level3 = r.Set->GetLevel(2);
    ExpectDefaults(*level3);
    tBitmap32 target(8, 8);
    try {
        level3->Compose(target);
        FAIL() << "composing without a background must fail";
    } catch (const EGameError& e) {
        EXPECT_STREQ(e.what(),
                     "tBitmap32.LoadFromFile No file found :  (level 3, Media\\VaskBackGrounds.txt: "
                     "no Background line)");
    }
}

TEST(LevelListKeys, SettingsKeysAreExactAndOthersAreEntityLines) {
    auto r = Load("[level1]\n"
                  "  Background  =\tMedia/Backgrounds/sky.jpg \n"
                  "background=sky.png\n"
                  "LevelType=4\nStartX=-12.5\nStartY=3e2\nFruitRequired=+7\n"
                  "ArrivesInBalloon=true\n"
                  "Key=a=b\n"
                  "\n"
                  "Sentry = 300, 400 \n"
                  "Lonely\n"
                  "\x01\x7f\xe9=\xff\x02\n"
                  "StartX=99\n"
                  "[level2]\nArrivesInBalloon=True\n[level3]\nArrivesInBalloon= True "
                  "\n[level4]\nArrivesInBalloon=TRUE\n");
    tImagePropList* l = r.Set->GetLevel(0);
    EXPECT_EQ(l->BackgroundName, "Media/Backgrounds/sky.jpg");
    EXPECT_EQ(l->LevelType, 4);
    EXPECT_EQ(l->StartX, 99.0f); // a later line overwrites
    EXPECT_EQ(l->StartY, 300.0f);
    EXPECT_EQ(l->FruitRequired, 7);
    EXPECT_FALSE(l->ArrivesInBalloon);
    EXPECT_TRUE(r.Set->GetLevel(1)->ArrivesInBalloon);
    EXPECT_TRUE(r.Set->GetLevel(2)->ArrivesInBalloon); // blanks are stripped first
    EXPECT_FALSE(r.Set->GetLevel(3)->ArrivesInBalloon);
    EXPECT_EQ(l->EntityLines, (std::vector<std::string>{"background=sky.png", "Key=a=b", "=",
                                                        "Sentry=300, 400", "Lonely=", "\x7f\xe9=\xff"}));
    EXPECT_EQ(r.Forwarded, (std::vector<std::string>{"0:background=sky.png", "0:Key=a=b", "0:=",
                                                     "0:Sentry=300, 400", "0:Lonely=", "0:\x7f\xe9=\xff"}));
}

TEST(LevelListProps, ImageMatrixColorAndFlagsDescribeTheCurrentProp) {
    auto r =
        Load("[level1]\n"
             "Matrix=(2,0,0,0,2,0)\nColor=$12345678\nFlags=Solid\n" // before any prop: ignored
             "Image=a.png\nMatrix=( 1.5 , -0.5 ,120, 0.25,1 , 80 , 99 )\nColor=$80FF0000\nFlags=Big Solid\n"
             "Image=b.png\nColor=0x12\nFlags=solid\n"
             "Image=c.png\n"
             "[level2]\nMatrix=(2,0,0,0,2,0)\n"); // a new section has no current prop
    tImagePropList* l = r.Set->GetLevel(0);
    ASSERT_EQ(l->Props.size(), 3u);
    const TImageProp& a = *l->Props[0];
    EXPECT_EQ(a.ImageName, "a.png");
    const double expected[2][3] = {{1.5, -0.5, 120}, {0.25, 1, 80}};
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 3; ++col) {
            EXPECT_DOUBLE_EQ(a.Transformation.Matrix[row][col], expected[row][col]) << row << "," << col;
        }
    }
    EXPECT_EQ(a.Color, 0x80FF0000u);
    EXPECT_TRUE(a.Solid);
    EXPECT_EQ(l->Props[1]->Color, 0x00000012u);
    EXPECT_FALSE(l->Props[1]->Solid);
    EXPECT_EQ(l->Props[2]->Color, 0xFFFFFFFFu);
    tAffineTransformation identity;
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 3; ++col) {
            EXPECT_EQ(l->Props[2]->Transformation.Matrix[row][col], identity.Matrix[row][col]);
        }
    }
    EXPECT_TRUE(r.Set->GetLevel(1)->Props.empty());
    EXPECT_TRUE(r.Set->GetLevel(1)->EntityLines.empty());
}

TEST(LevelListColor, ReadsTheHexDigitsThatEndTheValue) {
    struct {
        const char* Text;
        tColor32 Expected;
    } cases[] = {
        {"$80FF0000", 0x80FF0000},
        {"#ff00ff00", 0xFF00FF00},
        {"0x12", 0x12},
        {"FFFFFFFF", 0xFFFFFFFF},
        {"abc", 0xABC},
        {"$", 0},
        {"", 0},
        {"12 ", 0},
        {"xyz9", 9},
        {"123456789", 0x23456789},
        {"ff$00ff00ff", 0x00FF00FF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LevelListColor(c.Text), c.Expected) << c.Text;
    }
}

TEST(LevelListNumbers, FloatsAndIntegers) {
    struct {
        const char* Text;
        float Expected;
    } good[] = {{"1", 1.0f},     {" -2.5 ", -2.5f},   {"+3.", 3.0f},     {".25", 0.25f},   {"1e3", 1000.0f},
                {"1E-2", 0.01f}, {"-0", -0.0f},       {"1.5e+1", 15.0f}, {"1e-400", 0.0f}, {"0.000", 0.0f},
                {"572", 572.0f}, {"3.4e38", 3.4e38f}, {"\t1\r", 1.0f}};
    for (const auto& c : good) {
        EXPECT_EQ(LevelListStrToFloat(c.Text), c.Expected) << c.Text;
    }
    for (const char* bad : {"", " ", "abc", "1,5", "1.2.3", "e5", "1e", "1e+", "--1", "inf", "nan", "0x10",
                            "1 2", "1e39", "1e400"}) {
        EXPECT_THROW(LevelListStrToFloat(bad), EConvertError) << bad;
    }
    EXPECT_EQ(LevelListStrToInt("42"), 42);
    EXPECT_EQ(LevelListStrToInt("-2147483648"), INT32_MIN);
    EXPECT_EQ(LevelListStrToInt("+2147483647"), INT32_MAX);
    for (const char* bad :
         {"", "+", "1.0", "2147483648", "-2147483649", "99999999999999999999", "$10", "1 "}) {
        EXPECT_THROW(LevelListStrToInt(bad), EConvertError) << bad;
    }
}

TEST(LevelListErrors, BadNumbersNameTheirTextLevelAndLineAndStopTheRead) {
    const std::string list = "Media\\VaskBackGrounds.txt";
    EXPECT_EQ(ConvertMessage("[level1]\nStartX=12,5\n"),
              "'12,5' is not a valid floating point value (level 1, line 2 of " + list + ": StartX=12,5)");
    EXPECT_EQ(ConvertMessage("; levels\n[level1]\n[level2]\nStartX=1\nLevelType=two\n"),
              "'two' is not a valid integer value (level 2, line 5 of " + list + ": LevelType=two)");
    EXPECT_EQ(ConvertMessage("[level1]\r\nFruitRequired=\r\n"),
              "'' is not a valid integer value (level 1, line 2 of " + list + ": FruitRequired=)");
    EXPECT_EQ(ConvertMessage("[level1]\nImage=a.png\nMatrix=(1,0,3)\n"),
              "'' is not a valid floating point value (level 1, line 3 of " + list + ": Matrix=(1,0,3))");
    EXPECT_EQ(ConvertMessage("[level1]\nImage=a.png\nMatrix=(1,0,x,0,1,0)\n")
                  .rfind("'x' is not a valid floating point value (level 1, line 3", 0),
              0u);
    EXPECT_EQ(ConvertMessage("[level7]\nStartY=nan\n")
                  .rfind("'nan' is not a valid floating point value (level 7, ", 0),
              0u);

    tLevelSet set(5);
    std::vector<int> loaded;
    set.OnLevelLoaded = [&](int index) { loaded.push_back(index); };
    EXPECT_THROW(
        set.LoadFromText("[level1]\nStartX=1\n[level2]\nStartX=2\nFruitRequired=3\nStartY=oops\nLevelType=4\n"
                         "[level3]\nStartX=3\n"),
        EConvertError);
    EXPECT_EQ(loaded, std::vector<int>{0});
    EXPECT_EQ(set.GetLevel(0)->StartX, 1.0f);
    EXPECT_EQ(set.GetLevel(1)->StartX, 2.0f);
    EXPECT_EQ(set.GetLevel(1)->FruitRequired, 3);
    EXPECT_EQ(set.GetLevel(1)->LevelType, 0);
    ExpectDefaults(*set.GetLevel(2));
}

TEST(LevelListStream, ReadsFromTheStreamPositionAndIndexesAreChecked) {
    std::string text = "junk[level1]\nStartX=7\n";
    TMemoryStream stream(std::vector<std::uint8_t>(text.begin(), text.end()));
    stream.SetPosition(4);
    tLevelSet set(2);
    set.LoadFromStream(stream);
    EXPECT_EQ(set.GetLevel(0)->StartX, 7.0f);
    EXPECT_THROW(set.GetLevel(2), EGameError);
    EXPECT_THROW(set.GetLevel(-1), EGameError);
}

// ---------------------------------------------------------------------------------------------------
// Composing: the pictures are put in place beforehand, so no file is needed.

namespace {

std::unique_ptr<tBitmap32> Filled(int w, int h, tColor32 c) {
    auto b = std::make_unique<tBitmap32>(w, h);
    b->Clear(c);
    return b;
}

/// F tinted by C, blended over B by the tinted alpha.
tColor32 Over(tColor32 F, tColor32 C, tColor32 B) {
    tColor32 T = ModulateColor32(F, C);
    return CombinePixel(T, B, T >> 24, cmBlend);
}

} // namespace

TEST(LevelCompose, BackgroundThenPropsInFileOrderWithTint) {
    auto r = Load("[level1]\nBackground=bg.png\n"
                  "Image=green.png\nMatrix=(1,0,1,0,1,1)\n"
                  "Image=blue.png\nMatrix=(1,0,2,0,1,2)\n"
                  "Image=red.png\nMatrix=(1,0,0,0,1,5)\nColor=$80FFFFFF\n"
                  "Image=tinted.png\nMatrix=(1,0,5,0,1,5)\nColor=$FFFF0000\n"
                  "Image=invisible.png\nMatrix=(1,0,0,0,1,0)\nColor=0x12\n");
    tImagePropList* l = r.Set->GetLevel(0);
    l->BackgroundBitmap = Filled(8, 8, 0xFF000000);
    l->BackgroundBitmap->DrawMode = dmBlend; // composing copies it opaquely whatever its mode
    l->BackgroundBitmap->Pixel(7, 7) = 0x00123456;
    l->Props[0]->Bitmap = Filled(2, 2, 0xFF00FF00);
    l->Props[1]->Bitmap = Filled(2, 2, 0xFF0000FF);
    l->Props[2]->Bitmap = Filled(1, 1, 0xFFFF0000);
    l->Props[3]->Bitmap = Filled(1, 1, 0xFF80FF40);
    l->Props[4]->Bitmap = Filled(8, 8, 0xFFFFFFFF);

    tBitmap32 target(6, 6); // smaller than the background: clipped
    target.Clear(0xFFFFFFFF);
    l->Compose(target);
    const tColor32 black = 0xFF000000;
    const tColor32 green = Over(0xFF00FF00, 0xFFFFFFFF, black);
    EXPECT_EQ(target.Pixel(0, 0), black);
    EXPECT_EQ(target.Pixel(1, 1), green);
    EXPECT_EQ(target.Pixel(1, 2), green);
    EXPECT_EQ(target.Pixel(2, 2),
              Over(0xFF0000FF, 0xFFFFFFFF, green)); // the later prop covers the earlier one
    EXPECT_EQ(target.Pixel(3, 3), Over(0xFF0000FF, 0xFFFFFFFF, black));
    EXPECT_EQ(target.Pixel(4, 4), black);
    // White leaves a picture as it is up to rounding; $80FFFFFF halves the alpha (255 * 128 >> 8 = 127).
    EXPECT_EQ(target.Pixel(0, 5), 0xFF7F0000u);
    // $FFFF0000 keeps only red: 0x80 * 255 >> 8 = 0x7F, at alpha 254.
    EXPECT_EQ(target.Pixel(5, 5), 0xFF7F0000u);
    EXPECT_EQ(target.Pixel(5, 4), black);
}

TEST(LevelCompose, ReleaseImagesFreesAndMissingPicturesNameThemselves) {
    auto r = Load("[level1]\nBackground=bg.png\nImage=Media/Props/none-such.png\n");
    tImagePropList* l = r.Set->GetLevel(0);
    l->BackgroundBitmap = Filled(2, 2, 0xFF000000);
    tBitmap32 target(2, 2);
    try {
        l->Compose(target);
        FAIL() << "a missing prop picture must fail";
    } catch (const EGameError& e) {
        EXPECT_STREQ(e.what(),
                     "tBitmap32.LoadFromFile No file found : Media/Props/none-such.png (level 1, line 3 "
                     "of Media\\VaskBackGrounds.txt: Image=Media/Props/none-such.png)");
    }
    // An empty name says which line gave it.
    auto empty = Load("[level1]\nBackground=bg.png\nImage=a.png\nImage=\n");
    empty.Set->GetLevel(0)->BackgroundBitmap = Filled(2, 2, 0xFF000000);
    empty.Set->GetLevel(0)->Props[0]->Bitmap = Filled(1, 1, 0);
    try {
        empty.Set->GetLevel(0)->Compose(target);
        FAIL() << "an empty prop name must fail";
    } catch (const EGameError& e) {
        EXPECT_STREQ(e.what(), "tBitmap32.LoadFromFile No file found :  (level 1, line 4 of "
                               "Media\\VaskBackGrounds.txt: Image=)");
    }
    EXPECT_EQ(l->Props[0]->Bitmap, nullptr);
    l->Props[0]->Bitmap = Filled(1, 1, 0);
    l->ReleaseImages();
    EXPECT_EQ(l->BackgroundBitmap, nullptr);
    EXPECT_EQ(l->Props[0]->Bitmap, nullptr);
}

TEST(LevelCompose, DegeneratePropsDrawNothing) {
    auto r = Load("[level1]\nBackground=bg.png\n"
                  "Image=empty.png\n"                            // a picture that decoded to nothing
                  "Image=flat.png\nMatrix=(0,0,3,0,0,3)\n"       // singular: no inverse
                  "Image=far.png\nMatrix=(1,0,-1e30,0,1,1e30)\n" // far off the target
                  "Image=tiny.png\nMatrix=(1e-30,0,1,0,1e-30,1)\n");
    tImagePropList* l = r.Set->GetLevel(0);
    l->BackgroundBitmap = Filled(4, 4, 0xFF000000);
    l->Props[0]->Bitmap = std::make_unique<tBitmap32>();
    for (int i = 1; i < 4; ++i) {
        l->Props[i]->Bitmap = Filled(2, 2, 0xFFFFFFFF);
    }
    tBitmap32 target(4, 4);
    l->Compose(target);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(target.Pixel(x, y), 0xFF000000u) << x << "," << y;
        }
    }
}

TEST(LevelListLimits, AbsurdPositionsAreHeldAndOverfullLevelsRefused) {
    struct tCase {
        const char* Line;
        float X, Y;
    };
    const tCase cases[] = {
        {"StartX=1e30", LevelMaxX, 572.0f}, {"StartX=-3e38", LevelMinX, 572.0f},
        {"StartY=-5e9", 400.0f, LevelMinY}, {"StartY=2147483648", 400.0f, LevelMaxY},
        {"StartX=1599.5", 1599.5f, 572.0f}, {"StartY=-600", 400.0f, -600.0f},
    };
    for (const tCase& c : cases) {
        auto r = Load(std::string("[level1]\n") + c.Line + "\n");
        EXPECT_EQ(r.Set->GetLevel(0)->StartX, c.X) << c.Line;
        EXPECT_EQ(r.Set->GetLevel(0)->StartY, c.Y) << c.Line;
    }
    EXPECT_EQ(HoldLevelX(-3e38f), LevelMinX);
    EXPECT_EQ(HoldLevelY(-5e9f), LevelMinY);
    EXPECT_EQ(HoldLevelX(250.0f), 250.0f);

    std::string full = "[level1]\nBox=1,2\n[level2]\nBackground=b.png\n";
    for (std::size_t i = 0; i < MaxLevelEntityLines; ++i) {
        full += "Box=" + std::to_string(i) + ",100\n";
    }
    auto r = Load(full); // exactly as many as a level holds
    EXPECT_EQ(r.Set->GetLevel(1)->EntityLines.size(), MaxLevelEntityLines);
    tLevelSet set(3);
    try {
        set.LoadFromText(full + "Box=1,1\n");
        FAIL() << "one entity line too many must be refused";
    } catch (const ELevelTooFull& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Too many entities: a level holds at most " + std::to_string(MaxLevelEntityLines) +
                      " entity lines (level 2, line " + std::to_string(MaxLevelEntityLines + 5) +
                      " of Media\\VaskBackGrounds.txt: Box=1,1)");
    }
    EXPECT_EQ(set.GetLevel(0)->EntityLines.size(), 1u);
}
