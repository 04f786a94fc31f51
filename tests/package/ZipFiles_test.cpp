#include "package/PackageFiles.h"
#include "package/TestZip.h"
#include "package/VaskZlib.h"
#include "package/ZipFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

std::vector<std::uint8_t> ReadAll(TStream& s, std::size_t ask) {
    std::vector<std::uint8_t> v(ask);
    v.resize(s.Read(v.data(), ask));
    return v;
}

template <class E>
std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "<no exception>";
}

tZipMemory Archive(const std::vector<tTestZipMember>& members) {
    return tZipMemory(BuildZip(members).Data);
}

TEST(ZipDirectory, FindEntryIgnoresCaseAndReadsBackslashesAsSlashes) {
    tZipMemory zip = Archive({{"Media/UI/Loading.jpg", Bytes("jpg")}, {"Media/other.txt", Bytes("x")}});
    ASSERT_EQ(zip.Entries.size(), 2u);
    EXPECT_EQ(zip.Entries[0]->Owner, &zip);
    EXPECT_EQ(zip.FindEntry("Media/UI/Loading.jpg"), zip.Entries[0].get());
    EXPECT_EQ(zip.FindEntry("MEDIA/UI/LOADING.JPG"), zip.Entries[0].get());
    EXPECT_EQ(zip.FindEntry("Media\\UI\\Loading.jpg"), zip.Entries[0].get());
    for (const char* miss : {"Media/UI/Loading.jp", "Media/UI/Loading.jpgx", "/Media/UI/Loading.jpg",
                             "Media/UI/Loading.jpg ", "Media/UI_Loading.jpg", ""}) {
        EXPECT_EQ(zip.FindEntry(miss), nullptr) << miss;
    }
}

TEST(ZipDirectory, NamesDifferingOnlyInCaseFindTheEarlierEntry) {
    tZipMemory zip = Archive({{"a/Frog.png", Bytes("first")}, {"A/FROG.PNG", Bytes("second")}});
    EXPECT_EQ(zip.FindEntry("a/frog.png"), zip.Entries[0].get());
    EXPECT_EQ(zip.FindEntry("A/FROG.PNG"), zip.Entries[0].get());
}

TEST(ZipDirectory, ListByExtensionWithOrWithoutDotInAnyCase) {
    tZipMemory zip = Archive({{"Media/b.dukres", {}},
                              {"Media/x.png", {}},
                              {"Media/Sprites/A.DUKRES", {}},
                              {"dukres", {}},
                              {"Media/c.dukresx", {}}});
    const std::vector<std::string> expected = {"Media/b.dukres", "Media/Sprites/A.DUKRES"};
    for (const char* ext : {".dukres", "dukres", ".DukRes", "DUKRES"}) {
        std::vector<std::string> list = {"kept"};
        zip.ListByExtension(ext, list);
        ASSERT_EQ(list.size(), 3u) << ext;
        EXPECT_EQ(list[0], "kept");
        EXPECT_EQ(std::vector<std::string>(list.begin() + 1, list.end()), expected) << ext;
    }
    std::vector<std::string> none;
    zip.ListByExtension("", none);
    EXPECT_TRUE(none.empty());
}

TEST(ZipDirectory, KeepsNameCommentAndSkipsTheExtraField) {
    tTestZipMember m{"n.txt", Bytes("data")};
    m.Extra = "EXTRAEXTRA";
    m.Comment = "a comment";
    tZipMemory zip = Archive({m, {"second", Bytes("2")}});
    ASSERT_EQ(zip.Entries.size(), 2u);
    EXPECT_EQ(zip.Entries[0]->FileName, "n.txt");
    EXPECT_EQ(zip.Entries[0]->Comment, "a comment");
    EXPECT_EQ(zip.Entries[1]->FileName, "second");
    EXPECT_EQ(ReadZippedEntry(*zip.Entries[0]), Bytes("data"));
    EXPECT_EQ(ReadZippedEntry(*zip.Entries[1]), Bytes("2"));
}

