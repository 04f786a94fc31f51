// Our PNG, JPEG and BMP decoding against pixels ImageMagick writes for the same files.
#include "graphics/BmpDecoder.h"
#include "graphics/ImageErrors.h"
#include "graphics/JpegDecoder.h"
#include "graphics/PngDecoder.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool HaveConvert() {
    return std::system("convert -version >/dev/null 2>&1") == 0;
}

class DecoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveConvert())
            GTEST_SKIP() << "ImageMagick convert is not installed";
        Dir = fs::temp_directory_path() / ("tolvek-decoder-" + std::to_string(::getpid()));
        fs::create_directories(Dir);
    }
    void TearDown() override {
        if (!Dir.empty())
            fs::remove_all(Dir);
    }
    // Runs convert with args, writing into Dir; returns the written file's bytes.
    Bytes Convert(const std::string& args, const std::string& out) {
        std::string cmd = "cd '" + Dir.string() + "' && convert " + args + " " + out + " 2>/dev/null";
        std::system(cmd.c_str());
        std::string file = out.substr(out.find(':') == std::string::npos ? 0 : out.find(':') + 1);
        return ReadFile(Dir / file);
    }
    // The picture as 8-bit RGBA, decoded by ImageMagick.
    Bytes Reference(const std::string& file) { return Convert(file + " -depth 8", "rgba:ref.raw"); }

    // Compares bitmap with ImageMagick's RGBA; opaque: alpha must be 255 and the reference's is ignored.
    void ExpectSame(const tBitmap32& bmp, const Bytes& rgba, int tolerance, bool opaque) {
        ASSERT_EQ(rgba.size(), std::size_t(bmp.Width()) * bmp.Height() * 4);
        int worst = 0, badAlpha = 0;
        for (int y = 0; y < bmp.Height(); ++y)
            for (int x = 0; x < bmp.Width(); ++x) {
                tColor32 c = bmp.Pixel(x, y);
                const std::uint8_t* r = &rgba[(std::size_t(y) * bmp.Width() + x) * 4];
                int a = c >> 24;
                if (opaque ? a != 255 : std::abs(a - r[3]) > tolerance)
                    ++badAlpha;
                // Colour under full transparency carries no meaning.
                if (!opaque && r[3] == 0)
                    continue;
                worst = std::max({worst, std::abs(int((c >> 16) & 255) - r[0]),
                                  std::abs(int((c >> 8) & 255) - r[1]), std::abs(int(c & 255) - r[2])});
            }
        EXPECT_LE(worst, tolerance);
        EXPECT_EQ(badAlpha, 0);
    }
    fs::path Dir;
};

const std::string Gray = "-size 41x29 gradient:black-white";
const std::string Colour = "-size 41x29 gradient:red-blue";
const std::string SoftAlpha =
    "\\( -size 29x41 gradient:white-none -rotate 90 \\) -compose CopyOpacity -composite";
const std::string HardAlpha =
    "\\( -size 41x29 pattern:checkerboard -negate \\) -alpha off -compose CopyOpacity -composite";

struct tPngCase {
    const char* Name;
    std::string Args;
    int ColorType = 0, Depth = 0;
    bool Interlaced = false, Transparency = false;
};

} // namespace

