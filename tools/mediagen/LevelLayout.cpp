#include "LevelLayout.h"

#include "Subject.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <stdexcept>

namespace {

constexpr std::uint32_t White = 0xFFFFFF;
constexpr std::uint32_t Yellow = 0xFFFF00;

std::string Trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return "";
    std::size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

/// Numbers as the level list writes them: whole numbers without a point, others with up to three
/// decimals.
std::string Num(double v) {
    if (std::abs(v - std::round(v)) < 1e-9)
        return std::to_string(static_cast<long long>(std::llround(v)));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", v);
    std::string s = buffer;
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    return s;
}

/// Entity keys of the level list with their parameter counts.
const std::map<std::string, std::size_t>& EntityArity() {
    static const std::map<std::string, std::size_t> arity = {
        {"Brute", 2}, {"Box", 2},     {"Fruit", 2},     {"Sentry", 2}, {"Archer", 2},
        {"Ninja", 2}, {"Pelican", 4}, {"PineApple", 2}, {"Chick", 2},  {"Egg", 2},
    };
    return arity;
}

bool StandsOnFloor(const std::string& key) {
    return key == "Brute" || key == "Sentry" || key == "Archer" || key == "Ninja" || key == "Chick" ||
           key == "Egg";
}

} // namespace

const std::vector<LevelPropKind>& LevelProps() {
    static const std::vector<LevelPropKind> props = {
        {"flowers", "Media/Levels/Props/Flowers.png", 90, 56},
        {"fern", "Media/Levels/Props/Fern.png", 110, 80},
        {"mushrooms", "Media/Levels/Props/Mushrooms.png", 64, 44},
        {"sign", "Media/Levels/Props/Sign.png", 70, 86},
        {"idol", "Media/Levels/Props/Idol.png", 56, 90},
        {"shell", "Media/Levels/Props/Shells.png", 60, 26},
    };
    return props;
}

LevelLayout LevelLayout::Load(const MediaSources& sources, int number) {
    char file[32];
    std::snprintf(file, sizeof file, "levels/level%02d.txt", number);
    return Parse(sources.Text(file), file, number);
}

LevelLayout LevelLayout::Parse(const std::string& text, const std::string& name, int number) {
    LevelLayout l;
    l.Number = number;
    l.Name_ = name;
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    bool typeSeen = false;
    while (std::getline(in, line)) {
        ++lineNumber;
        auto fail = [&](const std::string& why) {
            throw std::runtime_error(name + ":" + std::to_string(lineNumber) + ": " + why);
        };
        std::size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        line = Trim(line);
        if (line.empty())
            continue;
        std::size_t eq = line.find('=');
        if (eq != std::string::npos) {
            std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
            std::istringstream v(value);
            if (key == "title") {
                l.Title = value;
            } else if (key == "theme") {
                if (value != "shore" && value != "jungle" && value != "ruins")
                    fail("theme must be shore, jungle or ruins");
                l.Theme = value;
            } else if (key == "type") {
                static const std::map<std::string, RoundType> types = {{"BananaRound", RoundType::Banana},
                                                                       {"BonusRound", RoundType::Bonus},
                                                                       {"EggRescue", RoundType::Egg},
                                                                       {"ChickRescue", RoundType::Chick},
                                                                       {"BossRound", RoundType::Boss}};
                auto it = types.find(value);
                if (it == types.end())
                    fail("unknown round type " + value);
                l.Type = it->second;
                l.TypeLine_ = lineNumber;
                typeSeen = true;
            } else if (key == "fruit") {
                if (!(v >> l.FruitRequired))
                    fail("fruit needs a number");
            } else if (key == "start") {
                if (!(v >> l.StartX >> l.StartY))
                    fail("start needs x and y");
                l.StartLine_ = lineNumber;
            } else if (key == "seed") {
                if (!(v >> l.Seed))
                    fail("seed needs a number");
            } else {
                fail("unknown setting " + key);
            }
            continue;
        }
        std::istringstream words(line);
        std::string word;
        words >> word;
        std::vector<double> n;
        std::vector<std::string> rest;
        for (std::string w; words >> w;) {
            try {
                std::size_t used = 0;
                double d = std::stod(w, &used);
                if (used != w.size())
                    throw std::invalid_argument(w);
                n.push_back(d);
            } catch (const std::exception&) {
                rest.push_back(w);
            }
        }
        auto need = [&](std::size_t count) {
            if (n.size() != count)
                fail(word + " needs " + std::to_string(count) + " numbers");
        };
        using K = LevelSolid::Kind;
        if (word == "ground") { // x0 x1 top: solid from top to the bottom edge
            need(3);
            l.Solids.push_back({K::Ground, {{n[0], n[2]}, {n[1], n[2]}, {n[1], 600}, {n[0], 600}}});
        } else if (word == "ledge") { // x0 x1 top
            need(3);
            double b = n[2] + LedgeThickness;
            l.Solids.push_back({K::Ledge, {{n[0], n[2]}, {n[1], n[2]}, {n[1], b}, {n[0], b}}});
        } else if (word == "block") { // x0 x1 top bottom
            need(4);
            l.Solids.push_back({K::Block, {{n[0], n[2]}, {n[1], n[2]}, {n[1], n[3]}, {n[0], n[3]}}});
        } else if (word == "slope") { // x0 y0 x1 y1: solid under the line, down to the bottom edge
            need(4);
            l.Solids.push_back({K::Slope, {{n[0], n[1]}, {n[2], n[3]}, {n[2], 600}, {n[0], 600}}});
        } else if (word == "vine") { // x top bottom
            need(3);
            l.Vines.push_back({int(n[0]), int(n[1]), int(n[2]), lineNumber});
        } else if (word == "water") { // x0 x1 surface bottom
            need(4);
            l.Waters.push_back({int(n[0]), int(n[1]), int(n[2]), int(n[3])});
        } else if (word == "prop") { // name x y [scale] [flip]
            if (rest.empty() || n.size() < 2 || n.size() > 3)
                fail("prop needs a name, x, y and an optional scale");
            LevelProp p;
            p.Name = rest[0];
            p.X = n[0];
            p.Y = n[1];
            p.Scale = n.size() > 2 ? n[2] : 1.0;
            p.Flip = rest.size() > 1 && rest[1] == "flip";
            p.Line = lineNumber;
            bool known = false;
            for (const LevelPropKind& k : LevelProps())
                known = known || p.Name == k.Name;
            if (!known)
                fail("unknown prop " + p.Name);
            l.Props.push_back(p);
        } else if (EntityArity().count(word)) {
            need(EntityArity().at(word));
            l.Entities.push_back({word, n, lineNumber});
        } else {
            fail("unknown line " + word);
        }
    }
    if (!typeSeen)
        throw std::runtime_error(name + ": no round type");
    l.Rasterize();
    l.PlaceOnFloors();
    l.Check();
    return l;
}

