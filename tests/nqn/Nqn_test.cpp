// The NQN format (round trips, damaged data) and the run-time binding of libnqn.so.
#include "graphics/NQN.h"
#include "graphics/nqn/NqnEncoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <random>
#include <zlib.h>

namespace {

std::vector<std::uint32_t> Noise(int w, int h, std::uint32_t seed, bool opaque) {
    std::mt19937 rng(seed);
    std::vector<std::uint32_t> px(std::size_t(w) * h);
    for (auto& p : px)
        p = rng() | (opaque ? 0xFF000000u : 0);
    return px;
}

// Smooth pictures with a soft alpha edge, like the game's sprite sheets.
std::vector<std::uint32_t> Art(int w, int h) {
    std::vector<std::uint32_t> px(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t a = std::min(255, std::abs(x - w / 2) * 4);
            px[std::size_t(y) * w + x] =
                a << 24 | std::uint32_t(x * 3 & 255) << 16 | std::uint32_t(y * 5 & 255) << 8 | 0x40;
        }
    return px;
}

std::vector<std::uint32_t> RoundTrip(const std::vector<std::uint32_t>& px, int w, int h, nqn::Info& info) {
    auto bytes = nqn::Encode(px, w, h);
    std::vector<std::uint32_t> out;
    std::string error;
    EXPECT_TRUE(nqn::Decode(bytes.data(), bytes.size(), info, out, &error)) << error;
    return out;
}

void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = std::uint8_t(v >> (8 * i));
}

} // namespace

TEST(NqnFormat, RoundTripsAreExactForEveryShape) {
    struct {
        int W, H;
        bool Opaque;
    } shapes[] = {{1, 1, true},    {1, 1, false},  {0, 0, false},  {0, 7, true},
                  {300, 1, false}, {1, 300, true}, {64, 48, true}, {97, 61, false}};
    for (auto s : shapes) {
        SCOPED_TRACE(std::to_string(s.W) + "x" + std::to_string(s.H));
        auto px = Noise(s.W, s.H, s.W * 1000 + s.H, s.Opaque);
        nqn::Info info;
        EXPECT_EQ(RoundTrip(px, s.W, s.H, info), px);
        EXPECT_EQ(info.Width, s.W);
        EXPECT_EQ(info.Height, s.H);
        EXPECT_EQ(info.Channels, s.Opaque || px.empty() ? 3 : 4);
    }
    auto art = Art(200, 120);
    nqn::Info info;
    EXPECT_EQ(RoundTrip(art, 200, 120, info), art);
}

TEST(NqnFormat, EncodingIsRepeatableCompactAndHonoursTheStride) {
    auto art = Art(256, 128);
    auto a = nqn::Encode(art, 256, 128), b = nqn::Encode(art, 256, 128);
    EXPECT_EQ(a, b);
    EXPECT_LT(a.size(), art.size() * 4 / 10); // smooth art packs well below raw size
    // A sub-rectangle through the stride equals the same pixels packed tightly.
    std::vector<std::uint32_t> left;
    for (int y = 0; y < 128; ++y)
        left.insert(left.end(), art.begin() + y * 256, art.begin() + y * 256 + 100);
    EXPECT_EQ(nqn::Encode(art.data(), 100, 128, 256), nqn::Encode(left, 100, 128));
    EXPECT_THROW(nqn::Encode(art.data(), 100, 128, 99), std::invalid_argument);
    EXPECT_THROW(nqn::Encode(art.data(), nqn::MaxSide + 1, 1, nqn::MaxSide + 1), std::invalid_argument);
}

