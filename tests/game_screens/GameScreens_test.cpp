// The game's screens driven tick by tick with scripted input, on the built media package.
#include "game/GameU.h"

#include "core/RandomU.h"
#include "graphics/ByteMap.h"
#include "graphics/NQN.h"
#include "graphics/PallixDib32.h"
#include "graphics/PallixFonts32.h"
#include "graphics/PallixImages32.h"
#include "graphics/PallixSprites32.h"
#include "level/CreatureU.h"
#include "level/LevelU.h"
#include "level/PickupU.h"
#include "level/PlayerU.h"
#include "levelsets/ImageConstructorU.h"
#include "levelsets/RuntimeCreatedResourcesU.h"
#include "minigame/MiniGameU.h"
#include "package/PackageFiles.h"
#include "shell/InputU.h"
#include "shell/Settings.h"
#include "sound/MusicU.h"
#include "sound/PallixSound.h"
#include "ui/MessageOverlayU.h"
#include "ui/PopupU.h"

#include "support/GamePackage.h"
#include "support/KeyCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libasound.so\n";
}

namespace {

bool PackageReady = false;

class GameScreens : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PackageReady = BringUpGamePackage(); }
    static void TearDownTestSuite() {
        if (!PackageReady)
            return;
        TakeDownGamePackage();
        PackageReady = false;
    }

    void SetUp() override {
        if (!PackageReady)
            GTEST_SKIP() << "no media package built";
        InputDevice->Reset();
        SeedRandom(1);
        SetLcgSeed(1);
        Progress.Score = Progress.DisplayedScore = 0;
        Progress.Lives = 0;
        Progress.LettersCollected = {};
        // One file per test: CTest runs the tests side by side.
        const char* config = std::getenv("XDG_CONFIG_HOME");
        Settings = std::filesystem::path(config ? config : "/tmp") / "Tolvek" /
                   (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".cfg");
        std::filesystem::create_directories(Settings.parent_path());
        std::filesystem::remove(Settings);
        Files.SettingsFileName = Settings.string();
        Back.SetSize(800, 600);
        Back.Clear(0xFF000000u);
    }
    void TearDown() override {
        Game.reset();
        FreeAllMusic();
        if (!Settings.empty())
            std::filesystem::remove(Settings);
    }

    void MakeGame(const std::string& settingsText = "") {
        if (!settingsText.empty()) {
            std::string error;
            ASSERT_TRUE(WriteFileAtomically(Files.SettingsFileName, settingsText, error)) << error;
        }
        Game = std::make_unique<tGame>();
        Game->ReadSettings();
        Game->LoadInterface();
        Game->LoadLevels();
        Game->Draw(Back); // as the last loading stage does
    }
    /// One tick; RemainingTicks 0 ends a frame, which is then drawn.
    void Tick(std::initializer_list<int> keys = {}, int remaining = 0) {
        for (int code : keys) {
            InputDevice->KeyPress(code);
            InputDevice->KeyRelease(code);
        }
        Game->Update(remaining);
        if (remaining == 0)
            Game->Draw(Back);
    }
    /// Ticks until the state is reached; the number of ticks it took, or -1.
    int RunUntil(int state, int limit = 5000) {
        for (int i = 1; i <= limit; ++i) {
            Tick();
            if (Game->State() == state)
                return i;
        }
        return -1;
    }
    void ToMenu() {
        MakeGame();
        ASSERT_GT(RunUntil(gsMenu), 0);
    }
    /// Opens a popup, then a key closes it.
    void AnswerPopupWithKey(int key) {
        for (int i = 0; i < 43; ++i)
            Tick();
        Tick({key});
    }
    /// Puts level Index into play directly, without its help popup.
    void Play(int Index) {
        Game->LevelIndex = Index;
        Game->Level->LoadLevel(*Game->LevelSet->GetLevel(Index), tGame::AttributeMapName(Index));
        Game->Level->Reset(true);
        Game->Level->Popup.reset();
        Game->SetState(gsPlay);
        Tick();
    }
    /// The hero out of the balloon, then killed by a fireball where he stands.
    void KillHero() {
        tLevel& level = *Game->Level;
        for (int i = 0; i < 2000 && !(level.Player && level.Player->IsActive()); ++i)
            Tick({VkSpace});
        ASSERT_TRUE(level.Player && level.Player->IsActive());
        auto fire = std::make_unique<tFireBall>();
        fire->X = level.Player->X;
        fire->Y = level.Player->Y - 30;
        level.Add(std::move(fire));
        for (int i = 0; i < 10 && level.Player->State != psDead; ++i)
            Tick();
        ASSERT_EQ(level.Player->State, psDead);
    }
    /// The prompt is drawn in a colour the level never shows, so a pixel tells whether it is up.
    bool PromptShown() const { return Back.Pixel(400, 430) == PromptColour; }
    void MarkPrompt() {
        auto* image = new tBitmap32RuntimeResource();
        image->SetName("TestPrompt_Image");
        image->Bitmap->SetSize(8, 8);
        image->Bitmap->Clear(PromptColour);
        auto* sprite = new tSimpleSpriteResource();
        sprite->SetName("TestPrompt");
        sprite->ImageName = "TestPrompt_Image";
        sprite->Width = sprite->Height = 8;
        sprite->HandleX = sprite->HandleY = 4;
        Game->PressAnyKey = FindSprite("TestPrompt");
    }
    static constexpr tColor32 PromptColour = 0xFFFF00FEu;
    int DifferingPixels(const tBitmap32& picture, const tRect& r) const {
        int n = 0;
        for (int y = std::max(0, r.Top); y < std::min(600, r.Bottom); ++y)
            for (int x = std::max(0, r.Left); x < std::min(800, r.Right); ++x)
                n += (Back.Pixel(x, y) | 0xFF000000u) != (picture.Pixel(x, y) | 0xFF000000u);
        return n;
    }

    std::filesystem::path Settings;
    std::unique_ptr<tGame> Game;
    tBitmap32 Back;
};

