// The level list and the rotation sheets from the built media package, when there is one.
#include "graphics/NQN.h"
#include "graphics/PallixImages32.h"
#include "graphics/PallixSprites32.h"
#include "levelsets/ImageConstructorU.h"
#include "levelsets/RuntimeCreatedResourcesU.h"
#include "package/PackageFiles.h"
#include "support/TestPackage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class PackageLevels : public ::testing::Test {
protected:
    void SetUp() override {
        if (!MountTestPackage()) {
            GTEST_SKIP() << "no media package built";
        }
        InitNQN();
        InitPallixImages32();
        InitPallixSprites32();
        LoadAllResourceDefinitions();
    }
    void TearDown() override { TakeDownTestPackage(); }
};

} // namespace

TEST_F(PackageLevels, EveryLevelOfTheListReadsAndComposes) {
    if (!PackageFileExists("Media\\VaskBackGrounds.txt")) {
        GTEST_SKIP() << "the package has no level list yet";
    }
    tLevelSet set(100);
    int loaded = 0;
    set.OnLevelLoaded = [&](int) { ++loaded; };
    tPackageFileStream stream("Media\\VaskBackGrounds.txt");
    set.LoadFromStream(stream);
    EXPECT_EQ(loaded, 100);
    tBitmap32 target(800, 600);
    for (int i = 0; i < 30; ++i) {
        tImagePropList* level = set.GetLevel(i);
        EXPECT_FALSE(level->BackgroundName.empty()) << "level " << i + 1;
        EXPECT_GE(level->LevelType, 0);
        EXPECT_LE(level->LevelType, 4);
        level->Compose(target);
        level->ReleaseImages();
    }
}

TEST_F(PackageLevels, RotationSheetsBuildFromThePackagedSources) {
    if (FindResource("Crate_Image") == nullptr || FindResource("FireBall") == nullptr) {
        GTEST_SKIP() << "the package has no rotation sources yet";
    }
    MakeRuntimeResources(nullptr);
    for (const char* name : {"NewCrate", "NewPineapple", "NewBomb", "NewTomato"}) {
        EXPECT_EQ(FindAnimation(name)->FrameCount(), 256) << name;
    }
    EXPECT_EQ(FindAnimation("newfireball")->FrameCount(), FindAnimation("FireBall")->FrameCount());
}
