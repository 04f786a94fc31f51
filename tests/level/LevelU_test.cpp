#include "LevelFixtures.h"

#include "graphics/PallixDib32.h"
#include "level/LevelPicturesAhead.h"
#include "levelsets/ImageConstructorU.h"
#include "resources/Persistent.h"
#include "support/KeyCodes.h"
#include "ui/PopupU.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

// The attribute map -----------------------------------------------------------------------------------

TEST_F(LevelTest, OnlyTheLowColourBitsOfAPixelCountAndOutsideIsSolid) {
    struct tCase {
        tColor32 Pixel;
        bool Solid, Vine;
    };
    for (tCase c :
         {tCase{0xFFFFFFFF, true, false}, tCase{0x00FFFFFF, true, false}, tCase{0x7FFFFFFE, false, false},
          tCase{0xFFFFFFFE, false, false}, tCase{0x00FFFF00, false, true}, tCase{0xFFFFFF00, false, true},
          tCase{0xFFFFFF01, false, false}, tCase{0xFF000000, false, false}}) {
        Level->AttributeMap->Pixel(10, 20) = c.Pixel;
        float x = 10;
        EXPECT_EQ(Level->IsSolid(10, 20), c.Solid) << std::hex << c.Pixel;
        EXPECT_EQ(Level->FindVine(x, 0, 20), c.Vine) << std::hex << c.Pixel;
    }
    EXPECT_TRUE(Level->IsSolid(-1, 300));
    EXPECT_TRUE(Level->IsSolid(800, 300));
    EXPECT_TRUE(Level->IsSolid(400, 600));
    EXPECT_TRUE(Level->IsSolid(400, -1));
    EXPECT_FALSE(Level->IsSolid(799, 599));
}

TEST_F(LevelTest, MapReadsRoundHalvesToEven) {
    Level->AttributeMap->Pixel(2, 4) = 0xFFFFFFFF;
    EXPECT_TRUE(Level->IsSolid(2.5f, 4.0f));  // 2.5 -> 2
    EXPECT_TRUE(Level->IsSolid(1.5f, 3.5f));  // 1.5 -> 2, 3.5 -> 4
    EXPECT_FALSE(Level->IsSolid(3.5f, 4.0f)); // 3.5 -> 4
    EXPECT_TRUE(Level->IsSolid(2.4f, 4.4f));
}

TEST_F(LevelTest, FindVineTakesTheLeftmostVineColumnInReach) {
    Level->AttributeMap->Pixel(95, 300) = 0xFFFFFF00;
    Level->AttributeMap->Pixel(110, 300) = 0x00FFFF00;
    float x = 100;
    EXPECT_TRUE(Level->FindVine(x, 16, 300));
    EXPECT_EQ(x, 95.0f);

    x = 100;
    EXPECT_TRUE(Level->FindVine(x, 16, 300.4f)); // the row is rounded too
    EXPECT_EQ(x, 95.0f);

    x = 120.5f; // 120: columns 116..124 hold nothing
    EXPECT_FALSE(Level->FindVine(x, 4, 300));
    EXPECT_EQ(x, 120.5f);

    x = 106;
    EXPECT_TRUE(Level->FindVine(x, 4, 300)); // 102..110: only 110
    EXPECT_EQ(x, 110.0f);
}

// Entity lines and the registry ------------------------------------------------------------------------

TEST_F(LevelTest, EntityLinesMakeRegisteredKindsByNameWithoutRegardToCase) {
    Start(ltBananaRound, {"Probe=120,400", "PROBE=1.5, -2", "Unknown=1,2", "player=5,5", "Balloon=5,5",
                          "Water=300,200:150,60"});
    // Lines first, in order; a name of no placeable kind is skipped; then the hero and the balloon.
    ASSERT_EQ(Level->Entities.size(), 5u);
    auto probes = Probes();
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_EQ(probes[0]->X, 120.0f);
    EXPECT_EQ(probes[0]->Y, 400.0f);
    EXPECT_EQ(probes[1]->X, 1.5f);
    EXPECT_EQ(probes[1]->Y, -2.0f);
    auto* water = dynamic_cast<tWater*>(Level->Entities[2].get());
    ASSERT_NE(water, nullptr) << "Water_Image is registered by the fixture";
    EXPECT_EQ(Level->Entities[3].get(), static_cast<tLevelEntity*>(Level->Player));
    EXPECT_EQ(Level->Entities[4].get(), static_cast<tLevelEntity*>(Level->Balloon));
}

TEST_F(LevelTest, ParametersThatAreNoNumbersRaiseTheConversionError) {
    for (const char* line : {"Probe=abc,4", "Probe=12", "Probe=1,2,3", "Probe="}) {
        Level->EntityLines.Strings = {line};
        EXPECT_THROW(Level->SpawnEntities(), EConvertError) << line;
    }
}