/// The settings file as the game has written it so far (the game writes it on a worker).
tSettings SettingsOnDisk(tGame& game) {
    game.FlushSettings();
    tSettings s;
    ReadSettingsFile(Files.SettingsFileName, s);
    return s;
}

} // namespace

TEST_F(GameScreens, StartBlursOutForThirtyTwoFramesIntoTheMenu) {
    MakeGame();
    EXPECT_EQ(Game->State(), gsStart);
    Tick({}, 3);
    ASSERT_EQ(Game->State(), gsFade);
    EXPECT_EQ(Game->FadeTarget, gsMenu);
    EXPECT_EQ(Game->FadeCounter, 32);
    // Ticks that do not end a frame leave a blur-out alone, however many there are.
    for (int i = 0; i < 50; ++i)
        Tick({}, 1);
    EXPECT_EQ(Game->FadeCounter, 32);
    int frames = 0;
    while (Game->State() == gsFade && frames < 100) {
        Tick({}, 0);
        ++frames;
    }
    EXPECT_EQ(frames, 32);
    EXPECT_EQ(Game->State(), gsMenu);
    EXPECT_TRUE(MainWindow.PointerVisible);
    EXPECT_EQ(Game->Background, Game->Snapshot.get());
    Tick();
    EXPECT_EQ(Game->Background, FindBitmap("MainMenuScreen"));
    EXPECT_EQ(Game->MenuTicks, 1);
    EXPECT_GT(MusicCount(), 0); // the title music runs on the title
}

TEST_F(GameScreens, MenuSlidesInClippedToItsPanelThenShowsHitRectanglesWithZ) {
    ToMenu();
    InputDevice->SetMousePosition(5, 5);
    Tick();
    const tBitmap32& menu = *FindBitmap("MainMenuScreen");
    const tRect start = FindSprite("Start_Frame_0") ? FindSprite("Start_Frame_0")->GetBounds(427, 256)
                                                    : tRect{377, 236, 477, 276};
    // First frames: the items are 300 pixels low and clipped away, the logo is far up.
    EXPECT_EQ(DifferingPixels(menu, start), 0);
    EXPECT_EQ(DifferingPixels(menu, {0, 430, 800, 600}), 0);
    EXPECT_EQ(DifferingPixels(menu, {200, 0, 600, 150}), 0);
    for (int i = 0; i < 100; ++i)
        Tick();
    EXPECT_GE(Game->MenuTicks, 100);
    EXPECT_GT(DifferingPixels(menu, start), 0);
    EXPECT_GT(DifferingPixels(menu, {200, 0, 600, 150}), 0); // the logo arrived
    // Z held: the four hit rectangles as white outlines.
    InputDevice->KeyPress(VkZ);
    Tick();
    InputDevice->KeyRelease(VkZ);
    for (int i = 0; i < 4; ++i) {
        const tRect bounds = Game->MenuItems[i]->GetCurrentFrame()->GetBounds(427, MenuItemY[i]);
        // The selected item's sparkles glow over its outline: white, or all but white under their glow.
        int white = 0;
        for (int x = bounds.Left + 2; x < bounds.Right - 2; ++x)
            white += (Back.Pixel(x, bounds.Top - 1) & 0xFFE0E0E0u) == 0xFFE0E0E0u;
        EXPECT_GT(white, (bounds.Right - bounds.Left - 4) / 2) << i;
    }
}

TEST_F(GameScreens, ArrowsWrapAndMoveTheCursorToTheItem) {
    ToMenu();
    EXPECT_EQ(Game->MenuSelection, 0);
    Tick({VkUp});
    EXPECT_EQ(Game->MenuSelection, 3);
    EXPECT_EQ(InputDevice->MouseX, 427);
    EXPECT_EQ(InputDevice->MouseY, 411);
    Tick({VkDown});
    EXPECT_EQ(Game->MenuSelection, 0);
    EXPECT_EQ(InputDevice->MouseY, 256);
    Tick({VkDown});
    Tick({VkDown});
    EXPECT_EQ(Game->MenuSelection, 2);
    EXPECT_EQ(InputDevice->MouseY, 373);
    EXPECT_EQ(Game->State(), gsMenu);
}

namespace {
/// A window whose cursor the test places.
class tTestPointer : public tPointerWindow {
public:
    tPoint Cursor{0, 0};
    tPoint CursorClientPos() override { return Cursor; }
    tPoint ClientSize() override { return {800, 600}; }
    void MoveCursorToClient(tPoint p) override { Cursor = p; }
};
} // namespace

TEST_F(GameScreens, TheMouseSelectsByHitRectangleAndAClickAnywhereActs) {
    ToMenu();
    tTestPointer pointer;
    InputDevice->SetWindow(&pointer);
    const tRect help = Game->MenuItems[1]->GetCurrentFrame()->GetBounds(427, 336);
    pointer.Cursor = {help.Left + 2, help.Bottom - 2 - 3 - 1}; // inside: shrunk 2 and moved up 3
    Tick();
    EXPECT_EQ(Game->MenuSelection, 1);
    pointer.Cursor = {help.Left + 2, help.Bottom - 2 - 3}; // just below the hit rectangle: no change
    Tick();
    EXPECT_EQ(Game->MenuSelection, 1);
    pointer.Cursor = {20, 20}; // far away: the click still acts on "Help"
    Tick({VkLeftButton});
    InputDevice->SetWindow(nullptr);
    EXPECT_EQ(Game->State(), gsHelp);
    EXPECT_EQ(Game->HelpPage, 1);
}

TEST_F(GameScreens, HelpShowsTwoPagesThenTheMenuAgainWithoutSlidingIn) {
    ToMenu();
    Tick({VkDown});
    const int menuTicks = Game->MenuTicks;
    Tick({VkEnter});
    ASSERT_EQ(Game->State(), gsHelp);
    ASSERT_TRUE(Game->Popup);
    EXPECT_TRUE(MainWindow.PointerVisible);
    AnswerPopupWithKey(VkSpace);
    while (Game->HelpPage == 1 && Game->MenuTicks < 1000)
        Tick();
    EXPECT_EQ(Game->HelpPage, 2);
    ASSERT_TRUE(Game->Popup);
    EXPECT_EQ(Game->Popup->Phase, PopupOpening);
    AnswerPopupWithKey(VkEnter);
    EXPECT_EQ(RunUntil(gsMenu, 100), 43);
    EXPECT_FALSE(Game->Popup);
    EXPECT_EQ(Game->MenuTicks, menuTicks + 1); // kept: the menu does not slide in again
}

