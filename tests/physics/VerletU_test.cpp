#include "physics/VerletU.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr tColor32 kBlack = 0xFF000000u;
constexpr tColor32 kWhite = 0xFFFFFFFFu;

/// A black room with a white floor from row FloorY down.
tBitmap32 RoomWithFloor(int w, int h, int floorY) {
    tBitmap32 map(w, h);
    map.Clear(kBlack);
    map.FillRectS(0, floorY, w, h, kWhite);
    return map;
}

void StepTicks(tVerletList& list, int ticks) {
    for (int i = 0; i < ticks; ++i)
        list.StepAll();
}

/// Two points joined by one outline edge, centred on their midpoint: the smallest body with an edge.
class tStick : public tVerletEntity {
public:
    tStick(float x1, float y1, float x2, float y2) {
        AddPoint(x1, y1);
        AddPoint(x2, y2);
        AddConstraint(0, 1, true);
    }
    void UpdateShape() override {
        Center = {(Points[0].X + Points[1].X) / 2, (Points[0].Y + Points[1].Y) / 2};
        tVerletEntity::UpdateShape();
    }
};

} // namespace

TEST(VerletListTest, MapIsSolidWhereWhiteAndEverywhereOutside) {
    tVerletList list;
    tBitmap32 src(4, 4);
    src.Clear(kBlack);
    src.Pixel(1, 1) = 0x00FFFFFFu; // white with alpha 0 is still solid
    src.Pixel(2, 1) = 0xFFFFFFFEu;
    list.SetMap(src);
    EXPECT_TRUE(list.IsSolid(1, 1));
    EXPECT_FALSE(list.IsSolid(2, 1));
    EXPECT_FALSE(list.IsSolid(0, 0));
    for (auto [x, y] : {std::pair{-1, 0}, {4, 0}, {0, -1}, {0, 4}})
        EXPECT_TRUE(list.IsSolid(x, y)) << x << "," << y;
    EXPECT_EQ(list.Map.PixelS(-5, 2), kWhite);
}

TEST(VerletListTest, FootprintOfASquareFillsEveryRowOfIt) {
    tVerletList list;
    list.SetMap(RoomWithFloor(100, 100, 100));
    // The crate's own outline at rest: two vertical edges share a vertex on the middle row.
    list.FillFootprint({{40, 40}, {50, 40}, {60, 40}, {60, 50}, {60, 60}, {50, 60}, {40, 60}, {40, 50}},
                       kWhite);
    int white = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const bool inside = x >= 40 && x <= 60 && y >= 40 && y <= 60;
            white += list.Map.Pixel(x, y) == kWhite;
            EXPECT_EQ(list.Map.Pixel(x, y) == kWhite, inside) << x << "," << y;
        }
    EXPECT_EQ(white, 21 * 21);
    // Erasing with the same outline takes exactly those pixels away again.
    list.FillFootprint({{40, 40}, {50, 40}, {60, 40}, {60, 50}, {60, 60}, {50, 60}, {40, 60}, {40, 50}},
                       kBlack);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(list.Map.Pixel(x, y), kBlack);
}

TEST(VerletListTest, FootprintIsClippedToTheMap) {
    tVerletList list;
    list.SetMap(RoomWithFloor(20, 20, 20));
    list.FillFootprint({{-10, -10}, {30, -10}, {30, 30}, {-10, 30}}, kWhite);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(list.Map.Pixel(x, y), kWhite);
}

TEST(VerletBodyTest, AnglesOfTheThreeShapesAtRest) {
    const float kPi = std::numbers::pi_v<float>;
    tVerletBox box(100, 100, 40);
    tVerletPineapple pineapple(100, 100);
    tVerletBomb bomb(100, 100);
    EXPECT_FLOAT_EQ(box.GetAngle(), -kPi / 2);
    EXPECT_NEAR(pineapple.GetAngle(), -3.0890, 0.0005);
    EXPECT_FLOAT_EQ(bomb.GetAngle(), -kPi);
    EXPECT_EQ(box.GetCenter(), (tVerletVector{100, 100}));
    EXPECT_EQ(pineapple.GetCenter(), (tVerletVector{99, 99}));
    EXPECT_EQ(bomb.GetCenter(), (tVerletVector{100, 100}));
    EXPECT_FLOAT_EQ(bomb.FuseX, 82);
    EXPECT_FLOAT_EQ(bomb.FuseY, 75);
}