TEST_F(LevelTest, RegistryFindsNamesWithoutCaseAndReplacesInPlace) {
    EXPECT_EQ(FindLevelEntityClass("TPROBE"), &tProbeEntity::StaticClass());
    EXPECT_EQ(FindLevelEntityClass("tPlayer"), &tStandInPlayer::StaticClass());
    EXPECT_EQ(FindLevelEntityClass("tplayer", true), nullptr) << "the hero is not placeable";
    EXPECT_EQ(FindLevelEntityClass("tNothing"), nullptr);
    EXPECT_EQ(CreateLevelEntity("tNothing"), nullptr);
    RegisterLevelEntityClassAs("tprobe", tProbeTomato::StaticClass(), true);
    EXPECT_EQ(FindLevelEntityClass("tProbe"), &tProbeTomato::StaticClass());
    RegisterLevelEntityClassAs("tProbe", tProbeEntity::StaticClass(), true);
    auto made = CreateLevelEntity("tprobe", true);
    EXPECT_NE(dynamic_cast<tProbeEntity*>(made.get()), nullptr);
}

// Reset ------------------------------------------------------------------------------------------------

TEST_F(LevelTest, ResetPlacesHeroAndBalloonAndStartsTheRoundsMusic) {
    Progress.Score = 1234;
    Progress.DisplayedScore = 0;
    Round.LettersOnScreen.Include(3);
    Round.RewardSoundIndex = 4;
    Round.LetterHudPos[2] = {1, 2};
    Level->FruitRequired = 3;
    Level->ArrivesInBalloon = true;
    Start(ltBananaRound,
          {"Probe=1,1", "Probe=2,2", "Probe=3,3", "Probe=4,4", "Probe=5,5", "Probe=6,6", "Probe=7,7"});
    EXPECT_EQ(CurrentLevel(), Level.get());
    EXPECT_EQ(Round.BossHealth, 120);
    EXPECT_EQ(Progress.DisplayedScore, 1234);
    EXPECT_TRUE(Round.LettersOnScreen.IsEmpty());
    EXPECT_EQ(Round.RewardSoundIndex, 0);
    EXPECT_EQ(Round.LetterHudPos[2], (tFloatPoint{830, 60}));
    EXPECT_EQ(Level->FruitNeeded, 3);
    ASSERT_NE(Level->Balloon, nullptr);
    EXPECT_EQ(Level->Balloon->X, -50.0f);
    EXPECT_EQ(Level->Balloon->Y, -100.0f);
    EXPECT_EQ(Level->Balloon->Target, (tFloatPoint{400, 500}));
    EXPECT_EQ(Level->Player->X, -50.0f) << "the hero rides in the balloon";
    EXPECT_EQ(Level->ChainTail, static_cast<tLevelEntity*>(Level->Player));
    EXPECT_EQ(Incoming, FindSprite("Get-ready_frame_0"));
    EXPECT_EQ(Outgoing, nullptr);
    // 7 lines + hero + balloon = 9 entities: (9 + 1) mod 3 + 1 = 2.
    EXPECT_EQ(MusicFiles(), std::vector<std::string>{"Tolvek_Ingame_2.ogg"});
    EXPECT_EQ(Level->Popup, nullptr);

    // A restart: the balloon waits at the start, the hero stands on the start point; the old music fades.
    Round.BossHealth = 7;
    Level->ArrivesInBalloon = false;
    Level->Reset(false);
    EXPECT_EQ(Round.BossHealth, 7);
    EXPECT_EQ(Level->Balloon->X, 400.0f);
    EXPECT_EQ(Level->Balloon->Y, 500.0f);
    EXPECT_EQ(Level->Player->X, 400.0f);
    EXPECT_EQ(Level->Player->Y, 500.0f);
    int fading = 0;
    InspectMusic([&](const tMusic& m) { fading += m.Mode == tMusic::mdFadingOut; });
    EXPECT_EQ(fading, 1);
}

TEST_F(LevelTest, MusicAndTimerByRoundType) {
    struct tCase {
        std::uint8_t Type;
        int Lines;
        const char* Music;
    };
    for (tCase c :
         {tCase{ltBananaRound, 0, "Tolvek_Ingame_1.ogg"}, tCase{ltEggRescue, 1, "Tolvek_Ingame_2.ogg"},
          tCase{ltChickRescue, 2, "Tolvek_Ingame_3.ogg"}, tCase{ltBonusRound, 0, "Tolvek_Ingame_bonus.ogg"},
          tCase{ltBossRound, 1, "Tolvek_Ingame_boss.ogg"}}) {
        FreeAllMusic();
        Level->BonusTimer = 17;
        Start(c.Type, std::vector<std::string>(static_cast<std::size_t>(c.Lines), "Probe=1,1"));
        EXPECT_EQ(MusicFiles(), std::vector<std::string>{c.Music}) << int(c.Type);
        EXPECT_EQ(Level->BonusTimer, c.Type == ltBonusRound ? 6000 : 17);
    }
}