TEST_F(GameScreens, OptionsCloseBackToTheMenuAndSaveTheSettings) {
    ToMenu();
    Tick({VkDown});
    Tick({VkDown});
    Tick({VkEnter});
    ASSERT_EQ(Game->State(), gsOptions);
    Game->FlushSettings(); // a save in flight would land later
    EXPECT_FALSE(std::filesystem::exists(Settings));
    AnswerPopupWithKey(VkSpace);
    ASSERT_GT(RunUntil(gsMenu, 100), 0);
    EXPECT_FALSE(Game->Popup);
    Game->FlushSettings();
    EXPECT_TRUE(std::filesystem::exists(Settings));
}

TEST_F(GameScreens, QuitBlursOutToTheExit) {
    ToMenu();
    Tick({VkUp});
    Tick({VkSpace});
    EXPECT_EQ(Game->State(), gsFade);
    EXPECT_FALSE(Game->CanClose());
    EXPECT_EQ(RunUntil(gsExit, 100), 32);
    EXPECT_TRUE(Game->CanClose());
    EXPECT_FALSE(MainWindow.PointerVisible);
}

TEST_F(GameScreens, StartWithNothingCompletedShowsTheIntroPagesThenTheMapAndTheFall) {
    ToMenu();
    Tick({VkEnter});
    ASSERT_EQ(Game->State(), gsFade);
    EXPECT_EQ(Game->FadeTarget, gsIntro1);
    EXPECT_EQ(Game->FadeKind, 1);
    EXPECT_EQ(Progress.Lives, 3);
    // A reveal lasts 127 ticks, one tick a frame or all in one frame alike.
    EXPECT_EQ(RunUntil(gsIntro1, 200), 127);
    EXPECT_TRUE(MainWindow.PointerVisible);
    Tick({VkSpace});
    EXPECT_EQ(Game->FadeTarget, gsIntro2);
    for (int i = 0; i < 127; ++i)
        Tick({}, 126 - i);
    EXPECT_EQ(Game->State(), gsIntro2);
    Tick({VkLeftButton});
    EXPECT_EQ(Game->FadeTarget, gsMap);
    ASSERT_GT(RunUntil(gsMap, 200), 0);
    EXPECT_FALSE(MainWindow.PointerVisible);
    // The swing comes down from -300 and settles at 200 after about 153 ticks; then the level loads.
    const int swing = RunUntil(gsFall, 400);
    EXPECT_GE(swing, 140);
    EXPECT_LE(swing, 170);
    EXPECT_NEAR(Game->FallY, 200.0f, 1.0f);
    EXPECT_EQ(Game->MapPosition.X, 87.0f);
    EXPECT_EQ(Game->MapPosition.Y, 224.0f);
    ASSERT_GT(RunUntil(gsPlay, 400), 0);
    EXPECT_EQ(CurrentLevel(), Game->Level.get());
}

TEST_F(GameScreens, ContinuingAfterLevelFiveWalksTheMapToLevelSix) {
    MakeGame("LastCompletedLevel=4\r\n");
    ASSERT_GT(RunUntil(gsMenu), 0);
    Tick({VkEnter});
    EXPECT_EQ(Game->FadeTarget, gsContinueQuery);
    ASSERT_GT(RunUntil(gsContinueQuery, 200), 0);
    ASSERT_TRUE(Game->Popup);
    InputDevice->SetMousePosition(400, 200); // the "continue" button
    for (int i = 0; i < 43; ++i)
        Tick();
    Tick({VkLeftButton});
    EXPECT_EQ(RunUntil(gsMap, 100), 43); // straight on: the map shows already
    EXPECT_EQ(Game->LevelIndex, 5);
    EXPECT_FALSE(Game->Popup);
    for (int i = 0; i < 25; ++i)
        Tick();
    EXPECT_NEAR(Game->MapPosition.X, (103 + 93) / 2.0f, 0.5f);
    EXPECT_NEAR(Game->MapPosition.Y, (369 + 341) / 2.0f, 0.5f);
    for (int i = 0; i < 30; ++i)
        Tick();
    EXPECT_EQ(Game->MapPosition.X, 103.0f);
    EXPECT_EQ(Game->MapPosition.Y, 369.0f);
    EXPECT_EQ(tGame::AttributeMapName(Game->LevelIndex), "Media/Attributes/LevelAttr-6.png");
    ASSERT_GT(RunUntil(gsFall, 300), 0);
}

TEST_F(GameScreens, ContinuingWithEveryLevelDoneShowsTheClosingScreen) {
    // The last level completed: its number is kept as it is, and "continue" has nowhere to go but the end.
    MakeGame("LastCompletedLevel=29\r\n");
    EXPECT_EQ(Game->LastCompletedLevel, 29);
    ASSERT_GT(RunUntil(gsMenu), 0);
    Tick({VkEnter});
    ASSERT_GT(RunUntil(gsContinueQuery, 200), 0);
    AnswerPopupWithKey(VkEnter); // "continue" is highlighted first
    ASSERT_GT(RunUntil(gsTheEnd, 400), 0);
    EXPECT_EQ(Game->LevelIndex, 29);
    for (int i = 0; i < 200; ++i)
        Tick(); // no level beyond the last is ever loaded
    EXPECT_EQ(Game->State(), gsTheEnd);
}