TEST(VerletBodyTest, ShapesHaveTheirPointsAndOutlineFirst) {
    struct tCase {
        std::unique_ptr<tVerletEntity> Body;
        std::size_t Points, Braces;
    };
    tCase cases[] = {{std::make_unique<tVerletBox>(0, 0, 40), 8, 8},
                     {std::make_unique<tVerletPineapple>(0, 0), 9, 8},
                     {std::make_unique<tVerletBomb>(0, 0), 15, 13}};
    for (const auto& c : cases) {
        const auto& b = *c.Body;
        ASSERT_EQ(b.Points.size(), c.Points);
        ASSERT_EQ(b.Footprint.size(), c.Points);
        ASSERT_EQ(b.Constraints.size(), c.Points + c.Braces);
        for (std::size_t i = 0; i < b.Constraints.size(); ++i) {
            const auto& k = b.Constraints[i];
            EXPECT_EQ(k.Collides, i < c.Points);
            const float dx = b.Points[k.B].X - b.Points[k.A].X, dy = b.Points[k.B].Y - b.Points[k.A].Y;
            EXPECT_FLOAT_EQ(k.RestLength, std::sqrt(dx * dx + dy * dy));
        }
        for (const auto& p : b.Points) {
            EXPECT_EQ(p.X, p.OldX);
            EXPECT_EQ(p.Y, p.OldY);
        }
    }
}

TEST(VerletBodyTest, CrateDroppedOnAFloorComesToRest) {
    tVerletList list;
    list.SetMap(RoomWithFloor(200, 200, 150));
    auto* crate = list.Add(std::make_unique<tVerletBox>(100, 60, 40));
    float maxImpact = 0;
    for (int t = 0; t < 400; ++t) {
        list.StepAll();
        maxImpact = std::max(maxImpact, crate->Impact);
        for (const auto& p : crate->Points)
            ASSERT_LT(std::lrint(p.Y), 150) << "tick " << t;
    }
    EXPECT_GT(maxImpact, 1.0f); // it landed with some speed...
    StepTicks(list, 200);
    crate->GetCenter();
    // ...and now lies still: what the floor undoes each tick is little more than one tick of gravity,
    // far below the landing sounds' threshold of 2.
    EXPECT_LT(crate->Impact, 0.1f);
    EXPECT_LT(crate->Speed, 0.001f);
    EXPECT_NEAR(crate->Center.Y, 129.5f, 1.0f);
    EXPECT_NEAR(crate->Center.X, 100, 1.0f);
    EXPECT_NEAR(crate->GetAngle(), -std::numbers::pi_v<float> / 2, 0.05f);
    // Its footprint lies white in the map, just above the floor.
    EXPECT_TRUE(list.IsSolid(100, 130));
    EXPECT_TRUE(list.IsSolid(100, 115));
    EXPECT_FALSE(list.IsSolid(100, 100));
}

TEST(VerletBodyTest, BodiesCannotLeaveTheMap) {
    tVerletList list;
    list.SetMap(RoomWithFloor(200, 200, 200)); // no floor: only the map's border stops it
    auto* crate = list.Add(std::make_unique<tVerletBox>(40, 100, 40));
    for (auto& p : crate->Points) { // flying left and down at 3 pixels per tick
        p.OldX += 3;
        p.OldY -= 3;
    }
    for (int t = 0; t < 400; ++t) {
        list.StepAll();
        for (const auto& p : crate->Points) {
            ASSERT_GE(std::lrint(p.X), 0) << "tick " << t;
            ASSERT_LT(std::lrint(p.Y), 200) << "tick " << t;
        }
    }
}

TEST(VerletBodyTest, UpperCrateLandsOnTheLowerOneAndStays) {
    tVerletList list;
    list.SetMap(RoomWithFloor(200, 300, 250));
    auto* lower = list.Add(std::make_unique<tVerletBox>(100, 229, 40));
    auto* upper = list.Add(std::make_unique<tVerletBox>(100, 120, 40));
    StepTicks(list, 800);
    const auto lc = lower->GetCenter(), uc = upper->GetCenter();
    EXPECT_NEAR(lc.Y, 229.5f, 1.0f);
    EXPECT_NEAR(uc.Y, lc.Y - 41, 1.5f);
    EXPECT_NEAR(uc.X, 100, 2.0f);
    EXPECT_LT(upper->Speed, 0.05f);
    // The same body order seen the other way round: the upper one is stepped first.
    tVerletList reversed;
    reversed.SetMap(RoomWithFloor(200, 300, 250));
    auto* top = reversed.Add(std::make_unique<tVerletBox>(100, 120, 40));
    auto* bottom = reversed.Add(std::make_unique<tVerletBox>(100, 229, 40));
    StepTicks(reversed, 800);
    EXPECT_NEAR(top->GetCenter().Y, bottom->GetCenter().Y - 41, 1.5f);
}

