/** @file One level as written under media/levels/: its solid shapes, vines, water, entities and props,
 * read from a small text file. The background picture, the attribute map and the level list section
 * are all drawn from this one description, so they cannot disagree. */
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class MediaSources;

constexpr int LevelWidth = 800;
constexpr int LevelHeight = 600;
constexpr int LevelCount = 30;
constexpr int LedgeThickness = 18;

/// A solid area: a polygon whose first edge (Points[0] to Points[1]) is its walkable top.
struct LevelSolid {
    enum class Kind { Ground, Ledge, Block, Slope } Shape = Kind::Ground;
    std::vector<std::pair<double, double>> Points;
};

struct LevelVine {
    int X = 0, Top = 0, Bottom = 0;
    int Line = 0; ///< in the layout file, for messages
};

struct LevelWater {
    int X0 = 0, X1 = 0, Surface = 0, Bottom = 0;
};

/// An entity line: the key names the class ("Sentry", "Box", ...), the numbers its parameters.
struct LevelEntity {
    std::string Key;
    std::vector<double> Values;
    int Line = 0; ///< in the layout file, for messages
};

struct LevelProp {
    std::string Name; ///< a prop picture, see LevelProps()
    double X = 0, Y = 0, Scale = 1;
    bool Flip = false;
    int Line = 0; ///< in the layout file, for messages
};

/// Round types, numbered as the level list writes them.
enum class RoundType { Banana = 0, Bonus = 1, Egg = 2, Chick = 3, Boss = 4 };

class LevelLayout {
public:
    /// Reads media/levels/level<NN>.txt (NN two digits) for level number 1..30 and checks it; throws
    /// naming the file and line on any mistake.
    static LevelLayout Load(const MediaSources& sources, int number);
    /// Reads layout text; name is used in error messages.
    static LevelLayout Parse(const std::string& text, const std::string& name, int number);

    int Number = 0;
    std::string Title;
    std::string Theme = "shore"; ///< shore, jungle or ruins
    RoundType Type = RoundType::Banana;
    int FruitRequired = 0;
    double StartX = 400, StartY = 572;
    std::uint32_t Seed = 1;
    std::vector<LevelSolid> Solids;
    std::vector<LevelVine> Vines;
    std::vector<LevelWater> Waters;
    std::vector<LevelEntity> Entities;
    std::vector<LevelProp> Props;

    /// The attribute map: one RGB value per pixel, $FFFFFF solid, $FFFF00 vine, 0 empty.
    const std::vector<std::uint32_t>& Attributes() const { return Attributes_; }
    bool Solid(int x, int y) const;

    std::string BackgroundPath() const;
    std::string AttributePath() const;
    /// The "[levelN]" section of the level list, lines ending in CR LF.
    std::string Section() const;

private:
    void Rasterize();
    /// The top row of the first floor at or below y in column x; throws when there is none, naming
    /// the layout's line.
    int FloorBelow(double x, double y, const std::string& what, int line) const;
    /// "NAME:LINE: " for a message about that line, "NAME: " without one.
    std::string Where(int line) const;
    void PlaceOnFloors();
    void Check() const;

    std::string Name_;
    int StartLine_ = 0, TypeLine_ = 0;
    std::vector<std::uint32_t> Attributes_;
};

/// The prop pictures a layout may place, with their package paths.
struct LevelPropKind {
    const char* Name;
    const char* Path;
    int Width, Height; ///< the picture's size; its bottom centre stands on the placing point
};
const std::vector<LevelPropKind>& LevelProps();