TEST_F(GameScreens, TheContinueQuestionIsAChoiceAndEscLeavesEverythingAsItWas) {
    struct {
        std::vector<int> Keys;
        int Then; // the state the answer leads to
        int LevelIndex, InMemory;
    } cases[] = {
        {{VkEnter}, gsMap, 5, 4},
        {{VkDown, VkSpace}, gsIntro1, 0, 0},
        {{VkEscape}, gsMenu, -1, 4},
        {{VkDown, VkEscape}, gsMenu, -1, 4},
    };
    for (const auto& c : cases) {
        MakeGame("LastCompletedLevel=4\r\n");
        std::filesystem::remove(Settings);
        ASSERT_GT(RunUntil(gsMenu), 0);
        Tick({VkEnter});
        ASSERT_GT(RunUntil(gsContinueQuery, 200), 0);
        for (int i = 0; i < 43; ++i)
            Tick();
        for (int key : c.Keys)
            Tick({key});
        ASSERT_GT(RunUntil(c.Then, 300), 0) << c.Keys.size();
        EXPECT_FALSE(Game->Popup);
        if (c.LevelIndex >= 0) {
            EXPECT_EQ(Game->LevelIndex, c.LevelIndex);
        }
        EXPECT_EQ(Game->LastCompletedLevel, c.InMemory);
        // The map is entered as every screen is: without the game's pointer.
        EXPECT_EQ(MainWindow.PointerVisible, c.Then != gsMap);
        Game->FlushSettings();                           // a save in flight would land later
        EXPECT_FALSE(std::filesystem::exists(Settings)); // nothing written
        Game.reset();
    }
}

TEST_F(GameScreens, StartingAgainKeepsTheSavedProgressUntilALevelIsCompleted) {
    MakeGame("LastCompletedLevel=4\r\n");
    ASSERT_GT(RunUntil(gsMenu), 0);
    Tick({VkEnter});
    ASSERT_GT(RunUntil(gsContinueQuery, 200), 0);
    for (int i = 0; i < 43; ++i)
        Tick();
    Tick({VkDown});
    Tick({VkEnter});
    ASSERT_GT(RunUntil(gsIntro1, 300), 0);
    EXPECT_EQ(Game->LastCompletedLevel, 0);
    // Back on the title, the options are opened and closed: they save, and the old progress stays.
    Game->FadeTo(gsMenu, 0);
    ASSERT_GT(RunUntil(gsMenu, 100), 0);
    Game->MenuSelection = 2;
    Tick({VkEnter});
    ASSERT_EQ(Game->State(), gsOptions);
    AnswerPopupWithKey(VkSpace);
    ASSERT_GT(RunUntil(gsMenu, 100), 0);
    EXPECT_EQ(SettingsOnDisk(*Game).LastCompletedLevel, 4);
    // The first level of the new game completed: now the file says so.
    Progress.Lives = 3;
    Play(0);
    Game->Level->Completed = true;
    Tick({VkSpace});
    EXPECT_EQ(SettingsOnDisk(*Game).LastCompletedLevel, 0);
}

TEST_F(GameScreens, ALevelBeyondTheListInTheSettingsIsHeldToTheLast) {
    MakeGame("LastCompletedLevel=77\r\n");
    EXPECT_EQ(Game->LastCompletedLevel, 29);
    Game.reset();
    MakeGame("LastCompletedLevel=-5\r\n");
    EXPECT_EQ(Game->LastCompletedLevel, 0);
}

TEST_F(GameScreens, PauseTakesEffectAtOnceAndTheLevelStillRunsThatTick) {
    ToMenu();
    Progress.Lives = 3;
    Play(0);
    const int before = Game->Level->Ticks;
    Tick({VkP});
    EXPECT_EQ(Game->State(), gsPaused);
    EXPECT_EQ(Game->PausedState, gsPlay);
    EXPECT_EQ(Game->Level->Ticks, before + 1);
    EXPECT_EQ(Game->Snapshot->Pixel(799, 10), 0xFF000000u); // blurred: the last column is black
    Tick();
    Tick();
    EXPECT_EQ(Game->Level->Ticks, before + 1);
    EXPECT_EQ(Game->State(), gsPaused);
    Tick({VkSpace});
    EXPECT_EQ(Game->State(), gsPlay);
}

TEST_F(GameScreens, ACompletedLevelWithAllLettersLeadsToTheBonusGame) {
    ToMenu();
    Progress.Lives = 3;
    Play(2);
    Progress.LettersCollected = AllLetters;
    Game->Level->Completed = true;
    Tick({VkSpace});
    EXPECT_EQ(Game->LastCompletedLevel, 2);
    EXPECT_EQ(SettingsOnDisk(*Game).LastCompletedLevel, 2);
    EXPECT_TRUE(Progress.LettersCollected.IsEmpty());
    EXPECT_EQ(Game->FadeTarget, gsMiniGame);
    ASSERT_GT(RunUntil(gsMiniGame, 200), 0);
    // Pausing the bonus game and a key resume it.
    Tick({VkP});
    EXPECT_EQ(Game->State(), gsPaused);
    EXPECT_EQ(Game->PausedState, gsMiniGame);
    Tick({VkEnter});
    EXPECT_EQ(Game->State(), gsMiniGame);
    // A quit confirmed in the bonus game's question returns to the title; when it is done instead,
    // the map leads on to the next level.
    Game->MiniGame->QuitRequested = true;
    Tick();
    EXPECT_EQ(Game->FadeTarget, gsMenu);
    EXPECT_EQ(Game->FadeKind, 0);
    Game->MiniGame->QuitRequested = false;
    Game->SetState(gsMiniGame);
    Game->MiniGame->Done = true;
    Tick();
    EXPECT_EQ(Game->FadeTarget, gsMap);
    EXPECT_EQ(Game->LevelIndex, 3);
}

