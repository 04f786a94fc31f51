// The plix tool run as a program on a package the test writes itself.
#include "graphics/nqn/NqnEncoder.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

/// A minimal ZIP writer: stored or raw-deflated members, no extras.
class tZipWriter {
public:
    void Add(const std::string& name, const std::string& text, bool deflate) {
        Add(name, Bytes(text.begin(), text.end()), deflate);
    }
    void Add(const std::string& name, const Bytes& data, bool deflate) {
        Bytes packed = data;
        if (deflate) {
            z_stream z{};
            deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
            packed.resize(deflateBound(&z, data.size()));
            z.next_in = const_cast<Bytef*>(data.data());
            z.avail_in = static_cast<uInt>(data.size());
            z.next_out = packed.data();
            z.avail_out = static_cast<uInt>(packed.size());
            deflate_(z);
            packed.resize(z.total_out);
            deflateEnd(&z);
        }
        std::uint32_t crc = crc32(0, data.data(), static_cast<uInt>(data.size()));
        std::uint32_t offset = static_cast<std::uint32_t>(FOut.size());
        auto header = [&](Bytes& b, bool central) {
            U32(b, central ? 0x02014b50 : 0x04034b50);
            if (central)
                U16(b, 20);
            U16(b, 20);
            U16(b, 0);
            U16(b, deflate ? 8 : 0);
            U32(b, 0);
            U32(b, crc);
            U32(b, static_cast<std::uint32_t>(packed.size()));
            U32(b, static_cast<std::uint32_t>(data.size()));
            U16(b, static_cast<std::uint16_t>(name.size()));
            U16(b, 0);
            if (central) {
                U16(b, 0), U16(b, 0), U16(b, 0), U32(b, 0), U32(b, offset);
            }
            b.insert(b.end(), name.begin(), name.end());
        };
        header(FOut, false);
        FOut.insert(FOut.end(), packed.begin(), packed.end());
        header(FCentral, true);
        ++FCount;
    }
    Bytes Finish() {
        Bytes out = FOut;
        std::uint32_t at = static_cast<std::uint32_t>(out.size());
        out.insert(out.end(), FCentral.begin(), FCentral.end());
        U32(out, 0x06054b50);
        U16(out, 0), U16(out, 0), U16(out, FCount), U16(out, FCount);
        U32(out, static_cast<std::uint32_t>(FCentral.size()));
        U32(out, at);
        U16(out, 0);
        return out;
    }

private:
    static void deflate_(z_stream& z) { ::deflate(&z, Z_FINISH); }
    static void U16(Bytes& b, std::uint16_t v) {
        b.push_back(std::uint8_t(v)), b.push_back(std::uint8_t(v >> 8));
    }
    static void U32(Bytes& b, std::uint32_t v) { U16(b, std::uint16_t(v)), U16(b, std::uint16_t(v >> 16)); }
    Bytes FOut, FCentral;
    std::uint16_t FCount = 0;
};

/// width x height pixels $AARRGGBB as PNG bytes.
Bytes Png(int width, int height, const std::vector<std::uint32_t>& argb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, argb.data(), 0, nullptr);
    Bytes out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, argb.data(), 0, nullptr));
    out.resize(size);
    return out;
}

struct tPicture {
    int Width = 0, Height = 0;
    std::vector<std::uint32_t> Pixels;
};

tPicture ReadPng(const fs::path& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    tPicture p;
    if (!png_image_begin_read_from_file(&image, file.c_str()))
        return p;
    image.format = PNG_FORMAT_BGRA;
    p.Width = int(image.width);
    p.Height = int(image.height);
    p.Pixels.resize(std::size_t(p.Width) * p.Height);
    png_image_finish_read(&image, nullptr, p.Pixels.data(), 0, nullptr);
    return p;
}

struct tRun {
    int Status = -1;
    std::string Out;
};

const std::string Definitions =
    "tBitmap32Resource\nbegin\n Name = Sheet\n filename = sheet.png\nend\n"
    "tSimpleSpriteResource\nbegin\n Name = S0\n ImageName = Sheet\n Width = 2\n Height = 2\nend\n"
    "tSimpleSpriteResource\nbegin\n Name = S1\n ImageName = Sheet\n Left = 2\n Width = 2\n"
    " Height = 2\n HandleX = 1\nend\n"
    "tSpriteAnimationResource\nbegin\n Name = Walk\n FrameNames {\n 'S0'\n 'S1'\n }\nend\n"
    "tBitmap32Resource\nbegin\n Name = FontSheet\n filename = font.png\nend\n"
    "tBitmapFontResource\nbegin\n Name = Tiny\n ImageName = FontSheet\n FirstChar = 65\n"
    " LastChar = 66\n CharacterGap = 1\n Height = 3\nend\n"
    "tBitmap32Resource\nbegin\n Name = Pic\n filename = pic.png\nend\n";
