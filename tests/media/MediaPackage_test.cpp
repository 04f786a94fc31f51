// The built Media.Plix: it opens with an outside ZIP reader and with the engine's own, every name of
// media/manifest.tsv that is made answers as a resource of its kind, the pictures sit where the
// screens draw them, and every font has ink for each character it promises.
#include "graphics/Bitmap32.h"
#include "graphics/NQN.h"
#include "graphics/PallixDib32.h"
#include "graphics/PallixFonts32.h"
#include "graphics/PallixImages32.h"
#include "graphics/PallixSprites32.h"
#include "package/PackageFiles.h"
#include "resources/PallixResources.h"
#include "sound/PallixSound.h"
#include "support/TestPackage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

struct ManifestRow {
    std::string Name, Kind, State;
};

std::vector<ManifestRow> ReadManifest() {
    std::vector<ManifestRow> rows;
    std::ifstream in(Env("TOLVEK_SOURCE_DIR") + "/media/manifest.tsv");
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (header) {
            header = false;
            continue;
        }
        std::istringstream fields(line);
        ManifestRow r;
        std::getline(fields, r.Name, '\t');
        std::getline(fields, r.Kind, '\t');
        std::getline(fields, r.State, '\t');
        rows.push_back(r);
    }
    return rows;
}

/// The package mounted with the engine's reader, its definitions loaded, the NQN codec bound.
class MediaPackage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Package = MountTestPackageDefinitions([] {
            InitPallixImages32();
            InitPallixSprites32();
            InitPallixFonts32();
            StartSound(); // samples load through the sound system's file callbacks (silent output here)
            BindNQNLibrary(Env("TOLVEK_BIN_DIR") + "/" + NQNLibraryName);
        });
    }
    static void TearDownTestSuite() {
        StopSound();
        FreeAllResources();
        UnmountAllPackages();
        UnbindNQN();
    }
    void SetUp() override {
        if (Package.empty())
            GTEST_SKIP() << "no Media.Plix at TOLVEK_TEST_PACKAGE";
    }
    static std::string Package;
};

std::string MediaPackage::Package;

TEST_F(MediaPackage, OpensWithAnIndependentZipReader) {
    std::string command;
    if (std::system("command -v unzip >/dev/null 2>&1") == 0)
        command = "unzip -tqq '" + Package + "'";
    else
        command = "python3 -m zipfile -t '" + Package + "' >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST_F(MediaPackage, HasNoArchiveCommentAndOnlyRelativeMemberNames) {
    std::ifstream in(Package, std::ios::binary);
    in.seekg(-22, std::ios::end);
    unsigned char end[22];
    in.read(reinterpret_cast<char*>(end), 22);
    EXPECT_EQ(end[0], 0x50);
    EXPECT_EQ(end[1], 0x4B);
    EXPECT_EQ(end[2], 5);
    EXPECT_EQ(end[3], 6);
    EXPECT_EQ(end[20] | end[21], 0); // no comment: the end record is the last 22 bytes
    ASSERT_FALSE(MountedPackages().empty());
    for (const auto& entry : MountedPackages().front()->Entries) {
        EXPECT_NE(entry->FileName.front(), '/') << entry->FileName;
        EXPECT_EQ(entry->FileName.find('\\'), std::string::npos) << entry->FileName;
    }
    EXPECT_FALSE(ListPackageFiles(".dukres").empty());
}