TEST_F(GameScreens, TheFadeIntoTheBonusGameRevealsItsFirstPictureWhetherFramesAreDrawnOrNot) {
    // The coin game as it starts under the reveal mask of level L: what the fade's picture must be.
    const auto expected = [this](int L) {
        tBitmap32 picture;
        picture.SetSize(800, 600);
        picture.DrawMode = dmOpaque;
        {
            tXCanvas canvas(&picture);
            tCurrentCanvasScope scope(canvas);
            Game->MiniGame->Draw();
        }
        tByteMap mask = *Game->FadeMask;
        FillFadeMask(mask, L);
        mask.WriteTo(picture, ctAlpha);
        return picture;
    };
    const auto samePixels = [](const tBitmap32& a, const tBitmap32& b) {
        return a.Width() == b.Width() && a.Height() == b.Height() &&
               std::equal(a.Bits(), a.Bits() + a.Width() * a.Height(), b.Bits());
    };
    for (const bool framesDrawn : {true, false}) {
        SCOPED_TRACE(framesDrawn ? "a frame after every tick" : "no frame during the fade");
        ToMenu();
        Progress.Lives = 3;
        Play(2);
        Progress.LettersCollected = AllLetters;
        Game->Level->Completed = true;
        InputDevice->KeyPress(VkSpace);
        InputDevice->KeyRelease(VkSpace);
        Game->Update(0);
        ASSERT_EQ(Game->FadeTarget, gsMiniGame);
        ASSERT_EQ(Game->FadeKind, 1);
        if (framesDrawn) {
            Game->Draw(Back);
            // The first frame shows the snapshot of the level with the coin game nearly hidden.
            EXPECT_TRUE(samePixels(*Game->Picture, expected(255 - 2 * 127)));
            EXPECT_EQ(Game->Picture->DrawMode, dmBlend);
        }
        for (int i = 0; i < 200 && Game->State() == gsFade; ++i) {
            Game->Update(0);
            if (framesDrawn && Game->State() == gsFade)
                Game->Draw(Back);
        }
        ASSERT_EQ(Game->State(), gsMiniGame);
        // The last step's mask stays on the picture, which the fade has shown nearly whole.
        EXPECT_TRUE(samePixels(*Game->Picture, expected(255 - 2 * 1)));
        EXPECT_EQ(Game->Picture->DrawMode, dmBlend);
        Game.reset();
        FreeAllMusic();
    }
}

TEST_F(GameScreens, TheBlurOutGivesTheSamePictureWhetherFramesAreDrawnOrNot) {
    for (const bool framesDrawn : {true, false}) {
        SCOPED_TRACE(framesDrawn ? "a frame after every tick" : "no frame during the fade");
        ToMenu();
        Progress.Lives = 3;
        Play(0);
        // The last frame, blurred out step by step: 31 steps of alternating row parity.
        tBitmap32 expected = Back;
        for (int counter = 31; counter > 0; --counter)
            FadeBlurStep(expected, counter % 2);
        Game->FadeTo(gsMenu, 0);
        for (int i = 0; i < 100 && Game->State() == gsFade; ++i) {
            Game->Update(0);
            if (framesDrawn && Game->State() == gsFade)
                Game->Draw(Back);
        }
        ASSERT_EQ(Game->State(), gsMenu);
        EXPECT_TRUE(std::equal(expected.Bits(), expected.Bits() + 800 * 600, Game->Snapshot->Bits()));
        EXPECT_EQ(Game->Background, Game->Snapshot.get());
        Game.reset();
        FreeAllMusic();
    }
}

TEST_F(GameScreens, ACompletedLevelWithFewerLettersLeadsToTheMapAndKeepsThem) {
    ToMenu();
    Progress.Lives = 3;
    Play(0);
    Progress.LettersCollected = tLetterSet{0x1F};
    Game->Level->Completed = true;
    Tick(); // no key: nothing happens yet
    EXPECT_EQ(Game->State(), gsPlay);
    Tick({VkSpace});
    EXPECT_EQ(Game->FadeTarget, gsMap);
    EXPECT_EQ(Game->LevelIndex, 1);
    EXPECT_EQ(Progress.LettersCollected, tLetterSet{0x1F});
    ASSERT_GT(RunUntil(gsMap, 200), 0);
    EXPECT_EQ(Game->SwingY, -300.0f);
    Tick();
    EXPECT_EQ(Game->SwingY, -300.0f * 0.96f + 8.0f);
}

TEST_F(GameScreens, QuittingALevelBlursOutToTheTitle) {
    ToMenu();
    Progress.Lives = 3;
    Play(0);
    Game->Level->QuitRequested = true;
    Tick();
    EXPECT_EQ(Game->State(), gsFade);
    EXPECT_EQ(Game->FadeTarget, gsMenu);
    EXPECT_EQ(Game->FadeKind, 0);
}

TEST_F(GameScreens, AfterTheLastLevelTheWholeMapThenTheTitleAndTheProgressStartsOver) {
    ToMenu();
    Progress.Lives = 3;
    Play(29);
    Game->Level->Completed = true;
    Tick({VkSpace});
    EXPECT_EQ(SettingsOnDisk(*Game).LastCompletedLevel, 29);
    EXPECT_EQ(Game->FadeTarget, gsTheEnd);
    ASSERT_GT(RunUntil(gsTheEnd, 200), 0);
    for (int i = 0; i < 100; ++i)
        Tick();
    EXPECT_EQ(Game->State(), gsTheEnd);
    Tick({VkSpace});
    EXPECT_EQ(Game->FadeTarget, gsMenu);
    EXPECT_EQ(Game->LastCompletedLevel, 0);
    EXPECT_EQ(SettingsOnDisk(*Game).LastCompletedLevel, 0);
    ASSERT_GT(RunUntil(gsMenu, 100), 0);
}

TEST_F(GameScreens, TheHudScoreCountsUpTenEveryFourTicksAndNeverOvershoots) {
    MakeGame();
    Progress.Score = 1000;
    int ticks = 0;
    while (Progress.DisplayedScore < Progress.Score && ticks < 1000) {
        Tick();
        ++ticks;
    }
    EXPECT_GE(ticks, 397);
    EXPECT_LE(ticks, 400);
    Progress.Score = 1005;
    for (int i = 0; i < 8; ++i)
        Tick();
    EXPECT_EQ(Progress.DisplayedScore, 1005);
    Progress.Score = 500; // a lower score is shown at once
    Tick();
    EXPECT_EQ(Progress.DisplayedScore, 500);
}

