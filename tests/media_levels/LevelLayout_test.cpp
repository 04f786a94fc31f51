// The media builder's level layouts: what a layout line makes in the attribute map and the level
// list, and the mistakes it refuses before they reach a level.
#include "LevelLayout.h"
#include "Subject.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

// The layouts here are parsed from text; nothing is read from media/.
std::string MediaSources::Text(const std::string& relative) const {
    throw std::runtime_error("no media sources in this test: " + relative);
}

namespace {

const char* const Beach = "type = BananaRound\n"
                          "fruit = 1\n"
                          "start = 600 500   # dropped onto the floor below\n"
                          "ground 0 800 572\n"
                          "ledge 100 300 400\n"
                          "slope 300 572 400 540\n"
                          "vine 200 250 380\n"
                          "water 620 700 574 600\n"
                          "Box 150 300\n"
                          "Sentry 250 300\n"
                          "Pelican 400 150 100 700\n"
                          "prop sign 500 572 1 flip\n";

TEST(LevelLayout, LinesBecomeSolidsVinesAndEntitiesOnTheirFloors) {
    LevelLayout l = LevelLayout::Parse(Beach, "beach", 7);
    EXPECT_TRUE(l.Solid(10, 572));
    EXPECT_FALSE(l.Solid(10, 571));
    EXPECT_TRUE(l.Solid(100, 400));  // a ledge's first row
    EXPECT_TRUE(l.Solid(299, 417));  // and its last
    EXPECT_FALSE(l.Solid(300, 399)); // its right end is exclusive
    EXPECT_FALSE(l.Solid(299, 418));
    EXPECT_TRUE(l.Solid(-1, 100)); // outside the picture is solid
    EXPECT_EQ(l.Attributes()[std::size_t(300) * LevelWidth + 199], 0xFFFF00u);
    EXPECT_EQ(l.Attributes()[std::size_t(300) * LevelWidth + 201], 0xFFFF00u);
    EXPECT_EQ(l.Attributes()[std::size_t(300) * LevelWidth + 202], 0u);
    EXPECT_DOUBLE_EQ(l.StartY, 572);
    ASSERT_EQ(l.Entities.size(), 3u);
    EXPECT_DOUBLE_EQ(l.Entities[0].Values[1], 400 - 21); // a crate's centre rests on the ledge
    EXPECT_DOUBLE_EQ(l.Entities[1].Values[1], 400);      // a frog's feet on its top row
    EXPECT_DOUBLE_EQ(l.Entities[2].Values[1], 150);      // a pelican flies where it is put
}

TEST(LevelLayout, SectionIsWhatTheLevelListReaderExpects) {
    LevelLayout l = LevelLayout::Parse(Beach, "beach", 7);
    EXPECT_EQ(l.Section(), "[level7]\r\n"
                           "Background=Media/Levels/Level-7.jpg\r\n"
                           "Image=Media/Levels/Props/Sign.png\r\n"
                           "Matrix=(-1,0,535,0,1,486)\r\n"
                           "Color=$FFFFFFFF\r\n"
                           "Flags=None\r\n"
                           "LevelType=0\r\n"
                           "StartX=600\r\n"
                           "StartY=572\r\n"
                           "FruitRequired=1\r\n"
                           "ArrivesInBalloon=True\r\n"
                           "Box=150,379\r\n"
                           "Sentry=250,400\r\n"
                           "Pelican=400,150:100,700\r\n"
                           "Water=660,587:80,26\r\n");
    EXPECT_EQ(l.AttributePath(), "Media/Attributes/LevelAttr-7.png");
}

// Each message names the line of the layout at fault (the round type's for what the round lacks).
TEST(LevelLayout, MistakesAreRefusedWithTheirPlace) {
    struct Case {
        const char* Text;
        const char* Message;
    } cases[] = {
        {"type = BananaRound\nfruit = 1\nground 0 800 572\nBox 100 500\nbush 1 2\n",
         "x:5: unknown line bush"},
        {"ground 0 800 572\n", "no round type"},
        {"type = EggRescue\nground 0 800 572\nledge 350 450 500\nEgg 100 500\n",
         "x: the balloon at the start has no room above"},
        {"type = BananaRound\nground 0 800 572\nBox 100 500\n", "x:1: a BananaRound needs fruit"},
        {"type = BananaRound\nfruit = 2\nground 0 800 572\nBox 100 500\n", "x:1: not enough crates"},
        {"type = BossRound\nfruit = 1\nground 0 800 572\n", "x:1: a BossRound needs exactly one brute"},
        {"type = BossRound\nground 0 800 572\nBrute 100 500\n", "x:1: a BossRound needs FruitRequired >= 1"},
        {"type = BonusRound\nground 0 800 572\n", "x:1: a BonusRound needs pineapples"},
        {"type = ChickRescue\nground 0 800 572\nChick 100 500\nledge 50 150 300\nvine 100 260 400\n",
         "x:5: a piece of the vine at x 100 is shorter than 65"},
        {"type = ChickRescue\nground 0 800 572\nblock 80 160 300 310\nChick 120 200\n",
         "x:4: Chick at 120,300 stands on a floor thinner than 14"},
        {"type = EggRescue\nground 0 800 572\nEgg 20 500\n", "x:3: Egg at x 20 is outside the walkable"},
        {"type = EggRescue\nstart = 100 572\nground 0 200 572\nEgg 400 500\n", "x:4: no floor below Egg"},
        {"type = EggRescue\nground 0 800 572\nEgg 100 500\nprop statue 1 2\n", "unknown prop"},
        {"type = EggRescue\nground 0 800 572\nEgg 100 500\nprop fern 300 540\n",
         "x:4: prop fern at 300,540 does not stand on a floor"},
        {"type = Race\n", "unknown round type"},
        {"type = EggRescue\nground 0 800\n", "ground needs 3 numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        try {
            LevelLayout::Parse(c.Text, "x", 1);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
    }
}

} // namespace
