#include "package/PackageFiles.h"
#include "package/TestZip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

/// A private current folder and a private "executable folder" for each test.
class PackageFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tolvek-package-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Root = pattern;
        Previous = fs::current_path();
        fs::create_directories(Root / "cwd");
        fs::create_directories(Root / "exe");
        fs::current_path(Root / "cwd");
        SetExecutableFolder((Root / "exe").string());
        UnmountAllPackages();
    }
    void TearDown() override {
        UnmountAllPackages();
        fs::current_path(Previous);
        fs::remove_all(Root);
    }
    void Put(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        WriteFile(path.string(), Bytes(text));
    }
    /// Writes an archive as "Media.Plix" in the current folder and mounts it by that relative name.
    void MountMedia(const std::vector<tTestZipMember>& members, const std::string& name = "Media.Plix") {
        WriteFile(name, BuildZip(members).Data);
        MountPackage(name);
    }
    static std::string Read(const std::string& name) {
        tPackageFileStream s(name);
        return std::string(s.Bytes().begin(), s.Bytes().end());
    }

    fs::path Root, Previous;
};

TEST_F(PackageFilesTest, LooseFilesOverridePackagedOnes) {
    MountMedia({{"Media/UI/Loading.jpg", Bytes("packaged")}, {"Media/UI/Other.jpg", Bytes("other")}});
    EXPECT_EQ(Read("Media/UI/Loading.jpg"), "packaged");
    Put(Root / "exe/Media/UI/Loading.jpg", "beside the executable");
    EXPECT_EQ(Read("Media/UI/Loading.jpg"), "beside the executable");
    Put(Root / "cwd/Media/UI/Loading.jpg", "current folder");
    EXPECT_EQ(Read("Media\\UI\\Loading.jpg"), "current folder");
    // Under the package's own folder name ("Media.Plix" gives "Media/").
    Put(Root / "exe/Media/Sounds/Jump.wav", "under package folder");
    EXPECT_EQ(Read("Sounds/Jump.wav"), "under package folder");
    EXPECT_EQ(Read("Media/UI/Other.jpg"), "other");
}

TEST_F(PackageFilesTest, LooseLookupReportsThePathAndIgnoresLetterCase) {
    Put(Root / "cwd/Media/UI/Loading.jpg", "x");
    Put(Root / "cwd/Media/UI/loading.JPG", "exact spelling wins");
    std::string name = "Media/UI/loading.JPG";
    ASSERT_TRUE(FindLooseFile(name));
    EXPECT_EQ(Read("Media/UI/loading.JPG"), "exact spelling wins");
    name = "MEDIA\\ui\\Loading.Jpg";
    ASSERT_TRUE(FindLooseFile(name));
    EXPECT_TRUE(name == "Media/UI/Loading.jpg" || name == "Media/UI/loading.JPG") << name;
    // Folders are not files.
    std::string folder = "Media/UI";
    EXPECT_FALSE(FindLooseFile(folder));
    EXPECT_EQ(folder, "Media/UI");
}

TEST_F(PackageFilesTest, WithoutPackageEveryOpenIsServedFromDisk) {
    EXPECT_NO_THROW(MountPackage("Media.Plix"));
    EXPECT_TRUE(MountedPackages().empty());
    Put(Root / "exe/Globals.txt", "tuning");
    EXPECT_EQ(Read("Globals.txt"), "tuning");
    EXPECT_TRUE(PackageFileExists("Globals.txt"));
    EXPECT_FALSE(PackageFileExists("Media/none.png"));
    EXPECT_THROW(tPackageFileStream s("Media/none.png"), EFileMissing);
}

TEST_F(PackageFilesTest, PackageLookupIgnoresCaseBackslashesAndSurroundingBlanks) {
    MountMedia({{"Media/UI/Loading.jpg", Bytes("packaged")}});
    for (const char* name : {"media/ui/loading.jpg", "Media\\UI\\Loading.jpg", "  Media/UI/Loading.jpg \t",
                             "\r\nMEDIA\\UI/LOADING.JPG\n"}) {
        EXPECT_TRUE(PackageFileExists(name)) << name;
        EXPECT_EQ(Read(name), "packaged") << name;
    }
    // Blanks are ignored for the package look-up only.
    Put(Root / "cwd/loose.txt", "loose");
    EXPECT_EQ(Read("loose.txt"), "loose");
    EXPECT_THROW(Read(" loose.txt"), EFileMissing);
}