TEST_F(LevelTest, RoundHelpOpensAtTheStartWhileItsFlagIsSet) {
    Help.ShowRoundHelp[ltEggRescue] = true;
    Start(ltEggRescue, {});
    auto* help = dynamic_cast<tLevelHelpPopup*>(Level->Popup.get());
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->Text, FindSprite("EggRescue"));
    EXPECT_EQ(help->Position, (tPoint{400, 260}));
    Start(ltBananaRound, {});
    EXPECT_EQ(Level->Popup, nullptr) << "a reset frees the popup; BananaRound help is off";
}

// One tick ---------------------------------------------------------------------------------------------

TEST_F(LevelTest, EntitiesMoveInDepthOrderAndEqualDepthsKeepTheirOrder) {
    Start(ltBananaRound, {"Probe=1,1", "Probe=2,2", "Probe=3,3", "Probe=4,4"});
    auto probes = Probes();
    const char* tags[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i) {
        probes[static_cast<std::size_t>(i)]->Tag = tags[i];
    }
    probes[0]->Depth = 200;
    probes[2]->Depth = 50;
    Level->Player->Depth = 110;
    Level->Balloon->Depth = 111;
    EventLog().clear();
    Tick();
    const std::vector<std::string> first = EventLog();
    EXPECT_EQ(first.front(), "c:1");
    EXPECT_EQ(first.back(), "a:1");
    EXPECT_EQ(first[first.size() - 3], "player");
    EXPECT_EQ(first[first.size() - 2], "balloon");
    // b and d share depth 100: they keep their creation order in every tick.
    auto position = [](const std::vector<std::string>& log, const std::string& s) {
        return std::find(log.begin(), log.end(), s) - log.begin();
    };
    for (int t = 1; t <= 20; ++t) {
        if (t > 1) {
            EventLog().clear();
            Tick();
        }
        std::string b = "b:" + std::to_string(t), d = "d:" + std::to_string(t);
        EXPECT_LT(position(EventLog(), b), position(EventLog(), d)) << "tick " << t;
    }
    EXPECT_LT(probes[1]->Serial, probes[3]->Serial);
    // Drawing follows the list as last sorted.
    EventLog().clear();
    tBitmap32 target(800, 600);
    tXCanvas canvas(&target);
    tCurrentCanvasScope scope(canvas);
    Level->Draw();
    EXPECT_EQ(EventLog().front(), "draw c");
    EXPECT_EQ(EventLog().back(), "draw a");
}

TEST_F(LevelTest, EntitiesAppendedDuringTheMovesWaitForTheNextTick) {
    Start(ltBananaRound, {"Probe=1,1"});
    Probes()[0]->SpawnChild = true;
    EventLog().clear();
    Tick();
    EXPECT_EQ(std::count(EventLog().begin(), EventLog().end(), "child:1"), 0);
    EXPECT_EQ(Probes().size(), 2u);
    Tick();
    EXPECT_EQ(std::count(EventLog().begin(), EventLog().end(), "child:2"), 1);
}

TEST_F(LevelTest, AnEntityInsertedAheadDuringTheMovesLetsEveryOtherMoveOnceAndMovesFromTheNextTick) {
    Start(ltBananaRound, {"Probe=1,1", "Probe=2,2", "Probe=3,3", "Probe=4,4", "Probe=5,5"});
    Tick();
    // The fourth probe inserts at index 2, behind entities already moved and ahead of itself.
    std::vector<tProbeEntity*> probes = Probes();
    probes[3]->InsertChildAt = 2;
    std::vector<int> before;
    for (tProbeEntity* p : probes) {
        before.push_back(p->Moves);
    }
    EventLog().clear();
    Tick();
    for (std::size_t i = 0; i < probes.size(); ++i) {
        EXPECT_EQ(probes[i]->Moves, before[i] + 1) << "probe " << i;
    }
    EXPECT_EQ(std::count(EventLog().begin(), EventLog().end(), "player"), 1);
    EXPECT_EQ(std::count(EventLog().begin(), EventLog().end(), "balloon"), 1);
    const std::vector<tProbeEntity*> now = Probes();
    auto inserted = std::find_if(now.begin(), now.end(), [](auto* p) { return p->Tag == "inserted"; });
    ASSERT_NE(inserted, now.end());
    tProbeEntity* child = *inserted;
    EXPECT_EQ(child->Moves, 0);
    Tick();
    EXPECT_EQ(child->Moves, 1);
}

TEST_F(LevelTest, DeadEntitiesAreFreedAtTheEndOfTheirTickKeepingTheOrderOfTheRest) {
    Start(ltBananaRound, {"Probe=1,1", "Probe=2,2", "Probe=3,3"});
    auto probes = Probes();
    probes[0]->Tag = "a";
    probes[1]->Tag = "b";
    probes[2]->Tag = "c";
    probes[1]->DieAt = 2;
    // A chain hero - b - c: b's removal joins the hero and c.
    probes[1]->AttachTo(Level->Player);
    probes[2]->AttachTo(probes[1]);
    Level->ChainTail = probes[2];
    Tick();
    // Equal depths stand in address order, which the next sort keeps.
    std::vector<tProbeEntity*> expected = Probes();
    ASSERT_EQ(expected.size(), 3u);
    expected.erase(std::find(expected.begin(), expected.end(), probes[1]));
    Tick();
    EXPECT_EQ(Probes(), expected);
    EXPECT_EQ(Level->Player->Follower, probes[2]);
    EXPECT_EQ(probes[2]->Leader, static_cast<tLevelEntity*>(Level->Player));

    // A dead chain tail hands the tail back to the hero.
    probes[2]->Dead = true;
    Tick();
    EXPECT_EQ(Level->ChainTail, static_cast<tLevelEntity*>(Level->Player));
    EXPECT_EQ(Level->Player->Follower, nullptr);
}

