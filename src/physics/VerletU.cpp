/** @file Soft rigid bodies: position Verlet integration and collision against a map of solid pixels. */
#include "physics/VerletU.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <utility>

namespace {

tVerletList* GCurrentList = nullptr;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kHalfPi = kPi / 2;
constexpr float kTwoPi = kPi * 2;
constexpr float kGravity = 0.02f;
constexpr tColor32 kErased = 0xFF000000u;
constexpr tColor32 kStamped = 0xFFFFFFFFu;

/// Nearest integer, ties to even. Far-off values are held to a range in which the line walks cannot
/// overflow; anything there lies outside every map and reads as solid anyway.
int RoundToInt(float v) {
    constexpr float kLimit = 1 << 24;
    if (!(v > -kLimit)) // also catches NaN
        return -(1 << 24);
    if (v > kLimit)
        return 1 << 24;
    return static_cast<int>(std::lrintf(v));
}

/// Four pixels per store: the footprints are repainted twice per body and tick, the main cost of a step.
void FillSpan(tColor32* p, int n, tColor32 c) {
    const tColor32 quad[4] = {c, c, c, c};
    for (; n >= 4; n -= 4, p += 4)
        std::memcpy(p, quad, sizeof quad);
    for (; n > 0; --n)
        *p++ = c;
}

/// The nearest multiple of 1/115; frees edges that sit on a pixel boundary.
float Snap(float v) {
    return std::nearbyint(v * 115.0f) / 115.0f;
}

struct tShapeOffset {
    float X, Y;
};
struct tShapeEdge {
    int A, B;
};

template <std::size_t NP, std::size_t NB>
void BuildShape(tVerletEntity& body, float cx, float cy, const tShapeOffset (&points)[NP],
                const tShapeEdge (&braces)[NB]) {
    for (const auto& p : points)
        body.AddPoint(cx + p.X, cy + p.Y);
    // The outline runs round the points in order and closes back to point 0.
    for (std::size_t i = 0; i < NP; ++i)
        body.AddConstraint(static_cast<int>(i), static_cast<int>((i + 1) % NP), true);
    for (const auto& b : braces)
        body.AddConstraint(b.A, b.B, false);
}

} // namespace

tVerletList* CurrentVerletList() {
    return GCurrentList;
}

// ---------------------------------------------------------------------------------------------------
// tVerletEntity

tVerletEntity::~tVerletEntity() {
    if (GCurrentList && FootprintPainted)
        GCurrentList->FillFootprint(Footprint, kErased);
}

void tVerletEntity::AddPoint(float X, float Y) {
    Points.push_back({X, Y, X, Y});
    Footprint.push_back({});
}

void tVerletEntity::AddConstraint(std::int32_t A, std::int32_t B, bool Collides, float RestLength) {
    if (RestLength == 0) {
        const auto& a = Points[static_cast<std::size_t>(A)];
        const auto& b = Points[static_cast<std::size_t>(B)];
        const float dx = b.X - a.X, dy = b.Y - a.Y;
        RestLength = std::sqrt(dx * dx + dy * dy);
    }
    Constraints.push_back({A, B, RestLength, Collides});
}

tVerletVector tVerletEntity::GetCenter() {
    if (!ShapeValid)
        UpdateShape();
    return Center;
}

float tVerletEntity::GetAngle() {
    if (!ShapeValid)
        UpdateShape();
    return Angle;
}

void tVerletEntity::UpdateShape() {
    ShapeValid = true;
    const float dx = Center.X - PreviousCenter.X, dy = Center.Y - PreviousCenter.Y;
    Speed = std::sqrt(dx * dx + dy * dy);
}

void tVerletEntity::AddDirectionSample(tVerletVector v, bool Upright) {
    DirectionSamples[SampleIndex] = v;
    SampleIndex = (SampleIndex + 1) % 4;
    float sx = 0, sy = 0;
    for (const auto& s : DirectionSamples) {
        sx += s.X;
        sy += s.Y;
    }
    Angle = std::atan2(sy / 4, sx / 4);
    if (Upright) {
        Angle -= kHalfPi;
        if (Angle < -kPi)
            Angle += kTwoPi;
    }
}

void tVerletEntity::MoveTo(float X, float Y) {
    const tVerletVector c = GetCenter();
    const float dx = X - c.X, dy = Y - c.Y;
    for (auto& p : Points) {
        p.X += dx;
        p.Y += dy;
        p.OldX += dx;
        p.OldY += dy;
    }
    UpdateShape();
}

