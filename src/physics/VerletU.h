/** @file Soft rigid bodies (crates, pineapples, bombs): mass points, distance constraints, pixel collision.
 */
#pragma once

#include "graphics/Bitmap32.h"

#include <cstdint>
#include <memory>
#include <vector>

/// A float (x, y) pair: positions and orientation vectors of the bodies.
struct tVerletVector {
    float X = 0, Y = 0;
    bool operator==(const tVerletVector&) const = default;
};

/// A mass point; its velocity is the difference of the two positions.
struct tVerletPoint {
    float X = 0, Y = 0;
    float OldX = 0, OldY = 0;
};

struct tVerletConstraint {
    std::int32_t A = 0, B = 0;
    float RestLength = 0;
    /// Outline edges are tested against the map; braces are not.
    bool Collides = false;
};

class tVerletList;

/// The pixels a footprint covers, row by row: what FillFootprint paints for one polygon in one map.
struct tFootprintSpans {
    struct tRow {
        int Left, Right; ///< Left > Right: nothing in this row
    };
    int FirstRow = 0;
    std::vector<tRow> Rows;
    /// What they were worked out for: the map's size and the polygon.
    int MapWidth = -1, MapHeight = -1;
    std::vector<tPoint> Polygon;
};

/// A body: a polygon of mass points kept in shape by constraints and stepped once per tick.
class tVerletEntity {
public:
    tVerletEntity() = default;
    /// Erases the footprint from the current list's map, if there is a current list.
    virtual ~tVerletEntity();
    tVerletEntity(const tVerletEntity&) = delete;
    tVerletEntity& operator=(const tVerletEntity&) = delete;

    /// Recomputes Center, Angle and Speed; each shape overrides it and ends by calling this one.
    virtual void UpdateShape();
    /// Puts the centre on (X, Y), moving current and old positions alike, so the velocity is kept.
    virtual void MoveTo(float X, float Y);

    /// Appends a point at rest and its footprint vertex.
    void AddPoint(float X, float Y);
    /// RestLength 0 means the distance between the two points now.
    void AddConstraint(std::int32_t A, std::int32_t B, bool Collides, float RestLength = 0);

    tVerletVector GetCenter();
    float GetAngle();

    /// One tick: integrate, satisfy the constraints, collide, and repaint the footprint.
    void Step();

    /// The centre when the last step began; (0, 0) until the first step.
    tVerletVector PreviousCenter;
    tVerletVector Center;
    /// The last four orientation vectors; Angle is taken from their mean.
    tVerletVector DirectionSamples[4];
    std::int32_t SampleIndex = 0;
    float Angle = 0;
    /// Center, Angle and Speed are up to date.
    bool ShapeValid = false;
    std::vector<tVerletPoint> Points;
    /// The outline as last painted into the map.
    std::vector<tPoint> Footprint;
    std::vector<tVerletConstraint> Constraints;
    /// The largest Manhattan length of a point move undone by the point collision in the last step.
    float Impact = 0;
    /// How far the centre moved in the last step (valid after GetCenter or GetAngle).
    float Speed = 0;

protected:
    /// Steps 2 to 4 of a shape's UpdateShape: stores orientation v as the newest sample and takes the
    /// angle of the mean; Upright turns it a quarter so that the shape standing up reads about +-pi.
    void AddDirectionSample(tVerletVector v, bool Upright);

private:
    friend class tVerletList;
    void SatisfyConstraint(const tVerletConstraint& c);
    void CollideEdge(tVerletList& list, const tVerletConstraint& c);
    /// A body that has never stepped has painted nothing and so erases nothing.
    bool FootprintPainted = false;
    /// The pixels of the footprint as last painted, and the list they were painted into: a step lifts
    /// them from there without working them out again.
    tFootprintSpans FPainted;
    tVerletList* FPaintedIn = nullptr;
};

/// A crate: a square of eight points with side Size.
class tVerletBox : public tVerletEntity {
public:
    tVerletBox(float CX, float CY, float Size);
    void UpdateShape() override;
};

class tVerletPineapple : public tVerletEntity {
public:
    tVerletPineapple(float CX, float CY);
    void UpdateShape() override;
};

/// A round bomb whose points 12 to 14 form the fuse.
class tVerletBomb : public tVerletEntity {
public:
    tVerletBomb(float CX, float CY);
    void UpdateShape() override;
    /// The fuse tip (point 13), where the sparks come from.
    float FuseX = 0, FuseY = 0;
};

/// Owns the bodies and the collision map they paint their footprints into.
class tVerletList {
public:
    tVerletList() = default;
    /// Bodies first (they erase their footprints from the map), then the map.
    ~tVerletList();
    tVerletList(const tVerletList&) = delete;
    tVerletList& operator=(const tVerletList&) = delete;

    /// The list owns the body from now on.
    tVerletEntity* Add(std::unique_ptr<tVerletEntity> Body);
    /// Removes and destroys Body; nothing if it is not in the list.
    void Remove(tVerletEntity* Body);
    /// Destroys every body.
    void Clear();
    int Count() const { return static_cast<int>(Bodies.size()); }
    tVerletEntity* Items(int i) const { return Bodies[static_cast<std::size_t>(i)].get(); }

    /// Map := a copy of Source; everything outside it reads as solid.
    void SetMap(const tBitmap32& Source);
    /// Makes this the current list, then steps every body in list order.
    void StepAll();

    /// White (low 24 bits all set) is solid; outside the map everything is. The footprint a stepping
    /// body has lifted reads as erased.
    bool IsSolid(int x, int y) const {
        if (static_cast<unsigned>(x) >= static_cast<unsigned>(Map.Width()) ||
            static_cast<unsigned>(y) >= static_cast<unsigned>(Map.Height()))
            return true;
        if (FLifted != nullptr) {
            const int r = y - FLifted->FirstRow;
            if (static_cast<unsigned>(r) < FLifted->Rows.size()) {
                const tFootprintSpans::tRow& row = FLifted->Rows[static_cast<std::size_t>(r)];
                if (x >= row.Left && x <= row.Right)
                    return false;
            }
        }
        return (Map.Pixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu;
    }
    /// True at the first solid pixel of the Bresenham walk from (x1, y1) to (x2, y2).
    bool LineHitsSolid(int x1, int y1, int x2, int y2) const;
    /// Paints the filled polygon into the map with colour c, without blending.
    void FillFootprint(const std::vector<tPoint>& Polygon, tColor32 c);
    /// The pixels FillFootprint paints for Polygon in this map.
    void FootprintSpans(const std::vector<tPoint>& Polygon, tFootprintSpans& Out);
    /// Paints those pixels with colour c.
    void FillSpans(const tFootprintSpans& Spans, tColor32 c);

    /// The collision map, public so that the level can draw solid lines of its own into it.
    tBitmap32 Map;
    std::vector<std::unique_ptr<tVerletEntity>> Bodies;

private:
    struct tRowSpan {
        int Left, Right, Records;
    };
    /// One entry per map row, kept between fills so that stepping allocates nothing.
    std::vector<tRowSpan> FRows;
    tFootprintSpans FScratch;
    friend class tVerletEntity;
    /// While a body steps, its own footprint: painted, but read as erased (the body never meets it).
    const tFootprintSpans* FLifted = nullptr;
};

/// The list that last stepped its bodies; none until the first StepAll.
tVerletList* CurrentVerletList();