TEST_F(PackageFilesTest, MissingFileMessageQuotesTheNameAsGiven) {
    MountMedia({{"a.txt", Bytes("a")}});
    for (const std::string name : {"Media/Nowhere.png", " spaced name ", ""}) {
        try {
            tPackageFileStream s(name);
            ADD_FAILURE() << "opened " << name;
        } catch (const EFileMissing& e) {
            EXPECT_EQ(std::string(e.what()), "File Missing '" + name + "'.");
        }
    }
}

TEST_F(PackageFilesTest, StreamIsInMemoryAndReadOnly) {
    MountMedia({{"d.bin", PatternBytes(70000), true}, {"s.bin", Bytes("stored")}});
    tPackageFileStream d("d.bin");
    EXPECT_EQ(d.Position(), 0);
    EXPECT_EQ(d.Seek(0, soEnd), 70000);
    EXPECT_EQ(d.Size(), 70000);
    EXPECT_EQ(d.Seek(-70000, soCurrent), 0);
    EXPECT_EQ(d.Bytes(), PatternBytes(70000));
    std::uint8_t b[2];
    d.SetPosition(69999);
    EXPECT_EQ(d.Read(b, 2), 1u);
    EXPECT_EQ(b[0], PatternBytes(70000)[69999]);
    try {
        d.Write("x", 1);
        ADD_FAILURE();
    } catch (const EWriteToPackage& e) {
        EXPECT_STREQ(e.what(), "Attempted to write to a Packaged file");
    }
    EXPECT_EQ(ReadPackageFile("S.BIN"), Bytes("stored"));
    EXPECT_EQ(OpenPackageFile("s.bin")->Size(), 6);
}

TEST_F(PackageFilesTest, ListingCoversPackagesOnlyInMountOrder) {
    MountMedia({{"Media/b.dukres", {}}, {"Media/a.png", {}}, {"Media/Sprites/c.DUKRES", {}}});
    MountMedia({{"Extra/z.dukres", {}}}, "Extra.plix");
    Put(Root / "cwd/Media/loose.dukres", "not listed");
    Put(Root / "exe/Media/loose2.dukres", "not listed");
    const std::vector<std::string> expected = {"Media/b.dukres", "Media/Sprites/c.DUKRES", "Extra/z.dukres"};
    EXPECT_EQ(ListPackageFiles(".dukres"), expected);
    std::vector<std::string> list;
    ListPackageFiles("dukres", list);
    EXPECT_EQ(list, expected);
}

TEST_F(PackageFilesTest, LaterPackagesAnswerWhatEarlierOnesLack) {
    MountMedia({{"x.txt", Bytes("first")}});
    MountMedia({{"x.txt", Bytes("second")}, {"y.txt", Bytes("only second")}}, "Two.plix");
    EXPECT_EQ(Read("x.txt"), "first");
    EXPECT_EQ(Read("y.txt"), "only second");
    // The second package's folder ("Two/") also holds loose overrides.
    Put(Root / "cwd/Two/y.txt", "loose");
    EXPECT_EQ(Read("y.txt"), "loose");
}

TEST_F(PackageFilesTest, DamagedPackagesReportTheArchiveErrors) {
    WriteFile("Media.Plix", Bytes("this is no archive, only some text that is long enough"));
    EXPECT_THROW(MountPackage("Media.Plix"), ENotZipFile);
    EXPECT_TRUE(MountedPackages().empty());

    tTestZip zip = BuildZip({{"a.txt", Bytes("hello")}});
    Put32(zip.Data, zip.CentralOffsets[0] + 24, 1000);
    WriteFile("Broken.plix", zip.Data);
    MountPackage("Broken.plix");
    EXPECT_THROW(Read("a.txt"), EReadError);
}

TEST_F(PackageFilesTest, SearchFoldersAreCurrentThenExecutable) {
    ASSERT_EQ(SearchFolders().size(), 2u);
    EXPECT_EQ(SearchFolders()[0], "");
    EXPECT_EQ(SearchFolders()[1], (Root / "exe").string() + "/");
}

} // namespace