TEST_F(LevelTest, FinishedEffectsAreRemovedAfterTheirFinishEvent) {
    Start(ltBananaRound, {});
    int finished = 0;
    auto* effect = Level->AddEffect(std::make_unique<tSimpleParticleSystem>(3, 100, 100, 0));
    effect->SetOnFinished([&](tParticlesystem* sender) {
        EXPECT_EQ(sender, effect);
        ++finished;
    });
    for (auto& p : effect->Particles) {
        p.Dead = true;
    }
    Tick();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(Level->Effects->Count(), 0);
    EXPECT_EQ(CurrentEffectList(), Level->Effects.get());
    EXPECT_EQ(ParticleCollisionMap(), Level->AttributeMap.get());
}

TEST_F(LevelTest, CrateAndChickCountsAreKeptForOneTick) {
    Start(ltBananaRound, {});
    Level->CrateCount = 5;
    Level->ChickCount = 3;
    Level->PineappleCount = 9;
    Tick();
    EXPECT_EQ(Level->LastCrateCount, 5);
    EXPECT_EQ(Level->CrateCount, 0);
    EXPECT_EQ(Level->PreviousChickCount, 3);
    EXPECT_EQ(Level->ChickCount, 0);
    EXPECT_EQ(Level->PineappleCount, 0);
    EXPECT_EQ(Level->Ticks, 1);
}

TEST_F(LevelTest, LetterRowSlidesInWhileTheFlashTimerRunsAndParksAfterwards) {
    Start(ltBananaRound, {});
    Round.LetterHudPos[0] = {300, 200};
    Round.LetterFlashTimer = 450;
    Tick();
    EXPECT_EQ(Round.LetterFlashTimer, 449);
    // One pixel toward (540, 60), then 1.5 % of the rest.
    EXPECT_FLOAT_EQ(static_cast<float>(Round.LetterHudPos[0].X), 301 * 0.985f + 540 * 0.015f);
    EXPECT_FLOAT_EQ(static_cast<float>(Round.LetterHudPos[0].Y), 199 * 0.985f + 60 * 0.015f);
    EXPECT_FLOAT_EQ(static_cast<float>(Round.LetterHudPos[5].X), 829 * 0.985f + 740 * 0.015f);
    Ticks(448);
    EXPECT_NEAR(Round.LetterHudPos[0].X, 540, 1);
    EXPECT_NEAR(Round.LetterHudPos[0].Y, 60, 1);
    EXPECT_NEAR(Round.LetterHudPos[3].X, 660, 1);
    Ticks(600);
    EXPECT_EQ(Round.LetterFlashTimer, 0);
    for (auto& p : Round.LetterHudPos) {
        EXPECT_NEAR(p.X, 830, 0.01);
        EXPECT_NEAR(p.Y, 60, 0.01);
    }
}

// Popups -----------------------------------------------------------------------------------------------

TEST_F(LevelTest, AHelpPopupLetsTheLevelRunForItsFirstHundredTicksThenHoldsItStill) {
    Help.ShowRoundHelp[ltBananaRound] = true;
    Start(ltBananaRound, {"Probe=1,1"});
    tProbeEntity* probe = Probes()[0];
    Ticks(100);
    EXPECT_EQ(probe->Moves, 100);
    EXPECT_TRUE(MainWindow.PointerVisible);
    Ticks(50);
    EXPECT_EQ(probe->Moves, 100);
    EXPECT_EQ(Level->Ticks, 150);
    EXPECT_EQ(Level->Popup->Phase, PopupOpen);
    // A key closes it with result 1: the help comes again next time.
    Tick({VkSpace});
    while (Level->Popup != nullptr) {
        Tick();
    }
    EXPECT_TRUE(Help.ShowRoundHelp[ltBananaRound]);
    EXPECT_EQ(probe->Moves, 100) << "the tick that closes the popup is still skipped";
    Tick();
    EXPECT_EQ(probe->Moves, 101);
    EXPECT_FALSE(MainWindow.PointerVisible);
}

TEST_F(LevelTest, HelpPopupAnsweredWithTwoIsNotShownAgain) {
    Help.ShowRoundHelp[ltBossRound] = true;
    Start(ltBossRound, {});
    Ticks(150);
    InputDevice->SetMousePosition(400 - 138, 260 + 66);
    Tick({VkLeftButton});
    EXPECT_EQ(Level->Popup->Result, 2);
    while (Level->Popup != nullptr) {
        Tick();
    }
    EXPECT_FALSE(Help.ShowRoundHelp[ltBossRound]);
}

