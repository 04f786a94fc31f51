// Every level of the built package read the way the game reads it: the level list, the background and
// props composed, the attribute map, and what each round type needs to be won.
#include "graphics/PallixImages32.h"
#include "levelsets/ImageConstructorU.h"
#include "package/PackageFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int Levels = 30;

struct Entity {
    std::string Key;
    std::vector<float> Values; ///< x, y and, for a pelican, left and right
};

/// "x,y" or "x,y:a,b" as the entities read them.
Entity ParseEntity(const std::string& line) {
    Entity e;
    std::size_t eq = line.find('=');
    e.Key = line.substr(0, eq);
    std::string value = line.substr(eq + 1);
    std::size_t start = 0;
    while (start <= value.size()) {
        std::size_t end = value.find_first_of(",:", start);
        if (end == std::string::npos)
            end = value.size();
        e.Values.push_back(LevelListStrToFloat(value.substr(start, end - start)));
        start = end + 1;
    }
    return e;
}

/// One level's attribute map with the game's reading of it: outside the picture is solid.
class AttributeMap {
public:
    explicit AttributeMap(tBitmap32& map) : Map_(map) {}
    std::uint32_t Rgb(int x, int y) const {
        if (x < 0 || y < 0 || x >= Map_.Width() || y >= Map_.Height())
            return 0xFFFFFF;
        return Map_.Pixel(x, y) & 0xFFFFFF;
    }
    bool Solid(float x, float y) const {
        return Rgb(int(std::nearbyint(x)), int(std::nearbyint(y))) == 0xFFFFFF;
    }
    /// The free-spot test of letters and tomatoes.
    bool FreeSpot(int x, int y) const {
        static const int probe[8][2] = {{-20, -10}, {-20, 10}, {20, -10},  {20, 10},
                                        {-10, 20},  {10, 20},  {-10, -20}, {10, -20}};
        for (const auto& p : probe)
            if (Solid(float(x + p[0]), float(y + p[1])))
                return false;
        return true;
    }
    /// Feet on the top row of a floor.
    bool OnFloorTop(float x, float y) const { return Solid(x, y) && !Solid(x, y - 1); }

private:
    tBitmap32& Map_;
};

class PackagedLevels : public ::testing::Test {
protected:
    void SetUp() override {
        const char* package = std::getenv("TOLVEK_TEST_PACKAGE");
        if (package == nullptr || !std::filesystem::exists(package))
            GTEST_SKIP() << "no media package built";
        MountPackage(package);
        InitPallixImages32();
        tPackageFileStream stream("Media\\VaskBackGrounds.txt");
        Set.LoadFromStream(stream);
    }
    void TearDown() override { UnmountAllPackages(); }

    tLevelSet Set{100};
};

TEST_F(PackagedLevels, EveryLevelComposesOverItsAttributeMap) {
    for (int i = 0; i < Levels; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        tImagePropList* level = Set.GetLevel(i);
        ASSERT_FALSE(level->BackgroundName.empty());
        tBitmap32 map;
        LoadFromFile(map, "Media/Attributes/LevelAttr-" + std::to_string(i + 1) + ".png");
        ASSERT_EQ(map.Width(), 800);
        ASSERT_EQ(map.Height(), 600);
        tBitmap32 background;
        LoadFromFile(background, level->BackgroundName);
        EXPECT_EQ(background.Width(), 800);
        EXPECT_EQ(background.Height(), 600);
        tBitmap32 target(map.Width(), map.Height());
        EXPECT_NO_THROW(level->Compose(target));
        level->ReleaseImages();
        for (const auto& prop : level->Props)
            EXPECT_EQ(prop->Color >> 24, 0xFFu) << prop->ImageName << " is drawn see-through";
        // Only white, yellow and black: sparks take any other colour for a wall.
        AttributeMap a(map);
        int odd = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                std::uint32_t c = a.Rgb(x, y);
                odd += c != 0xFFFFFF && c != 0xFFFF00 && c != 0;
            }
        EXPECT_EQ(odd, 0);
    }
}