void tVerletEntity::SatisfyConstraint(const tVerletConstraint& c) {
    auto& a = Points[static_cast<std::size_t>(c.A)];
    auto& b = Points[static_cast<std::size_t>(c.B)];
    const float dx = b.X - a.X, dy = b.Y - a.Y;
    const float r2 = c.RestLength * c.RestLength;
    // No square root: f is 0 at the rest length, negative when stretched, positive when compressed.
    const float f = r2 / (dx * dx + dy * dy + r2) - 0.5f;
    b.X += dx * f;
    a.X -= dx * f;
    b.Y += dy * f;
    a.Y -= dy * f;
}

void tVerletEntity::CollideEdge(tVerletList& list, const tVerletConstraint& c) {
    auto& a = Points[static_cast<std::size_t>(c.A)];
    auto& b = Points[static_cast<std::size_t>(c.B)];
    float ax = a.X, ay = a.Y, bx = b.X, by = b.Y;
    const float cx = PreviousCenter.X, cy = PreviousCenter.Y;
    for (int i = 0; i <= 100; ++i) {
        if (!list.LineHitsSolid(RoundToInt(ax), RoundToInt(ay), RoundToInt(bx), RoundToInt(by)))
            break;
        if (i <= 1) {
            ax = Snap(ax);
            ay = Snap(ay);
            bx = Snap(bx);
            by = Snap(by);
            a.OldX = Snap(a.OldX);
            a.OldY = Snap(a.OldY);
            b.OldX = Snap(b.OldX);
            b.OldY = Snap(b.OldY);
        } else {
            // Stop both ends and pull the edge 1 % towards the centre; at most 99 pulls per step.
            a.OldX = ax;
            a.OldY = ay;
            b.OldX = bx;
            b.OldY = by;
            ax = 0.99f * ax + 0.01f * cx;
            ay = 0.99f * ay + 0.01f * cy;
            bx = 0.99f * bx + 0.01f * cx;
            by = 0.99f * by + 0.01f * cy;
        }
    }
    a.X = ax;
    a.Y = ay;
    b.X = bx;
    b.Y = by;
}

void tVerletEntity::Step() {
    Impact = 0;
    PreviousCenter = GetCenter();
    tVerletList* list = GCurrentList;
    // The body never meets its own footprint: it lifts it before it moves. The footprint stays painted
    // meanwhile and reads as erased; it is erased for real only if the body ends up elsewhere.
    bool lifted = false;
    if (list && FootprintPainted) {
        if (FPaintedIn == list && FPainted.MapWidth == list->Map.Width() &&
            FPainted.MapHeight == list->Map.Height() && FPainted.Polygon == Footprint) {
            list->FLifted = &FPainted;
            lifted = true;
        } else {
            list->FillFootprint(Footprint, kErased);
        }
    }
    struct tLift {
        tVerletList* List;
        ~tLift() {
            if (List)
                List->FLifted = nullptr;
        }
    } lift{lifted ? list : nullptr};

    for (auto& p : Points) {
        const float nx = p.X + (p.X - p.OldX);
        p.OldX = p.X;
        p.X = nx;
        const float ny = p.Y + (p.Y - p.OldY) + kGravity;
        p.OldY = p.Y;
        p.Y = ny;
    }
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& c : Constraints)
            SatisfyConstraint(c);

    if (list) {
        for (auto& p : Points) {
            if (list->IsSolid(RoundToInt(p.X), RoundToInt(p.Y))) {
                Impact = std::max(Impact, std::abs(p.X - p.OldX) + std::abs(p.Y - p.OldY));
                p.X = p.OldX;
                p.Y = p.OldY;
            }
        }
        for (const auto& c : Constraints)
            if (c.Collides)
                CollideEdge(*list, c);
    }

    ShapeValid = false;
    for (std::size_t i = 0; i < Points.size(); ++i)
        Footprint[i] = {RoundToInt(Points[i].X), RoundToInt(Points[i].Y)};
    if (list) {
        list->FLifted = nullptr;
        if (lifted && Footprint == FPainted.Polygon) {
            // Erasing the same pixels and painting them again leaves them painted.
            list->FillSpans(FPainted, kStamped);
        } else {
            if (lifted)
                list->FillSpans(FPainted, kErased);
            list->FootprintSpans(Footprint, FPainted);
            list->FillSpans(FPainted, kStamped);
        }
        FPaintedIn = list;
        FootprintPainted = true;
    }
}