TEST_F(LevelTest, ClosingTheLetterHelpClearsItsFlag) {
    Start(ltBananaRound, {});
    Level->Popup = std::make_unique<tLevelHelpPopup>("SpellTolvek");
    Level->SpellHelpOpen = true;
    Help.ShowLetterHelp = true;
    Ticks(150);
    Tick({VkSpace});
    while (Level->Popup != nullptr) {
        Tick();
    }
    EXPECT_FALSE(Help.ShowLetterHelp);
    EXPECT_FALSE(Level->SpellHelpOpen);
}

TEST_F(LevelTest, EscapeAsksWhetherToQuitAndTwoQuits) {
    Progress.Lives = 3;
    Start(ltBananaRound, {});
    Tick({VkEscape});
    ASSERT_NE(dynamic_cast<tQuitQueryPopup*>(Level->Popup.get()), nullptr);
    EXPECT_EQ(Level->Popup->Position, (tPoint{400, 260}));
    // Staying (a key gives result 1) leaves the level running.
    Ticks(150);
    Tick({VkSpace});
    while (Level->Popup != nullptr) {
        Tick();
    }
    EXPECT_FALSE(Level->QuitRequested);
    EXPECT_FALSE(Level->IsOver());
    Tick({VkEscape});
    Ticks(60);
    InputDevice->SetMousePosition(400 + 76, 260 + 50);
    Tick({VkLeftButton});
    while (Level->Popup != nullptr) {
        Tick();
    }
    EXPECT_TRUE(Level->QuitRequested);
    EXPECT_TRUE(Level->IsOver());
}

// Winning and losing -----------------------------------------------------------------------------------

TEST_F(LevelTest, AnEndPoseHeldForMoreThan300TicksCompletesTheLevel) {
    Start(ltEggRescue, {});
    Hero()->SetState(psHoldingEgg);
    Ticks(300);
    EXPECT_EQ(Level->EndTicks, 300);
    EXPECT_FALSE(Level->Completed);
    Tick();
    EXPECT_TRUE(Level->Completed);
    EXPECT_FALSE(Level->IsOver());
}

TEST_F(LevelTest, DeathWithoutLivesIsOverAfter300Ticks) {
    Progress.Lives = 0;
    Start(ltBananaRound, {});
    Hero()->SetState(psDead);
    Ticks(300);
    EXPECT_FALSE(Level->IsOver());
    Tick();
    EXPECT_TRUE(Level->IsOver());
    EXPECT_FALSE(Level->Completed);
    // No restart without lives.
    Tick({VkSpace});
    EXPECT_EQ(Level->Ticks, 302);
}

TEST_F(LevelTest, DeathWithLivesLeftRestartsOnCtrlSpaceOrClickOnceTheDeathIsOver) {
    for (int key : {VkControl, VkSpace, VkLeftButton}) {
        Progress.Lives = 2;
        Start(ltBananaRound, {}, true);
        Ticks(5);
        Hero()->SetState(psDead);
        Tick({key});
        EXPECT_EQ(Level->Ticks, 6) << "the death animation has not finished";
        Ticks(20);
        ASSERT_TRUE(Hero()->IsDeathOver());
        Tick({key});
        EXPECT_EQ(Level->Ticks, 0) << key;
        EXPECT_EQ(Level->Balloon->X, 400.0f) << "a restart has the balloon waiting at the start";
        EXPECT_EQ(Hero()->State, psInBalloon);
        EXPECT_FALSE(Level->IsOver());
    }
}

TEST_F(LevelTest, ChickRescueEndsWhenNoChickIsLeft) {
    struct tCase {
        int Rescued;
        std::uint8_t Pose;
    };
    for (tCase c : {tCase{0, psSad}, tCase{2, psHappy}}) {
        Start(ltChickRescue, {"Probe=1,1", "Probe=2,2"});
        for (tProbeEntity* p : Probes()) {
            p->CountsAsChick = true;
        }
        Probes()[0]->DieAt = 3;
        Probes()[1]->DieAt = 5;
        Hero()->SetState(psWalk);
        Level->ChicksRescued = c.Rescued;
        Ticks(5);
        EXPECT_EQ(Hero()->State, psWalk) << "the last chick still counted in its last tick";
        Incoming = nullptr;
        Tick();
        EXPECT_EQ(Hero()->State, c.Pose);
        EXPECT_EQ(Incoming, FindSprite("Level-Up_frame_0"));
        EXPECT_EQ(MusicFiles().back(), "tolvek_level_sucess.ogg");
    }
}

TEST_F(LevelTest, ChickRescueWaitsWhileTheHeroIsNotActive) {
    Start(ltChickRescue, {});
    Ticks(10);
    EXPECT_EQ(Hero()->State, psInBalloon);
    EXPECT_EQ(Incoming, FindSprite("Get-ready_frame_0"));
}

