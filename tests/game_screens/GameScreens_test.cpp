// The game's screens driven tick by tick with scripted input, on the built media package.
#include "game/GameU.h"

#include "game/MessageOverlayU.h"
#include "game/PopupU.h"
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
#include "physics/RandomU.h"
#include "shell/InputU.h"
#include "shell/Settings.h"
#include "sound/MusicU.h"
#include "sound/PallixSound.h"

#include "support/GamePackage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libasound.so\n";
}

namespace {

constexpr int LeftButton = 1, Enter = 13, Space = 32, Up = 38, Down = 40, KeyP = 'P', KeyZ = 'Z';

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
        Score = DisplayedScore = 0;
        Lives = 0;
        LettersCollected = {};
        // One file per test: CTest runs the tests side by side.
        const char* config = std::getenv("XDG_CONFIG_HOME");
        Settings = std::filesystem::path(config ? config : "/tmp") / "Tolvek" /
                   (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".cfg");
        std::filesystem::create_directories(Settings.parent_path());
        std::filesystem::remove(Settings);
        SettingsFileName = Settings.string();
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
            ASSERT_TRUE(WriteFileAtomically(SettingsFileName, settingsText, error)) << error;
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
    /// Puts level Index into play directly.
    void Play(int Index) {
        Game->LevelIndex = Index;
        Game->Level->LoadLevel(*Game->LevelSet->GetLevel(Index), tGame::AttributeMapName(Index));
        Game->Level->Reset(true);
        Game->SetState(gsPlay);
        Tick();
    }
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

tSettings SettingsOnDisk() {
    tSettings s;
    ReadSettingsFile(SettingsFileName, s);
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
    EXPECT_TRUE(PointerVisible);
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
    InputDevice->KeyPress(KeyZ);
    Tick();
    InputDevice->KeyRelease(KeyZ);
    for (int i = 0; i < 4; ++i) {
        const tRect bounds = Game->MenuItems[i]->GetCurrentFrame()->GetBounds(427, MenuItemY[i]);
        EXPECT_EQ(Back.Pixel(bounds.Left + 2, bounds.Top - 1), 0xFFFFFFFFu) << i;
    }
}

TEST_F(GameScreens, ArrowsWrapAndMoveTheCursorToTheItem) {
    ToMenu();
    EXPECT_EQ(Game->MenuSelection, 0);
    Tick({Up});
    EXPECT_EQ(Game->MenuSelection, 3);
    EXPECT_EQ(InputDevice->MouseX, 427);
    EXPECT_EQ(InputDevice->MouseY, 411);
    Tick({Down});
    EXPECT_EQ(Game->MenuSelection, 0);
    EXPECT_EQ(InputDevice->MouseY, 256);
    Tick({Down});
    Tick({Down});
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
    Tick({LeftButton});
    InputDevice->SetWindow(nullptr);
    EXPECT_EQ(Game->State(), gsHelp);
    EXPECT_EQ(Game->HelpPage, 1);
}

TEST_F(GameScreens, HelpShowsTwoPagesThenTheMenuAgainWithoutSlidingIn) {
    ToMenu();
    Tick({Down});
    const int menuTicks = Game->MenuTicks;
    Tick({Enter});
    ASSERT_EQ(Game->State(), gsHelp);
    ASSERT_TRUE(Game->Popup);
    EXPECT_TRUE(PointerVisible);
    AnswerPopupWithKey(Space);
    while (Game->HelpPage == 1 && Game->MenuTicks < 1000)
        Tick();
    EXPECT_EQ(Game->HelpPage, 2);
    ASSERT_TRUE(Game->Popup);
    EXPECT_EQ(Game->Popup->Phase, PopupOpening);
    AnswerPopupWithKey(Enter);
    EXPECT_EQ(RunUntil(gsMenu, 100), 43);
    EXPECT_FALSE(Game->Popup);
    EXPECT_EQ(Game->MenuTicks, menuTicks + 1); // kept: the menu does not slide in again
}

TEST_F(GameScreens, OptionsCloseBackToTheMenuAndSaveTheSettings) {
    ToMenu();
    Tick({Down});
    Tick({Down});
    Tick({Enter});
    ASSERT_EQ(Game->State(), gsOptions);
    EXPECT_FALSE(std::filesystem::exists(Settings));
    AnswerPopupWithKey(Space);
    ASSERT_GT(RunUntil(gsMenu, 100), 0);
    EXPECT_FALSE(Game->Popup);
    EXPECT_TRUE(std::filesystem::exists(Settings));
}

TEST_F(GameScreens, QuitBlursOutToTheExit) {
    ToMenu();
    Tick({Up});
    Tick({Space});
    EXPECT_EQ(Game->State(), gsFade);
    EXPECT_FALSE(Game->CanClose());
    EXPECT_EQ(RunUntil(gsExit, 100), 32);
    EXPECT_TRUE(Game->CanClose());
    EXPECT_FALSE(PointerVisible);
}

TEST_F(GameScreens, StartWithNothingCompletedShowsTheIntroPagesThenTheMapAndTheFall) {
    ToMenu();
    Tick({Enter});
    ASSERT_EQ(Game->State(), gsFade);
    EXPECT_EQ(Game->FadeTarget, gsIntro1);
    EXPECT_EQ(Game->FadeKind, 1);
    EXPECT_EQ(Lives, 3);
    // A reveal lasts 127 ticks, one tick a frame or all in one frame alike.
    EXPECT_EQ(RunUntil(gsIntro1, 200), 127);
    EXPECT_TRUE(PointerVisible);
    Tick({Space});
    EXPECT_EQ(Game->FadeTarget, gsIntro2);
    for (int i = 0; i < 127; ++i)
        Tick({}, 126 - i);
    EXPECT_EQ(Game->State(), gsIntro2);
    Tick({LeftButton});
    EXPECT_EQ(Game->FadeTarget, gsMap);
    ASSERT_GT(RunUntil(gsMap, 200), 0);
    EXPECT_FALSE(PointerVisible);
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
    Tick({Enter});
    EXPECT_EQ(Game->FadeTarget, gsContinueQuery);
    ASSERT_GT(RunUntil(gsContinueQuery, 200), 0);
    ASSERT_TRUE(Game->Popup);
    InputDevice->SetMousePosition(400, 200); // the "continue" button
    for (int i = 0; i < 43; ++i)
        Tick();
    Tick({LeftButton});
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
    // Leaving the bonus game after the last level keeps every level completed in memory.
    MakeGame("LastCompletedLevel=4\r\n");
    Game->LastCompletedLevel = 29;
    ASSERT_GT(RunUntil(gsMenu), 0);
    Tick({Enter});
    ASSERT_GT(RunUntil(gsContinueQuery, 200), 0);
    InputDevice->SetMousePosition(400, 200); // the "continue" button
    for (int i = 0; i < 43; ++i)
        Tick();
    Tick({LeftButton});
    ASSERT_GT(RunUntil(gsTheEnd, 400), 0);
    EXPECT_EQ(Game->LevelIndex, 29);
    for (int i = 0; i < 200; ++i)
        Tick(); // no level beyond the last is ever loaded
    EXPECT_EQ(Game->State(), gsTheEnd);
}

TEST_F(GameScreens, AnsweringTheQuestionWithAKeyStartsAgainAndKeepsTheFile) {
    MakeGame("LastCompletedLevel=4\r\n");
    ASSERT_GT(RunUntil(gsMenu), 0);
    Tick({Enter});
    ASSERT_GT(RunUntil(gsContinueQuery, 200), 0);
    AnswerPopupWithKey(Space);
    ASSERT_GT(RunUntil(gsFade, 100), 0);
    EXPECT_EQ(Game->FadeTarget, gsIntro1);
    EXPECT_EQ(Game->LevelIndex, 0);
    EXPECT_EQ(Game->LastCompletedLevel, 0);
    EXPECT_EQ(SettingsOnDisk().LastCompletedLevel, 4);
}

TEST_F(GameScreens, ALevelBeyondTheListInTheSettingsIsHeldToTheLastContinuable) {
    MakeGame("LastCompletedLevel=77\r\n");
    EXPECT_EQ(Game->LastCompletedLevel, 28);
    Game.reset();
    MakeGame("LastCompletedLevel=-5\r\n");
    EXPECT_EQ(Game->LastCompletedLevel, 0);
}

TEST_F(GameScreens, PauseTakesEffectAtOnceAndTheLevelStillRunsThatTick) {
    ToMenu();
    Lives = 3;
    Play(0);
    const int before = Game->Level->Ticks;
    Tick({KeyP});
    EXPECT_EQ(Game->State(), gsPaused);
    EXPECT_EQ(Game->PausedState, gsPlay);
    EXPECT_EQ(Game->Level->Ticks, before + 1);
    EXPECT_EQ(Game->Snapshot->Pixel(799, 10), 0xFF000000u); // blurred: the last column is black
    Tick();
    Tick();
    EXPECT_EQ(Game->Level->Ticks, before + 1);
    EXPECT_EQ(Game->State(), gsPaused);
    Tick({Space});
    EXPECT_EQ(Game->State(), gsPlay);
}

TEST_F(GameScreens, ACompletedLevelWithAllLettersLeadsToTheBonusGame) {
    ToMenu();
    Lives = 3;
    Play(2);
    LettersCollected = AllLetters;
    Game->Level->Completed = true;
    Tick({Space});
    EXPECT_EQ(Game->LastCompletedLevel, 2);
    EXPECT_EQ(SettingsOnDisk().LastCompletedLevel, 2);
    EXPECT_TRUE(LettersCollected.IsEmpty());
    EXPECT_EQ(Game->FadeTarget, gsMiniGame);
    ASSERT_GT(RunUntil(gsMiniGame, 200), 0);
    // Pausing the bonus game and a key resume it.
    Tick({KeyP});
    EXPECT_EQ(Game->State(), gsPaused);
    EXPECT_EQ(Game->PausedState, gsMiniGame);
    Tick({Enter});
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

TEST_F(GameScreens, ACompletedLevelWithFewerLettersLeadsToTheMapAndKeepsThem) {
    ToMenu();
    Lives = 3;
    Play(0);
    LettersCollected = tLetterSet{0x1F};
    Game->Level->Completed = true;
    Tick(); // no key: nothing happens yet
    EXPECT_EQ(Game->State(), gsPlay);
    Tick({Space});
    EXPECT_EQ(Game->FadeTarget, gsMap);
    EXPECT_EQ(Game->LevelIndex, 1);
    EXPECT_EQ(LettersCollected, tLetterSet{0x1F});
    ASSERT_GT(RunUntil(gsMap, 200), 0);
    EXPECT_EQ(Game->SwingY, -300.0f);
    Tick();
    EXPECT_EQ(Game->SwingY, -300.0f * 0.96f + 8.0f);
}

TEST_F(GameScreens, QuittingALevelBlursOutToTheTitle) {
    ToMenu();
    Lives = 3;
    Play(0);
    Game->Level->QuitRequested = true;
    Tick();
    EXPECT_EQ(Game->State(), gsFade);
    EXPECT_EQ(Game->FadeTarget, gsMenu);
    EXPECT_EQ(Game->FadeKind, 0);
}

TEST_F(GameScreens, AfterTheLastLevelTheWholeMapThenTheTitleAndTheProgressStartsOver) {
    ToMenu();
    Lives = 3;
    Play(29);
    Game->Level->Completed = true;
    Tick({Space});
    EXPECT_EQ(SettingsOnDisk().LastCompletedLevel, 29);
    EXPECT_EQ(Game->FadeTarget, gsTheEnd);
    ASSERT_GT(RunUntil(gsTheEnd, 200), 0);
    for (int i = 0; i < 100; ++i)
        Tick();
    EXPECT_EQ(Game->State(), gsTheEnd);
    Tick({Space});
    EXPECT_EQ(Game->FadeTarget, gsMenu);
    EXPECT_EQ(Game->LastCompletedLevel, 0);
    EXPECT_EQ(SettingsOnDisk().LastCompletedLevel, 0);
    ASSERT_GT(RunUntil(gsMenu, 100), 0);
}

TEST_F(GameScreens, TheHudScoreCountsUpTenEveryFourTicksAndNeverOvershoots) {
    MakeGame();
    Score = 1000;
    int ticks = 0;
    while (DisplayedScore < Score && ticks < 1000) {
        Tick();
        ++ticks;
    }
    EXPECT_GE(ticks, 397);
    EXPECT_LE(ticks, 400);
    Score = 1005;
    for (int i = 0; i < 8; ++i)
        Tick();
    EXPECT_EQ(DisplayedScore, 1005);
    Score = 500; // a lower score is shown at once
    Tick();
    EXPECT_EQ(DisplayedScore, 500);
}

TEST_F(GameScreens, TheLivesIconsShowTheLivesBeyondTheCurrentOne) {
    ToMenu();
    Lives = 3;
    Play(0);
    auto hud = [&](int lives) {
        Lives = lives;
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
    Lives = 3;
    Play(0);
    Tick({KeyP});
    ASSERT_EQ(Game->State(), gsPaused);
    const tBitmap32 snapshot = *Game->Snapshot;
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
    Lives = 3;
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
    const tRect pressAnyKey = FindSprite("Press-any-key")->GetBounds(400, 430);
    struct tCase {
        int Type;
        bool Completed;
        int Timer, EndTicks, Index;
        bool Top, ExtraLife, PressKey;
    } cases[] = {
        {ltBananaRound, false, 0, 0, 0, true, false, false},   // the score
        {ltBonusRound, false, 2000, 0, 0, true, false, false}, // the seconds left
        {ltBonusRound, false, 0, 0, 0, false, false, false},   // time up: nothing on top
        {ltBossRound, true, 0, 0x80, 5, true, true, true},     // won: extra life, blinking prompt on
        {ltBossRound, true, 0, 0x100, 5, true, true, false},   // prompt off
        {ltBossRound, true, 0, 0x80, 29, true, false, true},   // no extra life after the last level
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
        EXPECT_EQ(DifferingPixels(plain, pressAnyKey) > 0, c.PressKey) << what;
    }
}