TEST_F(MediaPackage, EveryReadyNameResolvesToItsKind) {
    std::vector<ManifestRow> rows = ReadManifest();
    ASSERT_GT(rows.size(), 200u);
    std::set<std::string> kinds = {"file", "image", "sprite", "animation", "font", "sample"};
    for (const ManifestRow& row : rows) {
        SCOPED_TRACE(row.Name + " (" + row.Kind + ", " + row.State + ")");
        ASSERT_TRUE(kinds.count(row.Kind));
        bool ready = row.State == "ready";
        if (row.Kind == "file") {
            // A name made later may already be there; a ready one must be.
            if (ready) {
                EXPECT_TRUE(PackageFileExists(row.Name));
            }
            continue;
        }
        tResource* r = FindResource(row.Name);
        if (!r) {
            EXPECT_FALSE(ready) << "missing from the package";
            continue;
        }
        if (row.Kind == "image") {
            EXPECT_NE(dynamic_cast<tBitmap32Resource*>(r), nullptr);
            tBitmap32* b = FindBitmap(row.Name);
            EXPECT_FALSE(b->Empty());
        } else if (row.Kind == "sprite") {
            ASSERT_NE(dynamic_cast<tSpriteResource*>(r), nullptr);
            tSimpleSprite* s = FindSprite(row.Name);
            ASSERT_NE(s, nullptr);
            ASSERT_NE(s->Image, nullptr);
            EXPECT_GT(s->Width, 0);
            EXPECT_LE(s->Left + s->Width, s->Image->Width());
            EXPECT_LE(s->Top + s->Height, s->Image->Height());
        } else if (row.Kind == "animation") {
            ASSERT_NE(dynamic_cast<tSpriteAnimationResource*>(r), nullptr);
            tSpriteAnimation* a = FindAnimation(row.Name);
            ASSERT_NE(a, nullptr);
            EXPECT_GT(a->FrameCount(), 0);
            for (tSimpleSprite* f : a->Frames)
                EXPECT_TRUE(f && f->Image && f->Width > 0);
        } else if (row.Kind == "font") {
            EXPECT_NE(dynamic_cast<tFontResource*>(r), nullptr);
            EXPECT_NE(FindFont(row.Name), nullptr);
        } else if (row.Kind == "sample") {
            EXPECT_NE(dynamic_cast<tSampleResource*>(r), nullptr);
            EXPECT_NE(FindSample(row.Name), nullptr);
        }
    }
}

TEST_F(MediaPackage, ScreenPicturesAreFullScreenAndTheBarIsNqn) {
    for (const char* path : {"Media/UI/Loading.jpg", "Media/UI/Map.jpg", "Media/UI/intro-page-1.jpg",
                             "Media/UI/intro-page-2.jpg"}) {
        tBitmap32 b;
        LoadFromFile(b, path);
        EXPECT_EQ(b.Width(), 800) << path;
        EXPECT_EQ(b.Height(), 600) << path;
    }
    for (const char* name : {"TitleScreen", "MainMenuScreen", "FadePattern", "MiniGameBackdrop"}) {
        EXPECT_EQ(FindBitmap(name)->Width(), 800) << name;
        EXPECT_EQ(FindBitmap(name)->Height(), 600) << name;
    }
    ASSERT_TRUE(NQNAvailable);
    auto stream = OpenPackageFile("Media/UI/loading-bar-gold.nqn");
    tBitmap32 bar;
    LoadFromNQNStream(bar, *stream);
    EXPECT_GE(bar.Width(), 512);
    EXPECT_GE(bar.Height(), 33);
    EXPECT_GT(bar.Pixel(256, 16) >> 24, 200u); // the bar itself is opaque gold
}

// Where the screens draw a picture decides its size and handle.
TEST_F(MediaPackage, SpritesFitWhereTheScreensDrawThem) {
    struct Limit {
        const char* Name;
        int MaxWidth, MaxHeight;
    };
    const Limit limits[] = {
        {"Get-ready_frame_0", 400, 600}, {"Go_frame_0", 400, 600},
        {"Level-Up_frame_0", 400, 600},  {"Game-Over_frame_0", 400, 600},
        {"Start_Frame_0", 230, 36},      {"Help_Frame_0", 230, 36},
        {"Options_Frame_0", 230, 36},    {"Quit_Frame_0", 230, 36},
        {"lives-icon_Frame_0", 40, 40},  {"lives-icon-empty_Frame_0", 40, 40},
        {"cloudc1", 300, 300},           {"cloudc2", 300, 300},
        {"cloudb1", 300, 300},           {"cloudb2", 300, 300},
        {"clouda1", 300, 300},           {"clouda2", 300, 300},
        {"Leveltext", 100, 50},          {"ContinueLight", 268, 34},
    };
    for (const Limit& l : limits) {
        tSimpleSprite* s = FindSprite(l.Name);
        EXPECT_LE(s->Width, l.MaxWidth) << l.Name;
        EXPECT_LE(s->Height, l.MaxHeight) << l.Name;
        // Centred handles: well inside the picture.
        EXPECT_GT(s->HandleX, 0) << l.Name;
        EXPECT_LT(s->HandleX, s->Width) << l.Name;
    }
    for (const char* letter : {"Letter-T", "Letter-O", "Letter-L", "Letter-V", "Letter-E", "Letter-K"}) {
        tSimpleSprite* s = FindSprite(std::string(letter) + "_Frame_0");
        EXPECT_LE(s->Width, 40) << letter;
        EXPECT_LE(s->HandleX, 30) << letter; // hidden when parked at x 830
    }
    tSimpleSprite* light = FindSprite("ContinueLight");
    EXPECT_EQ(light->HandleX, 135);
    EXPECT_EQ(light->HandleY, 16);
    // The swing comes down to y 200: its vine reaches the top edge; the fall leaves below y 700.
    EXPECT_GE(FindSprite("Tolvek-loading")->HandleY, 200);
    EXPECT_GE(FindSprite("Tolvek-loading-vine")->HandleY, 200);
    EXPECT_LE(FindSprite("Tolvek-loading-fall")->HandleY, 100);
    // The how-to-play pages reach their close button at (0, 171).
    for (const char* page : {"HowToPlay1", "HowToPlay2", "OptionsMenu"}) {
        tSimpleSprite* s = FindSprite(page);
        EXPECT_GE(s->Height - s->HandleY, 171 + 16) << page;
        EXPECT_GE(s->HandleY, 171) << page;
    }
}