TEST_F(LevelTest, BonusRoundWonWith2345TicksLeftAdds1100ExactlyThreeHundredTicksLater) {
    Start(ltBonusRound, {"Probe=1,1"});
    tProbeEntity* pineapple = Probes()[0];
    pineapple->CountsAsPineapple = true;
    Tick();
    EXPECT_EQ(Level->BonusTimer, 6000) << "the clock waits while the hero rides in";
    Hero()->SetState(psWalk);
    Ticks(6000 - 2345 - 2);
    ASSERT_EQ(Level->BonusTimer, 2347);
    pineapple->DieAt = Level->Ticks + 1;
    Tick();
    EXPECT_EQ(Hero()->State, psWalk) << "the pineapple counted in its last tick";
    Tick();
    EXPECT_EQ(Level->BonusTimer, 2345);
    EXPECT_EQ(Hero()->State, psHappy);
    EXPECT_EQ(Incoming, FindSprite("Level-Up_frame_0"));
    Progress.Score = 0;
    Ticks(299);
    EXPECT_EQ(Progress.Score, 0);
    EXPECT_EQ(Level->EndTicks, 299);
    Tick();
    EXPECT_EQ(Level->EndTicks, 300);
    EXPECT_EQ(Progress.Score, 1100);
    Ticks(10);
    EXPECT_EQ(Progress.Score, 1100);
}

TEST_F(LevelTest, ADeathInABonusRoundPaysNoTimeBonus) {
    Start(ltBonusRound, {"Probe=1,1"});
    Probes()[0]->CountsAsPineapple = true;
    for (int death = 0; death < 2; ++death) {
        SCOPED_TRACE(death);
        Hero()->SetState(psWalk);
        Ticks(1000);
        Hero()->SetState(psDead);
        Progress.Score = 0;
        Ticks(400);
        EXPECT_GT(Level->EndTicks, 300);
        EXPECT_EQ(Progress.Score, 0);
        Level->Reset(false);
        Probes()[0]->CountsAsPineapple = true;
    }
}

TEST_F(LevelTest, BonusRoundClockRunningOutIsSad) {
    Start(ltBonusRound, {"Probe=1,1"});
    Probes()[0]->CountsAsPineapple = true;
    Hero()->SetState(psWalk);
    Ticks(5999);
    EXPECT_EQ(Hero()->State, psWalk);
    Tick();
    EXPECT_EQ(Level->BonusTimer, 0);
    EXPECT_EQ(Hero()->State, psSad);
}

TEST_F(LevelTest, BossRoundMakesATomatoEvery500To999TicksWhileFewerThan20Entities) {
    Start(ltBossRound, {});
    Level->TomatoTimer = 0;
    Tick();
    EXPECT_EQ(tProbeTomato::Made(), 1);
    int timer = Level->TomatoTimer;
    EXPECT_GE(timer, 500);
    EXPECT_LE(timer, 999);
    Ticks(timer);
    EXPECT_EQ(tProbeTomato::Made(), 1);
    Tick();
    EXPECT_EQ(tProbeTomato::Made(), 2);
    // Twenty entities or more: the timer stays run out and nothing appears.
    while (Level->Entities.size() < 20) {
        Level->Add(std::make_unique<tProbeEntity>());
    }
    Level->TomatoTimer = 0;
    Ticks(50);
    EXPECT_EQ(tProbeTomato::Made(), 2);
    EXPECT_EQ(Level->TomatoTimer, 0);
}

TEST_F(LevelTest, OtherRoundsMakeNoTomatoes) {
    Start(ltBananaRound, {});
    Level->TomatoTimer = 0;
    Ticks(20);
    EXPECT_EQ(tProbeTomato::Made(), 0);
}

TEST_F(LevelTest, ResetClearsTheBossReference) {
    Start(ltBossRound, {});
    Level->Boss = reinterpret_cast<tBrute*>(Level->Entities[0].get());
    Level->Reset(false);
    EXPECT_EQ(Level->Boss, nullptr);
}

// Drawing ----------------------------------------------------------------------------------------------

TEST_F(LevelTest, AMapReadBeforeAnyLevelIsSolidEverywhere) {
    tLevel fresh;
    EXPECT_TRUE(fresh.IsSolid(10, 10));
    EXPECT_EQ(fresh.ScoreFont, FindFont("ScoreFont"));
}

TEST_F(LevelTest, DrawCopiesTheBackgroundOpaqueThenEntitiesThenEffects) {
    Start(ltBananaRound, {"Probe=1,1"});
    Level->Background->Clear(0x00123456);
    tBitmap32 target(800, 600);
    target.Clear(0xFFFFFFFF);
    tXCanvas canvas(&target);
    tCurrentCanvasScope scope(canvas);
    EventLog().clear();
    Level->Draw();
    EXPECT_EQ(target.Pixel(10, 10), 0x00123456u) << "copied, not blended";
    EXPECT_EQ(EventLog().size(), 3u);
}