TEST(NqnFormat, DamagedDataIsRefusedWithoutCrashing) {
    auto px = Noise(23, 17, 5, false);
    const auto good = nqn::Encode(px, 23, 17);
    std::vector<std::uint32_t> out;
    nqn::Info info;
    // Every cut, including inside the header and the zlib trailer.
    for (std::size_t keep = 0; keep < good.size(); ++keep)
        EXPECT_FALSE(nqn::Decode(good.data(), keep, info, out)) << "cut at " << keep;
    EXPECT_TRUE(out.empty());

    auto with = [&](auto change) {
        auto b = good;
        change(b);
        std::string error;
        bool ok = nqn::Decode(b.data(), b.size(), info, out, &error);
        return ok ? std::string("accepted") : error;
    };
    EXPECT_EQ(with([](auto& b) { b[0] = 'X'; }), "NQN: not an NQN picture");
    EXPECT_EQ(with([](auto& b) { b[4] = 2; }), "NQN: unknown version");
    EXPECT_EQ(with([](auto& b) { b[5] = 1; }), "NQN: bad channel count");
    EXPECT_EQ(with([](auto& b) { PutU32(b, 8, 0x7FFFFFFF); }), "NQN: picture size out of range");
    EXPECT_EQ(with([](auto& b) { PutU32(b, 8, 30000), PutU32(b, 12, 30000); }),
              "NQN: picture size out of range");
    // A big picture claimed by a tiny payload is refused before any memory is taken for it.
    EXPECT_EQ(with([](auto& b) { PutU32(b, 8, 8000), PutU32(b, 12, 8000); }),
              "NQN: payload too small for the picture size");
    EXPECT_EQ(with([](auto& b) { PutU32(b, 16, std::uint32_t(b.size())); }), "NQN: payload cut short");
    EXPECT_EQ(with([](auto& b) { PutU32(b, 12, 16); }), "NQN: damaged payload"); // one row too many packed
    EXPECT_EQ(with([](auto& b) { PutU32(b, 12, 18); }), "NQN: payload shorter than the picture");
    EXPECT_EQ(with([](auto& b) { b[nqn::HeaderSize + 10] ^= 0xFF; }), "NQN: damaged payload");
    // Bytes after the payload are ignored.
    EXPECT_EQ(with([](auto& b) { b.push_back(1); }), "accepted");
}

TEST(NqnFormat, RowFiltersOutsideTheFiveAreRefused) {
    // A hand-made payload: one row of one opaque pixel with filter 9.
    std::vector<std::uint8_t> raw = {9, 1, 2, 3};
    std::vector<std::uint8_t> z(64);
    uLongf zs = z.size();
    ASSERT_EQ(compress2(z.data(), &zs, raw.data(), raw.size(), 9), Z_OK);
    std::vector<std::uint8_t> b = {'N', 'Q', 'N', 0x1A, 1, 3, 0, 0};
    b.resize(nqn::HeaderSize);
    PutU32(b, 8, 1);
    PutU32(b, 12, 1);
    PutU32(b, 16, std::uint32_t(zs));
    b.insert(b.end(), z.begin(), z.begin() + zs);
    nqn::Info info;
    std::vector<std::uint32_t> out;
    std::string error;
    EXPECT_FALSE(nqn::Decode(b.data(), b.size(), info, out, &error));
    EXPECT_EQ(error, "NQN: bad row filter");
    b[nqn::HeaderSize] = 0; // make sure the rest of the fixture is sound: filter 0 decodes
    raw[0] = 0;
    zs = z.size();
    compress2(z.data(), &zs, raw.data(), raw.size(), 9);
    b.resize(nqn::HeaderSize);
    PutU32(b, 16, std::uint32_t(zs));
    b.insert(b.end(), z.begin(), z.begin() + zs);
    ASSERT_TRUE(nqn::Decode(b.data(), b.size(), info, out, &error)) << error;
    EXPECT_EQ(out[0], 0xFF000000u | std::uint32_t(1 + 2) << 16 | 2u << 8 | std::uint8_t(3 + 2));
}

class NqnLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("TOLVEK_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        Path = std::string(bin) + "/" + NQNLibraryName;
    }
    void TearDown() override { UnbindNQN(); }
    std::string Path;
};