const std::string Broken = "tSimpleSpriteResource\nbegin\n Name = Lost\n ImageName = Ghost\nend\n"
                           "tWhatever\nbegin\n Name = Odd\nend\n";

class Plix : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("TOLVEK_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        Tool = fs::path(bin) / "plix";
        Dir = fs::temp_directory_path() / ("tolvek-plix-" + std::to_string(::getpid()) +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Dir);
        fs::create_directories(Dir / "pkg");
        // A 4 x 2 sheet: two 2 x 2 frames; a font sheet with glyphs of 2 and 1 columns, 3 rows high.
        Sheet = {0xFFFF0000, 0x80FF0000, 0xFF00FF00, 0xFF00FF00,
                 0xFFFF0000, 0xFFFF0000, 0x4000FF00, 0xFF00FF00};
        const std::uint32_t K = 0xFFFF00FF, I = 0xFF000000;
        Font = {K, I, I, K, I, K, //
                I, I, I, 0, I, 0, //
                I, I, I, 0, I, 0, //
                I, I, 0, I, I, I, //
                K, 0, 0, 0, 0, 0};
    }
    void TearDown() override { fs::remove_all(Dir); }

    fs::path WritePackage(bool broken) {
        tZipWriter zip;
        zip.Add("Media/Art/Art.dukres", Definitions + (broken ? Broken : ""), true);
        zip.Add("Media/Art/sheet.png", Png(4, 2, Sheet), false);
        zip.Add("Media/Art/font.png", Png(6, 5, Font), true);
        // Only the NQN twin of pic.png: plix needs the codec beside it to read this one.
        zip.Add("Media/Art/pic.nqn", nqn::Encode(Sheet, 2, 4), true);
        Bytes b = zip.Finish();
        fs::path p = Dir / "pkg" / "Media.Plix";
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        return p;
    }
    tRun Run(const std::string& args) {
        std::string cmd = "cd '" + Dir.string() + "' && '" + Tool.string() + "' " + args + " 2>&1";
        tRun r;
        FILE* f = popen(cmd.c_str(), "r");
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            r.Out.append(buf, n);
        int st = pclose(f);
        r.Status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        return r;
    }
    fs::path Tool, Dir;
    std::vector<std::uint32_t> Sheet, Font;
};

} // namespace

TEST_F(Plix, ListShowsEntriesWithSizesAndMethods) {
    WritePackage(false);
    tRun r = Run("list pkg/Media.Plix");
    EXPECT_EQ(r.Status, 0) << r.Out;
    std::string defsLine = std::to_string(Definitions.size());
    EXPECT_NE(r.Out.find(defsLine), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("deflated  Media/Art/Art.dukres"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("stored    Media/Art/sheet.png"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("4 entries"), std::string::npos) << r.Out;
    EXPECT_EQ(Run("list pkg/None.Plix").Status, 1);
}

TEST_F(Plix, CatWritesTheEntryAndLooseFilesBesideThePackageWin) {
    WritePackage(false);
    tRun r = Run("cat pkg/Media.Plix media/art/ART.dukres");
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, Definitions);
    fs::create_directories(Dir / "pkg/Media/Art");
    std::ofstream(Dir / "pkg/Media/Art/Art.dukres") << "loose";
    EXPECT_EQ(Run("cat pkg/Media.Plix Media/Art/Art.dukres").Out, "loose");
    r = Run("cat pkg/Media.Plix Media/Nothing.txt");
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Out, "plix: File Missing 'Media/Nothing.txt'.\n");
}