// ---------------------------------------------------------------------------------------------------
// Shapes

tVerletBox::tVerletBox(float CX, float CY, float Size) {
    const float h = Size / 2;
    const tShapeOffset points[] = {{-h, -h}, {0, -h}, {h, -h}, {h, 0}, {h, h}, {0, h}, {-h, h}, {-h, 0}};
    static constexpr tShapeEdge braces[] = {{0, 4}, {2, 6}, {1, 5}, {7, 3}, {1, 3}, {3, 5}, {5, 7}, {7, 1}};
    BuildShape(*this, CX, CY, points, braces);
}

void tVerletBox::UpdateShape() {
    const auto& p0 = Points[0];
    const auto& p4 = Points[4];
    Center = {(p0.X + p4.X) / 2, (p0.Y + p4.Y) / 2};
    AddDirectionSample({Points[1].X - Center.X, Points[1].Y - Center.Y}, false);
    tVerletEntity::UpdateShape();
}

tVerletPineapple::tVerletPineapple(float CX, float CY) {
    static constexpr tShapeOffset points[] = {{0, -20}, {8, -20}, {16, -12}, {19, -5}, {19, 9},
                                              {11, 18}, {-2, 18}, {-13, 16}, {-19, 10}};
    static constexpr tShapeEdge braces[] = {{0, 2}, {1, 6}, {2, 4}, {2, 7}, {3, 8}, {4, 6}, {4, 8}, {5, 0}};
    BuildShape(*this, CX, CY, points, braces);
}

void tVerletPineapple::UpdateShape() {
    const auto& p0 = Points[0];
    const auto& p6 = Points[6];
    Center = {(p0.X + p6.X) / 2, (p0.Y + p6.Y) / 2};
    AddDirectionSample({p0.X - Center.X, p0.Y - Center.Y}, true);
    tVerletEntity::UpdateShape();
}

tVerletBomb::tVerletBomb(float CX, float CY) {
    static constexpr tShapeOffset points[] = {{0, -18}, {9, -15},  {15, -12},  {18, -5},   {18, 3},
                                              {17, 10}, {11, 15},  {0, 18},    {-7, 17},   {-14, 12},
                                              {-18, 6}, {-18, -6}, {-15, -17}, {-18, -25}, {-7, -22}};
    static constexpr tShapeEdge braces[] = {{0, 7}, {1, 8},  {2, 6},   {3, 7},  {4, 11}, {5, 14}, {7, 10},
                                            {9, 0}, {11, 0}, {12, 14}, {12, 2}, {13, 4}, {13, 8}};
    BuildShape(*this, CX, CY, points, braces);
}

void tVerletBomb::UpdateShape() {
    const auto& p0 = Points[0];
    const auto& p7 = Points[7];
    Center = {(p0.X + p7.X) / 2, (p0.Y + p7.Y) / 2};
    AddDirectionSample({p0.X - Center.X, p0.Y - Center.Y}, true);
    FuseX = Points[13].X;
    FuseY = Points[13].Y;
    tVerletEntity::UpdateShape();
}

// ---------------------------------------------------------------------------------------------------
// tVerletList

tVerletList::~tVerletList() {
    Clear();
    // A list that is gone can no longer be the one bodies paint into.
    if (GCurrentList == this)
        GCurrentList = nullptr;
}

tVerletEntity* tVerletList::Add(std::unique_ptr<tVerletEntity> Body) {
    Bodies.push_back(std::move(Body));
    return Bodies.back().get();
}

void tVerletList::Remove(tVerletEntity* Body) {
    auto it = std::find_if(Bodies.begin(), Bodies.end(), [Body](const auto& b) { return b.get() == Body; });
    if (it == Bodies.end())
        return;
    // Take it out first so that the list never holds a body half destroyed.
    std::unique_ptr<tVerletEntity> gone = std::move(*it);
    Bodies.erase(it);
}

void tVerletList::Clear() {
    while (!Bodies.empty()) {
        std::unique_ptr<tVerletEntity> gone = std::move(Bodies.back());
        Bodies.pop_back();
    }
}

void tVerletList::SetMap(const tBitmap32& Source) {
    Map = Source;
    Map.OuterColor = 0xFFFFFFFFu;
    Map.ResetClipRect();
    FRows.assign(static_cast<std::size_t>(Map.Height()), {-1, -1, 0});
    // Footprints painted into the old map are not in the new one.
    for (auto& b : Bodies)
        b->FootprintPainted = false;
}