TEST(ZipDirectory, RejectsWhatIsNoArchive) {
    tTestZip withComment = BuildZip({{"a", Bytes("a")}}, "archive comment");
    EXPECT_EQ(MessageOf<ENotZipFile>([&] { tZipMemory z(withComment.Data); }), "File is not Zip file.");
    std::vector<std::uint8_t> text = Bytes(std::string(100, 'x'));
    EXPECT_EQ(MessageOf<ENotZipFile>([&] { tZipMemory z(text); }), "File is not Zip file.");
    for (std::size_t n : {0u, 1u, 21u}) {
        std::vector<std::uint8_t> tiny(n, 0x50);
        EXPECT_EQ(MessageOf<EReadError>([&] { tZipMemory z(tiny); }), "Stream read error") << n;
    }
    // An archive cut short has lost its end record.
    tTestZip whole = BuildZip({{"a", Bytes("abcdef")}, {"b", Bytes("ghij")}});
    for (std::size_t cut : {1u, 10u, 30u}) {
        std::vector<std::uint8_t> truncated(whole.Data.begin(), whole.Data.end() - cut);
        EXPECT_EQ(MessageOf<ENotZipFile>([&] { tZipMemory z(truncated); }), "File is not Zip file.") << cut;
    }
    // Exactly the end record of an empty archive is fine.
    tZipMemory empty(BuildZip({}).Data);
    EXPECT_TRUE(empty.Entries.empty());
}

TEST(ZipDirectory, LyingDirectoryFieldsRaiseReadErrors) {
    struct tCase {
        const char* What;
        std::function<void(tTestZip&)> Damage;
    };
    const std::vector<tCase> cases = {
        {"entry count beyond the records", [](tTestZip& z) { Put16(z.Data, z.EndOffset + 8, 3); }},
        {"directory offset past the end", [](tTestZip& z) { Put32(z.Data, z.EndOffset + 16, 0xFFFFFF00u); }},
        {"name length past the end", [](tTestZip& z) { Put16(z.Data, z.CentralOffsets[1] + 28, 0xFFFF); }},
        {"comment length past the end", [](tTestZip& z) { Put16(z.Data, z.CentralOffsets[1] + 32, 0xFFFF); }},
    };
    for (const tCase& c : cases) {
        tTestZip zip = BuildZip({{"a", Bytes("a")}, {"b", Bytes("b")}});
        c.Damage(zip);
        EXPECT_EQ(MessageOf<EReadError>([&] { tZipMemory z(zip.Data); }), "Stream read error") << c.What;
    }
}

TEST(ZipDirectory, ArchiveFileIsReadFromDiskAndClosedAgain) {
    char path[] = "/tmp/tolvek-zip-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    WriteFile(path, BuildZip({{"Media/a.txt", Bytes("alpha"), true}, {"b.bin", Bytes("beta")}}).Data);
    {
        tZipFile zip(path);
        EXPECT_EQ(zip.FileName, path);
        ASSERT_EQ(zip.Entries.size(), 2u);
        EXPECT_EQ(ReadZippedEntry(*zip.FindEntry("media/A.TXT")), Bytes("alpha"));
        EXPECT_EQ(ReadZippedEntry(*zip.FindEntry("b.bin")), Bytes("beta"));
    }
    std::remove(path);
    EXPECT_THROW(tZipFile zip(path), EFOpenError);
}

TEST(ZippedStream, StoredEntriesReadAndSeekFreely) {
    tZipMemory zip = Archive({{"empty", {}}, {"s", Bytes("0123456789")}});
    tZippedStream empty(*zip.Entries[0]);
    EXPECT_EQ(empty.Size(), 0);
    std::uint8_t byte;
    EXPECT_EQ(empty.Read(&byte, 1), 0u);

    tZippedStream s(*zip.Entries[1]);
    EXPECT_EQ(s.Size(), 10);
    EXPECT_EQ(ReadAll(s, 4), Bytes("0123"));
    EXPECT_EQ(s.Seek(-2, soEnd), 8);
    EXPECT_EQ(ReadAll(s, 100), Bytes("89"));
    EXPECT_EQ(s.Seek(3, soBeginning), 3);
    EXPECT_EQ(s.Seek(-1, soCurrent), 2);
    EXPECT_EQ(ReadAll(s, 3), Bytes("234"));
}

