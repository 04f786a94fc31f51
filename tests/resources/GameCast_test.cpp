// The game's cast checked on the built media package, then with one resource missing, one declared
// with the wrong class and one animation left without frames.
#include "graphics/NQN.h"
#include "graphics/PallixFonts32.h"
#include "graphics/PallixImages32.h"
#include "graphics/PallixSprites32.h"
#include "package/PackageFiles.h"
#include "resources/GameCast.h"
#include "sound/PallixSound.h"
#include "support/TestPackage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class GameCast : public ::testing::Test {
protected:
    void SetUp() override {
        if (!MountTestPackage())
            GTEST_SKIP() << "no media package built";
        InitNQN();
        InitPallixImages32();
        InitPallixSprites32();
        InitPallixFonts32();
        RegisterSoundResourceClasses();
        LoadAllResourceDefinitions();
    }
    void TearDown() override { TakeDownTestPackage(); }
};

TEST_F(GameCast, TheBuiltPackageHasTheWholeCastAndABrokenOneIsNamed) {
    EXPECT_EQ(GameCastProblems(), std::vector<std::string>{});
    EXPECT_NO_THROW(CheckGameCast());

    FindResource("TolvekJumpSound")->SetName("SomethingElse");
    FindResource("TolvekStopLeft")->SetName("TolvekStopLeft-old");
    auto* miscast = new tBitmap32Resource(); // the registry owns it from here
    miscast->SetName("TolvekStopLeft");
    miscast->SourceFile = "Media/Mod/Tolvek.dukres";
    dynamic_cast<tSpriteAnimationResource&>(*FindResource("TolvekWalkLeft")).FrameNames.Clear();
    dynamic_cast<tSpriteAnimationResource&>(*FindResource("TolvekWalkRight")).FrameNames.Add("NoSuchFrame");

    const std::vector<std::string> problems = GameCastProblems();
    const std::vector<std::string> want = {
        "Invalid class typecast: TolvekStopLeft is declared as tBitmap32Resource (in "
        "Media/Mod/Tolvek.dukres), "
        "the game needs a tSpriteAnimationResource",
        "Couldn't find Sample resource TolvekJumpSound",
        "Sprite animation resource TolvekWalkLeft has no frames",
        "Couldn't find sprite resource NoSuchFrame",
    };
    ASSERT_EQ(problems.size(), want.size()) << ::testing::PrintToString(problems);
    for (const std::string& w : want) {
        bool found = false;
        for (const std::string& p : problems)
            found = found || p.rfind(w, 0) == 0;
        EXPECT_TRUE(found) << w << "\nin " << ::testing::PrintToString(problems);
    }
    try {
        CheckGameCast();
        FAIL() << "a broken cast must stop loading";
    } catch (const EGameCastError& e) {
        EXPECT_NE(std::string(e.what()).find("TolvekWalkLeft has no frames"), std::string::npos);
    }
}

} // namespace