TEST_F(GameScreens, TheLivesIconsShowTheLivesBeyondTheCurrentOne) {
    ToMenu();
    Progress.Lives = 3;
    Play(0);
    auto hud = [&](int lives) {
        Progress.Lives = lives;
        Game->Draw(Back);
        tBitmap32 copy = Back;
        return copy;
    };
    const tBitmap32 one = hud(1), two = hud(2), four = hud(4), five = hud(5);
    const tRect third = FindSprite("lives-icon_Frame_0")->GetBounds(110, 25);
    const tRect first = FindSprite("lives-icon_Frame_0")->GetBounds(30, 25);
    Back = four;
    EXPECT_EQ(DifferingPixels(five, {0, 0, 800, 600}), 0);
    EXPECT_GT(DifferingPixels(one, first), 0);
    Back = two;
    EXPECT_EQ(DifferingPixels(one, third), 0); // both without a third extra life
    EXPECT_GT(DifferingPixels(one, first), 0);
}

TEST_F(GameScreens, PausedShowsTheBlurredSnapshotAndTheWord) {
    ToMenu();
    Progress.Lives = 3;
    Play(0);
    // The last frame, blurred seven passes, also when the pause comes on a tick no frame follows yet.
    tBitmap32 blurred = Back;
    for (int pass = 0; pass < 7; ++pass)
        PauseBlurPass(blurred, pass);
    Tick({VkP}, 1);
    ASSERT_EQ(Game->State(), gsPaused);
    Game->Draw(Back);
    const tBitmap32 snapshot = *Game->Snapshot;
    EXPECT_TRUE(std::equal(snapshot.Bits(), snapshot.Bits() + 800 * 600, blurred.Bits()));
    // Away from the word (and from the pointer in the corner, shown for the level's help popup).
    EXPECT_EQ(DifferingPixels(snapshot, {200, 0, 800, 200}), 0);
    EXPECT_GT(DifferingPixels(snapshot, {300, 230, 500, 300}), 0);
}

TEST_F(GameScreens, TheMapMarksEveryCompletedLevel) {
    MakeGame("LastCompletedLevel=0\r\n");
    Game->LoadPicture("Media/UI/Map.jpg");
    Game->SetState(gsMap);
    Game->MapPosition = {700.0f, 100.0f};
    Game->SwingY = -1000.0f;
    Game->Draw(Back);
    const tBitmap32 map = *Game->Picture;
    const tRect first = FindSprite("marker")->GetBounds(87, 224 + 11);
    const tRect second = FindSprite("marker")->GetBounds(100, 251 + 11);
    EXPECT_GT(DifferingPixels(map, first), 0);
    EXPECT_EQ(DifferingPixels(map, second), 0);
}

TEST_F(GameScreens, TheLevelHudShowsTimerOrScoreAndTheEndTexts) {
    ToMenu();
    Progress.Lives = 3;
    Play(0);
    tLevel& level = *Game->Level;
    level.Popup.reset();
    Incoming = Outgoing = nullptr;
    // What the level draws by itself, to tell the HUD's own pixels apart.
    auto levelOnly = [&] {
        tBitmap32 picture(800, 600);
        tXCanvas canvas(&picture);
        tCurrentCanvasScope scope(canvas);
        level.Draw();
        return picture;
    };
    const tRect top{330, 0, 470, 50};
    const tRect extraLife = FindSprite("extra-life-text")->GetBounds(400, 500);
    struct tCase {
        int Type;
        bool Completed;
        int Timer, EndTicks, Index;
        bool Top, ExtraLife;
    } cases[] = {
        {ltBananaRound, false, 0, 0, 0, true, false},   // the score
        {ltBonusRound, false, 2000, 0, 0, true, false}, // the seconds left
        {ltBonusRound, false, 0, 0, 0, false, false},   // time up: nothing on top
        {ltBossRound, true, 0, 0x80, 5, true, true},    // won: extra life
        {ltBossRound, true, 0, 0x80, 29, true, false},  // no extra life after the last level
    };
    for (const tCase& c : cases) {
        level.LevelType = static_cast<std::uint8_t>(c.Type);
        level.Completed = c.Completed;
        level.BonusTimer = c.Timer;
        level.EndTicks = c.EndTicks;
        Game->LevelIndex = c.Index;
        const tBitmap32 plain = levelOnly();
        Game->Draw(Back);
        const std::string what = "type " + std::to_string(c.Type) + " index " + std::to_string(c.Index) +
                                 " timer " + std::to_string(c.Timer) + " end " + std::to_string(c.EndTicks);
        EXPECT_EQ(DifferingPixels(plain, top) > 0, c.Top) << what;
        EXPECT_EQ(DifferingPixels(plain, extraLife) > 0, c.ExtraLife) << what;
    }
}

TEST_F(GameScreens, PressAnyKeyShowsExactlyWhileAKeyIsTakenAndAnyKeyIsOne) {
    // A real death with lives left (any key plays the level again), the last life lost (any key leads
    // to the title), and a won level (any key leads on). Each is run twice from the same start: once
    // with a key pressed on every tick, which must be taken at once when the prompt first would show,
    // and never while it does not; once without keys, to see the prompt come and blink.
    struct tCase {
        const char* What;
        int Lives;
        bool Win;
    } cases[] = {{"death with lives left", 3, false}, {"game over", 1, false}, {"level won", 3, true}};
    for (const tCase& c : cases) {
        auto run = [&](bool keys, int& firstPrompt, int& taken) {
            ToMenu();
            MarkPrompt();
            SeedRandom(7);
            SetLcgSeed(7);
            Progress.Lives = c.Lives;
            Play(1);
            if (c.Win) {
                Game->Level->Completed = true;
            } else {
                KillHero();
            }
            firstPrompt = taken = -1;
            for (int t = 0; t < 1200 && taken < 0; ++t) {
                Tick(keys ? std::initializer_list<int>{'A'} : std::initializer_list<int>{});
                const bool left =
                    c.Win ? Game->State() != gsPlay
                          : (c.Lives > 1 ? Game->Level->Player->State != psDead : Game->State() != gsPlay);
                if (left)
                    taken = t;
                else if (PromptShown() && firstPrompt < 0)
                    firstPrompt = t;
                if (!keys && firstPrompt >= 0 && t == firstPrompt + 300)
                    break;
                if (!keys && firstPrompt >= 0) {
                    // Blinking: on for 128 ticks, off for 128.
                    EXPECT_EQ(PromptShown(), ((t - firstPrompt) & 0x80) == 0) << c.What << " tick " << t;
                }
            }
            Game.reset();
        };
        int promptWithKeys = 0, takenWithKeys = 0, promptAlone = 0, takenAlone = 0;
        run(true, promptWithKeys, takenWithKeys);
        run(false, promptAlone, takenAlone);
        EXPECT_EQ(promptWithKeys, -1) << c.What << ": the prompt showed while keys did nothing";
        EXPECT_GE(takenWithKeys, 0) << c.What << ": the key was never taken";
        EXPECT_EQ(takenAlone, -1) << c.What;
        EXPECT_EQ(promptAlone, takenWithKeys) << c.What;
    }
}

