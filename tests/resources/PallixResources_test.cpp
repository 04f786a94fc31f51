#include "package/PackageFiles.h"
#include "package/TestZip.h"
#include "resources/TestResources.h"
#include "support/TestPackage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestResourceClasses();
        FreeAllResources();
    }
    void TearDown() override { FreeAllResources(); }

    static tTestResource* Make(const std::string& name) {
        auto* r = new tTestResource;
        r->SetName(name);
        return r;
    }
};

TEST_F(RegistryTest, NamesMatchInAnyCaseWithBlanksAround) {
    tTestResource* frog = Make("FrogWalkLeft");
    Make("Other");
    for (const char* asked : {"FrogWalkLeft", "frogwalkleft", "FROGWALKLEFT", "  fRoGwAlKlEfT  "}) {
        EXPECT_EQ(FindResource(asked), frog) << asked;
    }
    for (const char* asked : {"FrogWalkLef", "FrogWalkLeft2", "Frog WalkLeft", "\tFrogWalkLeft"}) {
        EXPECT_EQ(FindResource(asked), nullptr) << asked;
    }
}

TEST_F(RegistryTest, NewResourceAnswersToUnnamedUntilNamed) {
    auto* r = new tTestResource;
    EXPECT_EQ(r->Name(), "[unnamed]");
    EXPECT_EQ(r->Group, "[no group]");
    EXPECT_FALSE(r->Loaded);
    EXPECT_TRUE(r->SourceFile.empty());
    EXPECT_EQ(FindResource("[UNNAMED]"), r);
    EXPECT_EQ(FindResource("Frog"), nullptr);
    r->SetName("  Frog ");
    EXPECT_EQ(r->Name(), "Frog");
    EXPECT_EQ(FindResource("frog"), r);
    EXPECT_EQ(FindResource("[unnamed]"), nullptr);
}

TEST_F(RegistryTest, OnlyARealRenameMarksTheListUnsorted) {
    tTestResource* r = Make("Frog");
    FindResource("x");
    ASSERT_TRUE(ResourceListSorted());
    r->SetName("Frog");
    EXPECT_TRUE(ResourceListSorted());
    r->SetName("FROG");
    EXPECT_FALSE(ResourceListSorted());
    EXPECT_EQ(r->Name(), "FROG");
    FindResource("x");
    r->SetName(" FROG "); // differs as text, is stored trimmed
    EXPECT_FALSE(ResourceListSorted());
    EXPECT_EQ(r->Name(), "FROG");
    FindResource("x");
    Make("New");
    EXPECT_FALSE(ResourceListSorted());
}

TEST_F(RegistryTest, EmptyAndSingleRegistries) {
    EXPECT_EQ(FindResource(""), nullptr);
    EXPECT_EQ(FindResource("Frog"), nullptr);
    tTestResource* only = Make("Frog");
    EXPECT_EQ(FindResource("frog"), only);
    for (const char* miss : {"", "A", "Fro", "Frogs", "Zebra"}) {
        EXPECT_EQ(FindResource(miss), nullptr) << miss;
    }
}

TEST_F(RegistryTest, BinarySearchFindsEveryNameAtEverySize) {
    std::mt19937 random(42);
    for (int count : {2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 127, 128, 129, 300}) {
        FreeAllResources();
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            std::string name = "Res" + std::to_string(random() % 100000) + "_" + std::to_string(i);
            if (i % 3 == 0) {
                std::transform(name.begin(), name.end(), name.begin(), ::toupper);
            }
            names.push_back(name);
            Make(name);
        }
        for (const std::string& name : names) {
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
            tResource* found = FindResource(" " + lower + " ");
            ASSERT_NE(found, nullptr) << count << " " << name;
            EXPECT_EQ(found->Name(), name);
        }
        for (const char* miss : {"", "A", "Res", "Res-1", "ZZZ", "\x7f"}) {
            EXPECT_EQ(FindResource(miss), nullptr) << count << " " << miss;
        }
    }
}

