// Shared by the image, sprite and font tests: a scratch folder as the current folder, picture
// writers, and a registry emptied after each test.
#pragma once

#include "graphics/Bitmap32.h"
#include "graphics/PallixFonts32.h"
#include "graphics/PallixImages32.h"
#include "graphics/PallixSprites32.h"
#include "package/PackageFiles.h"
#include "resources/ObjectStorage.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace gts {

namespace fs = std::filesystem;

inline void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(path.parent_path().empty() ? fs::path(".") : path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

/// A PNG of the bitmap's pixels (straight alpha), written by libpng's own writer.
inline void WritePng(const fs::path& path, const tBitmap32& bmp) {
    fs::create_directories(path.parent_path().empty() ? fs::path(".") : path.parent_path());
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(bmp.Width());
    image.height = static_cast<png_uint_32>(bmp.Height());
    image.format = PNG_FORMAT_BGRA;
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, bmp.Bits(), 0, nullptr)) << image.message;
}

/// A 24-bit bottom-up BMP of the bitmap's colours.
inline std::vector<std::uint8_t> BmpBytes(const tBitmap32& bmp) {
    const int w = bmp.Width(), h = bmp.Height(), stride = (w * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> b(54 + std::size_t(stride) * h, 0);
    auto put = [&](std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b[at + i] = std::uint8_t(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put(2, std::uint32_t(b.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, std::uint32_t(w), 4);
    put(22, std::uint32_t(h), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            put(54 + std::size_t(h - 1 - y) * stride + std::size_t(x) * 3, bmp.Pixel(x, y) & 0xFFFFFF, 3);
    return b;
}

/// A bitmap filled with one colour.
inline tBitmap32 Solid(int w, int h, tColor32 c) {
    tBitmap32 b(w, h);
    b.Clear(c);
    return b;
}

/// Reads definition text as if it were the file sourceName.
inline void Define(const std::string& text, const std::string& sourceName = "Test.dukres") {
    ReadDefinitionLines(SplitTextLines(text), sourceName);
}

/// Every test runs in its own empty folder, with the resource classes registered and no packages.
class tScratchFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        FOld = fs::current_path();
        FDir = fs::temp_directory_path() / ("tolvek-gfx-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(FDir);
        fs::create_directories(FDir);
        fs::current_path(FDir);
        UnmountAllPackages();
        InitPallixImages32();
        InitPallixSprites32();
        InitPallixFonts32();
    }
    void TearDown() override {
        FreeAllResources();
        fs::current_path(FOld);
        fs::remove_all(FDir);
    }
    fs::path FOld, FDir;
};

} // namespace gts
