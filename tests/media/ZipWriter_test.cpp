// The builder's ZIP writer, read back with the engine's archive reader: member order, stored versus
// deflated members, sizes and checksums, fixed time stamps, and the same bytes for the same members.
#include "ZipWriter.h"

#include "package/ZipFiles.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> Noise(std::size_t n) {
    std::vector<std::uint8_t> out(n);
    std::uint32_t s = 12345;
    for (auto& b : out) {
        s = s * 1664525u + 1013904223u;
        b = std::uint8_t(s >> 24);
    }
    return out;
}

std::vector<std::uint8_t> Text(std::size_t n) {
    std::string line = "tSimpleSpriteResource\nbegin\n  Name = Frame\nend\n";
    std::vector<std::uint8_t> out;
    while (out.size() < n)
        out.insert(out.end(), line.begin(), line.end());
    return out;
}

std::vector<std::uint8_t> ReadAll(const tZippedFile& entry) {
    tZippedStream stream(entry);
    std::vector<std::uint8_t> out(std::size_t(stream.Size()));
    EXPECT_EQ(stream.Read(out.data(), out.size()), out.size());
    return out;
}

TEST(ZipWriter, MembersReadBackInNameOrderDeflatedOnlyWherePaying) {
    std::map<std::string, std::vector<std::uint8_t>> members = {
        {"Media/UI/Sheet.png", Noise(5000)}, // incompressible: stored
        {"Media/UI/Ui.dukres", Text(20000)}, // text: deflated
        {"Media/Empty.txt", {}},
    };
    tZipMemory zip(WriteZip(members));
    ASSERT_EQ(zip.Entries.size(), 3u);
    std::vector<std::string> names;
    for (const auto& e : zip.Entries)
        names.push_back(e->FileName);
    EXPECT_EQ(names,
              (std::vector<std::string>{"Media/Empty.txt", "Media/UI/Sheet.png", "Media/UI/Ui.dukres"}));

    for (const auto& e : zip.Entries) {
        SCOPED_TRACE(e->FileName);
        const std::vector<std::uint8_t>& data = members.at(e->FileName);
        EXPECT_EQ(e->UncompressedSize(), data.size());
        EXPECT_EQ(e->Crc32(), std::uint32_t(crc32(0, data.data(), uInt(data.size()))));
        EXPECT_EQ(e->Header[12] | e->Header[13] << 8, 0);    // 00:00
        EXPECT_EQ(e->Header[14] | e->Header[15] << 8, 0x21); // 1 January 1980
        EXPECT_EQ(ReadAll(*e), data);
    }
    EXPECT_EQ(zip.FindEntry("Media/UI/Sheet.png")->CompressionMethod(), 0);
    EXPECT_EQ(zip.FindEntry("Media/UI/Sheet.png")->CompressedSize(), 5000u);
    EXPECT_EQ(zip.FindEntry("Media/UI/Ui.dukres")->CompressionMethod(), 8);
    EXPECT_LT(zip.FindEntry("Media/UI/Ui.dukres")->CompressedSize(), 2000u);
    EXPECT_EQ(zip.FindEntry("Media/Empty.txt")->CompressionMethod(), 0);
}

TEST(ZipWriter, SameMembersSameBytesAndNoComment) {
    std::map<std::string, std::vector<std::uint8_t>> members = {{"b", Text(3000)}, {"a", Noise(100)}};
    std::vector<std::uint8_t> one = WriteZip(members), two = WriteZip(members);
    EXPECT_EQ(one, two);
    ASSERT_GE(one.size(), 22u);
    // The end record closes the file: comment length 0.
    EXPECT_EQ(one[one.size() - 22], 0x50);
    EXPECT_EQ(one[one.size() - 19], 0x06);
    EXPECT_EQ(one[one.size() - 2] | one[one.size() - 1], 0);
    EXPECT_EQ(WriteZip({}).size(), 22u);
}

} // namespace