void LevelLayout::Rasterize() {
    // The solids are filled without antialiasing, pixel centres inside a polygon are solid; the art
    // strokes the same polygons.
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, LevelWidth, LevelHeight);
    cairo_t* cr = cairo_create(mask);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (const LevelSolid& s : Solids) {
        cairo_move_to(cr, s.Points[0].first, s.Points[0].second);
        for (std::size_t i = 1; i < s.Points.size(); ++i)
            cairo_line_to(cr, s.Points[i].first, s.Points[i].second);
        cairo_close_path(cr);
    }
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(mask);
    const unsigned char* data = cairo_image_surface_get_data(mask);
    int stride = cairo_image_surface_get_stride(mask);
    Attributes_.assign(std::size_t(LevelWidth) * LevelHeight, 0);
    for (int y = 0; y < LevelHeight; ++y)
        for (int x = 0; x < LevelWidth; ++x)
            if (data[y * stride + x] >= 128)
                Attributes_[std::size_t(y) * LevelWidth + x] = White;
    cairo_surface_destroy(mask);
    // Vines are three pixels wide; where one crosses a solid the solid stays.
    for (const LevelVine& v : Vines)
        for (int y = std::max(0, v.Top); y <= std::min(LevelHeight - 1, v.Bottom); ++y)
            for (int x = v.X - 1; x <= v.X + 1; ++x)
                if (x >= 0 && x < LevelWidth && !Solid(x, y))
                    Attributes_[std::size_t(y) * LevelWidth + x] = Yellow;
}

bool LevelLayout::Solid(int x, int y) const {
    if (x < 0 || y < 0 || x >= LevelWidth || y >= LevelHeight)
        return true;
    return Attributes_[std::size_t(y) * LevelWidth + x] == White;
}

std::string LevelLayout::Where(int line) const {
    return line > 0 ? Name_ + ":" + std::to_string(line) + ": " : Name_ + ": ";
}

int LevelLayout::FloorBelow(double x, double y, const std::string& what, int line) const {
    int cx = int(std::lround(x));
    for (int r = std::max(1, int(std::lround(y)) - 2); r < LevelHeight; ++r)
        if (Solid(cx, r) && !Solid(cx, r - 1))
            return r;
    throw std::runtime_error(Where(line) + "no floor below " + what + " at " + Num(x) + ", " + Num(y));
}

void LevelLayout::PlaceOnFloors() {
    StartY = FloorBelow(StartX, StartY, "the start", StartLine_);
    for (LevelEntity& e : Entities) {
        std::string what = e.Key + " " + Num(e.Values[0]) + "," + Num(e.Values[1]);
        if (StandsOnFloor(e.Key))
            e.Values[1] = FloorBelow(e.Values[0], e.Values[1], what, e.Line);
        else if (e.Key == "Box")
            e.Values[1] = FloorBelow(e.Values[0], e.Values[1], what, e.Line) - 21;
        else if (e.Key == "Fruit")
            e.Values[1] = FloorBelow(e.Values[0], e.Values[1], what, e.Line) - 12;
    }
}

