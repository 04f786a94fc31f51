#include "game/GameU.h"

#include "core/KeyCodes.h"
#include "core/Tick.h"
#include "graphics/PallixDib32.h"
#include "graphics/PallixFonts32.h"
#include "graphics/PallixImages32.h"
#include "level/LevelPicturesAhead.h"
#include "level/LevelU.h"
#include "levelsets/ImageConstructorU.h"
#include "minigame/MiniGameU.h"
#include "package/PackageFiles.h"
#include "physics/ParticleU.h"
#include "shell/InputU.h"
#include "shell/Settings.h"
#include "sound/MusicU.h"
#include "sound/PallixSound.h"
#include "ui/MessageOverlayU.h"
#include "ui/PopupU.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <iostream>
#include <string>

namespace {

constexpr int ScreenWidth = 800;
constexpr int ScreenHeight = 600;

// Where the screens and the HUD put things (back-buffer pixels; sprites and aligned text are placed
// by their anchor, plain text by its top left).
/// The popups of the title: options and the help pages, centred on the menu.
constexpr tPoint MenuPopupCentre{427, 333};
/// The question whether to go on from the last level reached, over the map.
constexpr tPoint ContinuePopupCentre{400, 200};
/// The message of a level that could not be loaded.
constexpr tPoint MessagePopupCentre{400, 300};
/// The title's clip while the menu slides in: the box the menu items rise into.
constexpr tRect MenuSlideClip{276, 150, 276 + 268, 150 + 280};
/// The menu starts this far below its place and rises this much per tick.
constexpr int MenuSlideStart = 300, MenuSlidePerTick = 3;
/// The logo over the menu (it rises with the menu).
constexpr tPoint LogoPlace{400, 75};
/// The column of the vine Tolvek swings on, and falls from, on the map.
constexpr int MapVineX = 630;
/// A level's marker sits this far below its map point.
constexpr int MapMarkerDrop = 11;
/// "Press any key", "PAUSED" and the extra life of a beaten boss, centred.
constexpr tPoint PressAnyKeyPlace{400, 430}, PausedPlace{400, 250}, ExtraLifePlace{400, 500};
/// A won BonusRound: the "time bonus" caption and its points beside it.
constexpr tPoint TimeBonusCaption{330, 170}, TimeBonusPoints{480, 152};
/// The top row: the score (or the BonusRound clock) centred, the "level" caption and the number.
constexpr tPoint ScorePlace{400, 4}, BonusClockPlace{400, 3}, LevelCaption{695, 23}, LevelNumber{762, 4};
/// The three life icons from the left, one step apart.
constexpr int LivesLeft = 30, LivesStep = 40, LivesY = 25;
/// The sparkle in the corner of the intro pages (where the page turns), and the box it plays in.
constexpr float PageSparkleX = 767, PageSparkleY = 577;
constexpr tRect PageSparkleBox{732, 558, 732 + 64, 558 + 40};
/// The swing on the map comes down from above the screen and settles at this height (the easing of
/// UpdateMap, times 0.96 plus 8 per tick, ends there); the fall ends below the bottom edge.
constexpr float MapSwingStartY = -300, MapSwingRestY = 200, MapFallEndY = 700;

bool WasPressed(int code) {
    return InputDevice->Pressed[code] != 0;
}

bool AnyKeyPressed() {
    return InputDevice->AnyKey != 0;
}

void PlaySample(const char* name) {
    FindSample(name)->Play();
}

void DrawPicture(const tBitmap32& picture) {
    CurrentCanvas->DrawRect(0, 0, ScreenWidth, ScreenHeight, 0, 0, picture);
}

void DrawSprite(tSprite* sprite, int x, int y, float opacity = 1.0f) {
    if (sprite)
        sprite->Draw(x, y, opacity);
}

std::uint8_t ClampByte(int v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

} // namespace

// --- The image effects -------------------------------------------------------------------------------

namespace {

// Sixteen channel bytes at a time (four pixels), as the compiler's vector types: SSE2 or NEON where
// there is one, plain code elsewhere.
using tBytes16 = std::uint8_t __attribute__((vector_size(16)));

tBytes16 LoadBytes(const void* p) {
    tBytes16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void StoreBytes(void* p, tBytes16 v) {
    std::memcpy(p, &v, sizeof v);
}

/// Per channel byte: (a + b) / 2 - sub, held at 0 (the mean of two bytes cannot exceed 255).
tBytes16 MeanLess(tBytes16 a, tBytes16 b, tBytes16 sub) {
    const tBytes16 mean = (a & b) + ((a ^ b) >> 1);
    return (mean - sub) & reinterpret_cast<tBytes16>(mean >= sub);
}

/// The same for one pixel, channel by channel.
tColor32 MeanLessPixel(tColor32 pa, tColor32 pb, int blueSub) {
    tColor32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int sub = shift == 0 ? blueSub : 4;
        const int v =
            ((static_cast<int>((pa >> shift) & 0xFF) + static_cast<int>((pb >> shift) & 0xFF)) / 2) - sub;
        out |= static_cast<tColor32>(ClampByte(v)) << shift;
    }
    return out;
}

} // namespace

void PauseBlurPass(tBitmap32& Picture, int Pass) {
    if (Picture.Width() < ScreenWidth || Picture.Height() < ScreenHeight)
        return;
    const int p = Pass % 2;
    constexpr int Columns = 798; // 0 .. 797
    constexpr int Whole = Columns / 4 * 4;
    for (int y = 0; y <= 597; ++y) {
        // The second, fourth, ... row of the pass keeps its blue.
        const bool evenRow = (y % 2) == 1;
        tBytes16 sub;
        for (int i = 0; i < 16; ++i)
            sub[i] = (i % 4 == 0 && evenRow) ? 0 : 4;
        const tColor32* a = Picture.ScanLine(y);
        const tColor32* b = Picture.ScanLine(y + 1);
        tColor32* d = Picture.ScanLine(y + p);
        // d is row y or row y + 1: each pixel is read before it is written.
        for (int x = 0; x < Whole; x += 4)
            StoreBytes(d + x, MeanLess(LoadBytes(a + x), LoadBytes(b + x), sub));
        for (int x = Whole; x < Columns; ++x)
            d[x] = MeanLessPixel(a[x], b[x], evenRow ? 0 : 4);
    }
    for (int y = 0; y < ScreenHeight; ++y)
        Picture.Pixel(799, y) = 0xFF000000u;
    for (int x = 0; x < ScreenWidth; ++x)
        Picture.Pixel(x, 599) = 0xFF000000u;
}

namespace {

using tPixelPairs = std::uint64_t __attribute__((vector_size(16)));

/// Pixels x and x + 1 of two rows in one vector.
tBytes16 LoadPairs(const tColor32* first, const tColor32* second) {
    std::uint64_t a, b;
    std::memcpy(&a, first, 8);
    std::memcpy(&b, second, 8);
    return reinterpret_cast<tBytes16>(tPixelPairs{a, b});
}

void StorePairs(tColor32* first, tColor32* second, tBytes16 v) {
    const tPixelPairs w = reinterpret_cast<tPixelPairs>(v);
    const std::uint64_t a = w[0], b = w[1];
    std::memcpy(first, &a, 8);
    std::memcpy(second, &b, 8);
}

/// One blur-out step over rows Rows[0 .. 2 Vectors): see FadeBlurStep.
template <int Vectors>
void FadeBlurRows(tColor32* const* rows, const tColor32* const* below) {
    const tBytes16 sub = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
    tBytes16 current[Vectors];
    for (int v = 0; v < Vectors; ++v)
        current[v] = LoadPairs(rows[2 * v], rows[2 * v + 1]);
    for (int x = 0; x <= 796; x += 2)
        for (int v = 0; v < Vectors; ++v) {
            current[v] = MeanLess(current[v], LoadPairs(below[2 * v] + x, below[2 * v + 1] + x), sub);
            StorePairs(rows[2 * v] + x + 2, rows[2 * v + 1] + x + 2, current[v]);
        }
}

} // namespace

void FadeBlurStep(tBitmap32& Picture, int Parity) {
    if (Picture.Width() < ScreenWidth || Picture.Height() < ScreenHeight)
        return;
    const int p = Parity % 2;
    // Rows p, p + 2, ..., p + 594, each from itself and the row below, which this step leaves alone:
    // the rows do not depend on one another. Within a row, left to right in place, x + 2 gets the
    // mean of x (already written when x >= 2) and the pixel below x; so pixels x and x + 1 give
    // x + 2 and x + 3 together. Two rows share a vector; four vectors run side by side.
    constexpr int Rows = 298, RowsAtOnce = 8;
    for (int k0 = 0; k0 < Rows; k0 += RowsAtOnce) {
        const int n = std::min(RowsAtOnce, Rows - k0);
        tColor32* rows[RowsAtOnce];
        const tColor32* below[RowsAtOnce];
        for (int r = 0; r < n; ++r) {
            rows[r] = Picture.ScanLine(p + 2 * (k0 + r));
            below[r] = Picture.ScanLine(p + 2 * (k0 + r) + 1);
        }
        if (n == RowsAtOnce)
            FadeBlurRows<RowsAtOnce / 2>(rows, below);
        else
            for (int r = 0; r < n; r += 2) // 298 rows: an even number are left
                FadeBlurRows<1>(rows + r, below + r);
    }
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < 8; ++x)
            Picture.Pixel(x, y) = 0xFF000000u;
    for (int y = 596; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            Picture.Pixel(x, y) = 0xFF000000u;
}

void FillFadeMask(tByteMap& Mask, int L) {
    if (Mask.Height() < ScreenHeight)
        return;
    for (int i = 0; i < 300; ++i) {
        const std::uint8_t v = ClampByte(i - 256 + 2 * L);
        Mask.FillRows(i, i + 1, v);
        Mask.FillRows(599 - i, 600 - i, v);
    }
}

// --- Life cycle and loading --------------------------------------------------------------------------

tGame::tGame() = default;

tGame::~tGame() {
    FlushSettings();
    LevelAhead.reset();
    Popup.reset();
    FadeMask.reset();
    Picture.reset();
    Snapshot.reset();
    MenuNames.clear();
    Level.reset();
}

void tGame::Publish(tPublisher<tGame>& p) {
    p.Object("MousePointer", &tGame::MousePointer);
}

std::string tGame::SettingsPath() const {
    return Files.SettingsFileName;
}

void tGame::ReadSettings() {
    tSettings settings;
    ReadSettingsFile(SettingsPath(), settings);
    ApplySettingsToGlobals(settings);
    SetSoundVolume(settings.SoundVolume);
    MusicVolume = settings.MusicVolume;
    // The file is outside input: held to the levels there are. With the last one completed, "continue"
    // leads to the closing screen.
    LastCompletedLevel = std::clamp(settings.LastCompletedLevel, 0, LevelCount - 1);
    SavedCompletedLevel = LastCompletedLevel;
}

void tGame::SaveSettings() {
    tSettings settings;
    SettingsFromGlobals(settings);
    settings.SoundVolume = GetSoundVolume();
    settings.MusicVolume = MusicVolume;
    settings.LastCompletedLevel = SavedCompletedLevel;
    FlushSettings(); // one save after the other
#ifdef TOLVEK_NO_THREADS
    WriteSettingsFile(SettingsPath(), settings);
#else
    SettingsWrite = std::async(std::launch::async,
                               [path = SettingsPath(), settings] { WriteSettingsFile(path, settings); });
#endif
}

void tGame::FlushSettings() {
    if (SettingsWrite.valid())
        SettingsWrite.get();
}

void tGame::LoadInterface() {
    MousePointer->SetName("Pointer");
    Snapshot = std::make_unique<tBitmap32>();
    Background = FindBitmap("TitleScreen");
    ScoreFont = FindFont("ScoreFont");
    ScoreFontSmall = FindFont("ScoreFont_Small");
    Logo = FindSprite("tolvek-logo_Frame_0");
    BonusDigitsFont = FindFont("BonusDigitsFont");
    LivesIcon = FindSprite("lives-icon_Frame_0");
    LivesIconEmpty = FindSprite("lives-icon-empty_Frame_0");
    MapIcon = FindSprite("Tolvek-icon");
    LevelSet = std::make_unique<tLevelSet>(100);
    MenuNames = {"Start", "Help", "Options", "Quit"};
    Marker = FindSprite("marker");
    MenuItems.clear();
    for (const std::string& name : MenuNames) {
        auto item = std::make_unique<tSpriteAnimationResourceReferance>();
        item->SetName(name);
        MenuItems.push_back(std::move(item));
    }
    MenuSparkle = std::make_unique<tFireFlyParticleSystem>(7, float(MenuItemX), float(MenuItemY[0]));
    PageSparkle = std::make_unique<tFireFlyParticleSystem>(8, PageSparkleX, PageSparkleY);
    PageSparkle->Bounds = PageSparkleBox;
    PageSparkle->Brightness = 0.0f;
    // The fades' snapshot of the screen gets its memory now, not on the first fade.
    Snapshot->SetSize(ScreenWidth, ScreenHeight);
    Snapshot->SetSize(0, 0);
    BlurOutStepsDue.reserve(32);
    FadeMask = std::make_unique<tByteMap>();
    FadeMask->ReadFrom(*FindBitmap("FadePattern"), ctUniformRGB);
    Picture = std::make_unique<tBitmap32>();
    try {
        LoadFromFile(MapPicture, MapPictureFile);
    } catch (const EGameError&) {
        MapPicture.SetSize(0, 0); // tried again, and reported, when the map is shown
    }
    SwingSprite = FindSprite("Tolvek-loading");
    VineSprite = FindSprite("Tolvek-loading-vine");
    FallSprite = FindSprite("Tolvek-loading-fall");
    PressAnyKey = FindSprite("Press-any-key");
    ExtraLifeText = FindSprite("extra-life-text");
    LevelText = FindSprite("Leveltext");
    TimeBonusText = FindSprite("TimeBonustext");
    MiniGame = std::make_unique<tMiniGame>();
    MiniGame->Load();
    for (int i = 0; i < 6; ++i)
        Round.LetterSprites[i] = FindSprite(std::string(LetterNames[i]) + "_Frame_0");
}

void tGame::LoadLevels() {
    if (!LevelSet)
        LevelSet = std::make_unique<tLevelSet>(100);
    {
        tPackageFileStream stream("Media\\VaskBackGrounds.txt");
        LevelSet->LoadFromStream(stream);
    }
    LoadLevelSounds();
    Level = std::make_unique<tLevel>();
}

std::string tGame::AttributeMapName(int Index) {
    return "Media/Attributes/LevelAttr-" + std::to_string(Index + 1) + ".png";
}

void tGame::LoadPicture(const std::string& FileName) {
    if (!Picture)
        Picture = std::make_unique<tBitmap32>();
    PreparePicture();
    FadeMaskWanted = FadeMaskWritten = NoFadeMask; // a new picture, without the mask
    if (FileName == MapPictureFile && !MapPicture.Empty()) {
        Picture->SetSize(MapPicture.Width(), MapPicture.Height());
        MapPicture.DrawMode = dmOpaque;
        Picture->Draw(0, 0, MapPicture);
    } else {
        LoadFromFile(*Picture, FileName);
    }
    Picture->DrawMode = dmOpaque;
}

// --- States and transitions --------------------------------------------------------------------------

bool tGame::SetState(int S) {
    FState = static_cast<std::uint8_t>(S);
    if (S == gsMap)
        PrepareLevelPictures();
    if (S == gsMenu)
        MenuTicks = 0;
    MainWindow.PointerVisible = S == gsMenu || S == gsContinueQuery || S == gsOptions || S == gsHelp ||
                                S == gsIntro1 || S == gsIntro2 || S == gsLevelFailed;
    return MainWindow.PointerVisible;
}

void tGame::FadeTo(int TargetState, int Kind) {
    FadeTarget = static_cast<std::uint8_t>(TargetState);
    if (!Snapshot)
        Snapshot = std::make_unique<tBitmap32>();
    PrepareSnapshot();
    if (LastTarget)
        *Snapshot = *LastTarget;
    Snapshot->DrawMode = dmOpaque;
    SetState(gsFade);
    FadeKind = static_cast<std::uint8_t>(Kind);
    FadeCounter = Kind == 0 ? 32 : 127;
    // The new picture starts out nearly hidden, also on a frame drawn before the fade's first step.
    if (Kind == 1 && Picture && FadeMask && !FadeMask->Empty())
        MaskPicture(255 - 2 * FadeCounter);
}

void tGame::MaskPicture(int L) {
    FadeMaskWanted = L;
    Picture->DrawMode = dmBlend;
}

void tGame::PreparePictures() {
    PrepareSnapshot();
    PreparePicture();
}

void tGame::PrepareSnapshot() {
    // Only one of the two is due at a time: taking the snapshot anew brings it up to date first.
    if (PauseBlurDue) {
        PauseBlurDue = false;
        if (Snapshot)
            for (int pass = 0; pass < 7; ++pass)
                PauseBlurPass(*Snapshot, pass);
    }
    if (!BlurOutStepsDue.empty()) {
        if (Snapshot)
            for (const std::uint8_t parity : BlurOutStepsDue)
                FadeBlurStep(*Snapshot, parity);
        BlurOutStepsDue.clear();
    }
}

void tGame::PreparePicture() {
    if (!Picture)
        return;
    if (MiniGamePictureDue) {
        MiniGamePictureDue = false;
        if (MiniGame) {
            // Drawn as StartMiniGame left it: opaque, and the coin game not moved since its start.
            const tDrawMode mode = Picture->DrawMode;
            Picture->DrawMode = dmOpaque;
            {
                tXCanvas canvas(Picture.get());
                tCurrentCanvasScope scope(canvas);
                MiniGame->Draw();
            }
            Picture->DrawMode = mode;
            FadeMaskWritten = NoFadeMask; // new pixels: the mask goes over them again
        }
    }
    if (FadeMaskWanted != FadeMaskWritten && FadeMaskWanted != NoFadeMask && FadeMask) {
        FillFadeMask(*FadeMask, FadeMaskWanted);
        FadeMask->WriteTo(*Picture, ctAlpha);
        FadeMaskWritten = FadeMaskWanted;
    }
}

void tGame::StepFade(int RemainingTicks) {
    const bool lastTickOfFrame = RemainingTicks == 0;
    if (FadeKind == 0) {
        if (!lastTickOfFrame)
            return;
        FadeCounter -= 1;
        if (FadeCounter > 0) {
            // Blurred when the next frame is drawn, which shows it.
            if (Snapshot)
                BlurOutStepsDue.push_back(static_cast<std::uint8_t>(FadeCounter % 2));
            return;
        }
    } else {
        FadeCounter -= 1;
        if (!lastTickOfFrame)
            return;
        if (FadeCounter > 0) {
            if (Picture && FadeMask && !FadeMask->Empty())
                MaskPicture(255 - 2 * FadeCounter);
            return;
        }
    }
    // Picture as the fade leaves it, also when no frame was drawn during the fade.
    PreparePictures();
    Background = Snapshot.get();
    SetState(FadeTarget);
}

void tGame::StartNewGame() {
    Progress.Lives = 3;
    Progress.Score = 0;
    MapProgress = 0.0f;
    MapPosition = {static_cast<float>(MapPoints[0].X), static_cast<float>(MapPoints[0].Y)};
    Progress.LettersCollected = {};
    if (LastCompletedLevel < 1) {
        GoToLevel(0);
        return;
    }
    Popup = std::make_unique<tRestartQueryPopup>();
    Popup->SetPosition(ContinuePopupCentre);
    LoadPicture(MapPictureFile);
    FadeTo(gsContinueQuery, 1);
}

void tGame::GoToLevel(int Index) {
    if (Index >= LevelCount) {
        // Past the last level: the whole route on the map, then back to the title.
        LevelIndex = LevelCount - 1;
        FadeOutAllMusic();
        LoadPicture(MapPictureFile);
        MapProgress = static_cast<float>(LevelIndex);
        MapPosition = {static_cast<float>(MapPoints[LevelIndex].X),
                       static_cast<float>(MapPoints[LevelIndex].Y)};
        FadeTo(gsTheEnd, 1);
        return;
    }
    LevelIndex = Index;
    SwingY = MapSwingStartY;
    if (Index == 0) {
        LoadPicture("Media/UI/intro-page-1.jpg");
        FadeTo(gsIntro1, 1);
        return;
    }
    FadeOutAllMusic();
    LoadPicture(MapPictureFile);
    FadeTo(gsMap, 1);
}

void tGame::StartMiniGame() {
    StartMusic(BonusMusicFile, true, 1);
    Progress.LettersCollected = {};
    if (MiniGame && Picture) {
        PreparePicture();
        if (Picture->Width() != ScreenWidth || Picture->Height() != ScreenHeight)
            Picture->SetSize(ScreenWidth, ScreenHeight);
        Picture->DrawMode = dmOpaque;
        MiniGame->Start();
        // Its first picture is drawn with the next frame, which the fade into it shows.
        MiniGamePictureDue = true;
    }
    FadeTo(gsMiniGame, 1);
}

void tGame::KeepTitleMusic() {
    if (MusicCount() == 0)
        StartMusic(TitleMusicFile, TitleMusicLoops, 1);
}

// --- The tick ----------------------------------------------------------------------------------------

void tGame::Update(int RemainingTicks) {
    InputDevice->Tick();
    Progress.TickCounter += 1;
    if (Progress.TickCounter % 4 == 0 && Progress.DisplayedScore < Progress.Score)
        Progress.DisplayedScore += 10;
    if (Progress.DisplayedScore > Progress.Score)
        Progress.DisplayedScore = Progress.Score;
    MousePointer->Advance(1.0f);

    switch (FState) {
    case gsStart:
        if (DirectLevel >= 0)
            EnterDirectLevel();
        else
            FadeTo(gsMenu, 0);
        break;
    case gsMenu:
        if (MiniGame)
            MiniGame->Start();
        KeepTitleMusic();
        UpdateMenu();
        break;
    case gsPlay:
        UpdatePlay();
        break;
    case gsMiniGame:
        UpdateMiniGame();
        break;
    case gsContinueQuery:
        UpdateContinueQuery();
        break;
    case gsMap:
        UpdateMap();
        break;
    case gsFall:
        SwingY = static_cast<float>(static_cast<double>(SwingY) * 0.99 - 3.0);
        FallY += FallSpeed;
        FallSpeed += 0.04f;
        if (FallY > MapFallEndY)
            SetState(gsPlay);
        break;
    case gsOptions:
        UpdateOptions();
        break;
    case gsHelp:
        UpdateHelp();
        break;
    case gsFade:
        StepFade(RemainingTicks);
        break;
    case gsPaused:
        if (AnyKeyPressed())
            SetState(PausedState);
        break;
    case gsIntro1:
    case gsIntro2:
        UpdateIntroPage();
        break;
    case gsTheEnd:
        UpdateTheEnd();
        break;
    case gsLevelFailed:
        UpdateLevelFailed();
        break;
    default:
        break;
    }
}

tRect tGame::MenuItemBounds(int i, int x, int y) {
    tSimpleSprite* frame = MenuItems[static_cast<std::size_t>(i)]->GetCurrentFrame();
    if (!frame)
        return {};
    return frame->GetBounds(x, y);
}

tRect tGame::MenuHitRect(int i) {
    tRect r = MenuItemBounds(i, MenuItemX, MenuItemY[i]);
    if (r.IsEmpty())
        return {};
    return {r.Left + 2, r.Top + 2 - 3, r.Right - 2, r.Bottom - 2 - 3};
}

void tGame::UpdateMenu() {
    if (MenuSparkle)
        MenuSparkle->Update();
    const int oldSelection = MenuSelection;
    const bool mouseMoved = InputDevice->MouseMoved != 0;
    const int itemCount = static_cast<int>(std::min<std::size_t>(MenuItems.size(), 4));
    if (mouseMoved)
        for (int i = 0; i < itemCount; ++i)
            if (MenuHitRect(i).Contains(InputDevice->MouseX, InputDevice->MouseY))
                MenuSelection = i;
    Background = FindBitmap("MainMenuScreen");
    MenuTicks += 1;
    if (WasPressed(VkUp)) {
        MenuSelection -= 1;
        if (MenuSelection < 0)
            MenuSelection = 3;
    }
    if (WasPressed(VkDown)) {
        MenuSelection += 1;
        if (MenuSelection >= 4)
            MenuSelection = 0;
    }
    if (MenuSelection != oldSelection) {
        PlaySample("MainMenuSelectSound");
        if (!mouseMoved)
            InputDevice->SetMousePosition(MenuItemX, MenuItemY[MenuSelection]);
    }
    if (WasPressed(VkControl) || WasPressed(VkEnter) || WasPressed(VkSpace) || WasPressed(VkLeftButton)) {
        PlaySample("MainMenuActionSound");
        const std::string& item = MenuNames[static_cast<std::size_t>(MenuSelection)];
        if (item == "Start") {
            StartNewGame();
        } else if (item == "Quit") {
            FadeTo(gsExit, 0);
        } else if (item == "Options") {
            SetState(gsOptions);
            Popup = std::make_unique<tOptionsPopup>();
            Popup->SetPosition(MenuPopupCentre);
        } else if (item == "Help") {
            SetState(gsHelp);
            Popup = std::make_unique<tmenuHelpPopup>("HowToPlay1");
            Popup->SetPosition(MenuPopupCentre);
            HelpPage = 1;
        }
    }
}

void tGame::UpdateContinueQuery() {
    if (!Popup)
        return;
    Popup->Update();
    if (Popup->Phase != PopupClosed)
        return;
    if (Popup->Result == 2 && LastCompletedLevel + 1 >= LevelCount) {
        // Every level is done (a bonus game after the last one was left): there is nothing to
        // continue to, so the closing screen comes.
        Popup.reset();
        GoToLevel(LevelCount);
        return;
    }
    if (Popup->Result == PopupNoAnswer) {
        // Esc: back to the title, the progress as it was.
        Popup.reset();
        FadeTo(gsMenu, 0);
        return;
    }
    if (Popup->Result == 2) {
        LevelIndex = LastCompletedLevel + 1;
    } else {
        // The settings file keeps SavedCompletedLevel until a level of the new game is completed.
        LevelIndex = 0;
        LastCompletedLevel = 0;
    }
    Popup.reset();
    if (LevelIndex == 0) {
        LoadPicture("Media/UI/intro-page-1.jpg");
        FadeTo(gsIntro1, 1);
    } else {
        MapProgress = static_cast<float>(LastCompletedLevel);
        SwingY = MapSwingStartY;
        SetState(gsMap);
    }
}

void tGame::UpdateIntroPage() {
    if (AnyKeyPressed()) {
        if (FState == gsIntro1) {
            LoadPicture("Media/UI/intro-page-2.jpg");
            FadeTo(gsIntro2, 1);
            if (PageSparkle)
                PageSparkle->Brightness = 0.0f;
        } else {
            LoadPicture(MapPictureFile);
            FadeTo(gsMap, 1);
        }
    }
    if (!PageSparkle)
        return;
    PageSparkle->Update();
    if (PageSparkle->Bounds.Contains(InputDevice->MouseX, InputDevice->MouseY))
        PageSparkle->Brightness = std::min(1.0f, PageSparkle->Brightness + 0.01f);
    else
        PageSparkle->Brightness = std::max(0.0f, PageSparkle->Brightness - 0.01f);
}

void tGame::UpdateMap() {
    SwingY = static_cast<float>(static_cast<double>(SwingY) * 0.96 + 8.0);
    if (static_cast<float>(LevelIndex) > MapProgress)
        MapProgress += 0.02f;
    if (static_cast<float>(LevelIndex) < MapProgress)
        MapProgress = static_cast<float>(LevelIndex);
    const int k = std::clamp(static_cast<int>(std::trunc(MapProgress)), 0, LevelCount - 1);
    MapPosition = {static_cast<float>(MapPoints[k].X), static_cast<float>(MapPoints[k].Y)};
    const double f = static_cast<double>(MapProgress) - std::trunc(static_cast<double>(MapProgress));
    if (f > 0 && k + 1 < LevelCount) {
        MapPosition.X = static_cast<float>(MapPoints[k + 1].X * f + MapPosition.X * (1 - f));
        MapPosition.Y = static_cast<float>(MapPoints[k + 1].Y * f + MapPosition.Y * (1 - f));
    }
    if (std::fabs(SwingY - MapSwingRestY) < 1.0f) {
        if (Level && LevelSet) {
            if (StartLevel()) {
                SetState(gsFall);
                FallY = SwingY;
                FallSpeed = 0.0f;
            }
            return;
        }
        // Without a level to play the journey ends on the title.
        FadeTo(gsMenu, 0);
    }
}

bool tGame::StartLevel() {
    try {
        Level->LoadLevel(*LevelSet->GetLevel(LevelIndex), AttributeMapName(LevelIndex), LevelAhead.get(),
                         true);
        return true;
    } catch (const std::exception& e) {
        // A broken level (a modder's file, most likely) must not hold the player on the map: say what
        // went wrong once, and let a key lead back to the title.
        const std::string heading = "Level " + std::to_string(LevelIndex + 1) + " could not be started";
        std::string text = e.what();
        // Where the level is described, unless the message says so itself.
        if (text.find("VaskBackGrounds.txt") == std::string::npos)
            text += " (section [level" + std::to_string(LevelIndex + 1) + "] of Media\\VaskBackGrounds.txt)";
        std::cerr << "Tolvek: " << heading << ": " << text << "\n";
        FadeOutAllMusic();
        Popup = std::make_unique<tMessagePopup>(heading, text, "Press any key to return to the title.");
        Popup->SetPosition(MessagePopupCentre);
        SetState(gsLevelFailed);
        return false;
    }
}

void tGame::PrepareLevelPictures() {
    if (!Level || !LevelSet || LevelIndex < 0 || LevelIndex >= LevelCount)
        return;
    tImagePropList* description = LevelSet->GetLevel(LevelIndex);
    if (!description)
        return;
    if (!LevelAhead)
        LevelAhead = std::make_unique<tLevelPicturesAhead>();
    LevelAhead->Start(*description, AttributeMapName(LevelIndex));
}

void tGame::EnterDirectLevel() {
    LevelIndex = std::clamp(DirectLevel, 0, LevelCount - 1);
    DirectLevel = -1;
    Progress.Lives = 3;
    Progress.Score = Progress.DisplayedScore = 0;
    Progress.LettersCollected = {};
    MapProgress = static_cast<float>(LevelIndex);
    MapPosition = {static_cast<float>(MapPoints[LevelIndex].X), static_cast<float>(MapPoints[LevelIndex].Y)};
    FadeOutAllMusic();
    LoadPicture("Media/UI/Map.jpg");
    const std::string number = std::to_string(LevelIndex + 1);
    if (!DirectLevelError.empty()) {
        std::cerr << "Tolvek: level " << number << " could not be built: " << DirectLevelError << "\n";
        Popup = std::make_unique<tMessagePopup>("Level " + number + " could not be built", DirectLevelError,
                                                "Mend the layout and save it to play the level.");
        Popup->SetPosition({400, 300});
        SetState(gsLevelFailed);
        return;
    }
    if (!Level || !LevelSet || !StartLevel())
        return;
    SetState(gsPlay);
    // The line a designer's tools wait for.
    std::cout << "level " << number << " playing (start " << Level->StartX << "," << Level->StartY << "; "
              << Level->EntityLines.Strings.size() << " entity lines)" << std::endl;
}

void tGame::UpdateLevelFailed() {
    if (!Popup) {
        FadeTo(gsMenu, 0);
        return;
    }
    Popup->Update();
    if (Popup->Phase != PopupClosed)
        return;
    // Nothing is saved: the progress stays as it was before this level.
    Popup.reset();
    FadeTo(gsMenu, 0);
}

bool tGame::LevelAwaitsKey() const {
    if (!Level || Level->Popup)
        return false;
    return Level->Completed || (Level->IsOver() && !Level->QuitRequested) || Level->AwaitsRestartKey();
}

void tGame::CheckPause(std::uint8_t ReturnState) {
    if (!WasPressed(VkP) && !WasPressed(VkPause))
        return;
    PausedState = ReturnState;
    SetState(gsPaused);
    if (!Snapshot)
        Snapshot = std::make_unique<tBitmap32>();
    PrepareSnapshot();
    if (LastTarget)
        *Snapshot = *LastTarget;
    Snapshot->DrawMode = dmOpaque;
    // Blurred when the next frame is drawn, which shows it.
    PauseBlurDue = true;
}

void tGame::UpdatePlay() {
    CheckPause(gsPlay);
    // The messages wait while a popup is open, so that none of them shows through its fading panel.
    if (!Level || !Level->Popup)
        OverlayStep();
    if (!Level)
        return;
    Level->Update();
    const bool waiting = LevelAwaitsKey();
    PromptTicks = waiting ? PromptTicks + 1 : -1;
    // Any key leads on, as the prompt says; the pause keys pause.
    const bool keyTaken = waiting && AnyKeyPressed() && !WasPressed(VkP) && !WasPressed(VkPause);
    if (keyTaken && Level->Completed) {
        LastCompletedLevel = LevelIndex;
        SavedCompletedLevel = LevelIndex;
        SaveSettings();
        if (Progress.LettersCollected == AllLetters)
            StartMiniGame();
        else
            GoToLevel(LevelIndex + 1);
    } else if ((keyTaken && Level->IsOver()) || Level->QuitRequested) {
        FadeOutAllMusic();
        FadeTo(gsMenu, 0);
    }
    if (FState != gsPlay && FState != gsPaused)
        PromptTicks = -1;
}

void tGame::UpdateMiniGame() {
    CheckPause(gsMiniGame);
    if (!MiniGame || !MiniGame->QuitPopup)
        OverlayStep();
    if (!MiniGame)
        return;
    MiniGame->Update();
    if (MiniGame->Done)
        GoToLevel(LevelIndex + 1);
    if (MiniGame->QuitRequested) {
        FadeOutAllMusic();
        FadeTo(gsMenu, 0);
    }
}

void tGame::UpdateOptions() {
    if (!Popup)
        return;
    Popup->Update();
    if (Popup->Phase != PopupClosed)
        return;
    Popup.reset();
    FState = gsMenu;
    SaveSettings();
}

void tGame::UpdateHelp() {
    if (!Popup)
        return;
    Popup->Update();
    if (Popup->Phase != PopupClosed)
        return;
    Popup.reset();
    if (HelpPage == 1) {
        Popup = std::make_unique<tmenuHelpPopup>("HowToPlay2");
        Popup->SetPosition(MenuPopupCentre);
        HelpPage = 2;
    } else {
        FState = gsMenu;
    }
}

void tGame::UpdateTheEnd() {
    KeepTitleMusic();
    if (!AnyKeyPressed())
        return;
    LastCompletedLevel = 0;
    SavedCompletedLevel = 0;
    SaveSettings();
    FadeTo(gsMenu, 0);
}

// --- Drawing -----------------------------------------------------------------------------------------

void tGame::Draw(tBitmap32& Target) {
    PreparePictures();
    tXCanvas canvas(&Target);
    tCurrentCanvasScope scope(canvas);
    switch (FState) {
    case gsMenu:
        if (Background)
            DrawPicture(*Background);
        DrawMenu();
        break;
    case gsPlay:
        if (Level) {
            Level->Draw();
            DrawLevelHud();
        }
        break;
    case gsMiniGame:
        if (MiniGame)
            MiniGame->Draw();
        DrawMiniGameHud();
        break;
    case gsContinueQuery:
        DrawMap();
        if (Popup)
            Popup->Draw();
        break;
    case gsMap:
        DrawMap();
        DrawSprite(SwingSprite, MapVineX, RoundEven(SwingY));
        break;
    case gsFall:
        DrawMap();
        DrawSprite(VineSprite, MapVineX, RoundEven(SwingY));
        DrawSprite(FallSprite, MapVineX, RoundEven(FallY));
        break;
    case gsOptions:
    case gsHelp:
        if (Background)
            DrawPicture(*Background);
        DrawMenu();
        if (Popup)
            Popup->Draw();
        break;
    case gsFade:
        if (Snapshot && !Snapshot->Empty())
            DrawPicture(*Snapshot);
        if (FadeKind == 1 && Picture && !Picture->Empty())
            DrawPicture(*Picture);
        break;
    case gsPaused:
        if (Snapshot && !Snapshot->Empty())
            DrawPicture(*Snapshot);
        if (ScoreFont)
            ScoreFont->DrawAligned(PausedPlace.X, PausedPlace.Y, "PAUSED", 1.0f, taCentre);
        break;
    case gsIntro1:
    case gsIntro2:
        if (Picture && !Picture->Empty())
            DrawPicture(*Picture);
        if (PageSparkle)
            PageSparkle->Draw();
        break;
    case gsTheEnd:
        DrawMap();
        if ((Progress.TickCounter & 0x80) != 0)
            DrawSprite(PressAnyKey, PressAnyKeyPlace.X, PressAnyKeyPlace.Y);
        break;
    case gsLevelFailed:
        DrawMap();
        if (Popup)
            Popup->Draw();
        break;
    default: // 0 and 9: nothing
        break;
    }
    if (MainWindow.PointerVisible)
        if (tSimpleSprite* frame = MousePointer->GetCurrentFrame())
            frame->Draw(InputDevice->MouseX, InputDevice->MouseY, 1.0f);
    LastTarget = &Target;
}

void tGame::DrawMenu() {
    const tRect savedClip = CurrentCanvas->GetClipRect();
    const int offset = std::max(0, MenuSlideStart - MenuSlidePerTick * MenuTicks);
    if (offset > 0)
        CurrentCanvas->SetClipRect(MenuSlideClip);
    const int itemCount = static_cast<int>(std::min<std::size_t>(MenuItems.size(), 4));
    const bool showHitRects = InputDevice->Held[VkZ] != 0;
    for (int i = 0; i < itemCount; ++i) {
        const int y = MenuItemY[i];
        const tRect hit = MenuHitRect(i);
        if (i == MenuSelection && MenuSparkle)
            MenuSparkle->Bounds = MenuItemBounds(i, MenuItemX, y + offset);
        if (showHitRects)
            CurrentCanvas->FrameRect(hit, 0xFFFFFFFFu);
        DrawSprite(MenuItems[static_cast<std::size_t>(i)]->GetCurrentFrame(), MenuItemX, y + offset);
    }
    if (offset == 0 && MenuSparkle)
        MenuSparkle->Draw();
    CurrentCanvas->SetClipRect(savedClip);
    DrawSprite(Logo, LogoPlace.X, LogoPlace.Y - offset);
}

void tGame::DrawMap() {
    if (Picture && !Picture->Empty())
        DrawPicture(*Picture);
    if (LastCompletedLevel >= 0)
        for (int k = 0; k <= std::min(LastCompletedLevel, LevelCount - 1); ++k)
            DrawSprite(Marker, MapPoints[k].X, MapPoints[k].Y + MapMarkerDrop);
    if (MapIcon)
        MapIcon->DrawAtFloatPoint(MapPosition, 1.0f);
}

void tGame::DrawLives() {
    for (int i = 1; i <= 3; ++i)
        DrawSprite(i < Progress.Lives ? LivesIcon : LivesIconEmpty, LivesLeft + LivesStep * (i - 1), LivesY);
}

void tGame::DrawLevelHud() {
    tLevel& level = *Level;
    for (int i = 0; i < 6; ++i)
        if (Round.LetterSprites[i])
            Round.LetterSprites[i]->DrawAtFloatPoint(Round.LetterHudPos[i],
                                                     Progress.LettersCollected.Contains(i) ? 1.0f : 0.15f);
    const bool completed = level.Completed;
    const int type = level.LevelType;
    const int bonusTimer = level.BonusTimer;
    // Shown exactly while a key will be taken, blinking: on for 128 ticks, off for 128.
    if (PromptTicks >= 0 && (PromptTicks & 0x80) == 0)
        DrawSprite(PressAnyKey, PressAnyKeyPlace.X, PressAnyKeyPlace.Y);
    if (completed && type == 4 && LevelIndex != LevelCount - 1)
        DrawSprite(ExtraLifeText, ExtraLifePlace.X, ExtraLifePlace.Y);
    if (completed && type == 1) {
        DrawSprite(TimeBonusText, TimeBonusCaption.X, TimeBonusCaption.Y);
        if (ScoreFont)
            ScoreFont->DrawText(TimeBonusPoints.X, TimeBonusPoints.Y,
                                std::to_string((bonusTimer / TicksPerSecond) * 100), 1.0f);
    }
    if (type == 1 && !completed) {
        if (bonusTimer > 0 && BonusDigitsFont)
            BonusDigitsFont->DrawAligned(BonusClockPlace.X, BonusClockPlace.Y,
                                         std::to_string(bonusTimer / TicksPerSecond), 1.0f, taCentre);
    } else if (ScoreFont) {
        ScoreFont->DrawAligned(ScorePlace.X, ScorePlace.Y, std::to_string(Progress.DisplayedScore), 1.0f,
                               taCentre);
    }
    DrawSprite(LevelText, LevelCaption.X, LevelCaption.Y);
    if (ScoreFont)
        ScoreFont->DrawAligned(LevelNumber.X, LevelNumber.Y, std::to_string(LevelIndex + 1), 1.0f, taCentre);
    DrawLives();
    tPopup* popup = level.Popup.get();
    OverlayDraw(popup ? 1.0f - popup->PanelAlpha() : 1.0f);
    if (popup)
        popup->Draw();
}

void tGame::DrawMiniGameHud() {
    if (ScoreFont)
        ScoreFont->DrawAligned(ScorePlace.X, ScorePlace.Y, std::to_string(Progress.DisplayedScore), 1.0f,
                               taCentre);
    DrawLives();
    tPopup* popup = MiniGame ? MiniGame->QuitPopup.get() : nullptr;
    OverlayDraw(popup ? 1.0f - popup->PanelAlpha() : 1.0f);
    if (popup)
        popup->Draw();
}