TEST_F(GameScreens, AGameOverThroughARealDeathReturnsToTheTitleOnAKey) {
    ToMenu();
    Progress.Lives = 1;
    Play(0);
    KillHero();
    EXPECT_EQ(Progress.Lives, 0);
    EXPECT_EQ(Incoming, FindSprite("Game-Over_frame_0"));
    int ticks = 0;
    while (!Game->Level->IsOver() && ticks < 1000) {
        Tick();
        ++ticks;
    }
    ASSERT_TRUE(Game->Level->IsOver());
    EXPECT_EQ(Game->State(), gsPlay); // it waits for the key
    Tick({VkEnter});
    EXPECT_EQ(Game->State(), gsFade);
    EXPECT_EQ(Game->FadeKind, 0);
    ASSERT_GT(RunUntil(gsMenu, 100), 0);
    EXPECT_TRUE(MainWindow.PointerVisible);
    Game->FlushSettings();                           // a save in flight would land later
    EXPECT_FALSE(std::filesystem::exists(Settings)); // a lost game saves nothing
}

namespace {
/// The pieces playing now: how many play the sample of file, and in which mode the last of them is.
int PiecesOf(const char* file, std::uint8_t* mode = nullptr) {
    const tSample* sample = FindSharedSample(file);
    int n = 0;
    InspectMusic([&](const tMusic& m) {
        if (sample && m.Sample == sample && !m.Finished) {
            ++n;
            if (mode)
                *mode = m.Mode;
        }
    });
    return n;
}
} // namespace

TEST_F(GameScreens, MusicCuesTitleAgainBonusAndFadesIntoALevel) {
    ToMenu();
    Tick();
    std::uint8_t mode = 0;
    EXPECT_EQ(PiecesOf(TitleMusicFile, &mode), 1);
    // The title piece does not loop: when it has ended, the title starts it again.
    FadeOutAllMusic();
    for (int i = 0; i < 2000 && MusicCount() > 0; ++i) {
        UpdateAllMusic();
        RemoveFinishedMusic();
    }
    ASSERT_EQ(MusicCount(), 0);
    Tick();
    EXPECT_EQ(PiecesOf(TitleMusicFile, &mode), 1);
    EXPECT_EQ(mode, tMusic::mdFadingIn);

    // Leaving for a level past the first fades what plays, and the level starts its own piece.
    Progress.Lives = 3;
    Game->GoToLevel(1);
    bool allFading = true;
    InspectMusic([&](const tMusic& m) { allFading = allFading && m.Mode == tMusic::mdFadingOut; });
    EXPECT_TRUE(allFading);
    ASSERT_GT(RunUntil(gsFall, 600), 0);
    int levelPieces = 0;
    for (const char* piece : {"Media/Music/Tolvek_Ingame_1.ogg", "Media/Music/Tolvek_Ingame_2.ogg",
                              "Media/Music/Tolvek_Ingame_3.ogg"}) {
        std::uint8_t m = 0;
        if (PiecesOf(piece, &m) > 0) {
            ++levelPieces;
            EXPECT_EQ(m, tMusic::mdFadingIn) << piece;
        }
    }
    EXPECT_EQ(levelPieces, 1);

    // All six letters: the bonus game comes with its own music.
    Play(1);
    Progress.LettersCollected = AllLetters;
    Game->Level->Completed = true;
    Tick({VkSpace});
    ASSERT_EQ(Game->FadeTarget, gsMiniGame);
    EXPECT_EQ(PiecesOf(BonusMusicFile, &mode), 1);
    EXPECT_EQ(mode, tMusic::mdFadingIn);
}

TEST_F(GameScreens, ClosingTheOptionsSavesTheChosenVolumesAndDisplay) {
    ToMenu();
    SetSoundVolume(255);
    MusicVolume = 0.5f;
    Video.FullScreen = true;
    Game->MenuSelection = 2;
    Tick({VkEnter});
    ASSERT_EQ(Game->State(), gsOptions);
    // The windowed choice, then each knob dragged to a new place.
    InputDevice->SetMousePosition(427 - 128 + 5, 333 + 46 + 5);
    Tick({VkLeftButton});
    EXPECT_FALSE(Video.FullScreen);
    auto drag = [&](int fromX, int y, int toX) {
        InputDevice->SetMousePosition(fromX, y);
        InputDevice->KeyPress(VkLeftButton);
        Tick();
        InputDevice->SetMousePosition(toX, y);
        Tick();
        InputDevice->KeyRelease(VkLeftButton);
        Tick();
    };
    drag(312 + 225, 333 - 87, 312 + 112); // sound: 255 to 112 * 255 / 225 = 126
    drag(312 + 112, 333, 312 + 45);       // music: 0.5 to 0.2
    EXPECT_EQ(GetSoundVolume(), 126);
    EXPECT_FLOAT_EQ(MusicVolume.load(), 0.2f);
    Game->FlushSettings();                           // a save in flight would land later
    EXPECT_FALSE(std::filesystem::exists(Settings)); // saved when the panel closes, not before
    AnswerPopupWithKey(VkSpace);
    ASSERT_GT(RunUntil(gsMenu, 100), 0);
    const tSettings saved = SettingsOnDisk(*Game);
    EXPECT_FALSE(saved.FullScreen);
    EXPECT_EQ(saved.SoundVolume, 126);
    EXPECT_EQ(std::lround(saved.MusicVolume * 255.0f), 51);
}