TEST_F(DecoderTest, PngOfEveryColourTypeDepthAndInterlaceMatchesImageMagick) {
    const std::vector<tPngCase> cases = {
        {"gray1", "-size 41x29 pattern:checkerboard -define png:color-type=0 -define png:bit-depth=1", 0, 1},
        {"gray2", Gray + " -posterize 4 -depth 2 -define png:color-type=0", 0, 2},
        {"gray4", Gray + " -posterize 16 -depth 4 -define png:color-type=0", 0, 4},
        {"gray8", Gray + " -define png:color-type=0 -define png:bit-depth=8", 0, 8},
        {"gray16", Gray + " -define png:color-type=0 -define png:bit-depth=16", 0, 16},
        {"gray8-trns", Gray + " " + HardAlpha + " -define png:color-type=0 -define png:bit-depth=8", 0, 8,
         false, true},
        {"grayalpha8", Gray + " " + SoftAlpha + " -define png:color-type=4 -define png:bit-depth=8", 4, 8},
        {"grayalpha16", Gray + " " + SoftAlpha + " -define png:color-type=4 -define png:bit-depth=16", 4, 16},
        {"rgb8", Colour + " -define png:color-type=2 -define png:bit-depth=8", 2, 8},
        {"rgb16", Colour + " -define png:color-type=2 -define png:bit-depth=16", 2, 16},
        {"rgb8-trns", Colour + " " + HardAlpha + " -define png:color-type=2 -define png:bit-depth=8", 2, 8,
         false, true},
        {"rgba8", Colour + " " + SoftAlpha + " -define png:color-type=6 -define png:bit-depth=8", 6, 8},
        {"rgba16", Colour + " " + SoftAlpha + " -define png:color-type=6 -define png:bit-depth=16", 6, 16},
        {"palette2",
         "-size 41x29 pattern:checkerboard -fill red -opaque black -define png:color-type=3 -define "
         "png:bit-depth=1",
         3, 2},
        {"palette4", Colour + " -colors 16 -define png:color-type=3 -define png:bit-depth=4", 3, 4},
        {"palette8", Colour + " -colors 200 -define png:color-type=3 -define png:bit-depth=8", 3, 8},
        {"palette8-trns", Colour + " " + HardAlpha + " -colors 16 -type PaletteAlpha", 3, 8, false, true},
        {"gray2-interlaced", Gray + " -posterize 4 -depth 2 -define png:color-type=0 -interlace PNG", 0, 2,
         true},
        {"rgba8-interlaced",
         Colour + " " + SoftAlpha + " -define png:color-type=6 -define png:bit-depth=8 -interlace PNG", 6, 8,
         true},
        {"rgb16-interlaced", Colour + " -define png:color-type=2 -define png:bit-depth=16 -interlace PNG", 2,
         16, true},
        {"palette8-trns-interlaced",
         Colour + " " + HardAlpha + " -colors 16 -type PaletteAlpha -interlace PNG", 3, 8, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string file = std::string(c.Name) + ".png";
        Bytes png = Convert(c.Args, (c.ColorType == 3 && c.Transparency ? "PNG8:" : "") + file);
        ASSERT_GT(png.size(), 33u);
        // The file really is of the kind the case is about.
        EXPECT_EQ(png[24], c.Depth);
        EXPECT_EQ(png[25], c.ColorType);
        EXPECT_EQ(png[28], c.Interlaced ? 1 : 0);
        EXPECT_EQ(std::string(png.begin(), png.end()).find("tRNS") != std::string::npos, c.Transparency);

        tBitmap32 bmp;
        DecodePng(png, bmp);
        EXPECT_EQ(bmp.Width(), 41);
        EXPECT_EQ(bmp.Height(), 29);
        ExpectSame(bmp, Reference(file), c.Depth == 16 ? 1 : 0, false);
    }
}

TEST_F(DecoderTest, JpegMatchesImageMagickAndIsOpaque) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"colour.jpg", "-size 64x48 plasma:red-yellow -seed 7 -quality 92"},
        {"progressive.jpg", "-size 64x48 gradient:red-blue -quality 85 -interlace JPEG"},
        {"gray.jpg", Gray + " -colorspace Gray -quality 90"},
        {"odd.jpg", "-size 33x17 gradient:green-blue -sampling-factor 2x2 -quality 80"},
    };
    for (const auto& [file, args] : cases) {
        SCOPED_TRACE(file);
        Bytes jpg = Convert("-seed 7 " + args, file);
        tBitmap32 bmp;
        DecodeJpeg(jpg, bmp);
        Bytes ref = Reference(file);
        ASSERT_FALSE(bmp.Empty());
        ExpectSame(bmp, ref, 2, true);
    }
}

TEST_F(DecoderTest, BmpOf8And24And32BitsMatchesImageMagick) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"BMP3:p8.bmp", Colour + " -colors 60 -type Palette -compress None"},
        {"BMP3:c24.bmp", Colour + " -type TrueColor"},
        {"BMP:c32.bmp", Colour + " " + SoftAlpha + " -type TrueColorAlpha"},
        {"BMP2:os2.bmp", Colour + " -type TrueColor"},
    };
    for (const auto& [out, args] : cases) {
        SCOPED_TRACE(out);
        Bytes bmpFile = Convert(args, out);
        std::string file = std::string(out).substr(std::string(out).find(':') + 1);
        tBitmap32 bmp;
        DecodeBmp(bmpFile, bmp);
        EXPECT_EQ(bmp.Width(), 41);
        EXPECT_EQ(bmp.Height(), 29);
        ExpectSame(bmp, Reference(file), 0, true);
    }
}