TEST_F(RegistryTest, NamesWithCharactersBetweenTheLetterCases) {
    // Letters fold to upper case, so '_' and '[' sort after 'Z' but before lower-case letters.
    const std::vector<std::string> names = {"a_b", "aZb", "a[b", "A`B", "ab", "a", "a_", "A~", "a0"};
    for (const std::string& n : names) {
        Make(n);
    }
    for (const std::string& n : names) {
        ASSERT_NE(FindResource(n), nullptr) << n;
        EXPECT_EQ(FindResource(n)->Name(), n);
    }
}

TEST_F(RegistryTest, DestroyingAResourceRemovesIt) {
    tTestResource* a = Make("A");
    Make("B");
    delete a;
    EXPECT_EQ(FindResource("A"), nullptr);
    EXPECT_NE(FindResource("B"), nullptr);
    EXPECT_EQ(ResourceCount(), 1u);
    FreeAllResources();
    EXPECT_EQ(ResourceCount(), 0u);
    EXPECT_EQ(FindResource("B"), nullptr);
}

TEST_F(RegistryTest, TypedLookUpsReportTheirOwnTextAndCheckTheClass) {
    Make("Frog");
    try {
        FindTypedResource<tTestResource>("Toad", "Couldn't find resource ");
        ADD_FAILURE();
    } catch (const EResourceNotFound& e) {
        EXPECT_STREQ(e.what(), "Couldn't find resource Toad");
    }
    EXPECT_THROW(FindTypedResource<tOtherResource>("frog", "Couldn't find resource "), EInvalidCast);
    EXPECT_EQ(FindTypedResource<tTestResource>(" FROG", "x").Name(), "Frog");
}

TEST_F(RegistryTest, ResourceClassesByName) {
    EXPECT_EQ(FindResourceClass("ttestresource"), &tTestResource::StaticClass());
    EXPECT_EQ(FindResourceClass("TOTHERRESOURCE"), &tOtherResource::StaticClass());
    EXPECT_EQ(FindResourceClass("tResource"), nullptr);
    EXPECT_EQ(FindResourceClass(""), nullptr);
    tResource* r = CreateResourceOfClass("TTestResource", "Media/x.dukres");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->ClassName(), "tTestResource");
    EXPECT_EQ(r->SourceFile, "Media/x.dukres");
    EXPECT_EQ(r->Name(), "[unnamed]");
    EXPECT_FALSE(r->Loaded);
    EXPECT_EQ(CreateResourceOfClass("tNoSuchResource", "x"), nullptr);
}

// --- reference holders

int LiveReferences = 0;
int CreatedReferences = 0;

class tCountingReference : public tResourceReferance {
    PUBLISHED_CLASS(tCountingReference, tResourceReferance)
public:
    tCountingReference() {
        ++LiveReferences;
        ++CreatedReferences;
    }
    ~tCountingReference() override { --LiveReferences; }
    int Resolves = 0;
    void Resolve() override {
        ++Resolves;
        ResolveState = rsResolved;
    }
};

class tDerivedReference : public tCountingReference {
    PUBLISHED_CLASS(tDerivedReference, tCountingReference)
};

class tTestHolder : public tResourceReferanceHolder {
    PUBLISHED_CLASS(tTestHolder, tResourceReferanceHolder)
public:
    tReferenceSlot<tCountingReference> Walk;
    tReferenceSlot<tDerivedReference> Turn;
    int Lives = 3;
    tTestPart Part; // an object property that is no reference
    static void Publish(tPublisher<tTestHolder>& p) {
        p.Object("Walk", &tTestHolder::Walk)
            .Integer("Lives", &tTestHolder::Lives)
            .Object("Turn", &tTestHolder::Turn);
        p.Object("Part", &tTestHolder::Part);
    }
};

class tDerivedHolder : public tTestHolder {
    PUBLISHED_CLASS(tDerivedHolder, tTestHolder)
public:
    tReferenceSlot<tCountingReference> Stars;
    static void Publish(tPublisher<tDerivedHolder>& p) { p.Object("Stars", &tDerivedHolder::Stars); }
};

