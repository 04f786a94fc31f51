// Every level of the built package read the way the game reads it: the level list, the background and
// props composed, the attribute map, and what each round type needs to be won.
#include "graphics/PallixImages32.h"
#include "levelsets/ImageConstructorU.h"
#include "package/PackageFiles.h"
#include "support/TestPackage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <queue>
#include <string>
#include <utility>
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
        if (!MountTestPackage())
            GTEST_SKIP() << "no media package built";
        InitPallixImages32();
        tPackageFileStream stream("Media\\VaskBackGrounds.txt");
        Set.LoadFromStream(stream);
    }
    void TearDown() override { UnmountAllPackages(); }
    /// The attribute map of level index i, as the level loads it.
    static void LoadMap(tBitmap32& map, int i) {
        LoadFromFile(map, "Media/Attributes/LevelAttr-" + std::to_string(i + 1) + ".png");
    }

    tLevelSet Set{100};
};

TEST_F(PackagedLevels, EveryLevelComposesOverItsAttributeMap) {
    for (int i = 0; i < Levels; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        tImagePropList* level = Set.GetLevel(i);
        ASSERT_FALSE(level->BackgroundName.empty());
        tBitmap32 map;
        LoadMap(map, i);
        ASSERT_EQ(map.Width(), 800);
        ASSERT_EQ(map.Height(), 600);
        tBitmap32 background;
        LoadFromFile(background, level->BackgroundName);
        EXPECT_EQ(background.Width(), 800);
        EXPECT_EQ(background.Height(), 600);
        tBitmap32 target(map.Width(), map.Height());
        EXPECT_NO_THROW(level->Compose(target));
        // Props change the picture where their matrix puts them, and nowhere else.
        std::vector<tRect> places;
        for (const auto& prop : level->Props) {
            EXPECT_EQ(prop->Color >> 24, 0xFFu) << prop->ImageName << " is drawn see-through";
            tBitmap32 picture;
            LoadFromFile(picture, prop->ImageName);
            tRect r = prop->Transformation.GetTransformedBounds(
                tFloatRect{0, 0, double(picture.Width()), double(picture.Height())});
            places.push_back({r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1});
            int changed = 0;
            for (int y = std::max(0, r.Top); y < std::min(600, r.Bottom); ++y)
                for (int x = std::max(0, r.Left); x < std::min(800, r.Right); ++x)
                    changed += target.Pixel(x, y) != background.Pixel(x, y);
            EXPECT_GT(changed, 100) << prop->ImageName << " leaves no mark";
        }
        int stray = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if (target.Pixel(x, y) != background.Pixel(x, y) &&
                    std::none_of(places.begin(), places.end(),
                                 [&](const tRect& r) { return r.Contains(x, y); }))
                    ++stray;
        EXPECT_EQ(stray, 0) << "pixels changed outside every prop";
        level->ReleaseImages();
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

TEST_F(PackagedLevels, BackgroundsShowTheFloorsAndVinesOfTheirMaps) {
    auto luma = [](tColor32 c) { return (((c >> 16) & 255) * 3 + ((c >> 8) & 255) * 6 + (c & 255)) / 10; };
    for (int i = 0; i < Levels; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        tImagePropList* level = Set.GetLevel(i);
        tBitmap32 map, background;
        LoadMap(map, i);
        LoadFromFile(background, level->BackgroundName);
        AttributeMap a(map);
        // Floor edges are drawn with the dark outline of the house style (grass hides a few).
        int edges = 0, outlined = 0, vine = 0, green = 0;
        for (int y = 1; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                if (a.OnFloorTop(float(x), float(y))) {
                    ++edges;
                    bool dark = false;
                    for (int d = -4; d <= 4 && !dark; ++d)
                        dark = y + d < 600 && luma(background.Pixel(x, y + d)) < 90;
                    outlined += dark;
                }
                if (a.Rgb(x, y) == 0xFFFF00 && a.Rgb(x - 1, y) != 0xFFFF00) {
                    // A vine: green stem or dark outline across its yellow columns.
                    ++vine;
                    bool stem = false;
                    for (int d = -4; d <= 6 && !stem; ++d) {
                        tColor32 c = background.Pixel(std::clamp(x + d, 0, 799), y);
                        int r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
                        stem = luma(c) < 70 || (g > r + 20 && g > b + 20);
                    }
                    green += stem;
                }
            }
        EXPECT_GE(outlined * 100, edges * 90) << outlined << " of " << edges << " floor edges drawn";
        EXPECT_GE(green * 100, vine * 95) << green << " of " << vine << " vine rows drawn";
    }
}

TEST_F(PackagedLevels, StartsAndEntitiesStandWhereTheyMust) {
    for (int i = 0; i < Levels; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        tImagePropList* level = Set.GetLevel(i);
        tBitmap32 map;
        LoadMap(map, i);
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
        LoadMap(map, i);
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

/// The pelicans of a level: x, y, left, right.
std::vector<Entity> PelicansOf(const tImagePropList& level) {
    std::vector<Entity> pelicans;
    for (const std::string& line : level.EntityLines)
        if (Entity e = ParseEntity(line); e.Key == "Pelican" && e.Values.size() == 4)
            pelicans.push_back(e);
    return pelicans;
}

/// Where the hero can get to, with the default tuning: he walks along floors and slopes, drops off
/// edges, jumps up to about 89 px (82 here, to leave a margin) and up to a pixel per tick sideways,
/// passes up through floors from below, climbs vines and rides pelicans: a jump whose way down
/// passes through a pelican's flight boards it (it comes round, so he can wait for it), and a jump
/// off it from a standstill anywhere along its flight lands him. Walls climbed by walking into them
/// are left out, so the answer errs on the side of "unreachable".
class Reach {
public:
    struct Spot {
        int X, Y;
        bool Vine; ///< hanging on a vine with his feet at Y, rather than standing
    };

    explicit Reach(const AttributeMap& map, const std::vector<Entity>& pelicans = {}) : Map_(map) {
        for (int x = MinX; x <= MaxX; x += Step)
            for (int y = 1; y < 600; ++y)
                if (map.OnFloorTop(float(x), float(y)))
                    Add({x, y, false});
        // Vine holds: columns with yellow at the feet and 64 px above, every 8 px of the climb.
        for (int x = 0; x < 800; ++x)
            for (int y = 64; y < 600; y += 8)
                if (IsVine(x, y) && IsVine(x, y - 64) && !IsVine(x - 1, y))
                    Add({x, y, true});
        Moves_.resize(Spots_.size());
        for (std::size_t i = 0; i < Spots_.size(); ++i)
            for (std::size_t j = 0; j < Spots_.size(); ++j) {
                double ticks = i == j ? -1 : Ticks(Spots_[i], Spots_[j]);
                if (ticks >= 0)
                    Moves_[i].push_back({int(j), ticks});
            }
        for (const Entity& p : pelicans)
            AddRides(p.Values[1], p.Values[2], p.Values[3]);
    }

    /// Every spot reachable from the spot nearest (x, y).
    std::vector<bool> From(float x, float y) const {
        std::vector<bool> seen(Spots_.size(), false);
        int first = Nearest(x, y, 8);
        if (first < 0)
            return seen;
        std::vector<int> queue{first};
        seen[std::size_t(first)] = true;
        while (!queue.empty()) {
            int i = queue.back();
            queue.pop_back();
            for (const Edge& e : Moves_[std::size_t(i)])
                if (!seen[std::size_t(e.To)]) {
                    seen[std::size_t(e.To)] = true;
                    queue.push_back(e.To);
                }
        }
        return seen;
    }

    /// The fewest ticks from spot `from` to a spot that satisfies test, and that spot (-1: none).
    template <class Test>
    std::pair<double, int> Nearest(int from, Test test) const {
        std::vector<double> best(Spots_.size(), 1e18);
        using Item = std::pair<double, int>;
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
        best[std::size_t(from)] = 0;
        open.push({0, from});
        while (!open.empty()) {
            auto [ticks, i] = open.top();
            open.pop();
            if (ticks > best[std::size_t(i)])
                continue;
            if (test(Spots_[std::size_t(i)]))
                return {ticks, i};
            for (const Edge& e : Moves_[std::size_t(i)])
                if (ticks + e.Ticks < best[std::size_t(e.To)]) {
                    best[std::size_t(e.To)] = ticks + e.Ticks;
                    open.push({ticks + e.Ticks, e.To});
                }
        }
        return {0, -1};
    }

    const Spot& At(int i) const { return Spots_[std::size_t(i)]; }
    int Size() const { return int(Spots_.size()); }

    /// Some reached spot satisfies test.
    template <class Test>
    bool Any(const std::vector<bool>& reached, Test test) const {
        for (std::size_t i = 0; i < Spots_.size(); ++i)
            if (reached[i] && test(Spots_[i]))
                return true;
        return false;
    }

    /// The standing spot within tolerance of (x, y), or -1.
    int Nearest(float x, float y, int tolerance) const {
        int best = -1;
        float bestDistance = 1e9f;
        for (std::size_t i = 0; i < Spots_.size(); ++i) {
            const Spot& s = Spots_[i];
            float d = std::abs(float(s.X) - x) + std::abs(float(s.Y) - y);
            if (!s.Vine && std::abs(float(s.Y) - y) <= float(tolerance) && d < bestDistance) {
                best = int(i);
                bestDistance = d;
            }
        }
        return bestDistance <= float(tolerance) + Step ? best : -1;
    }

    static constexpr int Step = 4, MinX = 32, MaxX = 768;

private:
    bool IsVine(int x, int y) const { return Map_.Rgb(x, y) == 0xFFFF00; }

    /// A pelican flying at y between left and right: the hero standing under its flight, within
    /// 12 px of its ends, jumps and comes down through it (his feet more than 2 px below it, his
    /// head 4 px above it at the top of an 82 px jump); it drops him off standing at y anywhere
    /// along its flight, to jump from a standstill.
    void AddRides(float y, float left, float right) {
        const double wait = (right - left) / 0.5; // half a round trip, on the average
        std::vector<int> aboard, off;
        for (std::size_t i = 0; i < Spots_.size(); ++i) {
            const Spot& s = Spots_[i];
            if (s.Vine)
                continue;
            if (float(s.X) > left - 12 && float(s.X) < right + 12 && float(s.Y) > y + 2 &&
                float(s.Y) - 82 < y + 60)
                aboard.push_back(int(i));
            for (float x = left; x <= right; x += float(Step)) {
                const int dx = int(std::lround(std::abs(float(s.X) - x))),
                          up = int(std::lround(y - float(s.Y)));
                const double reach = JumpReach(up, false);
                if (reach >= 0 && double(dx) <= reach && FallsOnto(s.X, int(y), s)) {
                    off.push_back(int(i));
                    break;
                }
            }
        }
        for (int a : aboard)
            for (int b : off)
                if (a != b)
                    Moves_[std::size_t(a)].push_back({b, wait + 200});
    }
    void Add(Spot s) { Spots_.push_back(s); }

    /// The widest sideways distance of a jump that lands dy px higher (negative: lower), starting
    /// at walking speed or, from a vine, from a standstill.
    static double JumpReach(int dy, bool standing) {
        if (dy > 82)
            return -1;
        double descent = std::sqrt((89.0 - dy) / 0.0225);
        double ticks = 89.0 + descent;
        return standing ? 0.85 * ticks : 0.8 * (ticks - 33.0);
    }

    /// Ticks a move from a to b takes at best, or -1 when the hero cannot make it.
    double Ticks(const Spot& a, const Spot& b) const {
        int dx = std::abs(a.X - b.X), up = a.Y - b.Y;
        auto fall = [](int drop) { return std::sqrt(2.0 * std::max(drop, 0) / 0.045); };
        if (b.Vine) {
            // Climbing one vine at a pixel a tick, or grabbed on the way up of a jump within 16 px.
            if (a.Vine)
                return a.X == b.X && ClimbConnected(a, b) ? std::abs(up) : -1;
            return dx <= 16 && up >= 0 && up <= 82 ? 50 : -1;
        }
        if (a.Vine && b.Y > a.Y && dx <= 16 && FallsOnto(a.X, a.Y, b))
            return fall(-up); // slides off the bottom
        if (!a.Vine && dx == Step && std::abs(up) <= 4)
            return Step; // walks along a floor or slope
        if (!a.Vine && dx == Step && up < 0 && FallsOnto(b.X, a.Y, b))
            return Step + fall(-up); // walks off an edge
        double reach = JumpReach(up, !a.Vine);
        if (reach < 0 || double(dx) > reach)
            return -1;
        return std::max(89.0 + std::sqrt((89.0 - up) / 0.0225), dx / 0.9);
    }

    /// Nothing solid between (x, from) and b's floor in b's column.
    bool FallsOnto(int x, int from, const Spot& b) const {
        for (int y = from; y < b.Y; ++y)
            if (Map_.Solid(float(b.X), float(y)) && y > from)
                return false;
        return std::abs(x - b.X) <= 16;
    }

    /// Two holds on one vine with yellow all the way between them.
    bool ClimbConnected(const Spot& a, const Spot& b) const {
        for (int y = std::min(a.Y, b.Y) - 64; y <= std::max(a.Y, b.Y); ++y)
            if (!IsVine(a.X, y))
                return false;
        return true;
    }

    struct Edge {
        int To;
        double Ticks;
    };
    const AttributeMap& Map_;
    std::vector<Spot> Spots_;
    std::vector<std::vector<Edge>> Moves_;
};

// A cliff and, across a chasm too wide to jump, a floating rock too high above the chasm's floor to
// reach from it: the rock is reached only on the back of the pelican that flies over the chasm.
TEST(ReachModel, APelicanCarriesTheHeroAcrossAChasm) {
    tBitmap32 map;
    map.SetSize(800, 600);
    map.Clear(0xFF000000);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if ((x < 250 && y >= 400) || (x >= 550 && y >= 400 && y < 440) || y >= 596)
                map.Pixel(x, y) = 0xFFFFFFFF;
    AttributeMap a(map);
    Entity pelican{"Pelican", {300, 330, 150, 650}};
    for (const auto& [pelicans, across] :
         {std::pair{std::vector<Entity>{}, false}, std::pair{std::vector<Entity>{pelican}, true}}) {
        Reach reach(a, pelicans);
        const std::vector<bool> from = reach.From(120, 400);
        EXPECT_EQ(reach.Any(from, [](const Reach::Spot& s) { return !s.Vine && s.X == 700 && s.Y == 400; }),
                  across);
        EXPECT_TRUE(reach.Any(from, [](const Reach::Spot& s) { return s.Y == 596; })) << "the chasm's floor";
    }
}

TEST_F(PackagedLevels, WhatARoundIsWonWithLiesWithinTheHerosReach) {
    for (int i = 0; i < Levels; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        tImagePropList* level = Set.GetLevel(i);
        tBitmap32 map;
        LoadMap(map, i);
        AttributeMap a(map);
        Reach reach(a, PelicansOf(*level));
        std::vector<bool> fromStart = reach.From(level->StartX, level->StartY);
        auto backHome = [&](int x, int y) {
            std::vector<bool> back = reach.From(float(x), float(y));
            return reach.Any(back, [&](const Reach::Spot& s) {
                return !s.Vine && std::abs(float(s.X) - level->StartX) <= 8 && float(s.Y) == level->StartY;
            });
        };
        for (const std::string& line : level->EntityLines) {
            SCOPED_TRACE(line);
            Entity e = ParseEntity(line);
            float x = e.Values[0], y = e.Values[1];
            if (e.Key == "Egg") {
                EXPECT_TRUE(reach.Any(fromStart, [&](const Reach::Spot& s) {
                    return !s.Vine && std::abs(float(s.X) - x) <= 16 && std::abs(float(s.Y) - y) <= 2;
                })) << "the egg cannot be reached";
            } else if (e.Key == "PineApple") {
                // Picked up within 35 px of his feet, standing, jumping or on a vine.
                EXPECT_TRUE(reach.Any(fromStart, [&](const Reach::Spot& s) {
                    float dx = std::abs(float(s.X) - x), rise = float(s.Y) - y;
                    return dx <= 30 && rise >= -30 && rise <= (s.Vine ? 30.0f : 110.0f);
                })) << "the pineapple cannot be reached";
            } else if ((e.Key == "Box" && level->LevelType == 0) || e.Key == "Chick" ||
                       (e.Key == "Brute" && level->LevelType == 0)) {
                // The hero must get to its floor (crates are stomped there, chicks met, the Brute's
                // crates fall there) and back to the balloon.
                float floorY = e.Key == "Box" ? y + 21 : y;
                float near = e.Key == "Brute" ? 120.0f : 60.0f;
                bool there = false, home = false;
                for (int x2 = Reach::MinX; x2 <= Reach::MaxX && !home; x2 += Reach::Step) {
                    if (std::abs(float(x2) - x) > near)
                        continue;
                    int spot = reach.Nearest(float(x2), floorY, 2);
                    if (spot < 0 || !fromStart[std::size_t(spot)])
                        continue;
                    there = true;
                    home = backHome(x2, int(floorY));
                }
                EXPECT_TRUE(there) << "cannot be reached from the start";
                EXPECT_TRUE(home) << "no way back to the balloon from there";
            }
        }
    }
}

/// Where a chick copying its leader's jump from (x, y) the dir way comes down: it leaves at 2 px a
/// tick upwards under half gravity, drifts 0.75 px a tick, passes up through floors and lands on the
/// first floor top it meets on the way down; -1 when it lands faster than 2.1 px a tick (more than
/// about 9 px below where it jumped) and splats, or never lands.
std::pair<int, int> ChickJump(const AttributeMap& a, int x0, int y0, int dir) {
    float x = float(x0), y = float(y0), vy = -2;
    for (int t = 0; t < 1000; ++t) {
        vy += 0.0225f;
        if (vy > 0)
            for (int r = int(std::ceil(y)); r <= int(std::floor(y + vy)) + 1; ++r)
                if (a.OnFloorTop(x, float(r)))
                    return vy > 2.1f ? std::pair{-1, -1} : std::pair{int(std::lround(x)), r};
        y += vy;
        x = std::clamp(x + 0.75f * float(dir), 32.0f, 768.0f);
        if (y > 600)
            break;
    }
    return {-1, -1};
}

/// Whether a chick led from (x, y) can walk to the balloon: chicks climb only where the floor 16 px
/// ahead is less than 3 px higher, splat after a drop of about 98 px (95 here), and copy the hero's
/// jumps (ChickJump) from every fourth pixel.
bool ChickWalksHome(const AttributeMap& a, float x, float y, float homeX, float homeY) {
    auto floorNear = [&](int cx, int cy, int below) {
        for (int r = cy - 3; r <= cy + below; ++r)
            if (a.OnFloorTop(float(cx), float(r)))
                return r;
        return -1;
    };
    std::vector<std::pair<int, int>> queue{{int(x), int(y)}};
    std::vector<std::vector<bool>> seen(800, std::vector<bool>(600, false));
    seen[std::size_t(x)][std::size_t(y)] = true;
    while (!queue.empty()) {
        auto [cx, cy] = queue.back();
        queue.pop_back();
        if (std::abs(float(cx) - homeX) < 32 && std::abs(float(cy) - homeY) <= 2)
            return true;
        for (int dir : {-1, 1}) {
            int nx = cx + dir;
            if (nx < 32 || nx > 768)
                continue;
            int ny = floorNear(nx, cy, 95);
            if (ny < 0)
                continue;
            if (ny < cy) {
                int ahead = floorNear(std::clamp(cx + 16 * dir, 0, 799), cy, 3);
                if (ahead >= 0 && ahead <= cy - 3)
                    continue;
            }
            if (!seen[std::size_t(nx)][std::size_t(ny)]) {
                seen[std::size_t(nx)][std::size_t(ny)] = true;
                queue.push_back({nx, ny});
            }
        }
        if (cx % 4 != 0)
            continue;
        for (int dir : {-1, 1}) {
            const auto [jx, jy] = ChickJump(a, cx, cy, dir);
            if (jx >= 0 && jy >= 0 && jy < 600 && !seen[std::size_t(jx)][std::size_t(jy)]) {
                seen[std::size_t(jx)][std::size_t(jy)] = true;
                queue.push_back({jx, jy});
            }
        }
    }
    return false;
}

// The chicks' jump on a map of two floors: from the higher floor to one 6 px lower it lands, to one
// 20 px lower it splats, and the way home across the pit between them is found only with the first.
TEST(ChickModel, JumpsThatLandMoreThanAboutNinePixelsLowerSplat) {
    for (const auto& [drop, lands] : {std::pair{6, true}, std::pair{20, false}}) {
        tBitmap32 map;
        map.SetSize(800, 600);
        map.Clear(0xFF000000);
        for (int x = 0; x < 800; ++x)
            for (int y = x < 300 ? 460 : (x < 400 ? 600 : 460 + drop); y < 600; ++y)
                map.Pixel(x, y) = 0xFFFFFFFF;
        AttributeMap a(map);
        const auto [x, y] = ChickJump(a, 280, 460, 1);
        EXPECT_EQ(x >= 0, lands) << drop;
        if (lands) {
            EXPECT_GT(x, 400);
            EXPECT_EQ(y, 460 + drop);
        }
        EXPECT_EQ(ChickWalksHome(a, 100, 460, 600, float(460 + drop)), lands) << drop;
    }
}

TEST_F(PackagedLevels, ChicksHaveAWalkToTheBalloon) {
    for (int i = 0; i < Levels; ++i) {
        tImagePropList* level = Set.GetLevel(i);
        if (level->LevelType != 3)
            continue;
        SCOPED_TRACE("level " + std::to_string(i + 1));
        tBitmap32 map;
        LoadMap(map, i);
        AttributeMap a(map);
        for (const std::string& line : level->EntityLines) {
            Entity e = ParseEntity(line);
            if (e.Key == "Chick") {
                EXPECT_TRUE(ChickWalksHome(a, e.Values[0], e.Values[1], level->StartX, level->StartY))
                    << line;
            }
        }
    }
}

TEST_F(PackagedLevels, EveryFloorIsInTheHerosReach) {
    for (int i = 0; i < Levels; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        tImagePropList* level = Set.GetLevel(i);
        tBitmap32 map;
        LoadMap(map, i);
        AttributeMap a(map);
        Reach reach(a, PelicansOf(*level));
        std::vector<bool> fromStart = reach.From(level->StartX, level->StartY);
        int lost = 0, firstX = 0, firstY = 0;
        for (int k = 0; k < reach.Size(); ++k)
            if (!reach.At(k).Vine && !fromStart[std::size_t(k)] && lost++ == 0) {
                firstX = reach.At(k).X;
                firstY = reach.At(k).Y;
            }
        EXPECT_EQ(lost, 0) << "floor out of reach, the first at " << firstX << "," << firstY;
    }
}

TEST_F(PackagedLevels, TomatoesComeToRestWhereTheHeroCanPickThemUp) {
    for (int i = 0; i < Levels; ++i) {
        tImagePropList* level = Set.GetLevel(i);
        if (level->LevelType != 4)
            continue;
        SCOPED_TRACE("level " + std::to_string(i + 1));
        tBitmap32 map;
        LoadMap(map, i);
        AttributeMap a(map);
        Reach reach(a, PelicansOf(*level));
        std::vector<bool> fromStart = reach.From(level->StartX, level->StartY);
        float bossX = 0, bossY = 0;
        for (const std::string& line : level->EntityLines) {
            Entity e = ParseEntity(line);
            if (e.Key == "Brute") {
                bossX = e.Values[0];
                bossY = e.Values[1];
            }
        }
        // A tomato goes to a free spot, never above the boss, sinks until 16 px above a floor, and
        // is picked up by the hero standing within 24 px.
        for (int y = 50; y < 550; y += 20)
            for (int x = 50; x < 750; x += 20) {
                if (!a.FreeSpot(x, y) || (float(y) < bossY && std::abs(float(x) - bossX) < 100))
                    continue;
                int rest = y;
                while (!a.Solid(float(x), float(rest + 16)))
                    ++rest;
                EXPECT_TRUE(reach.Any(fromStart,
                                      [&](const Reach::Spot& s) {
                                          return !s.Vine &&
                                                 std::hypot(float(s.X - x), float(s.Y - rest)) < 24;
                                      }))
                    << "a tomato resting at " << x << "," << rest << " is out of reach";
            }
    }
}

TEST_F(PackagedLevels, BonusPineapplesCanAllBeTakenBeforeTheClockRunsOut) {
    for (int i = 0; i < Levels; ++i) {
        tImagePropList* level = Set.GetLevel(i);
        if (level->LevelType != 1)
            continue;
        SCOPED_TRACE("level " + std::to_string(i + 1));
        tBitmap32 map;
        LoadMap(map, i);
        AttributeMap a(map);
        Reach reach(a, PelicansOf(*level));
        std::vector<std::pair<float, float>> left;
        for (const std::string& line : level->EntityLines) {
            Entity e = ParseEntity(line);
            if (e.Key == "PineApple")
                left.push_back({e.Values[0], e.Values[1]});
        }
        // Greedily to the nearest pineapple each time: a tour no shorter than the best one. A pick
        // that needs a jump costs one more jump. The round gives 6000 ticks; a player is no robot,
        // so the tour must fit in 4500.
        auto takes = [](const Reach::Spot& s, std::pair<float, float> p) {
            float dx = std::abs(float(s.X) - p.first), rise = float(s.Y) - p.second;
            return dx <= 30 && rise >= -30 && rise <= (s.Vine ? 30.0f : 110.0f);
        };
        int at = reach.Nearest(level->StartX, level->StartY, 8);
        ASSERT_GE(at, 0);
        double total = 0;
        while (!left.empty()) {
            auto [ticks, next] = reach.Nearest(at, [&](const Reach::Spot& s) {
                for (auto p : left)
                    if (takes(s, p))
                        return true;
                return false;
            });
            ASSERT_GE(next, 0) << "a pineapple out of reach";
            total += ticks;
            at = next;
            const Reach::Spot& s = reach.At(at);
            for (std::size_t k = left.size(); k-- > 0;)
                if (takes(s, left[k])) {
                    if (!s.Vine && float(s.Y) - left[k].second > 30)
                        total += 90;
                    left.erase(left.begin() + std::ptrdiff_t(k));
                }
        }
        EXPECT_LE(total, 4500) << "ticks for the whole tour";
    }
}

} // namespace