void tVerletList::StepAll() {
    GCurrentList = this;
    for (auto& b : Bodies)
        b->Step();
}

bool tVerletList::LineHitsSolid(int x1, int y1, int x2, int y2) const {
    const bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
    if (steep) {
        std::swap(x1, y1);
        std::swap(x2, y2);
    }
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int dx = x2 - x1, dy = std::abs(y2 - y1);
    const int ystep = y1 < y2 ? 1 : -1;
    int err = 0, y = y1;
    for (int x = x1; x <= x2; ++x) {
        if (steep ? IsSolid(y, x) : IsSolid(x, y))
            return true;
        err += dy;
        if (2 * err >= dx) {
            y += ystep;
            err -= dx;
        }
    }
    return false;
}

void tVerletList::FillFootprint(const std::vector<tPoint>& Polygon, tColor32 c) {
    FootprintSpans(Polygon, FScratch);
    FillSpans(FScratch, c);
}

void tVerletList::FillSpans(const tFootprintSpans& Spans, tColor32 c) {
    for (std::size_t i = 0; i < Spans.Rows.size(); ++i) {
        const tFootprintSpans::tRow& row = Spans.Rows[i];
        if (row.Left <= row.Right)
            FillSpan(Map.ScanLine(Spans.FirstRow + static_cast<int>(i)) + row.Left, row.Right - row.Left + 1,
                     c);
    }
}

void tVerletList::FootprintSpans(const std::vector<tPoint>& Polygon, tFootprintSpans& Out) {
    Out.MapWidth = Map.Width();
    Out.MapHeight = Map.Height();
    Out.Polygon = Polygon;
    Out.FirstRow = 0;
    Out.Rows.clear();
    const int n = static_cast<int>(Polygon.size());
    const int w = Map.Width(), h = Map.Height();
    if (n == 0 || w == 0 || h == 0)
        return;
    if (FRows.size() != static_cast<std::size_t>(h))
        FRows.assign(static_cast<std::size_t>(h), {-1, -1, 0});

    int minY = h, maxY = 0;
    for (const auto& p : Polygon) {
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    const int firstRow = std::max(minY, 0), lastRow = std::min(maxY, h - 1);
    if (firstRow > lastRow)
        return;
    Out.FirstRow = firstRow;
    for (int r = firstRow; r <= lastRow; ++r)
        FRows[static_cast<std::size_t>(r)] = {-1, -1, 0};

    // A row keeps the leftmost and rightmost x recorded in it. Rows through a vertex are recorded by
    // both edges that meet there, so keeping only the latest values could shrink such a row to the
    // vertex alone and leave a gap across the footprint.
    auto record = [&](int row, int x) {
        if (row < firstRow || row > lastRow)
            return;
        tRowSpan& s = FRows[static_cast<std::size_t>(row)];
        if (s.Records == 0) {
            s.Left = s.Right = x;
        } else {
            s.Left = std::min(s.Left, x);
            s.Right = std::max(s.Right, x);
        }
        ++s.Records;
    };
    // The same walk as LineHitsSolid: steep edges record every row, flat ones each row they leave.
    auto walk = [&](int x1, int y1, int x2, int y2) {
        const bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
        if (steep) {
            std::swap(x1, y1);
            std::swap(x2, y2);
        }
        if (x1 > x2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const int dx = x2 - x1, dy = std::abs(y2 - y1);
        const int ystep = y1 < y2 ? 1 : -1;
        int err = 0, y = y1;
        for (int x = x1; x <= x2; ++x) {
            if (steep)
                record(x, y);
            err += dy;
            if (2 * err >= dx) {
                if (!steep)
                    record(y, x);
                y += ystep;
                err -= dx;
            }
        }
    };
    for (int j = 1; j < n; ++j)
        walk(Polygon[j].X, Polygon[j].Y, Polygon[j - 1].X, Polygon[j - 1].Y);
    walk(Polygon[0].X, Polygon[0].Y, Polygon[n - 1].X, Polygon[n - 1].Y);

    for (int r = firstRow; r <= lastRow; ++r) {
        const tRowSpan& s = FRows[static_cast<std::size_t>(r)];
        if (s.Records < 2) {
            Out.Rows.push_back({0, -1});
            continue;
        }
        Out.Rows.push_back({std::max(s.Left, 0), std::min(s.Right, w - 1)});
    }
}