TEST_F(Plix, ResourcesListsClassNameAndSource) {
    WritePackage(true);
    tRun r = Run("resources pkg/Media.Plix");
    EXPECT_EQ(r.Status, 0) << r.Out;
    EXPECT_NE(r.Out.find("tBitmap32Resource\tSheet\tMedia/Art/Art.dukres\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("tSpriteAnimationResource\tWalk\tMedia/Art/Art.dukres\n"), std::string::npos);
    EXPECT_NE(r.Out.find("tBitmapFontResource\tTiny\t"), std::string::npos);
    EXPECT_EQ(r.Out.find("Odd"), std::string::npos); // unknown classes are not created
}

TEST_F(Plix, CheckLoadsEverythingAndReportsEachFailure) {
    WritePackage(false);
    tRun good = Run("check --no-cast pkg/Media.Plix"); // a stand-in package, not the game's
    EXPECT_EQ(good.Status, 0) << good.Out;
    EXPECT_NE(good.Out.find("7 resources checked, 0 failed"), std::string::npos) << good.Out;

    WritePackage(true);
    tRun bad = Run("check --no-cast pkg/Media.Plix");
    EXPECT_EQ(bad.Status, 1) << bad.Out;
    EXPECT_NE(bad.Out.find(
                  "FAILED tSimpleSpriteResource Lost (Media/Art/Art.dukres): Couldn't find resource Ghost"),
              std::string::npos)
        << bad.Out;
    EXPECT_NE(bad.Out.find("unknown class 'twhatever' skipped"), std::string::npos) << bad.Out;
    EXPECT_NE(bad.Out.find("8 resources checked, 1 failed"), std::string::npos) << bad.Out;

    // Without --no-cast the game's own cast is checked too: this package has none of it.
    tRun cast = Run("check pkg/Media.Plix");
    EXPECT_EQ(cast.Status, 1) << cast.Out;
    EXPECT_NE(cast.Out.find("FAILED game cast: Couldn't find sprite animation resource TolvekStopLeft\n"),
              std::string::npos)
        << cast.Out;
}

TEST_F(Plix, RenderWritesImagesSpritesAnimationStripsAndText) {
    WritePackage(false);
    ASSERT_EQ(Run("render pkg/Media.Plix sheet sheet.png").Status, 0);
    tPicture sheet = ReadPng(Dir / "sheet.png");
    EXPECT_EQ(sheet.Width, 4);
    EXPECT_EQ(sheet.Pixels, Sheet);

    ASSERT_EQ(Run("render pkg/Media.Plix pic pic.png").Status, 0);
    tPicture pic = ReadPng(Dir / "pic.png");
    EXPECT_EQ(pic.Width, 2);
    EXPECT_EQ(pic.Pixels, Sheet);

    ASSERT_EQ(Run("render pkg/Media.Plix S1 s1.png").Status, 0);
    tPicture s1 = ReadPng(Dir / "s1.png");
    EXPECT_EQ(s1.Pixels, (std::vector<std::uint32_t>{Sheet[2], Sheet[3], Sheet[6], Sheet[7]})); // alpha kept

    // Handles line up: S0's handle is (0, 0), S1's (1, 0), so each cell is 3 wide.
    ASSERT_EQ(Run("render pkg/Media.Plix Walk walk.png").Status, 0);
    tPicture walk = ReadPng(Dir / "walk.png");
    EXPECT_EQ(walk.Width, 6);
    EXPECT_EQ(walk.Height, 2);
    EXPECT_EQ(walk.Pixels[1], Sheet[0]);
    EXPECT_EQ(walk.Pixels[3], Sheet[2]);

    // "AB": 3 + 1 + 2 + 1 wide, 3 high.
    tRun t = Run("render pkg/Media.Plix --font Tiny --text AB text.png");
    ASSERT_EQ(t.Status, 0) << t.Out;
    tPicture text = ReadPng(Dir / "text.png");
    EXPECT_EQ(text.Width, 7);
    EXPECT_EQ(text.Height, 3);
    EXPECT_EQ(text.Pixels[0], 0xFF000000u);
    ASSERT_EQ(Run("render pkg/Media.Plix --font Tiny --text 'A\\rB' two.png").Status, 0);
    EXPECT_EQ(ReadPng(Dir / "two.png").Height, 6);

    tRun missing = Run("render pkg/Media.Plix Nobody x.png");
    EXPECT_EQ(missing.Status, 1);
    EXPECT_EQ(missing.Out, "plix: Couldn't find resource Nobody\n");
    EXPECT_EQ(Run("render pkg/Media.Plix Tiny x.png").Status, 2);
    EXPECT_EQ(Run("frobnicate").Status, 2);
}