// Loading ----------------------------------------------------------------------------------------------

/// A 32-bit bottom-up BMP of the bitmap.
void WriteBmp(const std::filesystem::path& path, const tBitmap32& bitmap) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const std::uint32_t w = static_cast<std::uint32_t>(bitmap.Width()),
                        h = static_cast<std::uint32_t>(bitmap.Height());
    out.write("BM", 2);
    for (std::uint32_t v : {54 + w * h * 4, 0u, 54u, 40u, w, h}) {
        u32(v);
    }
    u16(1);
    u16(32);
    for (std::uint32_t v : {0u, w * h * 4, 2835u, 2835u, 0u, 0u}) {
        u32(v);
    }
    for (int y = bitmap.Height() - 1; y >= 0; --y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            u32(bitmap.Pixel(x, y));
        }
    }
}

TEST_F(LevelTest, LoadLevelTakesOverTheDescription) {
    // The attribute map and the background as loose pictures in the private folder.
    std::filesystem::create_directories(Music.Root / "Media" / "Attributes");
    tBitmap32 map(20, 10);
    map.Clear(0xFF000000);
    map.FillRectS(0, 8, 20, 10, 0xFFFFFFFF);
    WriteBmp(Music.Root / "Media" / "Attributes" / "LevelAttr-3.bmp", map);
    tBitmap32 backdrop(20, 10);
    backdrop.Clear(0xFF336699);
    WriteBmp(Music.Root / "Media" / "LevelTestBackdrop.bmp", backdrop);

    tImagePropList description;
    description.BackgroundName = "Media/LevelTestBackdrop.bmp";
    description.StartX = 10;
    description.StartY = 8;
    description.LevelType = ltEggRescue;
    description.ArrivesInBalloon = false;
    description.FruitRequired = 4;
    description.EntityLines = {"Probe=3,4"};
    Level->LoadLevel(description, "Media/Attributes/LevelAttr-3.bmp");

    EXPECT_EQ(Level->AttributeMap->Width(), 20);
    EXPECT_EQ(Level->AttributeMap->OuterColor, 0xFFFFFFFFu);
    EXPECT_TRUE(Level->IsSolid(5, 9));
    EXPECT_FALSE(Level->IsSolid(5, 7));
    EXPECT_TRUE(Level->IsSolid(25, 2));
    EXPECT_EQ(Level->Background->Width(), 20);
    EXPECT_EQ(Level->Background->Height(), 10);
    EXPECT_EQ(Level->Background->Pixel(3, 3) & 0xFFFFFFu, 0x336699u);
    EXPECT_EQ(description.BackgroundBitmap, nullptr) << "the description's pictures are released";
    EXPECT_EQ(Level->LevelType, ltEggRescue);
    EXPECT_EQ(Level->FruitNeeded, 4);
    EXPECT_EQ(Level->Player->X, 10.0f);
    EXPECT_EQ(Level->Balloon->X, 10.0f) << "LoadLevel resets without the arrival";
    EXPECT_EQ(Probes().size(), 1u);
    EXPECT_EQ(Level->Bodies->Map.Width(), 20);

    // A missing map raises the bitmap loader's error.
    try {
        Level->LoadLevel(description, "Media/Attributes/LevelAttr-99.png");
        FAIL() << "the map is missing";
    } catch (const EGameError& e) {
        EXPECT_STREQ(e.what(), "tBitmap32.LoadFromFile No file found : Media/Attributes/LevelAttr-99.png");
    }

    // An entity line that does not convert names its level and line in the level list.
    tLevelSet set(2);
    set.LoadFromText("[level2]\nBackground=Media/LevelTestBackdrop.bmp\nProbe=3,4\nProbe=nan,nan\n");
    try {
        Level->LoadLevel(*set.GetLevel(1), "Media/Attributes/LevelAttr-3.bmp");
        FAIL() << "nan is no number";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'nan' is not a valid floating point value (level 2, line 4 of "
                               "Media\\VaskBackGrounds.txt: Probe=nan,nan)");
    }
}