TEST_F(PackagedLevels, StartsAndEntitiesStandWhereTheyMust) {
    for (int i = 0; i < Levels; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        tImagePropList* level = Set.GetLevel(i);
        tBitmap32 map;
        LoadFromFile(map, "Media/Attributes/LevelAttr-" + std::to_string(i + 1) + ".png");
        AttributeMap a(map);
        // The balloon lands on the start: a floor, with the air above it free.
        EXPECT_TRUE(a.OnFloorTop(level->StartX, level->StartY));
        for (int dy = 1; dy <= 100; ++dy)
            ASSERT_FALSE(a.Solid(level->StartX, level->StartY - float(dy))) << "above the start, dy " << dy;
        for (const std::string& line : level->EntityLines) {
            SCOPED_TRACE(line);
            Entity e = ParseEntity(line);
            ASSERT_GE(e.Values.size(), 2u);
            float x = e.Values[0], y = e.Values[1];
            EXPECT_GE(x, 32.0f);
            EXPECT_LE(x, 768.0f);
            if (e.Key == "Sentry" || e.Key == "Archer" || e.Key == "Ninja" || e.Key == "Chick" ||
                e.Key == "Brute") {
                // Walkers stand on a floor deep enough that they do not turn on the spot.
                EXPECT_TRUE(a.OnFloorTop(x, y));
                EXPECT_TRUE(a.Solid(x, y + 13));
            } else if (e.Key == "Egg") {
                EXPECT_TRUE(a.OnFloorTop(x, y)); // it never falls: it must sit where the hero stands
            } else if (e.Key == "Box" || e.Key == "Fruit" || e.Key == "PineApple") {
                EXPECT_FALSE(a.Solid(x, y)) << "buried in a wall";
            } else if (e.Key == "Pelican") {
                ASSERT_EQ(e.Values.size(), 4u);
                EXPECT_LT(e.Values[2], e.Values[3]);
            } else {
                EXPECT_EQ(e.Key, "Water") << "an entity the game does not know";
            }
        }
    }
}

TEST_F(PackagedLevels, EveryRoundHasWhatItNeedsToBeWon) {
    std::map<int, int> types;
    for (int i = 0; i < Levels; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        tImagePropList* level = Set.GetLevel(i);
        ASSERT_GE(level->LevelType, 0);
        ASSERT_LE(level->LevelType, 4);
        ++types[level->LevelType];
        tBitmap32 map;
        LoadFromFile(map, "Media/Attributes/LevelAttr-" + std::to_string(i + 1) + ".png");
        AttributeMap a(map);
        std::map<std::string, int> count;
        std::vector<Entity> brutes;
        for (const std::string& line : level->EntityLines) {
            Entity e = ParseEntity(line);
            ++count[e.Key];
            if (e.Key == "Brute")
                brutes.push_back(e);
            // Fruit rolls only along a floor or down: nothing that gives fruit lies below the balloon.
            if (level->LevelType == 0 && (e.Key == "Box" || e.Key == "Fruit")) {
                EXPECT_LE(e.Values[1], level->StartY) << line;
            }
        }
        switch (level->LevelType) {
        case 0: // BananaRound
            EXPECT_GE(level->FruitRequired, 1);
            if (count["Brute"] == 0) {
                EXPECT_GE(count["Box"] + count["Fruit"], level->FruitRequired);
            }
            break;
        case 1: // BonusRound
            EXPECT_GE(count["PineApple"], 1);
            EXPECT_EQ(level->FruitRequired, 0);
            break;
        case 2: // EggRescue
            EXPECT_EQ(count["Egg"], 1);
            break;
        case 3: // ChickRescue
            EXPECT_GE(count["Chick"], 1);
            break;
        case 4: // BossRound
            EXPECT_EQ(count["Brute"], 1);
            EXPECT_GE(level->FruitRequired, 1) << "the boss never throws without fruit required";
            break;
        }
        // The brute throws from 66 px beside and 60 px above its feet.
        for (const Entity& b : brutes)
            for (int side : {-1, 1})
                EXPECT_FALSE(a.Solid(b.Values[0] + 66.0f * float(side), b.Values[1] - 60.0f));
        // Letters (and the boss's tomatoes) need free 40 x 40 spots; the search never gives up.
        int free = 0;
        for (int y = 50; y < 550; y += 10)
            for (int x = 50; x < 750; x += 10)
                free += a.FreeSpot(x, y);
        EXPECT_GE(free, 500) << "too few free spots for letters";
        // Vines the hero can grab: yellow at his feet and 64 px above in one column.
        for (int x = 0; x < 800; ++x) {
            int run = 0;
            for (int y = 0; y <= 600; ++y) {
                bool vine = y < 600 && a.Rgb(x, y) == 0xFFFF00;
                if (vine) {
                    ++run;
                    continue;
                }
                EXPECT_TRUE(run == 0 || run >= 65) << "a vine piece of " << run << " px at x " << x;
                run = 0;
            }
        }
    }
    for (int type = 0; type <= 4; ++type)
        EXPECT_GE(types[type], 1) << "no round of type " << type;
    EXPECT_EQ(Set.GetLevel(Levels - 1)->LevelType, 4) << "the last level is the boss";
}

} // namespace