TEST(ReferenceHolder, CreatesOneReferenceOfTheDeclaredClassPerReferenceProperty) {
    LiveReferences = CreatedReferences = 0;
    {
        tTestHolder holder;
        EXPECT_EQ(CreatedReferences, 2);
        EXPECT_EQ(LiveReferences, 2);
        ASSERT_TRUE(holder.Walk && holder.Turn);
        EXPECT_EQ(holder.Walk->ClassName(), "tCountingReference");
        EXPECT_EQ(holder.Turn->ClassName(), "tDerivedReference");
        EXPECT_EQ(holder.Walk->ResolveState, tResourceReferance::rsResolved);
        EXPECT_EQ(holder.Walk->Name(), "");

        holder.FreeReferences();
        EXPECT_EQ(LiveReferences, 0);
        EXPECT_FALSE(holder.Walk);
        EXPECT_FALSE(holder.Turn);
        holder.CreateReferences();
        EXPECT_EQ(LiveReferences, 2);
        EXPECT_EQ(CreatedReferences, 4);
        EXPECT_EQ(holder.Turn->ClassName(), "tDerivedReference");
        holder.CreateReferences(); // replaces, frees the old ones
        EXPECT_EQ(LiveReferences, 2);
    }
    EXPECT_EQ(LiveReferences, 0);
    {
        tDerivedHolder derived;
        EXPECT_EQ(LiveReferences, 3);
        derived.FreeReferences();
        EXPECT_EQ(LiveReferences, 0);
    }
}

TEST(ReferenceHolder, ReferenceNamesAreStoredAsGivenAndAskForAResolve) {
    tTestHolder holder;
    holder.Walk->SetName("  FrogWalk ");
    EXPECT_EQ(holder.Walk->Name(), "  FrogWalk ");
    EXPECT_EQ(holder.Walk->ResolveState, tResourceReferance::rsNameChanged);
    holder.Walk->Resolve();
    holder.Walk->SetName("  FrogWalk ");
    EXPECT_EQ(holder.Walk->ResolveState, tResourceReferance::rsNameChanged);
    // Reference names are published too.
    ReadObjectProperties(*holder.Walk, {"Name = Jump"});
    EXPECT_EQ(holder.Walk->Name(), "Jump");
}

// --- definition files from the package

class DefinitionFilesTest : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        char pattern[] = "/tmp/tolvek-resources-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Root = pattern;
        Previous = fs::current_path();
        fs::current_path(Root);
        SetExecutableFolder((Root / "exe").string());
        UnmountAllPackages();
    }
    void TearDown() override {
        UnmountAllPackages();
        fs::current_path(Previous);
        fs::remove_all(Root);
        RegistryTest::TearDown();
    }
    static std::string Definition(const std::string& name, const std::string& extra = "") {
        return "tTestResource\nbegin\n  Name = " + name + "\n" + extra + "end\n";
    }
    fs::path Root, Previous;
};

TEST_F(DefinitionFilesTest, LoadsEveryPackagedDefinitionFileInOrder) {
    WriteFile("Media.Plix",
              BuildZip({{"Media/a.dukres", Bytes(Definition("Alpha") + Definition("Shared", "  Left = 1\n"))},
                        {"Media/UI/x.png", Bytes("png")},
                        {"Media/Sprites/b.DUKRES",
                         Bytes(Definition("Beta") + Definition("Shared", "  Left = 2\n")), true}})
                  .Data);
    fs::create_directories("Media");
    WriteFile("Media/loose.dukres", Bytes(Definition("Loose")));
    MountPackage("Media.Plix");
    LoadAllResourceDefinitions();

    EXPECT_EQ(ResourceCount(), 4u);
    auto* alpha = dynamic_cast<tTestResource*>(FindResource("alpha"));
    auto* beta = dynamic_cast<tTestResource*>(FindResource("BETA"));
    ASSERT_TRUE(alpha && beta);
    EXPECT_EQ(alpha->SourceFile, "Media/a.dukres");
    EXPECT_EQ(beta->SourceFile, "Media/Sprites/b.DUKRES");
    EXPECT_FALSE(alpha->Loaded);
    EXPECT_EQ(FindResource("Loose"), nullptr);
    auto* shared = dynamic_cast<tTestResource*>(FindResource("Shared"));
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(shared->Left == 1 || shared->Left == 2);
}