TEST_F(GameScreens, ALevelThatCannotStartShowsWhyOnceAndAnyKeyLeadsToTheTitle) {
    const std::filesystem::path empty = Settings.parent_path() / "EmptyProp.png";
    {
        std::ofstream touch(empty); // zero bytes
    }
    struct tCase {
        const char* What;
        std::vector<std::string> Lines; // added to the first level's section
        std::string Named;              // what the message must name besides the level
        int Key;
    } cases[] = {
        {"missing background",
         {"Background=Media/Levels/Level-31.jpg"},
         "Media/Levels/Level-31.jpg",
         VkEscape},
        {"zero-byte prop", {"Image=" + empty.string(), "Matrix=(1,0,0,0,1,0)"}, "EmptyProp.png", VkEnter},
        {"entity line nan", {"Sentry=nan,nan"}, "Sentry=nan,nan", VkSpace},
        {"empty file name", {"Image=", "Matrix=(1,0,0,0,1,0)"}, "Image=", 'A'},
    };
    for (const tCase& c : cases) {
        MakeGame();
        std::vector<std::string_view> lines(c.Lines.begin(), c.Lines.end());
        Game->LevelSet->GetLevel(0)->ParseSection(lines);
        // On the map, on the way into the first level.
        Progress.Lives = 3;
        Game->LevelIndex = 0;
        Game->SwingY = -300.0f;
        Game->LoadPicture("Media/UI/Map.jpg");
        Game->SetState(gsMap);
        testing::internal::CaptureStderr();
        const int reached = RunUntil(gsLevelFailed, 400);
        for (int i = 0; i < 200; ++i)
            Tick(); // the message stays, and nothing is tried again
        const std::string printed = testing::internal::GetCapturedStderr();
        ASSERT_GT(reached, 0) << c.What;
        EXPECT_EQ(Game->State(), gsLevelFailed) << c.What;
        std::size_t count = 0;
        for (std::size_t at = printed.find("could not be started"); at != std::string::npos;
             at = printed.find("could not be started", at + 1))
            ++count;
        EXPECT_EQ(count, 1u) << c.What << ": " << printed;
        auto* message = dynamic_cast<tMessagePopup*>(Game->Popup.get());
        ASSERT_NE(message, nullptr) << c.What;
        EXPECT_EQ(message->Heading, "Level 1 could not be started");
        std::string text;
        for (const std::string& line : message->Lines)
            text += line;
        EXPECT_NE(text.find(c.Named), std::string::npos) << c.What << ": " << text;
        EXPECT_NE(text.find("VaskBackGrounds.txt"), std::string::npos) << c.What << ": " << text;
        EXPECT_EQ(text.find(" ..."), std::string::npos) << c.What << ": cut short: " << text;
        EXPECT_TRUE(MainWindow.PointerVisible);
        Tick({c.Key});
        ASSERT_GT(RunUntil(gsMenu, 200), 0) << c.What;
        Game->FlushSettings();                                     // a save in flight would land later
        EXPECT_FALSE(std::filesystem::exists(Settings)) << c.What; // nothing saved
        Game.reset();
    }
    std::filesystem::remove(empty);
}

TEST_F(GameScreens, MessagesWaitWhileAPopupIsOpenAndFadeInAsItLeaves) {
    ToMenu();
    Progress.Lives = 3;
    Game->LevelIndex = 0;
    Game->Level->LoadLevel(*Game->LevelSet->GetLevel(0), tGame::AttributeMapName(0));
    Game->Level->Reset(true); // with the round's help popup
    Game->SetState(gsPlay);
    ASSERT_TRUE(Game->Level->Popup);
    ASSERT_EQ(Incoming, FindSprite("Get-ready_frame_0"));
    for (int i = 0; i < 100 + 43; ++i)
        Tick();
    ASSERT_TRUE(Game->Level->Popup);
    ASSERT_EQ(Game->Level->Popup->Phase, PopupOpen);
    EXPECT_EQ(IncomingPos.X, 1000.0f); // "Get ready!" has not come in behind the panel
    // Halfway through the panel's fade-out, nothing of the message is drawn where it will settle.
    Tick({VkEnter});
    ASSERT_TRUE(Game->Level->Popup);
    for (int i = 0; i < 50 && Game->Level->Popup && Game->Level->Popup->Visibility > 0.5f; ++i)
        Tick();
    ASSERT_TRUE(Game->Level->Popup);
    IncomingPos.X = 400.0f; // as if it had come in
    Game->Draw(Back);
    const tBitmap32 withMessage = Back;
    tSprite* message = Incoming;
    Incoming = nullptr;
    Game->Draw(Back);
    Incoming = message;
    const float hidden = 1.0f - Game->Level->Popup->PanelAlpha();
    const tRect where = message->GetBounds(400, 300);
    // The message is drawn at most at the strength the panel has lost.
    int brighter = 0;
    for (int y = where.Top; y < where.Bottom; ++y)
        for (int x = where.Left; x < where.Right; ++x) {
            const int d = std::abs(static_cast<int>((withMessage.Pixel(x, y) >> 8) & 0xFF) -
                                   static_cast<int>((Back.Pixel(x, y) >> 8) & 0xFF));
            brighter += d > static_cast<int>(255 * hidden * (1.0f - Game->Level->Popup->PanelAlpha())) + 2;
        }
    EXPECT_EQ(brighter, 0);
    IncomingPos.X = 1000.0f;
    for (int i = 0; i < 50 && Game->Level->Popup; ++i)
        Tick();
    ASSERT_FALSE(Game->Level->Popup);
    Tick();
    EXPECT_LT(IncomingPos.X, 1000.0f); // once the popup has gone, it comes in
}