TEST(ZippedStream, DeflatedEntryDeliversExactlyTheCompressedBytes) {
    const std::vector<std::uint8_t> data = PatternBytes(300000);
    tZipMemory zip = Archive({{"big", data, true}});
    ASSERT_GT(zip.Entries[0]->CompressedSize(), 8192u); // several input portions
    tZippedStream s(*zip.Entries[0]);
    EXPECT_EQ(s.Size(), static_cast<std::int64_t>(data.size()));
    EXPECT_EQ(ReadAll(s, data.size()), data);

    tZippedStream more(*zip.Entries[0]);
    EXPECT_EQ(ReadAll(more, data.size() + 1000), data);
    EXPECT_EQ(more.Read(&more, 0), 0u);

    // Small reads see the same bytes.
    tZippedStream pieces(*zip.Entries[0]);
    std::vector<std::uint8_t> joined;
    for (;;) {
        std::vector<std::uint8_t> part = ReadAll(pieces, 777);
        if (part.empty()) {
            break;
        }
        joined.insert(joined.end(), part.begin(), part.end());
    }
    EXPECT_EQ(joined, data);
}

TEST(ZippedStream, DeflatedEntrySeeksForwardOnly) {
    const std::vector<std::uint8_t> data = PatternBytes(20000, 7);
    tZipMemory zip = Archive({{"d", data, true}});
    tZippedStream s(*zip.Entries[0]);
    EXPECT_EQ(ReadAll(s, 10), std::vector<std::uint8_t>(data.begin(), data.begin() + 10));
    EXPECT_EQ(s.Seek(0, soCurrent), 10);
    EXPECT_EQ(s.Position(), 10);
    EXPECT_EQ(s.Seek(5000, soCurrent), 5010);
    EXPECT_EQ(ReadAll(s, 1)[0], data[5010]);
    EXPECT_EQ(s.Seek(9000, soBeginning), 9000);
    EXPECT_EQ(ReadAll(s, 1)[0], data[9000]);
    EXPECT_EQ(s.Seek(0, soBeginning), 0);
    EXPECT_EQ(ReadAll(s, 3), std::vector<std::uint8_t>(data.begin(), data.begin() + 3));

    for (auto [offset, origin] : std::vector<std::pair<std::int64_t, tSeekOrigin>>{
             {0, soEnd}, {-5, soEnd}, {-1, soCurrent}, {1, soBeginning}, {3, soBeginning}}) {
        EXPECT_EQ(MessageOf<EVaskDecompressionError>([&] { s.Seek(offset, origin); }),
                  "Invalid stream operation")
            << offset << " " << origin;
    }
    EXPECT_EQ(MessageOf<EVaskDecompressionError>([&] { s.Write("x", 1); }), "Invalid stream operation");
    EXPECT_EQ(MessageOf<EReadError>([&] { s.Seek(static_cast<std::int64_t>(data.size()), soCurrent); }),
              "Stream read error");
}