void LevelLayout::Check() const {
    auto fail = [&](const std::string& why, int line) { throw std::runtime_error(Where(line) + why); };
    // The balloon lands on the start and needs the air above it.
    for (int dy = 1; dy <= 120; ++dy)
        for (int dx = -30; dx <= 30; dx += 5)
            if (Solid(int(StartX) + dx, int(StartY) - dy))
                fail("the balloon at the start has no room above it", StartLine_);
    // Props stand on a floor: solid just under their foot, air a little above it.
    for (const LevelProp& p : Props)
        if (!Solid(int(p.X), int(p.Y) + 2) || Solid(int(p.X), int(p.Y) - 4))
            fail("prop " + p.Name + " at " + Num(p.X) + "," + Num(p.Y) + " does not stand on a floor",
                 p.Line);
    std::map<std::string, int> count;
    for (const LevelEntity& e : Entities) {
        ++count[e.Key];
        double x = e.Values[0], y = e.Values[1];
        if (x < 40 || x > 760)
            fail(e.Key + " at x " + Num(x) + " is outside the walkable 40..760", e.Line);
        if (StandsOnFloor(e.Key) && e.Key != "Egg" && !Solid(int(x), int(y) + 13))
            fail(e.Key + " at " + Num(x) + "," + Num(y) + " stands on a floor thinner than 14 px", e.Line);
    }
    // The hero grabs a vine only with yellow at his feet and 64 px above: no shorter pieces, also
    // where a solid cuts a vine in two.
    for (const LevelVine& v : Vines)
        for (int x = v.X - 1; x <= v.X + 1; ++x) {
            int run = 0;
            for (int y = std::max(0, v.Top); y <= std::min(LevelHeight, v.Bottom + 1); ++y) {
                bool vine = y < LevelHeight && Attributes_[std::size_t(y) * LevelWidth + x] == Yellow;
                if (vine) {
                    ++run;
                    continue;
                }
                if (run > 0 && run < 65)
                    fail("a piece of the vine at x " + std::to_string(v.X) + " is shorter than 65 px",
                         v.Line);
                run = 0;
            }
        }
    switch (Type) {
    case RoundType::Banana:
        if (FruitRequired < 1)
            fail("a BananaRound needs fruit", TypeLine_);
        if (!count["Brute"] && count["Box"] + count["Fruit"] < FruitRequired)
            fail("not enough crates and fruit for the fruit required", TypeLine_);
        break;
    case RoundType::Bonus:
        if (!count["PineApple"])
            fail("a BonusRound needs pineapples", TypeLine_);
        if (FruitRequired != 0)
            fail("a BonusRound takes no fruit", TypeLine_);
        break;
    case RoundType::Egg:
        if (count["Egg"] != 1)
            fail("an EggRescue needs exactly one egg", TypeLine_);
        break;
    case RoundType::Chick:
        if (!count["Chick"])
            fail("a ChickRescue needs chicks", TypeLine_);
        break;
    case RoundType::Boss:
        if (count["Brute"] != 1)
            fail("a BossRound needs exactly one brute", TypeLine_);
        if (FruitRequired < 1)
            fail("a BossRound needs FruitRequired >= 1 for the brute to throw bombs", TypeLine_);
        break;
    }
}

std::string LevelLayout::BackgroundPath() const {
    return "Media/Levels/Level-" + std::to_string(Number) + ".jpg";
}

std::string LevelLayout::AttributePath() const {
    return "Media/Attributes/LevelAttr-" + std::to_string(Number) + ".png";
}

std::string LevelLayout::Section() const {
    std::string s;
    auto line = [&](const std::string& t) { s += t + "\r\n"; };
    line("[level" + std::to_string(Number) + "]");
    line("Background=" + BackgroundPath());
    for (const LevelProp& p : Props) {
        const LevelPropKind* kind = nullptr;
        for (const LevelPropKind& k : LevelProps())
            if (p.Name == k.Name)
                kind = &k;
        // The picture's bottom centre stands on (X, Y); a flipped prop is mirrored about it.
        double a = p.Flip ? -p.Scale : p.Scale;
        double c = p.X - a * kind->Width / 2.0;
        double f = p.Y - p.Scale * kind->Height;
        line(std::string("Image=") + kind->Path);
        line("Matrix=(" + Num(a) + ",0," + Num(c) + ",0," + Num(p.Scale) + "," + Num(f) + ")");
        line("Color=$FFFFFFFF");
        line("Flags=None");
    }
    line("LevelType=" + std::to_string(int(Type)));
    line("StartX=" + Num(StartX));
    line("StartY=" + Num(StartY));
    line("FruitRequired=" + std::to_string(FruitRequired));
    line("ArrivesInBalloon=True");
    for (const LevelEntity& e : Entities) {
        std::string v = Num(e.Values[0]) + "," + Num(e.Values[1]);
        if (e.Key == "Pelican")
            v += ":" + Num(e.Values[2]) + "," + Num(e.Values[3]);
        line(e.Key + "=" + v);
    }
    for (const LevelWater& w : Waters)
        line("Water=" + Num((w.X0 + w.X1) / 2.0) + "," + Num((w.Surface + w.Bottom) / 2.0) + ":" +
             std::to_string(w.X1 - w.X0) + "," + std::to_string(w.Bottom - w.Surface));
    return s;
}
