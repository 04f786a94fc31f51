// Image resources: where their files are looked for, the decoder choice, the NQN twin, failures.
#include "GraphicsTestSupport.h"

#include "graphics/ImageErrors.h"
#include "graphics/NQN.h"
#include "graphics/nqn/NqnEncoder.h"

#include <cstdlib>

using namespace gts;

namespace {

class ImageResources : public tScratchFolderTest {
protected:
    void SetUp() override {
        tScratchFolderTest::SetUp();
        const char* bin = std::getenv("TOLVEK_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        ASSERT_TRUE(BindNQNLibrary(std::string(bin) + "/" + NQNLibraryName));
    }
    void TearDown() override {
        UnbindNQN();
        tScratchFolderTest::TearDown();
    }
    static void WriteNqn(const fs::path& path, const tBitmap32& bmp) {
        WriteBytes(path, nqn::Encode(bmp.Bits(), bmp.Width(), bmp.Height(), bmp.Width()));
    }
    static tColor32 Colour(const std::string& name) {
        tBitmap32* b = FindBitmap(name);
        return b->Empty() ? 0 : b->Pixel(0, 0);
    }
};

} // namespace

TEST_F(ImageResources, FilesAreLookedForBesideTheirDefinitionFileFirst) {
    WritePng("Media/Sprites/frog.png", Solid(3, 2, 0xFF00FF00));
    WritePng("frog.png", Solid(3, 2, 0xFFFF0000));
    WritePng("toad.png", Solid(1, 1, 0x80112233));
    Define("tBitmap32Resource\nbegin\n Name = Frog\n filename = frog.png\nend\n"
           "tBitmap32Resource\nbegin\n Name = Toad\n filename = C:\\art\\toad.png\nend\n",
           "Media/Sprites/Frogs.dukres");
    EXPECT_EQ(Colour("Frog"), 0xFF00FF00u); // Media/Sprites/frog.png
    EXPECT_EQ(FindBitmap("frog")->Width(), 3);
    // Not beside the definition: the name as written, which here is no file.
    EXPECT_THROW(FindBitmap("Toad"), EFileMissing);

    fs::remove("Media/Sprites/frog.png");
    Define("tBitmap32Resource\nbegin\n Name = Frog2\n filename = frog.png\nend\n",
           "Media/Sprites/More.dukres");
    EXPECT_EQ(Colour("Frog2"), 0xFFFF0000u); // frog.png of the current folder
    // A resource made by code has no folder: the name as written.
    auto* code = new tBitmap32Resource;
    code->SetName("Loose");
    code->filename = "toad.png";
    EXPECT_EQ(Colour("Loose"), 0x80112233u);
}

TEST_F(ImageResources, TheDecoderFollowsTheEndingOfThePathOpenedInAnyCase) {
    WritePng("Pics/a.PNG", Solid(2, 2, 0xFF010203));
    WriteBytes("Pics/b.Bmp", BmpBytes(Solid(2, 2, 0xFF040506)));
    WriteNqn("Pics/photo.nqn", Solid(4, 1, 0xFF070809));
    WriteBytes("Pics/c.gif", {1, 2, 3});
    Define("tBitmap32Resource\nbegin\nName=A\nfilename=a.PNG\nend\n"
           "tBitmap32Resource\nbegin\nName=B\nfilename=b.Bmp\nend\n"
           "tBitmap32Resource\nbegin\nName=Photo\nfilename=photo.jpeg\nend\n"
           "tBitmap32Resource\nbegin\nName=C\nfilename=c.gif\nend\n",
           "Pics/Pics.dukres");
    EXPECT_EQ(Colour("A"), 0xFF010203u);
    EXPECT_EQ(Colour("B"), 0xFF040506u);
    EXPECT_EQ(Colour("Photo"), 0xFF070809u); // only the NQN twin exists: decoded as NQN
    EXPECT_EQ(FindBitmap("Photo")->Width(), 4);
    try {
        FindBitmap("C");
        FAIL() << "no exception";
    } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), "Image c.gif of unknown type.");
    }
    // Loaded, with an empty bitmap, and not tried again.
    EXPECT_TRUE(FindBitmap("C")->Empty());
}

TEST_F(ImageResources, TheNqnTwinNeedsTheCodec) {
    WriteNqn("Media/frog.nqn", Solid(2, 3, 0xFFABCDEF));
    Define("tBitmap32Resource\nbegin\nName=WithCodec\nfilename=frog.png\nend\n"
           "tBitmap32Resource\nbegin\nName=WithoutCodec\nfilename=frog.png\nend\n",
           "Media/Art.dukres");
    EXPECT_EQ(Colour("WithCodec"), 0xFFABCDEFu);
    UnbindNQN();
    try {
        FindBitmap("WithoutCodec");
        FAIL() << "no exception";
    } catch (const EFileMissing& e) {
        EXPECT_STREQ(e.what(), "File Missing 'frog.png'.");
    }
    EXPECT_TRUE(FindBitmap("WithoutCodec")->Empty());
    auto& r = CheckedCast<tBitmap32Resource>(*FindResource("WithoutCodec"));
    EXPECT_TRUE(r.Loaded);
}