TEST(VerletBodyTest, MoveToKeepsTheVelocityAndTheNextStepErasesTheOldFootprint) {
    tVerletList list;
    list.SetMap(RoomWithFloor(400, 400, 400));
    auto* crate = list.Add(std::make_unique<tVerletBox>(100, 100, 40));
    for (auto& p : crate->Points)
        p.OldX -= 0.5f; // drifting right
    StepTicks(list, 20);
    const tVerletPoint before = crate->Points[3];
    const auto c = crate->GetCenter();
    EXPECT_TRUE(list.IsSolid(std::lrint(c.X), std::lrint(c.Y)));

    crate->MoveTo(300, 250);
    EXPECT_NEAR(crate->GetCenter().X, 300, 1e-3f);
    EXPECT_NEAR(crate->GetCenter().Y, 250, 1e-3f);
    const tVerletPoint after = crate->Points[3];
    EXPECT_NEAR(after.X - after.OldX, before.X - before.OldX, 1e-4f);
    EXPECT_NEAR(after.Y - after.OldY, before.Y - before.OldY, 1e-4f);
    // Until the next step the footprint stays where it was.
    EXPECT_TRUE(list.IsSolid(std::lrint(c.X), std::lrint(c.Y)));
    EXPECT_FALSE(list.IsSolid(300, 250));

    list.StepAll();
    EXPECT_FALSE(list.IsSolid(std::lrint(c.X), std::lrint(c.Y)));
    EXPECT_TRUE(list.IsSolid(300, 250));
    const tVerletPoint next = crate->Points[3];
    EXPECT_NEAR(next.X - next.OldX, before.X - before.OldX, 1e-3f);
}

TEST(VerletBodyTest, EdgeStuckInAWallIsPulledAtMost99Times) {
    tVerletList list;
    tBitmap32 wall(100, 100);
    wall.Clear(kWhite);
    list.SetMap(wall);
    auto* stick = list.Add(std::make_unique<tStick>(30, 50, 70, 50));
    list.StepAll();
    // Gravity is undone by the point collision; the edge never gets free, so after the two snaps it is
    // pulled 99 times towards the centre (50, 50), each pull 1 %.
    const float half = (stick->Points[1].X - stick->Points[0].X) / 2;
    EXPECT_NEAR(half / 20, std::pow(0.99, 99), 2e-5);
    EXPECT_NEAR(stick->Points[0].Y, 50, 1e-4f);
    // The last pull is the only motion the points keep.
    EXPECT_NEAR(stick->Points[0].X - stick->Points[0].OldX, 0.01f * (50 - stick->Points[0].OldX), 1e-4f);
}

TEST(VerletBodyTest, DestroyingABodyClearsItsFootprintAndWhatLayOnItFalls) {
    tVerletList list;
    list.SetMap(RoomWithFloor(200, 300, 250));
    auto* lower = list.Add(std::make_unique<tVerletBox>(100, 229, 40));
    auto* upper = list.Add(std::make_unique<tVerletBox>(100, 120, 40));
    StepTicks(list, 800);
    const auto lc = lower->GetCenter();
    const float restingY = upper->GetCenter().Y;
    list.Remove(lower);
    EXPECT_EQ(list.Count(), 1);
    for (int y = std::lrint(lc.Y) - 18; y <= std::lrint(lc.Y) + 18; ++y)
        EXPECT_FALSE(list.IsSolid(100, y)) << y;
    list.StepAll();
    list.StepAll();
    EXPECT_GT(upper->GetCenter().Y, restingY);
    StepTicks(list, 800);
    EXPECT_NEAR(upper->GetCenter().Y, 229.5f, 1.0f);
}

TEST(VerletBodyTest, ANewBodyErasesNothing) {
    tVerletList list;
    tBitmap32 map = RoomWithFloor(100, 100, 100);
    map.Pixel(0, 0) = kWhite;
    map.FillRectS(40, 40, 60, 60, kWhite);
    list.SetMap(map);
    list.StepAll(); // becomes the current list
    {
        tVerletBox never(50, 50, 20); // overlapping white, never stepped
    }
    EXPECT_TRUE(list.IsSolid(0, 0));
    EXPECT_TRUE(list.IsSolid(50, 50));
}

TEST(VerletListTest, ReplacingTheMapForgetsOldFootprints) {
    tVerletList list;
    list.SetMap(RoomWithFloor(100, 100, 90));
    auto* crate = list.Add(std::make_unique<tVerletBox>(50, 50, 20));
    list.StepAll();
    tBitmap32 walls = RoomWithFloor(100, 100, 90);
    walls.FillRectS(30, 30, 70, 70, kWhite);
    list.SetMap(walls);
    list.Remove(crate);
    EXPECT_TRUE(list.IsSolid(50, 50));
}

TEST(VerletListTest, ADestroyedListIsNoLongerCurrent) {
    {
        tVerletList list;
        list.SetMap(RoomWithFloor(10, 10, 5));
        list.StepAll();
        EXPECT_EQ(CurrentVerletList(), &list);
    }
    EXPECT_EQ(CurrentVerletList(), nullptr);
    tVerletBox stray(5, 5, 4);
    stray.Step(); // no map: it falls freely and paints nothing
    EXPECT_GT(stray.Points[0].Y, 3.0f);
}