struct FontPromise {
    std::string Name;
    std::string Chars;
};

std::vector<FontPromise> ReadFontPromises() {
    std::vector<FontPromise> out;
    std::ifstream in(Env("TOLVEK_SOURCE_DIR") + "/media/fonts/fonts.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            f.push_back(line.substr(start, tab - start));
        f.push_back(line.substr(start));
        FontPromise p{f.at(0), f.at(5)};
        if (p.Chars == "*") {
            p.Chars.clear();
            for (int c = std::stoi(f.at(3)); c <= std::stoi(f.at(4)); ++c)
                p.Chars += char(c);
        }
        out.push_back(p);
    }
    return out;
}

/// Pixels that drawing text through the engine's canvas covers.
int InkDrawn(tPallixFont& font, const std::string& text, int* top = nullptr, int* bottom = nullptr) {
    tBitmap32 target(400, 200);
    target.Clear(0);
    tXCanvas canvas(&target);
    tCurrentCanvasScope scope(canvas);
    font.DrawText(10, 10, text, 1.0f);
    int ink = 0, y0 = 200, y1 = -1;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x)
            if ((target.Pixel(x, y) >> 24) > 128) {
                ++ink;
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (top)
        *top = y0;
    if (bottom)
        *bottom = y1;
    return ink;
}

TEST_F(MediaPackage, FontsMeasureAndDrawEveryCharacterTheyPromise) {
    std::vector<FontPromise> promises = ReadFontPromises();
    ASSERT_EQ(promises.size(), 6u);
    for (const FontPromise& p : promises) {
        SCOPED_TRACE(p.Name);
        auto* font = dynamic_cast<tBitmapFont*>(FindFont(p.Name));
        ASSERT_NE(font, nullptr);
        ASSERT_NE(font->Image, nullptr);
        EXPECT_GT(font->Height, 0);
        int bandHeight = 0;
        for (unsigned char c : p.Chars) {
            const tRect& g = font->Glyphs[c];
            if (c == ' ') {
                // A blank must open a visible gap between words, not just cancel the glyph gap.
                EXPECT_GE(font->TextWidth(" ", 1.0f), 4);
                continue;
            }
            ASSERT_GT(font->CharWidth(c, 1.0f), 1) << "character " << int(c);
            bandHeight = g.Height();
            EXPECT_GT(InkDrawn(*font, std::string(1, char(c))), 4)
                << "character " << int(c) << " draws nothing";
            // The separator column inside the rectangle stays empty.
            for (int y = g.Top; y < g.Bottom; ++y)
                EXPECT_EQ(font->Image->Pixel(g.Right - 1, y) >> 24, 0u) << "character " << int(c);
        }
        EXPECT_GT(bandHeight, 0);
        EXPECT_GT(font->TextWidth(p.Chars, 1.0f), int(p.Chars.size()));
    }
    // Heights the screens rely on.
    EXPECT_LE(FindFont("BaseFont")->Height, 20);
    auto* score = dynamic_cast<tBitmapFont*>(FindFont("ScoreFont"));
    EXPECT_GE(score->Glyphs['0'].Height(), 30);
    EXPECT_LE(score->Glyphs['0'].Height(), 44);
    // The balloon's two lines stand one above the other, not on top of each other.
    tPallixFont* balloon = FindFont("BalloonMessageFont");
    int top = 0, bottom = 0;
    InkDrawn(*balloon, "READY\rTO GO", &top, &bottom);
    EXPECT_GT(bottom - top, balloon->Height);
    EXPECT_EQ(balloon->TextHeight("READY\rTO GO"), 2 * balloon->Height);
}

} // namespace