TEST(ZippedStream, DamagedMembers) {
    {
        tTestZip zip = BuildZip({{"a", Bytes("hello")}});
        zip.Data[zip.LocalOffsets[0]] = 'X';
        tZipMemory z(zip.Data);
        EXPECT_EQ(MessageOf<EZipError>([&] { tZippedStream s(*z.Entries[0]); }),
                  "LocalFile Signature not found");
    }
    {
        tTestZip zip = BuildZip({{"a", Bytes("hello")}});
        Put32(zip.Data, zip.CentralOffsets[0] + 42, 0x7FFFFFF0);
        tZipMemory z(zip.Data);
        EXPECT_THROW(tZippedStream s(*z.Entries[0]), EReadError);
    }
    {
        // A compressed size beyond the archive's end is refused before anything is allocated.
        tTestZip zip = BuildZip({{"a", Bytes("hello")}});
        Put32(zip.Data, zip.CentralOffsets[0] + 20, 0xFFFFFFF0u);
        tZipMemory z(zip.Data);
        EXPECT_THROW(tZippedStream s(*z.Entries[0]), EReadError);
    }
    {
        // An uncompressed size that promises more than the member holds.
        tTestZip zip = BuildZip({{"s", Bytes("hello")}, {"d", PatternBytes(1000), true}});
        Put32(zip.Data, zip.CentralOffsets[0] + 24, 0xFFFFFFF0u);
        Put32(zip.Data, zip.CentralOffsets[1] + 24, 0xFFFFFFF0u);
        tZipMemory z(zip.Data);
        EXPECT_THROW(ReadZippedEntry(*z.Entries[0]), EReadError);
        EXPECT_THROW(ReadZippedEntry(*z.Entries[1]), EReadError);
    }
    {
        // A smaller uncompressed size delivers just that much.
        tTestZip zip = BuildZip({{"s", Bytes("hello")}});
        Put32(zip.Data, zip.CentralOffsets[0] + 24, 2);
        tZipMemory z(zip.Data);
        EXPECT_EQ(ReadZippedEntry(*z.Entries[0]), Bytes("he"));
    }
    {
        // Garbage where deflate data should be.
        tTestZipMember m{"d", PatternBytes(5000), true};
        tTestZip zip = BuildZip({m});
        const std::size_t data = zip.LocalOffsets[0] + 30 + 1;
        zip.Data[data] = 0xFF;
        zip.Data[data + 1] = 0xFF;
        zip.Data[data + 2] = 0xFF;
        tZipMemory z(zip.Data);
        EXPECT_EQ(MessageOf<EVaskDecompressionError>([&] { (void)ReadZippedEntry(*z.Entries[0]); }), "error");
    }
    {
        // Deflate data cut short ends in a short read.
        tTestZip zip = BuildZip({{"d", PatternBytes(50000), true}});
        Put32(zip.Data, zip.CentralOffsets[0] + 20, 100);
        tZipMemory z(zip.Data);
        tZippedStream s(*z.Entries[0]);
        EXPECT_LT(ReadAll(s, 50000).size(), 50000u);
        EXPECT_THROW(ReadZippedEntry(*z.Entries[0]), EReadError);
    }
}

TEST(ZippedStream, BytesAfterTheEndOfDeflateDataAreIgnored) {
    tTestZipMember m{"d", Bytes("tail test"), true};
    m.Trailer = Bytes("trailing junk after the deflate stream");
    tZipMemory z(BuildZip({m}).Data);
    tZippedStream s(*z.Entries[0]);
    EXPECT_EQ(ReadAll(s, 1000), Bytes("tail test"));
    EXPECT_EQ(ReadAll(s, 10).size(), 0u);
}

TEST(DecompressionStream, KeepsItsOwnPlaceInASharedSource) {
    const std::vector<std::uint8_t> data = PatternBytes(40000, 5);
    std::vector<std::uint8_t> bytes = Bytes("prefix");
    const std::vector<std::uint8_t> packed = RawDeflate(data);
    bytes.insert(bytes.end(), packed.begin(), packed.end());
    TMemoryStream source(bytes);
    source.SetPosition(6);
    TPKDecompressionStream inflater(source);
    std::vector<std::uint8_t> got = ReadAll(inflater, 100);
    source.SetPosition(0); // someone else reads the source in between
    std::vector<std::uint8_t> rest = ReadAll(inflater, data.size());
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_EQ(got, data);
    EXPECT_EQ(inflater.Position(), static_cast<std::int64_t>(data.size()));
    EXPECT_EQ(inflater.Seek(0, soBeginning), 0);
    EXPECT_EQ(ReadAll(inflater, data.size()), data);
}

TEST(ZippedStream, MethodsOtherThanStoredAreInflated) {
    tTestZip zip = BuildZip({{"d", Bytes("odd method"), true}});
    Put16(zip.Data, zip.CentralOffsets[0] + 10, 99);
    tZipMemory z(zip.Data);
    EXPECT_EQ(ReadZippedEntry(*z.Entries[0]), Bytes("odd method"));
}

} // namespace