TEST_F(DefinitionFilesTest, LooseFileReplacesAPackagedDefinitionFile) {
    WriteFile("Media.Plix", BuildZip({{"Media/a.dukres", Bytes(Definition("Packaged"))}}).Data);
    fs::create_directories("Media");
    WriteFile("Media/a.dukres", Bytes(Definition("Replacement")));
    MountPackage("Media.Plix");
    LoadAllResourceDefinitions();
    EXPECT_EQ(FindResource("Packaged"), nullptr);
    EXPECT_NE(FindResource("Replacement"), nullptr);
}

TEST_F(DefinitionFilesTest, AReaderErrorStopsTheRemainingFiles) {
    const std::string broken =
        Definition("Before") + "tTestResource\nbegin\n  Name = Broken\n  Frames {\n  'a'\nend\n";
    WriteFile("Media.Plix",
              BuildZip({{"a.dukres", Bytes(broken)}, {"b.dukres", Bytes(Definition("After"))}}).Data);
    MountPackage("Media.Plix");
    try {
        LoadAllResourceDefinitions();
        ADD_FAILURE();
    } catch (const EObjectStorageError& e) {
        EXPECT_STREQ(e.what(), "Unexpected end of data while reading properties");
    }
    // What was made before the error stays registered, the broken one too.
    EXPECT_NE(FindResource("Before"), nullptr);
    EXPECT_NE(FindResource("Broken"), nullptr);
    EXPECT_EQ(FindResource("After"), nullptr);
}

TEST_F(DefinitionFilesTest, UnreadableDefinitionFileIsMissing) {
    EXPECT_THROW(ReadDefinitionFile("Media/none.dukres"), EFileMissing);
}

} // namespace

namespace {

// The media builder's package must read back whole through the archive reader and the grammar.
TEST(BuiltPackage, EveryMemberAndDefinitionFileReads) {
    const std::string path = TestPackagePath();
    if (path.empty()) {
        GTEST_SKIP() << "no built Media.Plix";
    }
    tZipFile zip(path);
    ASSERT_FALSE(zip.Entries.empty());
    for (const auto& entry : zip.Entries) {
        EXPECT_EQ(ReadZippedEntry(*entry).size(), entry->UncompressedSize()) << entry->FileName;
    }
    std::vector<std::string> files;
    zip.ListByExtension(".dukres", files);
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        const std::vector<std::uint8_t> bytes = ReadZippedEntry(*zip.FindEntry(file));
        int definitions = 0;
        ParseDefinitionLines(
            SplitTextLines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())),
            [&](const std::string& className, const std::vector<std::string>&) {
                EXPECT_FALSE(className.empty()) << file << ": a blank line swallowed a definition";
                ++definitions;
            });
        EXPECT_GT(definitions, 0) << file;
    }
}

} // namespace

namespace {

/// A resource whose file is missing: every load raises and leaves it unloaded.
class tMissingFileResource : public tResource {
public:
    int Tries = 0;
    void Load() override {
        ++Tries;
        throw EGameError("missing file");
    }
    void Unload() override {}
};

} // namespace

TEST_F(RegistryTest, LoadEveryResourceLoadsEachOnceAndLeavesFailuresForTheirLookUp) {
    tTestResource* first = Make("First");
    tTestResource* second = Make("Second");
    second->Load();
    auto* missing = new tMissingFileResource;
    missing->SetName("Missing");
    tTestResource* last = Make("Last");
    EXPECT_NO_THROW(LoadEveryResource());
    EXPECT_TRUE(first->Loaded);
    EXPECT_EQ(first->Loads, 1);
    EXPECT_EQ(second->Loads, 1) << "one already loaded is not loaded again";
    EXPECT_TRUE(last->Loaded) << "a failure does not stop the ones after it";
    EXPECT_EQ(missing->Tries, 1);
    EXPECT_FALSE(missing->Loaded);
    EXPECT_THROW(missing->Load(), EGameError) << "it still raises where it is used";
}