TEST_F(ImageResources, DamagedPicturesLeaveAnEmptyBitmapAndUnloadAllowsAnotherTry) {
    WriteBytes("bad.png", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0});
    WriteBytes("bad.nqn", {'N', 'Q', 'N', 0x1A, 9});
    Define("tBitmap32Resource\nbegin\nName=Bad\nfilename=bad.png\nend\n"
           "tBitmap32Resource\nbegin\nName=BadNqn\nfilename=bad.nqn\nend\n");
    try {
        FindBitmap("Bad");
        FAIL() << "no exception";
    } catch (const EInvalidGraphic& e) { // the decoder's own text, then the file
        EXPECT_EQ(std::string(e.what()).rfind("PNG: ", 0), 0u) << e.what();
        EXPECT_NE(std::string(e.what()).find(" in \"bad.png\""), std::string::npos) << e.what();
    }
    EXPECT_TRUE(FindBitmap("Bad")->Empty());
    // Data the codec refuses: nothing reported, the bitmap stays as it was.
    EXPECT_TRUE(FindBitmap("BadNqn")->Empty());

    WritePng("bad.png", Solid(1, 1, 0xFF123456));
    auto& r = CheckedCast<tBitmap32Resource>(*FindResource("Bad"));
    r.Unload();
    EXPECT_FALSE(r.Loaded);
    EXPECT_EQ(r.Bitmap, nullptr);
    EXPECT_EQ(Colour("Bad"), 0xFF123456u);
}

TEST_F(ImageResources, LookUpMessagesAndWrongClasses) {
    Define("tSimpleSpriteResource\nbegin\nName=Sprite\nend\n");
    try {
        FindBitmap("  Nothing ");
        FAIL() << "no exception";
    } catch (const EResourceNotFound& e) {
        EXPECT_STREQ(e.what(), "Couldn't find resource   Nothing ");
    }
    EXPECT_THROW(FindBitmap("sprite"), EInvalidCast);
}

TEST_F(ImageResources, RuntimeImagesExistFromCreation) {
    auto* r = new tBitmap32RuntimeResource;
    r->SetName("Made");
    r->Bitmap->SetSize(5, 4);
    r->Unload(); // does nothing
    EXPECT_EQ(FindBitmap("made"), r->Bitmap.get());
    EXPECT_EQ(FindBitmap("made")->Width(), 5);
    EXPECT_EQ(FindResourceClass("tBitmap32RuntimeResource"), nullptr); // not for definition files
}

TEST_F(ImageResources, RemapTablesReadRgbTriples) {
    WriteBytes("table.pal", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    Define("tRemapTableResource\nbegin\nName=Remap\nfilename=table.pal\nend\n");
    auto& t = CheckedCast<tRemapTableResource>(*FindResource("Remap"));
    t.Table.fill(0xFFFFFFFF);
    t.Load();
    EXPECT_EQ(t.Table[0], 0x00010203u);
    EXPECT_EQ(t.Table[1], 0x00040506u);
    EXPECT_EQ(t.Table[2], 0x00070809u);
    for (int i = 3; i < 256; ++i)
        ASSERT_EQ(t.Table[i], 0u) << i;
    // Read anew on every Load.
    WriteBytes("table.pal", {9, 9, 9});
    t.Load();
    EXPECT_EQ(t.Table[0], 0x00090909u);
    EXPECT_EQ(t.Table[1], 0u);
}

TEST_F(ImageResources, LoadFromFileUsesTheHooksAndTheNqnTwin) {
    WritePng("scr/title.png", Solid(2, 2, 0xFF0000FF));
    WriteNqn("scr/map.nqn", Solid(3, 3, 0xFF00FFFF));
    WriteBytes("scr/notes.txt", {'h', 'i'});
    tBitmap32 b;
    LoadFromFile(b, "scr/title.png");
    EXPECT_EQ(b.Pixel(0, 0), 0xFF0000FFu);
    LoadFromFile(b, "scr/map.jpg"); // missing, its NQN twin is there
    EXPECT_EQ(b.Width(), 3);
    tBitmap32 untouched(1, 1);
    LoadFromFile(untouched, "scr/notes.txt"); // unknown extension: nothing loaded, nothing raised
    EXPECT_EQ(untouched.Width(), 1);
    WriteBytes("scr/empty.png", {});
    try {
        LoadFromFile(b, "scr/empty.png");
        FAIL() << "no exception";
    } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), "PNG: not a PNG file in \"scr/empty.png\"");
    }
    try {
        LoadFromFile(b, "scr/none.png");
        FAIL() << "no exception";
    } catch (const EFOpenError& e) {
        EXPECT_STREQ(e.what(), "tBitmap32.LoadFromFile No file found : scr/none.png");
    }
    // The hooks decide what exists and how it is opened.
    std::vector<std::string> asked;
    auto exists = FileExistsHook;
    FileExistsHook = [&](const std::string& n) {
        asked.push_back(n);
        return false;
    };
    EXPECT_THROW(LoadFromFile(b, "scr/title.png"), EFOpenError);
    FileExistsHook = exists;
    EXPECT_EQ(asked, (std::vector<std::string>{"scr/title.png", "scr/title.nqn"}));
}