/// A paletted BMP with the given compression and pixel bytes; entry i of the 16-colour palette is a
/// distinct colour.
Bytes PalettedBmp(int width, int height, int bits, std::uint32_t compression, const Bytes& pixels) {
    Bytes out;
    auto put = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const std::uint32_t colours = 16, offset = 14 + 40 + 4 * colours;
    put('B' | 'M' << 8, 2);
    put(offset + static_cast<std::uint32_t>(pixels.size()), 4);
    put(0, 4);
    put(offset, 4);
    put(40, 4);
    put(static_cast<std::uint32_t>(width), 4);
    put(static_cast<std::uint32_t>(height), 4);
    put(1, 2);
    put(static_cast<std::uint32_t>(bits), 2);
    put(compression, 4);
    put(static_cast<std::uint32_t>(pixels.size()), 4);
    put(2835, 4);
    put(2835, 4);
    put(colours, 4);
    put(0, 4);
    for (std::uint32_t i = 0; i < colours; ++i)
        put(0x10204 * (i + 1) * 3 + (i << 20), 4); // blue, green, red, reserved
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

/// SDL's own decoding of a BMP held in memory, as 32-bit ARGB rows top first.
std::vector<std::uint32_t> SdlPixels(const Bytes& file, int& width, int& height) {
    SDL_Surface* loaded = SDL_LoadBMP_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
    if (loaded == nullptr)
        return {};
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    width = argb->w;
    height = argb->h;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        std::memcpy(&pixels[static_cast<std::size_t>(y) * width],
                    static_cast<std::uint8_t*>(argb->pixels) + y * argb->pitch,
                    static_cast<std::size_t>(width) * 4);
    SDL_FreeSurface(argb);
    return pixels;
}

TEST(BmpRle, Rle4AndRle8DecodeAsTheSdlLoaderDoes) {
    struct tCase {
        const char* What;
        int Width, Height, Bits;
        std::uint32_t Compression;
        Bytes Pixels;
    };
    const tCase cases[] = {
        // Runs, an absolute run with its pad byte, a row ended early, a delta over a row and a half.
        {"RLE8", 7, 4, 8, 1, {3, 5, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 2, 1, 2, 9, 0, 0, 7, 4, 0, 1}},
        // Nibble pairs, odd absolute runs (padded to whole 16-bit words) and a delta within a row.
        {"RLE4", 9, 3, 4, 2, {5, 0x12, 0, 3, 0x34, 0x50, 0,    0, 0, 5, 0x67, 0x89, 0xA0,
                              0, 0,    2, 1, 0,    2,    0xBC, 0, 0, 9, 0xDE, 0,    1}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        const Bytes file = PalettedBmp(c.Width, c.Height, c.Bits, c.Compression, c.Pixels);
        int w = 0, h = 0;
        const std::vector<std::uint32_t> want = SdlPixels(file, w, h);
        ASSERT_FALSE(want.empty()) << SDL_GetError();
        tBitmap32 bmp;
        DecodeBmp(file, bmp);
        ASSERT_EQ(bmp.Width(), w);
        ASSERT_EQ(bmp.Height(), h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(bmp.Pixel(x, y), want[static_cast<std::size_t>(y) * w + x]) << x << "," << y;
    }
    // Data that ends before the end code fails there too.
    for (const Bytes& cut : {Bytes{5, 7, 0, 0, 2, 3}, Bytes{0, 2, 1}, Bytes{0, 5, 1, 2}}) {
        const Bytes file = PalettedBmp(5, 3, 8, 1, cut);
        int w = 0, h = 0;
        EXPECT_TRUE(SdlPixels(file, w, h).empty());
        tBitmap32 bmp;
        EXPECT_THROW(DecodeBmp(file, bmp), EInvalidGraphic);
        EXPECT_TRUE(bmp.Empty()); // nothing half decoded is left behind
    }
}

TEST_F(DecoderTest, Rle8FromImageMagickMatchesItsOwnDecoding) {
    Bytes bmpFile = Convert(Colour + " -colors 60 -type Palette -compress RLE", "BMP3:rle8.bmp");
    ASSERT_EQ(bmpFile[30], 1) << "ImageMagick wrote no RLE8";
    tBitmap32 bmp;
    DecodeBmp(bmpFile, bmp);
    ExpectSame(bmp, Reference("rle8.bmp"), 0, true);
}

TEST_F(DecoderTest, TopDownBmpRowsComeOutInTheSameOrder) {
    Bytes bottomUp = Convert(Colour + " -type TrueColor", "BMP3:c24.bmp");
    ASSERT_EQ(bottomUp[28], 24);
    const std::size_t offset = bottomUp[10] | bottomUp[11] << 8, stride = (41 * 3 + 3) / 4 * 4;
    Bytes topDown = bottomUp;
    for (std::size_t y = 0; y < 29; ++y)
        std::copy_n(&bottomUp[offset + (28 - y) * stride], stride, &topDown[offset + y * stride]);
    const std::int32_t negative = -29;
    std::memcpy(&topDown[22], &negative, 4);
    tBitmap32 a, b;
    DecodeBmp(bottomUp, a);
    DecodeBmp(topDown, b);
    ASSERT_EQ(b.Height(), 29);
    EXPECT_TRUE(std::equal(a.Bits(), a.Bits() + 41 * 29, b.Bits()));
}

TEST_F(DecoderTest, DamagedFilesEndInInvalidGraphic) {
    Bytes png = Convert(Colour, "good.png");
    Bytes jpg = Convert(Colour + " -quality 90", "good.jpg");
    Bytes bmp = Convert(Colour + " -type TrueColor", "BMP3:good.bmp");
    ASSERT_GT(png.size(), 100u);
    ASSERT_GT(jpg.size(), 100u);

    auto cut = [](Bytes b, std::size_t keep) {
        b.resize(keep);
        return b;
    };
    auto flip = [](Bytes b, std::size_t at) {
        b[at] ^= 0x5A;
        return b;
    };
    auto expectInvalid = [](auto decode, const Bytes& bytes, const char* what,
                            const char* message = nullptr) {
        SCOPED_TRACE(what);
        tBitmap32 out(3, 3);
        try {
            decode(bytes, out);
            ADD_FAILURE() << "no exception";
        } catch (const EInvalidGraphic& e) {
            if (message) {
                EXPECT_STREQ(e.what(), message);
            }
        }
        EXPECT_TRUE(out.Empty());
    };
    auto png_ = [](const Bytes& b, tBitmap32& o) { DecodePng(b, o); };
    auto jpg_ = [](const Bytes& b, tBitmap32& o) { DecodeJpeg(b, o); };
    auto bmp_ = [](const Bytes& b, tBitmap32& o) { DecodeBmp(b, o); };

    expectInvalid(png_, cut(png, png.size() / 2), "png cut in half");
    expectInvalid(png_, cut(png, 20), "png cut in its header");
    expectInvalid(png_, flip(png, png.size() / 2), "png with a damaged data chunk");
    expectInvalid(png_, Bytes{}, "empty png");
    expectInvalid(jpg_, cut(jpg, jpg.size() / 2), "jpeg cut in half");
    expectInvalid(jpg_, cut(jpg, 30), "jpeg cut in its header");
    expectInvalid(jpg_, Bytes{0xFF, 0xD8, 0xFF, 0xD9}, "jpeg without a frame");
    expectInvalid(bmp_, cut(bmp, bmp.size() - 10), "bmp cut short");
    expectInvalid(bmp_, cut(bmp, 20), "bmp cut in its header");
    Bytes huge = bmp;
    huge[18] = huge[19] = huge[20] = 0xFF; // a width of 16 million
    huge[21] = 0x00;
    expectInvalid(bmp_, huge, "bmp claiming a huge width");
    // Headers that claim far more pixels than the file could carry.
    Bytes bigPng = png;
    bigPng[16] = 0, bigPng[17] = 0, bigPng[18] = 0x3F, bigPng[19] = 0xFF; // width 16383
    bigPng[20] = 0, bigPng[21] = 0, bigPng[22] = 0x0F, bigPng[23] = 0xFF; // height 4095
    std::uint32_t crc = crc32(0, &bigPng[12], 17);                        // the header stays sound
    bigPng[29] = std::uint8_t(crc >> 24), bigPng[30] = std::uint8_t(crc >> 16);
    bigPng[31] = std::uint8_t(crc >> 8), bigPng[32] = std::uint8_t(crc);
    expectInvalid(png_, bigPng, "png claiming 64 megapixels", "PNG: picture larger than its data");
    Bytes bigJpg = jpg;
    for (std::size_t i = 2; i + 8 < bigJpg.size(); ++i)
        if (bigJpg[i] == 0xFF && (bigJpg[i + 1] == 0xC0 || bigJpg[i + 1] == 0xC2)) { // frame header
            bigJpg[i + 5] = 0x3F, bigJpg[i + 6] = 0xFF, bigJpg[i + 7] = 0x0F, bigJpg[i + 8] = 0xFF;
            break;
        }
    expectInvalid(jpg_, bigJpg, "jpeg claiming 64 megapixels", "JPEG: picture larger than its data");
    Bytes rle = bmp;
    rle[30] = 1; // run-length compression, which only paletted pictures may use
    expectInvalid(bmp_, rle, "bmp with unsupported compression");
}