TEST_F(LevelTest, PicturesMadeReadyAheadAreTheOnesTheTickWouldMake) {
    // A level with a tinted prop drawn over its backdrop, as loose pictures in the private folder.
    std::filesystem::create_directories(Music.Root / "Media" / "Attributes");
    tBitmap32 map(40, 30);
    map.Clear(0xFF000000);
    map.FillRectS(0, 25, 40, 30, 0xFFFFFFFF);
    WriteBmp(Music.Root / "Media" / "Attributes" / "LevelAttr-4.bmp", map);
    tBitmap32 backdrop(40, 30);
    backdrop.Clear(0xFF336699);
    WriteBmp(Music.Root / "Media" / "LevelTestBackdrop.bmp", backdrop);
    tBitmap32 prop(8, 6);
    prop.Clear(0xFFFFEE00);
    WriteBmp(Music.Root / "Media" / "LevelTestProp.bmp", prop);
    std::ofstream(Music.Root / "Media" / "Attributes" / "LevelAttr-5.bmp") << "not a picture";
    tLevelSet set(1);
    set.LoadFromText("[level1]\nBackground=Media/LevelTestBackdrop.bmp\nImage=Media/LevelTestProp.bmp\n"
                     "Matrix=(1.5,0.3,7,-0.2,1,4)\nColor=$80FF8040\nStartX=10\nStartY=20\n");
    tImagePropList& description = *set.GetLevel(0);
    const std::string mapName = "Media/Attributes/LevelAttr-4.bmp";

    Level->LoadLevel(description, mapName);
    const tBitmap32 onTheTick = *Level->Background;
    tLevelPicturesAhead ahead;
    EXPECT_FALSE(ahead.IsFor(description, mapName));
    for (int round = 0; round < 2; ++round) { // the second reuses the pictures the first traded
        ahead.Start(description, mapName);
        ASSERT_TRUE(ahead.IsFor(description, mapName));
        EXPECT_FALSE(ahead.IsFor(description, "Media/Attributes/LevelAttr-3.bmp"));
        Level->Background->Clear(0);
        Level->AttributeMap->Clear(0);
        Level->LoadLevel(description, mapName, &ahead);
        EXPECT_FALSE(ahead.IsFor(description, mapName)) << "taken";
        ASSERT_EQ(Level->Background->Width(), 40);
        EXPECT_TRUE(std::equal(onTheTick.Bits(), onTheTick.Bits() + 40 * 30, Level->Background->Bits()));
    }
    ASSERT_EQ(Level->Background->Width(), 40);
    ASSERT_EQ(Level->Background->Height(), 30);
    EXPECT_TRUE(std::equal(onTheTick.Bits(), onTheTick.Bits() + 40 * 30, Level->Background->Bits()));
    EXPECT_NE(Level->Background->Pixel(10, 6), 0xFF336699u) << "the prop is drawn";
    EXPECT_EQ(Level->AttributeMap->OuterColor, 0xFFFFFFFFu);
    EXPECT_TRUE(Level->IsSolid(5, 27));
    EXPECT_FALSE(Level->IsSolid(5, 20));
    EXPECT_EQ(Level->Bodies->Map.Width(), 40);
    EXPECT_EQ(description.BackgroundBitmap, nullptr);
    EXPECT_FALSE(description.BackgroundFile);

    // A map that does not decode raises on the tick that takes it, as it would have when loaded then.
    std::string plain;
    try {
        Level->LoadLevel(description, "Media/Attributes/LevelAttr-5.bmp");
    } catch (const EGameError& e) {
        plain = e.what();
    }
    ASSERT_FALSE(plain.empty());
    description.ReleaseImages();
    ahead.Start(description, "Media/Attributes/LevelAttr-5.bmp");
    ASSERT_TRUE(ahead.IsFor(description, "Media/Attributes/LevelAttr-5.bmp"));
    try {
        Level->LoadLevel(description, "Media/Attributes/LevelAttr-5.bmp", &ahead);
        FAIL() << "the map does not decode";
    } catch (const EGameError& e) {
        EXPECT_EQ(e.what(), plain);
    }

    // A missing file leaves the loading to the tick, which says what is missing.
    description.ReleaseImages();
    ahead.Start(description, "Media/Attributes/LevelAttr-99.png");
    try {
        Level->LoadLevel(description, "Media/Attributes/LevelAttr-99.png", &ahead);
        FAIL() << "the map is missing";
    } catch (const EGameError& e) {
        EXPECT_STREQ(e.what(), "tBitmap32.LoadFromFile No file found : Media/Attributes/LevelAttr-99.png");
    }
}

} // namespace

namespace {

TEST_F(LevelTest, LoadLevelSoundsLooksUpEverySampleAndTheFruitFont) {
    LoadLevelSounds();
    EXPECT_EQ(LevelSounds.TolvekLandSound, CountingSample("TolvekLandSound"));
    EXPECT_EQ(LevelSounds.RewardSounds[0], CountingSample("TolvekRewardShort1Sound"));
    EXPECT_EQ(LevelSounds.RewardSounds[5], CountingSample("TolvekRewardShort6Sound"));
    EXPECT_EQ(LevelSounds.ThrowSounds[2], CountingSample("TolvekThrow3Sound"));
    EXPECT_EQ(LevelSounds.BombBlastSound, CountingSample("BombBlastSound"));
    EXPECT_EQ(FruitFont, FindFont("FruitFont"));
    PlayLevelSound(LevelSounds.EggSplatSound);
    PlayLevelSound(nullptr);
    EXPECT_EQ(CountingSample("EggSplatSound")->Plays, 1);

    delete FindResource("EggSplatSound");
    try {
        LoadLevelSounds();
        FAIL() << "a missing sample is not found";
    } catch (const EResourceNotFound& e) {
        EXPECT_STREQ(e.what(), "Couldn't find Sample resource EggSplatSound");
    }
}

} // namespace