TEST_F(NqnLibrary, BindsAllTenEntriesAndDecodesThroughThem) {
    ASSERT_TRUE(BindNQNLibrary(Path));
    ASSERT_TRUE(NQNAvailable);
    auto px = Art(40, 30);
    auto bytes = nqn::Encode(px, 40, 30);
    void* ctx = NQN.LoadFromMemory(bytes.data(), unsigned(bytes.size()));
    ASSERT_NE(ctx, nullptr);
    int w = 0, h = 0, channels = 0;
    ASSERT_EQ(NQN.GetInfo(ctx, &w, &h, &channels), 1);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    EXPECT_EQ(channels, 4);
    // A wider stride leaves the bytes between rows alone.
    std::vector<std::uint32_t> out(std::size_t(44) * 30, 0xDEADBEEF);
    ASSERT_EQ(NQN.GetARGBImage(ctx, out.data(), 40, 30, 44 * 4), 1);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 44; ++x)
            ASSERT_EQ(out[y * 44 + x], x < 40 ? px[y * 40 + x] : 0xDEADBEEF);
    EXPECT_EQ(NQN.GetARGBImage(ctx, out.data(), 41, 30, 44 * 4), 0); // not the picture's size
    EXPECT_EQ(NQN.GetARGBImage(ctx, out.data(), 40, 30, 39 * 4), 0); // stride shorter than a row
    NQN.FreeContext(ctx);

    EXPECT_EQ(NQN.LoadFromMemory(bytes.data(), unsigned(bytes.size() - 3)), nullptr);
    EXPECT_EQ(NQN.LoadFromMemory("junk", 4), nullptr);
}

TEST_F(NqnLibrary, SavesAndLoadsFiles) {
    ASSERT_TRUE(BindNQNLibrary(Path));
    auto file =
        (std::filesystem::temp_directory_path() / ("nqn-" + std::to_string(::getpid()) + ".nqn")).string();
    auto px = Noise(9, 5, 3, true);
    void* ctx = NQN.CreateContext();
    // The RGB32 form ignores the top byte and stores the picture opaque.
    auto noAlpha = px;
    for (auto& p : noAlpha)
        p &= 0x00FFFFFF;
    ASSERT_EQ(NQN.SetRGB32Image(ctx, noAlpha.data(), 9, 5, 36), 1);
    ASSERT_EQ(NQN.SaveImage(ctx, file.c_str()), 1);
    NQN.FreeContext(ctx);

    void* loaded = NQN.Load(file.c_str());
    ASSERT_NE(loaded, nullptr);
    std::vector<std::uint32_t> out(45);
    ASSERT_EQ(NQN.GetARGBImage(loaded, out.data(), 9, 5, 36), 1);
    EXPECT_EQ(out, px);
    EXPECT_EQ(NQN.LoadImage(loaded, "/nonexistent/x.nqn"), 0);
    EXPECT_EQ(NQN.GetARGBImage(loaded, out.data(), 9, 5, 36), 1); // still the old picture
    NQN.FreeContext(loaded);
    std::filesystem::remove(file);
    EXPECT_EQ(NQN.Load(file.c_str()), nullptr);
}

TEST_F(NqnLibrary, MissingLibraryLeavesTheCodecUnavailableAndSaysSo) {
    std::vector<std::string> shown;
    auto saved = NQNMessageBoxHook;
    NQNMessageBoxHook = [&](const std::string& text) { shown.push_back(text); };
    // The test program lies in another folder than bin/; the library path must not lead there either.
    if (void* h = dlopen(NQNLibraryName, RTLD_NOW | RTLD_LOCAL)) {
        dlclose(h);
        NQNMessageBoxHook = saved;
        GTEST_SKIP() << NQNLibraryName << " is on the library path";
    }
    InitNQN();
    NQNMessageBoxHook = saved;
    EXPECT_FALSE(NQNAvailable);
    EXPECT_EQ(shown, std::vector<std::string>{"NQN not found"});
    EXPECT_EQ(NQN.LoadFromMemory, nullptr);

    EXPECT_FALSE(BindNQNLibrary("/nonexistent/libnqn.so"));
    EXPECT_FALSE(NQNAvailable);
}
